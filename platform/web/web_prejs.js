// Runs before the program: the working folder ($HOME/.local/share/zenitharo,
// where the launcher works) is mounted on the browser's storage (IDBFS) and
// filled from it; the launcher then seeds what is missing from the shipped
// files. The page script (web/zenitharo-page.js) has made Module.zen.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  var zen = Module.zen || (Module.zen = {keys: [], options: {}});
  var home = '/home/web_user';
  var folder = home + '/.local/share/zenitharo';
  ENV.HOME = home;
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
    if (err) {
      zen.storageFailed = true;
      if (zen.onStorageError) zen.onStorageError(err);
    }
    removeRunDependency('zenitharo-folder');
  });
});
