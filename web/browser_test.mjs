// The web edition in a real browser: serves the built site from a local
// server, opens it in headless Chromium (puppeteer-core) and checks that
//   - for the menu, the four views and the location screen the canvas holds,
//     pixel for pixel, the native headless program's snapshot for the same
//     args, clock and keys;
//     (also with a clock in UTC or with an offset, and with a place in a named
//     zone, summer and winter time and a step across each change);
//   - keys typed on the page after the script reach the program as in the
//     native program's key script, and the canvas, given only what they
//     changed, equals the native snapshot;
//   - a scripted animation ends on the native snapshot without presenting
//     its steps one by one;
//   - shown at its own size, the page's picture of the canvas is the
//     canvas's, after an animation and after steps typed on the page;
//   - a page opened with a script in its link works on a copy of the stored
//     files: it says so, and neither the script nor keys typed after it change
//     the storage;
//   - two tabs of one browser share the folder as two native programs do: the
//     second is refused the diary while the first is in it, and the entries
//     both add are kept;
//   - a failure of the browser's storage during a save is reported;
//   - a diary entry saved in one page load is there in the next;
//   - on a touch screen (390x844 and 844x390) the on-screen keys, the text
//     field and a tap on the canvas drive the program to the native program's
//     pictures for the same key script;
//   - a second load with the network gone starts with the entry saved in the
//     first, and a changed build is taken on the next load online;
//   - night mode leaves no green or blue in the page's screenshot;
//   - axe-core finds no violation; the screen's text is in the live region;
//   - the browser's own keys are not taken from it on a view, the program's are.
//
// node web/browser_test.mjs --site DIR --native EXE --data DIR --modules DIR
//                           [--chromium EXE] [--screenshot FILE.png]
// --modules: the node_modules folder that holds puppeteer-core.
// Exit code 0 when every check passed.
import {spawnSync} from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import {createRequire} from 'node:module';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';

import {CountCanvasUpdates} from './canvas_updates.mjs';

const options = {chromium: '/usr/bin/chromium'};
for (let i = 2; i < process.argv.length; i += 2) {
  options[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
}
for (const needed of ['site', 'native', 'data', 'modules']) {
  if (!options[needed]) {
    console.error(`browser test: --${needed} is missing`);
    process.exit(2);
  }
}
const puppeteer = createRequire(path.join(path.resolve(options.modules), 'x.js'))('puppeteer-core');

const kClock = '2000-01-01T13:00:00';
const kAddVenus = '<CtrlF6> venus <Tab> <Tab> <Tab> Evening <Space> star <CtrlEnter>';
const kFolder = '/home/web_user/.local/share/zenitharo';
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'zenitharo-web-test-'));

// --- The native program's snapshot ------------------------------------------

// A fresh working folder seeded with the shipped files, as the page seeds its own.
function FreshFolder(name) {
  const dir = path.join(scratch, name);
  fs.mkdirSync(dir, {recursive: true});
  for (const f of fs.readdirSync(options.data)) fs.copyFileSync(path.join(options.data, f), path.join(dir, f));
  return dir;
}

function NativeSnapshot(dir, c, file) {
  const argv = ['--headless', '--dir', dir, '--clock', c.clock, '--keys', c.keys, '--snap', file, '--'];
  const run = spawnSync(options.native, argv.concat(c.args ? c.args.split(' ') : []), {encoding: 'utf8'});
  if (run.status !== 0) throw new Error(`native run failed (${run.status}): ${run.stderr}`);
  return ReadPng(file);
}

// The same while another holder has the folder's lock (flock(1), whose lock
// the program does not inherit).
function NativeSnapshotLocked(dir, c, file) {
  const argv = ['-o', path.join(dir, 'ZENITHARO.LCK'), options.native, '--headless', '--dir', dir,
                '--clock', c.clock, '--keys', c.keys, '--snap', file, '--'];
  const run = spawnSync('flock', argv.concat(c.args ? c.args.split(' ') : []), {encoding: 'utf8'});
  if (run.status !== 0) throw new Error(`native run failed (${run.status}): ${run.stderr}`);
  return ReadPng(file);
}

// A working folder holding the files of the page's storage (`stored`, see
// StoredFiles), with the shipped files it lacks, as the page's start-up has.
function FolderOf(name, stored) {
  const dir = FreshFolder(name);
  for (const [file, base64] of Object.entries(stored)) {
    fs.writeFileSync(path.join(dir, path.basename(file)), Buffer.from(base64, 'base64'));
  }
  return dir;
}

