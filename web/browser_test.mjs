// The web edition in a real browser: serves the built site from a local
// server, opens it in headless Chromium (puppeteer-core) and checks that
//   - for the menu, the four views and the location screen the canvas holds,
//     pixel for pixel, the native headless program's snapshot for the same
//     args, clock and keys;
//   - keys typed on the page after the script reach the program as in the
//     native program's key script;
//   - a failure of the browser's storage during a save is reported;
//   - a diary entry saved in one page load is there in the next.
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

// Decodes an 8-bit RGB PNG (what the headless host writes) to {width, height, rgb}.
function ReadPng(file) {
  const bytes = fs.readFileSync(file);
  let pos = 8;
  let width = 0, height = 0;
  const idat = [];
  while (pos < bytes.length) {
    const length = bytes.readUInt32BE(pos);
    const type = bytes.toString('latin1', pos + 4, pos + 8);
    const body = bytes.subarray(pos + 8, pos + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[9] !== 2 || body[12] !== 0) throw new Error(`${file}: not 8-bit RGB`);
    } else if (type === 'IDAT') {
      idat.push(body);
    }
    pos += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * 3;
  const rgb = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const a = x >= 3 ? rgb[y * stride + x - 3] : 0;
      const b = y > 0 ? rgb[(y - 1) * stride + x] : 0;
      const c = x >= 3 && y > 0 ? rgb[(y - 1) * stride + x - 3] : 0;
      let v = line[x];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c;
        const pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      rgb[y * stride + x] = v & 255;
    }
  }
  return {width, height, rgb};
}

// --- The site ---------------------------------------------------------------

const kTypes = {'.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css',
                '.wasm': 'application/wasm', '.data': 'application/octet-stream', '.png': 'image/png'};

function Serve(root) {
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
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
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

async function Chord(page, modifier, key) {
  await page.keyboard.down(modifier);
  await page.keyboard.press(key);
  await page.keyboard.up(modifier);
}

// Counts the pixels that differ; a message naming the first, or '' when equal.
function Difference(got, want) {
  if (got.width !== want.width || got.height !== want.height) {
    return `canvas ${got.width}x${got.height}, snapshot ${want.width}x${want.height}`;
  }
  let count = 0, first = -1;
  for (let i = 0; i < want.rgb.length; i += 3) {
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
  ];
  for (const c of screens) {
    c.clock = kClock;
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
    // The browser's storage fails during a save: the program reports a write
    // failure (its picture is not the saved entry's) and the page says why.
    const context = await browser.createBrowserContext();
    const page = await CountingIdle(await context.newPage());
    await page.evaluateOnNewDocument(() => {
      const transaction = IDBDatabase.prototype.transaction;
      IDBDatabase.prototype.transaction = function (...args) {
        if (window.storageGone) throw new Error('the storage is gone');
        return transaction.apply(this, args);
      };
    });
    await PagePicture(page, base, {args: '/5', clock: kClock, keys: '<wait:5>'});
    await page.evaluate(() => { window.storageGone = true; });
    await TypeOnPage(page, async () => {
      await Chord(page, 'Control', 'F6');
      await page.keyboard.type('venus');
      for (let i = 0; i < 3; ++i) await page.keyboard.press('Tab');
      await page.keyboard.type('Evening star');
      await Chord(page, 'Control', 'Enter');
    });
    const got = await CanvasPicture(page);
    const saved = NativeSnapshot(FreshFolder('saved'), {args: '/5', clock: kClock, keys: `<wait:5> ${kAddVenus}`},
                                 path.join(scratch, 'saved.png'));
    const message = await page.evaluate(() => document.getElementById('message').textContent);
    Check('a storage failure during a save is reported',
          !Difference(got, saved) ? 'the picture is the saved entry\'s' :
          !/storage failed/.test(message) ? `the page says "${message}"` : '');
    await context.close();
  }

  {
    // The diary: an entry saved in one load, the list in the next load of the
    // same profile, against two native runs on one folder.
    const add = {args: '/5', clock: kClock, keys: `<wait:5> ${kAddVenus}`};
    const look = {args: '/5', clock: kClock, keys: '<wait:5>'};
    const dir = FreshFolder('diary');
    NativeSnapshot(dir, add, path.join(scratch, 'diary-add.png'));
    const want = NativeSnapshot(dir, look, path.join(scratch, 'diary-look.png'));
    const without = NativeSnapshot(FreshFolder('diary-fresh'), look, path.join(scratch, 'diary-fresh.png'));
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await PagePicture(page, base, add);
    const got = await PagePicture(page, base, look);
    Check('the native runs show the new entry', Difference(want, without) ? '' : 'the entry is not shown');
    Check('a diary entry saved in one load is there in the next', Difference(got, want));
    await context.close();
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
