// The page around the program: hands the query string's options to it, its
// key events to the browser host (platform/web/web_host.cpp), and says when
// the program has ended or the browser keeps no files.
//
//   index.html?args=/1&clock=2000-01-01T13:00:00&keys=<wait:5> <Down>
//
// args: the program's parameters; clock and keys: as the launcher's --clock and
// --keys. The values go to the program only, never into the page.
//
//   index.html?night=1   starts in night mode (the page's button toggles it)
//
// A page opened with any of them (night aside) is a private session: the program works on a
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
  const keybar = document.getElementById('keybar');
  const typing = document.getElementById('typing');
  const night = document.getElementById('night');
  const screenText = document.getElementById('screen-text');
  const persistLine = document.getElementById('persist');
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

  const queue = (event) => {
    if (zen.keys.length < kMaxQueuedKeys) zen.keys.push(event);
    if (zen.wake) zen.wake();
  };

  // --- The keys the screen offers, as buttons; the text field --------------
  // Each button's data-key is a key-script name: a tap does what that name
  // does in a key script. The program says which keys its screen offers.
  let offer = {keys: [], typing: false, tap: ''};
  const kKeyLabels = {Esc: 'Esc', CtrlEnter: 'Ctrl+Enter', CtrlF5: 'Ctrl+F5', CtrlF6: 'Ctrl+F6',
                      CtrlPgUp: 'Ctrl+PgUp', CtrlPgDn: 'Ctrl+PgDn', CtrlHome: 'Ctrl+Home',
                      CtrlEnd: 'Ctrl+End', CtrlLeft: 'Ctrl+Left', CtrlRight: 'Ctrl+Right',
                      ShiftTab: 'Shift+Tab', Up: '\u2191', Down: '\u2193', Left: '\u2190',
                      Right: '\u2192', Backspace: '\u232b'};
  const kKeyNames = {Up: 'Up arrow', Down: 'Down arrow', Left: 'Left arrow', Right: 'Right arrow',
                     Backspace: 'Backspace', Esc: 'Escape'};
  zen.onOffer = (next) => {
    offer = next;
    const buttons = next.keys.map((token) => {
      const button = document.createElement('button');
      button.type = 'button';
      button.dataset.key = token;
      button.textContent = kKeyLabels[token] || token;
      if (kKeyNames[token]) button.setAttribute('aria-label', kKeyNames[token]);
      return button;
    });
    keybar.replaceChildren(...buttons);
    typing.classList.toggle('wanted', next.typing);
  };
  // A tap must not take the focus from the canvas or the text field.
  keybar.addEventListener('pointerdown', (e) => {
    if (e.target.closest('button[data-key]')) e.preventDefault();
  });
  keybar.addEventListener('click', (e) => {
    const button = e.target.closest('button[data-key]');
    if (button) queue({token: button.dataset.key});
  });
  canvas.addEventListener('click', () => {
    if (offer.tap) queue({token: offer.tap});
  });
  // Typed characters go to the program as typed (also from a phone's keyboard,
  // whose key events name no key); the field itself stays empty.
  typing.addEventListener('beforeinput', (e) => {
    e.preventDefault();
    if (e.inputType === 'insertText' || e.inputType === 'insertReplacementText') {
      if (e.data) queue({text: e.data});
    } else if (e.inputType === 'deleteContentBackward') {
      queue({token: 'Backspace'});
    } else if (e.inputType === 'insertLineBreak' || e.inputType === 'insertParagraph') {
      queue({token: 'Enter'});
    }
  });

  // --- The screen's text for screen readers ----------------------------------
  zen.onScreenText = (lines) => {
    screenText.replaceChildren(...lines.filter((l) => l.length > 0).map((line) => {
      const div = document.createElement('div');
      div.textContent = line;
      return div;
    }));
  };

  // --- Night mode: everything shown red by its luminance ---------------------
  const setNight = (on) => {
    document.documentElement.classList.toggle('night', on);
    night.setAttribute('aria-pressed', on ? 'true' : 'false');
  };
  setNight(params.get('night') === '1');
  night.addEventListener('click', () => setNight(!document.documentElement.classList.contains('night')));

  // --- The canvas's size: the width, 4:3, whole device pixels where that
  // costs little of it ------------------------------------------------------
  const fit = () => {
    const ratio = window.devicePixelRatio || 1;
    const room = document.documentElement.clientWidth;
    const device = room * ratio;
    const whole = Math.floor(device / canvas.width);
    let width = room;
    if (whole >= 1 && whole * canvas.width >= 0.8 * device) width = whole * canvas.width / ratio;
    canvas.style.width = `${width}px`;
    canvas.style.height = `${width * 3 / 4}px`;
  };
  window.addEventListener('resize', fit);
  new MutationObserver(fit).observe(canvas, {attributes: true, attributeFilter: ['width', 'height']});
  fit();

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

  // The browser's own keys: reload, address bar, find, print, back and
  // forward, zoom. Each stays the browser's unless the screen that is showing
  // offers it (its key-script name, where it has one, is in the offer).
  const browserKey = (e) => {
    const key = e.key.length === 1 ? e.key.toLowerCase() : e.key;
    if (e.key === 'F5' && !e.ctrlKey && !e.altKey && !e.shiftKey) return 'F5';
    if (e.ctrlKey && !e.altKey && ['r', 'l', 'f', 'p', '=', '+', '-', '0'].includes(key)) return '';
    if (e.altKey && !e.ctrlKey && (e.key === 'ArrowLeft' || e.key === 'ArrowRight')) return '';
    return null;
  };
  // Every other key goes to the program, so that F1..F10, the arrows, Tab,
  // Ctrl+PgUp and the others never trigger the browser's own actions; F11
  // (full screen), F12 (the developer tools) and the system key's shortcuts
  // stay the browser's too.
  window.addEventListener('keydown', (e) => {
    if (e.metaKey || e.key === 'F11' || e.key === 'F12' || e.isComposing) return;
    if (!again.hidden && document.activeElement === again) return;
    const token = browserKey(e);
    if (token !== null && !(token && offer.keys.includes(token))) return;
    const target = e.target;
    // A focused button takes Enter and Space itself.
    if (target instanceof HTMLButtonElement && (e.key === 'Enter' || e.key === ' ')) return;
    // The text field types its characters through its input events.
    if (target === typing && e.key.length === 1 && !e.ctrlKey && !e.altKey) return;
    if (target === typing && (e.key === 'Unidentified' || e.key === 'Process')) return;
    e.preventDefault();
    queue({key: e.key, ctrl: e.ctrlKey, shift: e.shiftKey, alt: e.altKey});
  });
  again.addEventListener('click', () => window.location.reload());

  // --- Offline and installable ----------------------------------------------
  // The browser is asked to keep the page's files; the page says so when it
  // will not.
  const askToKeep = async () => {
    if (!navigator.storage || !navigator.storage.persist) return;
    try {
      if (await navigator.storage.persisted() || await navigator.storage.persist()) return;
    } catch (e) {
      // Said below as a refusal.
    }
    persistLine.textContent = 'The browser does not promise to keep this page\'s files: ' +
                              'it may remove them when it runs short of room.';
    persistLine.hidden = false;
  };
  // The service worker keeps the whole site; before the program starts, the
  // page asks for a newer build and, when there is one, reloads once it has
  // taken over, so that old and new files never meet in one run.
  const prepare = async () => {
    if (!('serviceWorker' in navigator)) return;
    // The worker that served this page; the browser may install a newer one
    // meanwhile (it looks for one on each visit), which then takes over.
    const servedBy = navigator.serviceWorker.controller;
    try {
      const registration = await navigator.serviceWorker.register('zenitharo-sw.js',
                                                                  {updateViaCache: 'none'});
      if (!servedBy) return;
      await registration.update();
      const next = registration.installing || registration.waiting;
      if (next) {
        await new Promise((resolve) => {
          const check = () => {
            if (next.state === 'activated' || next.state === 'redundant') resolve();
          };
          next.addEventListener('statechange', check);
          check();
        });
      }
    } catch (e) {
      // Offline, or no worker allowed: the program starts from what is here.
    }
    if (navigator.serviceWorker.controller !== servedBy) {
      window.location.reload();
      await new Promise(() => {});
    }
  };
  const start = () => {
    const script = document.createElement('script');
    script.src = 'zenitharo.js';
    document.body.append(script);
  };
  askToKeep();
  prepare().then(start);
})();