// Decodes an 8-bit RGB PNG (what the headless host writes) to {width, height, rgb}.
function ReadPng(file) {
  const bytes = fs.readFileSync(file);
  let pos = 8;
  let width = 0, height = 0, channels = 3;
  const idat = [];
  while (pos < bytes.length) {
    const length = bytes.readUInt32BE(pos);
    const type = bytes.toString('latin1', pos + 4, pos + 8);
    const body = bytes.subarray(pos + 8, pos + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || (body[9] !== 2 && body[9] !== 6) || body[12] !== 0) {
        throw new Error(`${file}: not 8-bit RGB or RGBA`);
      }
      channels = body[9] === 6 ? 4 : 3;
    } else if (type === 'IDAT') {
      idat.push(body);
    }
    pos += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const pixels = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const a = x >= channels ? pixels[y * stride + x - channels] : 0;
      const b = y > 0 ? pixels[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? pixels[(y - 1) * stride + x - channels] : 0;
      let v = line[x];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c;
        const pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      pixels[y * stride + x] = v & 255;
    }
  }
  if (channels === 3) return {width, height, rgb: pixels};
  const rgb = Buffer.alloc(width * height * 3);
  for (let i = 0; i < width * height; ++i) pixels.copy(rgb, 3 * i, 4 * i, 4 * i + 3);
  return {width, height, rgb};
}

// --- The site ---------------------------------------------------------------

const kTypes = {'.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css',
                '.wasm': 'application/wasm', '.data': 'application/octet-stream', '.png': 'image/png',
                '.svg': 'image/svg+xml', '.webmanifest': 'application/manifest+json'};

function Serve(root, port = 0) {
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    const file = path.join(root, path.normalize(decodeURIComponent(url.pathname === '/' ? '/index.html' : url.pathname)));
    if (!file.startsWith(root + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404);
      res.end();
      return;
    }
    res.writeHead(200, {'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream'});
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(port, '127.0.0.1', () => resolve(server)));
}

// Opens the page with the case's query, waits until the program waits for a
// key after its script, and returns the canvas's pixels as {width, height, rgb}.
async function PagePicture(page, base, c) {
  const query = new URLSearchParams();
  if (c.args) query.set('args', c.args);
  query.set('clock', c.clock);
  query.set('keys', c.keys);
  await page.goto(`${base}/index.html?${query}`);
  await page.waitForSelector('#screen[data-idle="true"]', {timeout: 120000});
  return CanvasPicture(page);
}

// Waits until the canvas shows `want`; '' then, else the last difference.
async function WaitForPicture(page, want, timeoutMs) {
  const end = Date.now() + timeoutMs;
  let difference = '';
  do {
    difference = Difference(await CanvasPicture(page), want);
    if (!difference) return '';
    await new Promise((resolve) => setTimeout(resolve, 200));
  } while (Date.now() < end);
  return difference;
}

// The page as a visitor opens it, with no options: the title.
async function OpenPlain(page) {
  await page.bringToFront();
  await page.goto(`${base}/index.html`);
}

// The files of the page's lasting storage (the working folder's IndexedDB
// store), read in the page: full name -> contents (base64).
async function StoredFiles(page) {
  return page.evaluate((folder) => new Promise((resolve, reject) => {
    const open = indexedDB.open(folder);
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const db = open.result;
      if (!db.objectStoreNames.contains('FILE_DATA')) {
        db.close();
        resolve({});
        return;
      }
      const files = {};
      const cursor = db.transaction(['FILE_DATA'], 'readonly').objectStore('FILE_DATA').openCursor();
      cursor.onerror = () => reject(cursor.error);
      cursor.onsuccess = () => {
        const c = cursor.result;
        if (!c) {
          db.close();
          resolve(files);
          return;
        }
        if (c.value.contents) {
          let text = '';
          for (const b of c.value.contents) text += String.fromCharCode(b);
          files[String(c.key)] = btoa(text);
        }
        c.continue();
      };
    };
  }), kFolder);
}

// The diary entries of the stored MYBOOK.DBF (not deleted) whose key word is
// `key` (as the diary keeps it, in capitals).
function StoredEntries(stored, key) {
  const base64 = stored[`${kFolder}/MYBOOK.DBF`];
  if (!base64) return 0;
  const dbf = Buffer.from(base64, 'base64');
  const count = dbf.readUInt32LE(4), header = dbf.readUInt16LE(8), length = dbf.readUInt16LE(10);
  let found = 0;
  for (let i = 0; i < count; ++i) {
    const record = dbf.toString('latin1', header + i * length, header + (i + 1) * length);
    if (record[0] === ' ' && record.substring(19, 34).trim() === key) ++found;
  }
  return found;
}

// Names whose stored contents differ between two readings ('' when none).
function StorageChanges(before, after) {
  const names = new Set(Object.keys(before).concat(Object.keys(after)));
  return [...names].filter((n) => before[n] !== after[n]).map((n) => path.basename(n)).join(', ');
}

// Adds a diary entry by typing, as a visitor does.
async function TypeEntry(page, key, subject) {
  await Chord(page, 'Control', 'F6');
  await page.keyboard.type(key);
  for (let i = 0; i < 3; ++i) await page.keyboard.press('Tab');
  await page.keyboard.type(subject);
  await Chord(page, 'Control', 'Enter');
}

