// The page around the program: hands the query string's options to it, its
// key events to the browser host (platform/web/web_host.cpp), and says when
// the program has ended or the browser keeps no files.
//
//   index.html?args=/1&clock=2000-01-01T13:00:00&keys=<wait:5> <Down>
//
// args: the program's parameters; clock and keys: as the launcher's --clock and
// --keys. The values go to the program only, never into the page.
//
// A page opened with any of them is a private session: the program works on a
// copy of the visitor's files (platform/web/web_prejs.js) and nothing it does,
// by the link's script or by keys typed later, is kept. A link cannot change
// the visitor's files; the page says so and links to itself without options.
'use strict';
(function () {
  const params = new URLSearchParams(window.location.search);
  const canvas = document.getElementById('screen');
  const message = document.getElementById('message');
  const again = document.getElementById('again');
  const session = document.getElementById('session');
  const kMaxQueuedKeys = 256;

  const zen = {keys: [], options: {}, wake: null, storageFailed: false, heldLocks: {}};
  for (const name of ['keys', 'clock']) {
    if (params.has(name)) zen.options[name] = params.get(name);
  }
  zen.private = ['keys', 'clock', 'args'].some((name) => params.has(name));
  if (zen.private) {
    session.append('A link started this session: it works on a copy of your files, ' +
                   'and no change is kept. ');
    const plain = document.createElement('a');
    plain.href = window.location.pathname;
    plain.textContent = 'Open Zenitharo as usual';
    session.append(plain);
    session.hidden = false;
  } else if (!navigator.locks) {
    session.textContent = 'This browser cannot keep two tabs of this page apart: ' +
                          'use the diary and the location screen in one tab at a time.';
    session.hidden = false;
  }
  const args = (params.get('args') || '').split(/\s+/).filter((s) => s.length > 0);
  let storageMessage = '';
  const show = (text) => {
    message.textContent = [storageMessage, text].filter((s) => s.length > 0).join(' ');
  };
  // No storage at the start: the program works in memory. A failure later also
  // reaches the program, as a write failure.
  zen.onStorageError = () => {
    storageMessage = zen.storageFailed
        ? 'This browser keeps no files for this page: changes are lost when it is closed.'
        : 'The browser\'s storage failed: the last change may not be kept.';
    show('');
  };
  const errors = [];
  // The canvas keeps the last screen (the farewell); the page offers a new start.
  const ended = (text) => {
    for (const name of Object.keys(zen.heldLocks)) {
      const release = zen.heldLocks[name];
      delete zen.heldLocks[name];
      release();
    }
    show(text || 'Zenitharo has ended.');
    again.hidden = false;
    canvas.setAttribute('data-ended', 'true');
    canvas.setAttribute('data-idle', 'true');
    again.focus();
  };
  zen.onEnded = () => ended('');

  window.Module = {
    canvas: canvas,
    zen: zen,
    // "--" first: nothing in the query can be taken as a launcher option.
    arguments: ['--'].concat(args),
    print: (text) => console.log(text),
    printErr: (text) => {
      console.warn(text);
      errors.push(text);
    },
    onRuntimeInitialized: () => {
      show('');
      canvas.focus();
    },
    // A run that could not start ends here; one that ran ends through zen.onEnded.
    onExit: (code) => ended(code === 0 ? '' : errors.join(' ') || 'Zenitharo has stopped.'),
    onAbort: (what) => {
      show('Zenitharo has stopped: ' + what);
      again.hidden = false;
      canvas.setAttribute('data-ended', 'true');
    },
  };

  // Every key goes to the program, so that F1..F10, the arrows, Tab, Ctrl+PgUp
  // and the others never trigger the browser's own actions; F11 (full screen),
  // F12 (the developer tools) and the system key's shortcuts stay the browser's.
  window.addEventListener('keydown', (e) => {
    if (e.metaKey || e.key === 'F11' || e.key === 'F12' || e.isComposing) return;
    if (!again.hidden && document.activeElement === again) return;
    e.preventDefault();
    if (zen.keys.length < kMaxQueuedKeys) {
      zen.keys.push({key: e.key, ctrl: e.ctrlKey, shift: e.shiftKey, alt: e.altKey});
    }
    if (zen.wake) zen.wake();
  });
  again.addEventListener('click', () => window.location.reload());
})();
