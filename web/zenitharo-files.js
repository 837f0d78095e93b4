// The page's file buttons: the visitor's folder (Location.cfg, HORIZONT.DAT,
// the tables and their indexes) downloaded as one .zip file and put back from
// one, and the diary downloaded as an OpenAstronomyLog 2.1 file and added to
// from one. The work is the program's own (app/web_files.cpp, through the
// same code as zenitharo-db log-export and log-import); this script moves the
// files between the visitor and the program's folder in memory, and then
// writes the folder to the browser's storage in one go.
//
// Each runs while no screen of the program has the folder's tables open, in
// this tab or another (the folder's lock, as the database screens take it),
// and first reads the folder afresh from the storage, so that it works on
// what the last tab left. An import of a folder starts the program again on
// the new files. Every outcome is said in #files-message.
'use strict';
(function () {
  const box = document.getElementById('files');
  const message = document.getElementById('files-message');
  const canvas = document.getElementById('screen');
  const kExchange = '/tmp/zenitharo-exchange';
  const kAfterReload = 'zenitharo-files-message';

  const say = (text) => {
    message.textContent = text;
  };
  const shown = sessionStorage.getItem(kAfterReload);
  if (shown) {
    sessionStorage.removeItem(kAfterReload);
    say(shown);
  }

  class Refusal extends Error {}

  const ready = () => typeof Module !== 'undefined' && Module.calledRun &&
      !canvas.hasAttribute('data-ended') && typeof Module._zen_files_export_folder === 'function';

  const push = () => new Promise((resolve, reject) => {
    FS.syncfs(false, (err) => (err ? reject(new Refusal('The browser\'s storage failed: ' + err)) : resolve()));
  });

  // The folder read afresh from the storage: every file stored there replaces
  // this tab's copy; a file only this tab has (a shipped file the start-up
  // copied in and no change has stored yet) stays.
  const pull = (folder) => new Promise((resolve, reject) => {
    const mount = FS.lookupPath(folder).node.mount;
    const failed = (err) => reject(new Refusal('The browser\'s storage failed: ' + err));
    IDBFS.getLocalSet(mount, (err, local) => {
      if (err) return failed(err);
      IDBFS.getRemoteSet(mount, (err2, remote) => {
        if (err2) return failed(err2);
        for (const key of Object.keys(local.entries)) {
          if (!remote.entries[key]) remote.entries[key] = local.entries[key];
        }
        IDBFS.reconcile(remote, local, (err3) => (err3 ? failed(err3) : resolve()));
      });
    });
  });

  // Runs `work` holding the folder's lock, on the folder as stored.
  async function WithFolder(work) {
    if (!ready()) throw new Refusal('Zenitharo is not running: start it first.');
    const zen = Module.zen;
    const guarded = async () => {
      if (zen.folderMounted) await pull(zen.folder);
      return work(zen);
    };
    if (!navigator.locks) return guarded();
    return navigator.locks.request(`zenitharo ${zen.folder}/ZENITHARO.LCK`, {ifAvailable: true},
                                   async (lock) => {
      if (!lock) {
        throw new Refusal('The diary or the location screen is open (here or in another tab): ' +
                          'leave it first.');
      }
      return guarded();
    });
  }

  // Calls the program's export or import; the line it gives on success.
  function Call(name) {
    const answer = UTF8ToString(Module['_zen_files_' + name]());
    if (answer[0] !== '+') throw new Refusal(answer.substring(1));
    return answer.substring(1);
  }

  // After a change: the folder to the storage (a private session keeps nothing).
  async function Store(zen) {
    if (zen.folderMounted) await push();
  }

  function Download(bytes, name, type) {
    const url = URL.createObjectURL(new Blob([bytes], {type}));
    const link = document.createElement('a');
    link.href = url;
    link.download = name;
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
  }

  const actions = {
    'export': () => WithFolder(() => {
      Call('export_folder');
      Download(FS.readFile(kExchange), 'zenitharo-files.zip', 'application/zip');
      return 'Your files are in zenitharo-files.zip.';
    }),
    'import': (file) => WithFolder(async (zen) => {
      FS.writeFile(kExchange, new Uint8Array(await file.arrayBuffer()));
      Call('import_folder');
      await Store(zen);
      sessionStorage.setItem(kAfterReload, `Your files were replaced by those of ${file.name}.`);
      window.location.reload();
      return 'Starting again on the imported files...';
    }),
    'log-export': () => WithFolder(() => {
      const line = Call('export_log');
      Download(FS.readFile(kExchange), 'zenitharo-diary.xml', 'application/xml');
      return `The diary is in zenitharo-diary.xml: ${line}.`;
    }),
    'log-import': (file) => WithFolder(async (zen) => {
      FS.writeFile(kExchange, new Uint8Array(await file.arrayBuffer()));
      const line = Call('import_log');
      await Store(zen);
      return `${file.name}: ${line.substring(line.indexOf(': ') + 2)}.`;
    }),
  };

  const run = async (action, file) => {
    box.setAttribute('data-busy', 'true');
    try {
      say(await actions[action](file));
    } catch (e) {
      say(e instanceof Refusal ? `${file ? file.name + ': ' : ''}${e.message}` : `Failed: ${e}`);
    } finally {
      box.removeAttribute('data-busy');
    }
  };

  for (const button of box.querySelectorAll('button[data-action]')) {
    const action = button.getAttribute('data-action');
    const picker = button.getAttribute('aria-controls');
    button.addEventListener('click', () => {
      if (!picker) {
        run(action, null);
        return;
      }
      const input = document.getElementById(picker);
      input.value = '';
      input.click();
    });
    if (picker) {
      document.getElementById(picker).addEventListener('change', (e) => {
        if (e.target.files.length === 1) run(action, e.target.files[0]);
      });
    }
  }
})();