// Types on the page as TypeOnPage does, the page in front.
async function Press(page, ...keys) {
  await page.bringToFront();
  await TypeOnPage(page, async () => {
    for (const key of keys) await page.keyboard.press(key);
  });
}

async function CanvasPicture(page) {
  const picture = await page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let text = '';
    for (let i = 0; i < data.length; i += 4) text += String.fromCharCode(data[i], data[i + 1], data[i + 2]);
    return {width: canvas.width, height: canvas.height, rgb: btoa(text)};
  });
  picture.rgb = Buffer.from(picture.rgb, 'base64');
  return picture;
}

// Counts the times the canvas gets data-idle="true" (in window.idleTimes).
async function CountingIdle(page) {
  await page.evaluateOnNewDocument(() => {
    window.idleTimes = 0;
    new MutationObserver(() => {
      if (document.getElementById('screen').getAttribute('data-idle') === 'true') ++window.idleTimes;
    }).observe(document, {attributes: true, subtree: true, attributeFilter: ['data-idle']});
  });
  return page;
}

// Types on the page, then waits until the program waits again with no key
// left on the page's side: it has read them all.
async function TypeOnPage(page, typing) {
  const before = await page.evaluate(() => window.idleTimes);
  await typing();
  await page.waitForFunction((n) => window.idleTimes > n && Module.zen.keys.length === 0 &&
      document.getElementById('screen').getAttribute('data-idle') === 'true', {timeout: 60000}, before);
}

// Taps the on-screen key of that key-script name and waits until the program
// has read it and waits again.
async function Tap(page, token) {
  await TypeOnPage(page, async () => {
    const button = await page.waitForSelector(`#keybar button[data-key="${token}"]`, {timeout: 60000});
    await button.tap();
  });
}

// The lines of the page's live region.
async function ReaderLines(page) {
  return page.evaluate(() => [...document.querySelectorAll('#screen-text > div')].map((d) => d.textContent));
}

// Every pixel of a page screenshot: '' when all have G = B = 0 and some red
// shows, else what is wrong.
function NightDifference(picture) {
  let lit = 0;
  for (let i = 0; i < picture.rgb.length; i += 3) {
    if (picture.rgb[i + 1] !== 0 || picture.rgb[i + 2] !== 0) {
      const n = i / 3;
      return `pixel (${n % picture.width}, ${Math.floor(n / picture.width)}) is ` +
             `${picture.rgb[i]},${picture.rgb[i + 1]},${picture.rgb[i + 2]}`;
    }
    if (picture.rgb[i] > 0) ++lit;
  }
  return lit > 0 ? '' : 'the page is black';
}

async function Screenshot(page, name) {
  const file = path.join(scratch, name);
  await page.screenshot({path: file, fullPage: true});
  return ReadPng(file);
}

// The page's screenshot of the canvas's box, as {width, height, rgb}.
async function ShownPicture(page, name) {
  const box = await page.evaluate(() => {
    const r = document.getElementById('screen').getBoundingClientRect();
    return {x: r.x + window.scrollX, y: r.y + window.scrollY, width: r.width, height: r.height};
  });
  const file = path.join(scratch, name);
  await page.screenshot({path: file, clip: box});
  return ReadPng(file);
}

async function Chord(page, modifier, key) {
  await page.keyboard.down(modifier);
  await page.keyboard.press(key);
  await page.keyboard.up(modifier);
}

// Counts the pixels that differ (outside the rectangle `except`, if given); a
// message naming the first, or '' when equal.
function Difference(got, want, except = null) {
  if (got.width !== want.width || got.height !== want.height) {
    return `canvas ${got.width}x${got.height}, snapshot ${want.width}x${want.height}`;
  }
  let count = 0, first = -1;
  for (let i = 0; i < want.rgb.length; i += 3) {
    const x = (i / 3) % want.width, y = Math.floor(i / 3 / want.width);
    if (except && x >= except.x1 && x <= except.x2 && y >= except.y1 && y <= except.y2) continue;
    if (got.rgb[i] !== want.rgb[i] || got.rgb[i + 1] !== want.rgb[i + 1] || got.rgb[i + 2] !== want.rgb[i + 2]) {
      if (first < 0) first = i / 3;
      ++count;
    }
  }
  if (count === 0) return '';
  return `${count} pixels differ, the first at (${first % want.width}, ${Math.floor(first / want.width)})`;
}

// --- The checks -------------------------------------------------------------

const failures = [];
function Check(name, message) {
  console.log(`${message ? 'FAIL' : 'ok  '} ${name}${message ? ': ' + message : ''}`);
  if (message) failures.push(name);
}

const root = path.resolve(options.site);
const server = await Serve(root);
const base = `http://127.0.0.1:${server.address().port}`;
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'zenitharo-web-profile-'));
const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
              '--disable-background-networking', '--disable-component-update', '--disable-sync'];
