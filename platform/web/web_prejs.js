// Runs before the program: the working folder ($HOME/.local/share/zenitharo,
// where the launcher works) is mounted on the browser's storage (IDBFS) and
// filled from it; the launcher then seeds what is missing from the shipped
// files. In a private session (Module.zen.private: the page was opened with
// options in its link) the folder is then unmounted and holds a copy in memory
// of what the storage held, so nothing the run does can reach the storage.
// The page script (web/zenitharo-page.js) has made Module.zen.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  var zen = Module.zen || (Module.zen = {keys: [], options: {}});
  var home = '/home/web_user';
  var folder = home + '/.local/share/zenitharo';
  ENV.HOME = home;
  zen.folder = folder;
  zen.folderMounted = false;
  FS.mkdirTree(folder);
  try {
    FS.mount(IDBFS, {}, folder);
  } catch (e) {
    zen.storageFailed = true;
    if (zen.onStorageError) zen.onStorageError(e);
    return;
  }
  addRunDependency('zenitharo-folder');
  FS.syncfs(true, function (err) {
    if (zen.private) {
      var files = [];
      FS.readdir(folder).forEach(function (name) {
        var path = folder + '/' + name;
        var stat = FS.stat(path);
        if (FS.isFile(stat.mode)) files.push({path: path, contents: FS.readFile(path), stat: stat});
      });
      FS.unmount(folder);
      files.forEach(function (f) {
        FS.writeFile(f.path, f.contents);
        FS.chmod(f.path, f.stat.mode);
        FS.utime(f.path, f.stat.mtime.getTime(), f.stat.mtime.getTime());
      });
    } else if (err) {
      zen.storageFailed = true;
      if (zen.onStorageError) zen.onStorageError(err);
    } else {
      zen.folderMounted = true;
    }
    removeRunDependency('zenitharo-folder');
  });
});