if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
const browser = await puppeteer.launch({executablePath: options.chromium, headless: true, args,
                                        userDataDir: profile});
try {
  // Each case in a context of its own: its storage starts empty, as on a first visit.
  const screens = [
    {name: 'main menu', args: '', keys: '<Enter>'},
    {name: 'heliocentric view', args: '/1', keys: '<wait:5>'},
    {name: 'equatorial view', args: '/2', keys: '<wait:5>'},
    {name: 'horizon view', args: '/3', keys: '<wait:5>'},
    {name: 'Jupiter moons view', args: '/4', keys: '<wait:5>'},
    {name: 'location screen', args: '/3', keys: '<wait:5> C'},
    // The same instant, given in UTC and with an offset.
    {name: 'horizon view, clock in UTC', args: '/3', keys: '<wait:5>', clock: '2000-01-01T12:00:00Z'},
    {name: 'horizon view, clock with an offset', args: '/3', keys: '<wait:5>',
     clock: '2000-01-01T17:30:00+05:30'},
  ];
  for (const c of screens) {
    c.clock = c.clock || kClock;
    const want = NativeSnapshot(FreshFolder(c.name), c, path.join(scratch, `${c.name}.png`));
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport({width: 900, height: 720});
    const got = await PagePicture(page, base, c);
    Check(`${c.name} equals the native snapshot`, Difference(got, want));
    if (c.name === 'main menu' && options.screenshot) await page.screenshot({path: options.screenshot});
    await context.close();
  }

  {
    // Keys typed after the script change parts of a view, or its mode: the
    // canvas, given only what changed, equals the native snapshot after the
    // same keys in the script.
    const typed = [
      {name: 'steps in the heliocentric view', args: '/1',
       keys: ['ArrowLeft', 'ArrowLeft', 'ArrowLeft', 'ArrowRight'], script: '<Left> <Left> <Left> <Right>'},
      {name: 'the location screen and back to the horizon', args: '/3', keys: ['c', 'Escape', 'c'],
       script: 'C <Esc> C'},
    ];
    for (const c of typed) {
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      await PagePicture(page, base, {args: c.args, clock: kClock, keys: '<wait:5>'});
      for (const key of c.keys) {
        await page.keyboard.press(key);
        await page.waitForFunction(() => Module.zen.keys.length === 0, {timeout: 60000});
      }
      const want = NativeSnapshot(FreshFolder(c.name), {args: c.args, clock: kClock, keys: `<wait:5> ${c.script}`},
                                  path.join(scratch, `${c.name}.png`));
      Check(`${c.name}, typed, equal the native snapshot`, await WaitForPicture(page, want, 30000));
      await context.close();
    }
  }

  {
    // A script of 2,000 animation steps runs ahead of real time: the page
    // shows the picture at its end, not each step on the way.
    const context = await browser.createBrowserContext();
    const page = await CountCanvasUpdates(await context.newPage());
    const c = {args: '/1', clock: kClock, keys: '<wait:5> f'};
    const got = await PagePicture(page, base, c);
    const updates = await page.evaluate(() => window.canvasUpdates);
    const want = NativeSnapshot(FreshFolder('animated'), c, path.join(scratch, 'animated.png'));
    Check('a scripted animation ends on the native snapshot', Difference(got, want));
    Check('a scripted animation is not presented step by step',
          updates < 100 ? '' : `${updates} canvas updates for 2,001 steps`);
    await context.close();
  }

  {
    // What the visitor sees: shown at the canvas's own size, the page's
    // picture of the canvas is the canvas's, pixel for pixel, after a
    // scripted animation and after steps typed on the page (a present of
    // only what changed).
    const context = await browser.createBrowserContext();
    const page = await CountingIdle(await context.newPage());
    await page.setViewport({width: 760, height: 720});
    try {
      await PagePicture(page, base, {args: '/1', clock: kClock, keys: '<wait:5> f'});
      Check('the page shows the canvas at the end of a scripted animation',
            Difference(await ShownPicture(page, 'shown-animated.png'), await CanvasPicture(page)));
      await Press(page, 'ArrowLeft', 'ArrowLeft', 'ArrowRight');
      Check('the page shows the canvas after steps typed on it',
            Difference(await ShownPicture(page, 'shown-typed.png'), await CanvasPicture(page)));
    } catch (e) {
      Check('the page shows the canvas', String(e));
    }
    await context.close();
  }

  {
    // A named zone, the same in the browser: Bern takes Europe/Zurich from the city table
    // and, taken at the clock's instant, keeps it (14:00 for 12:00 UTC in July, 13:00 in
    // January); then an hour's step across each 2026 change.
    const take = '<wait:5> C <F3> Bern <Enter> <F8>';
    const zoned = [
      {name: 'Europe/Zurich in summer', clock: '2026-07-01T12:00:00Z', keys: take},
      {name: 'Europe/Zurich in winter', clock: '2026-01-01T12:00:00Z', keys: take},
      {name: 'Europe/Zurich, a step into summer time', clock: '2026-03-29T00:30:00Z',
       keys: `${take} <F4> 60 <Enter> <Left>`},
      {name: 'Europe/Zurich, a step out of summer time', clock: '2026-10-25T00:30:00Z',
       keys: `${take} <F4> 60 <Enter> <Left> <Left>`},
    ];
    for (const c of zoned) {
      c.args = '/3';
      const want = NativeSnapshot(FreshFolder(c.name.replace(/\W+/g, '-')), c,
                                  path.join(scratch, `${c.name.replace(/\W+/g, '-')}.png`));
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      await page.setViewport({width: 900, height: 720});
      Check(`${c.name} equals the native snapshot`, Difference(await PagePicture(page, base, c), want));
      await context.close();
    }
  }

  {
    // A clock the program cannot take is the link's error, said as such.
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.goto(`${base}/index.html?clock=2000-13-01T00:00:00`);
    await page.waitForSelector('#screen[data-ended="true"]', {timeout: 60000});
    const message = await page.evaluate(() => document.getElementById('message').textContent);
    Check('a bad clock in the link is reported as such',
          /bad clock "2000-13-01T00:00:00"/.test(message) && !/window/.test(message) ? '' :
          `the page says "${message}"`);
    await context.close();
  }

  {
    // Keys typed on the page after the script, against the same keys in the script.
    const context = await browser.createBrowserContext();
    const page = await CountingIdle(await context.newPage());
    await PagePicture(page, base, {args: '/5', clock: kClock, keys: '<wait:5>'});
    await TypeOnPage(page, async () => {
      await page.keyboard.press('ArrowDown');
      await page.keyboard.press('ArrowDown');
      await Chord(page, 'Control', 'PageDown');
      await page.keyboard.press('ArrowUp');
    });
    const got = await CanvasPicture(page);
    const c = {args: '/5', clock: kClock, keys: '<wait:5> <Down> <Down> <CtrlPgDn> <Up>'};
    const want = NativeSnapshot(FreshFolder('typed'), c, path.join(scratch, 'typed.png'));
    Check('keys typed on the page act as in the key script', Difference(got, want));
    await context.close();
  }

  {
    // A link with a script that edits the visitor's diary entry and saves a
    // new place with F7 runs on a copy of the stored files: the page says so,
    // and the storage stays as the visitor left it, also after keys the
    // visitor types on that page.
    const context = await browser.createBrowserContext();
    const page = await CountingIdle(await context.newPage());
    try {
      await OpenPlain(page);
      await Press(page, 'Enter');
      await Press(page, '5');
      await TypeOnPage(page, () => TypeEntry(page, 'private', 'Private'));
      await Press(page, 'F9');
      const before = await StoredFiles(page);
      const link = {args: '/5', clock: kClock,
                    keys: '<wait:5> <F9> 3 <wait:5> C <Down> <Down> <F7> <wait:5> <Esc> 5 <wait:2> ' +
                          '<CtrlF5> HACKED <CtrlEnter>'};
      const dir = FolderOf('link', before);
      const want = NativeSnapshot(dir, link, path.join(scratch, 'link.png'));
      const natively = StorageChanges(
          {mybook: before[`${kFolder}/MYBOOK.DBF`], cfg: before[`${kFolder}/Location.cfg`]},
          {mybook: fs.readFileSync(path.join(dir, 'MYBOOK.DBF')).toString('base64'),
           cfg: fs.readFileSync(path.join(dir, 'Location.cfg')).toString('base64')});
      Check('the link\'s script changes the diary and Location.cfg natively',
            natively === 'mybook, cfg' ? '' : `changed natively: "${natively}"`);
      const fresh = NativeSnapshot(FreshFolder('link-fresh'), link, path.join(scratch, 'link-fresh.png'));
      const got = await PagePicture(page, base, link);
      Check('a diary entry saved in one load is there in the next',
            StoredEntries(before, 'PRIVATE') !== 1 ? 'the entry is not stored' :
            !Difference(want, fresh) ? 'the native runs do not tell the entry' : Difference(got, want));
      const line = await page.evaluate(() => {
        const session = document.getElementById('session');
        const a = session ? session.querySelector('a') : null;
        return {text: session && !session.hidden ? session.textContent : '', href: a ? a.getAttribute('href') : ''};
      });
      Check('the page says that a link\'s session keeps no change',
            /copy of your files, and no change is kept/.test(line.text) && line.href === '/index.html' ? '' :
            `the page says "${line.text}", links to "${line.href}"`);
      await TypeOnPage(page, async () => {
        await Chord(page, 'Control', 'F5');
        await page.keyboard.type('typed');
        await Chord(page, 'Control', 'Enter');
      });
      await OpenPlain(page);
      await Press(page, 'Enter');
      const after = await StoredFiles(page);
      const changed = StorageChanges(before, after);
      Check('a link\'s script and the keys typed after it leave the storage unchanged',
            changed ? `changed: ${changed}` : '');
    } catch (e) {
      Check('a link\'s session leaves the storage unchanged', String(e));
    }
    await context.close();
  }

  {
    // Two tabs of one browser, as two programs on one folder: while tab A is
    // in the diary, tab B gets the native program's notice; after A leaves, B
    // adds an entry in the diary, then A adds one: both are stored. A page of
    // a link meanwhile works on its copy, the lock notwithstanding.
    const notice = NativeSnapshotLocked(FreshFolder('notice'), {args: '/5', clock: kClock, keys: ''},
                                        path.join(scratch, 'notice.png'));
    const context = await browser.createBrowserContext();
    const a = await CountingIdle(await context.newPage());
    const b = await CountingIdle(await context.newPage());
    try {
      await OpenPlain(a);
      await Press(a, 'Enter');
      await Press(a, '5');
      const link = await context.newPage();
      const copy = await PagePicture(link, base, {args: '/5', clock: kClock, keys: '<wait:5>'});
      Check('a link\'s page opens the diary while a tab is in it',
            Difference(copy, notice) ? '' : 'it shows the notice');
      await link.close();
      await OpenPlain(b);
      await Press(b, 'Enter');
      await b.keyboard.press('5');
      Check('a second tab is told the tables are in use', await WaitForPicture(b, notice, 30000));
      await Press(b, 'Space');
      await Press(a, 'F9');
      await Press(b, '5');
      await TypeOnPage(b, () => TypeEntry(b, 'mars', 'Red planet'));
      await Press(b, 'F9');
      await Press(a, '5');
      await TypeOnPage(a, () => TypeEntry(a, 'venus', 'Evening star'));
      await Press(a, 'F9');
      const stored = await StoredFiles(a);
      const counts = `MARS ${StoredEntries(stored, 'MARS')}, VENUS ${StoredEntries(stored, 'VENUS')}`;
      Check('the entries of two tabs are both stored', counts === 'MARS 1, VENUS 1' ? '' : counts);
    } catch (e) {
      Check('two tabs share the folder', String(e));
    }
    await context.close();
  }

  {
    // The browser's storage fails during a save: the page says so, the form
    // stays open, and once the storage is back saving again stores the entry.
    const context = await browser.createBrowserContext();
    const page = await CountingIdle(await context.newPage());
    await page.evaluateOnNewDocument(() => {
      const transaction = IDBDatabase.prototype.transaction;
      IDBDatabase.prototype.transaction = function (...args) {
        if (window.storageGone) throw new Error('the storage is gone');
        return transaction.apply(this, args);
      };
    });
    try {
      await OpenPlain(page);
      await Press(page, 'Enter');
      await Press(page, '5');
      await page.evaluate(() => { window.storageGone = true; });
      await TypeOnPage(page, () => TypeEntry(page, 'venus', 'Evening star'));
      await page.evaluate(() => { window.storageGone = false; });
      const message = await page.evaluate(() => document.getElementById('message').textContent);
      const lost = StoredEntries(await StoredFiles(page), 'VENUS');
      Check('a storage failure during a save is reported',
            !/storage failed/.test(message) ? `the page says "${message}"` :
            lost !== 0 ? 'the entry is stored all the same' : '');
      await TypeOnPage(page, () => Chord(page, 'Control', 'Enter'));
      Check('after a storage failure saving again stores the entry',
            StoredEntries(await StoredFiles(page), 'VENUS') === 1 ? '' : 'the entry is not stored');
    } catch (e) {
      Check('a storage failure during a save is reported', String(e));
    }
    await context.close();
  }
  // --- Touch screens ----------------------------------------------------------
  {
    // The same steps by on-screen keys, the text field and a tap on the
    // canvas, in portrait and in landscape, against the native key script.
    const steps = [
      {name: 'the menu', keys: '<Enter>', act: (page) => TypeOnPage(page, () => page.tap('#screen'))},
      {name: 'the heliocentric view', keys: '1', act: (page) => Tap(page, '1')},
      {name: 'the equatorial view', keys: '<Esc> 2', act: async (page) => { await Tap(page, 'Esc'); await Tap(page, '2'); }},
      {name: 'the date dialog typed', keys: 'D 2001 <Enter> 6 <Enter> 15 <Enter>',
       act: async (page) => {
         await Tap(page, 'D');
         for (const field of ['2001\n', '6\n', '15\n']) await TypeOnPage(page, () => page.type('#typing', field));
       }},
      {name: 'the horizon view', keys: '<Esc> 3', act: async (page) => { await Tap(page, 'Esc'); await Tap(page, '3'); }},
      {name: 'the location screen', keys: 'C', act: (page) => Tap(page, 'C')},
      {name: 'the diary', keys: '<F9> <Esc> 5', act: async (page) => {
        await Tap(page, 'F9');
        await Tap(page, 'Esc');
        await Tap(page, '5');
      }},
      // The entry's time is the clock's, which runs on in real time on the
      // page once its script is over: its box is left out.
      {name: 'a diary entry saved', keys: kAddVenus, except: {x1: 528, y1: 62, x2: 608, y2: 80},
       act: async (page) => {
        await Tap(page, 'CtrlF6');
        await TypeOnPage(page, () => page.type('#typing', 'venus'));
        for (let i = 0; i < 3; ++i) await Tap(page, 'Tab');
        await TypeOnPage(page, () => page.type('#typing', 'Evening star'));
        await Tap(page, 'CtrlEnter');
      }},
    ];
    const wants = [];
    let script = '';
    for (const [i, step] of steps.entries()) {
      script = `${script} ${step.keys}`.trim();
      wants.push(NativeSnapshot(FreshFolder(`touch-${i}`), {clock: kClock, keys: script},
                                path.join(scratch, `touch-${i}.png`)));
    }
    for (const [width, height] of [[390, 844], [844, 390]]) {
      const context = await browser.createBrowserContext();
      const page = await CountingIdle(await context.newPage());
      await page.setViewport({width, height, isMobile: true, hasTouch: true});
      const where = `at ${width}x${height}`;
      try {
        await PagePicture(page, base, {clock: kClock, keys: ''});
        for (const [i, step] of steps.entries()) {
          await step.act(page);
          Check(`touch ${where}: ${step.name} equals the native key script`,
                Difference(await CanvasPicture(page), wants[i], step.except));
        }
        const layout = await page.evaluate(() => {
          const box = (id) => document.getElementById(id).getBoundingClientRect();
          const c = box('screen'), bar = box('keybar');
          return {width: c.width, height: c.height, room: document.documentElement.clientWidth,
                  overlap: bar.top < c.bottom && bar.bottom > c.top};
        });
        Check(`touch ${where}: the canvas fills the width at 4:3, the key bar below it`,
              layout.width === layout.room && Math.abs(layout.height - layout.width * 3 / 4) < 1 &&
              !layout.overlap ? '' : JSON.stringify(layout));
        const source = fs.readFileSync(path.join(options.modules, 'axe-core', 'axe.min.js'), 'utf8');
        await page.evaluate(source);
        const violations = await page.evaluate(async () =>
          (await window.axe.run(document)).violations.map((v) => `${v.id} (${v.nodes.length})`));
        Check(`touch ${where}: axe-core finds no violation in the diary`, violations.join(', '));
      } catch (e) {
        Check(`touch ${where}: the on-screen keys drive the program`, String(e));
      }
      await context.close();
    }
  }

  {
    // The live region holds the location screen's lines as shown: its help
    // screen's lines while that shows, the record's again after it.
    const context = await browser.createBrowserContext();
    const page = await CountingIdle(await context.newPage());
    try {
      await PagePicture(page, base, {args: '/3', clock: kClock, keys: '<wait:5> C'});
      const record = await ReaderLines(page);
      await Tap(page, 'F1');
      const help = await ReaderLines(page);
      await TypeOnPage(page, () => page.click('#screen'));
      const back = await ReaderLines(page);
      const wanted = ['\u25a0  HELP SCREEN \u25a0', '\u25a0  F2  Shows worldmap and city',
                      '\u25a0  F9  Exit without selecting a new city', 'Press Enter to continue'];
      const missing = wanted.filter((l) => !help.includes(l));
      Check('the live region holds the location screen\'s help lines as shown',
            missing.length === 0 ? '' : `missing ${JSON.stringify(missing)} in ${JSON.stringify(help)}`);
      Check('the live region follows the location screen back to its record',
            record.length > 0 && JSON.stringify(back) === JSON.stringify(record) ? '' :
            `before ${JSON.stringify(record)}, after ${JSON.stringify(back)}`);
    } catch (e) {
      Check('the live region holds the location screen\'s lines', String(e));
    }
    await context.close();
  }

  {
    // Night mode, by the link and by the page's button: no pixel of the page
    // has green or blue; without it the same page has colour.
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport({width: 900, height: 720});
    try {
      await page.goto(`${base}/index.html?night=1&args=/2&clock=${kClock}&keys=%3Cwait:5%3E`);
      await page.waitForSelector('#screen[data-idle="true"]', {timeout: 120000});
      Check('night mode by the link: every pixel of the page has G = B = 0',
            NightDifference(await Screenshot(page, 'night-link.png')));
      await page.goto(`${base}/index.html?args=/2&clock=${kClock}&keys=%3Cwait:5%3E`);
      await page.waitForSelector('#screen[data-idle="true"]', {timeout: 120000});
      Check('without night mode the page has colour',
            NightDifference(await Screenshot(page, 'day.png')) ? '' : 'it has none');
      await page.click('#night');
      Check('night mode by the button: every pixel of the page has G = B = 0',
            NightDifference(await Screenshot(page, 'night-button.png')));
    } catch (e) {
      Check('night mode', String(e));
    }
    await context.close();
  }

  {
    // On a view the browser keeps its keys (not default-prevented, nothing
    // reaches the program); the program's keys still reach it.
    const context = await browser.createBrowserContext();
    const page = await CountingIdle(await context.newPage());
    try {
      await PagePicture(page, base, {args: '/1', clock: kClock, keys: '<wait:5>'});
      const browserKeys = [
        {key: 'r', ctrlKey: true}, {key: 'F5'}, {key: 'l', ctrlKey: true}, {key: 'f', ctrlKey: true},
        {key: 'p', ctrlKey: true}, {key: 'ArrowLeft', altKey: true}, {key: 'ArrowRight', altKey: true},
        {key: '=', ctrlKey: true}, {key: '+', ctrlKey: true, shiftKey: true}, {key: '-', ctrlKey: true},
        {key: '0', ctrlKey: true}];
      const taken = await page.evaluate((keys) => keys.filter((k) => {
        const event = new KeyboardEvent('keydown', Object.assign({bubbles: true, cancelable: true}, k));
        return !document.getElementById('screen').dispatchEvent(event) || Module.zen.keys.length > 0;
      }).map((k) => JSON.stringify(k)), browserKeys);
      Check('the browser\'s keys are left to the browser on a view', taken.join(' '));
      await TypeOnPage(page, () => page.keyboard.press('ArrowRight'));
      const want = NativeSnapshot(FreshFolder('browser-keys'), {args: '/1', clock: kClock, keys: '<wait:5> <Right>'},
                                  path.join(scratch, 'browser-keys.png'));
      Check('the program\'s keys still reach it on a view', Difference(await CanvasPicture(page), want));
    } catch (e) {
      Check('the browser\'s keys on a view', String(e));
    }
    await context.close();
  }

  {
    // Offline and a new build: the site from a copy of its own, on a server
    // that goes away for the second load.
    const copy = path.join(scratch, 'site');
    fs.cpSync(root, copy, {recursive: true});
    let own = await Serve(copy);
    const port = own.address().port;
    const at = `http://127.0.0.1:${port}`;
    const context = await browser.createBrowserContext();
    const page = await CountingIdle(await context.newPage());
    const ready = () => page.waitForFunction(async () =>
      navigator.serviceWorker.controller !== null && (await caches.keys()).length === 1, {timeout: 60000});
    try {
      await page.goto(`${at}/index.html`);
      await ready();
      await Press(page, 'Enter');
      await Press(page, '5');
      await TypeOnPage(page, () => TypeEntry(page, 'venus', 'Evening star'));
      await Press(page, 'F9');
      await new Promise((resolve) => own.close(resolve));
      await page.setOfflineMode(true);
      await page.goto(`${at}/index.html`);
      await Press(page, 'Enter');
      await Press(page, '5');
      const lines = await ReaderLines(page);
      Check('a second load offline starts with the entry saved in the first',
            lines.some((l) => /VENUS/.test(l)) ? '' : `the diary shows ${JSON.stringify(lines)}`);
      await page.setOfflineMode(false);
      fs.appendFileSync(path.join(copy, 'index.html'), '<!-- the next build -->\n');
      const run = spawnSync('cmake', [`-DSITE=${copy}`, `-DTEMPLATE=${path.join(path.dirname(new URL(import.meta.url).pathname), 'zenitharo-sw.js.in')}`,
                                     '-P', path.join(path.dirname(new URL(import.meta.url).pathname), 'site_worker.cmake')], {encoding: 'utf8'});
      if (run.status !== 0) throw new Error(`the worker could not be made: ${run.stderr}`);
      const version = /kVersion = '([0-9a-f]+)'/.exec(fs.readFileSync(path.join(copy, 'zenitharo-sw.js'), 'utf8'))[1];
      own = await Serve(copy, port);
      await page.goto(`${at}/index.html`);
      await page.waitForFunction(() => window.Module && Module.calledRun, {timeout: 120000});
      const state = await page.evaluate(async () => ({html: new XMLSerializer().serializeToString(document), caches: await caches.keys()}));
      Check('a changed build is taken on the next load online',
            state.html.includes('the next build') && JSON.stringify(state.caches) === JSON.stringify([`zenitharo-${version}`]) ? '' :
            `caches ${JSON.stringify(state.caches)}, new page ${state.html.includes('the next build')}`);
    } catch (e) {
      Check('offline and a new build', String(e));
    }
    await context.close();
    own.close();
  }
} finally {
  await browser.close();
  server.close();
  fs.rmSync(profile, {recursive: true, force: true});
  fs.rmSync(scratch, {recursive: true, force: true});
}
if (failures.length > 0) {
  console.log(`browser test: ${failures.length} check(s) failed`);
  process.exit(1);
}
console.log('browser test: passed');
