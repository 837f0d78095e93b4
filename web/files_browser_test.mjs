// The page's file buttons in headless Chromium (puppeteer-core):
//   - a log made by zenitharo-db log-export, imported through the page's
//     log-import button, gives through its log-export button the same
//     OpenAstronomyLog file, byte for byte, as the tool;
//   - the folder exported through the export button and imported through the
//     import button into a fresh profile gives there the same files, byte for
//     byte, stored in the browser and exported again;
//   - a damaged zip file and a zip file holding a damaged table are refused,
//     the page says why, and nothing stored changes;
//   - while the diary is open (it holds the folder's lock) the buttons wait.
//
// node web/files_browser_test.mjs --site DIR --native EXE --data DIR --modules DIR
//                                 [--chromium EXE]
// EXE: the native zenitharo; zenitharo-db is taken from beside it.
// Exit code 0 when every check passed.
import {spawnSync} from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import {createRequire} from 'node:module';
import os from 'node:os';
import path from 'node:path';

const options = {chromium: '/usr/bin/chromium'};
for (let i = 2; i < process.argv.length; i += 2) options[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
const puppeteer = createRequire(path.join(path.resolve(options.modules), 'x.js'))('puppeteer-core');
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'zenitharo-files-test-'));
const kFolder = '/home/web_user/.local/share/zenitharo';
const kWait = {timeout: 120000};

function Run(program, args, cwd) {
  const run = spawnSync(program, args, {cwd, encoding: 'buffer', maxBuffer: 1 << 28});
  if (run.status !== 0) throw new Error(`${program} ${args.join(' ')}: ${run.stderr}`);
  return run.stdout;
}

// Name -> contents (hex) of every file of a zip file, read by Python's zipfile.
function ZipFiles(zip) {
  const read = 'import json, sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); ' +
               'print(json.dumps({n: z.read(n).hex() for n in z.namelist()}))';
  return JSON.parse(Run('/usr/bin/python3', ['-c', read, zip]).toString());
}

// A zip file of the files given (name -> Buffer), stored, written by Python.
function MakeZip(file, files) {
  const write = 'import json, sys, zipfile; z = zipfile.ZipFile(sys.argv[1], "w"); ' +
                '[z.writestr(n, bytes.fromhex(h)) for n, h in json.load(sys.stdin).items()]; z.close()';
  const input = JSON.stringify(Object.fromEntries(Object.entries(files).map(([n, b]) => [n, b.toString('hex')])));
  const run = spawnSync('/usr/bin/python3', ['-c', write, file], {input, maxBuffer: 1 << 28});
  if (run.status !== 0) throw new Error(`zip: ${run.stderr}`);
  return file;
}

// The stored files of the page (the folder's IndexedDB store): name -> hex.
async function Stored(page) {
  return page.evaluate((folder) => new Promise((resolve, reject) => {
    const open = indexedDB.open(folder);
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const files = {};
      const request = open.result.transaction(['FILE_DATA']).objectStore('FILE_DATA').openCursor();
      request.onsuccess = () => {
        const c = request.result;
        if (!c) {
          open.result.close();
          resolve(files);
          return;
        }
        if (c.value.contents) {
          files[String(c.key).substring(folder.length + 1)] =
              Array.from(c.value.contents, (b) => b.toString(16).padStart(2, '0')).join('');
        }
        c.continue();
      };
    };
  }), kFolder);
}

const failures = [];
function Check(name, message) {
  console.log(`${message ? 'FAIL' : 'ok  '} ${name}${message ? ': ' + message : ''}`);
  if (message) failures.push(name);
}
function SameFiles(got, want) {
  const names = [...new Set(Object.keys(got).concat(Object.keys(want)))].sort();
  const differing = names.filter((n) => got[n] !== want[n]);
  return differing.length === 0 ? '' : `differ: ${differing.join(', ')}`;
}

const root = path.resolve(options.site);
const server = http.createServer((req, res) => {
  const name = new URL(req.url, 'http://x').pathname.replace(/^\/$/, '/index.html');
  const file = path.join(root, path.basename(name));
  if (!fs.existsSync(file)) {
    res.writeHead(404).end();
    return;
  }
  const types = {'.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm'};
  res.writeHead(200, {'Content-Type': types[path.extname(file)] || 'application/octet-stream'});
  res.end(fs.readFileSync(file));
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const base = `http://127.0.0.1:${server.address().port}/index.html`;
const args = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking'];
if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
const browser = await puppeteer.launch({executablePath: options.chromium, headless: true, args,
                                        userDataDir: fs.mkdtempSync(path.join(scratch, 'profile-'))});

// A page of a browser context of its own (its own storage: a fresh profile),
// downloading into `downloads`, the program running.
async function OpenPage(downloads) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  fs.mkdirSync(downloads, {recursive: true});
  const cdp = await page.createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: downloads,
                                                 browserContextId: context.id});
  await page.goto(base);
  await Ready(page);
  return page;
}
async function Ready(page) {
  await page.waitForFunction(() => typeof Module !== 'undefined' && Module.calledRun &&
      typeof Module._zen_files_export_folder === 'function', kWait);
}

// Clicks a button and waits for the page's answer; returns it.
async function Click(page, action, file) {
  await page.evaluate(() => { document.getElementById('files-message').textContent = ''; });
  if (file) {
    const [chooser] = await Promise.all([page.waitForFileChooser(kWait),
                                         page.click(`button[data-action="${action}"]`)]);
    await chooser.accept([file]);
  } else {
    await page.click(`button[data-action="${action}"]`);
  }
  await page.waitForFunction(() => document.getElementById('files-message').textContent !== '' &&
      !document.getElementById('files').hasAttribute('data-busy'), kWait);
  return page.$eval('#files-message', (e) => e.textContent);
}

// The downloaded file of that name, once it is whole.
async function Downloaded(dir, name) {
  const file = path.join(dir, name);
  for (let i = 0; i < 600 && !(fs.existsSync(file) && !fs.existsSync(file + '.crdownload')); ++i) {
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  const bytes = fs.readFileSync(file);
  fs.unlinkSync(file);
  return bytes;
}

try {
  // The tool's log of a diary with one more entry than the shipped one.
  const native = fs.mkdtempSync(path.join(scratch, 'native-'));
  for (const f of fs.readdirSync(options.data)) fs.copyFileSync(path.join(options.data, f), path.join(native, f));
  Run(options.native, ['--headless', '--dir', native, '--keys',
                       '<wait:5> <CtrlF6> venus <Tab> <Tab> <Tab> Evening <Space> star <CtrlEnter> <Esc> <Esc>',
                       '/5']);
  const tool = path.join(path.dirname(path.resolve(options.native)), 'zenitharo-db');
  const log = path.join(scratch, 'tool.xml');
  fs.writeFileSync(log, Run(tool, ['log-export', 'MYBOOK.DBF', '--observer', 'observer'], native));

  const downloadsA = path.join(scratch, 'a');
  const a = await OpenPage(downloadsA);
  const imported = await Click(a, 'log-import', log);
  Check('log-import: the new entry added', /1 entries added/.test(imported) ? '' : imported);
  await Click(a, 'log-export');
  const exported = await Downloaded(downloadsA, 'zenitharo-diary.xml');
  Check('log-export after log-import gives the tool\'s log byte for byte',
        exported.equals(fs.readFileSync(log)) ? '' : 'the logs differ');

  // The folder to a fresh profile.
  await Click(a, 'export');
  const zip = path.join(scratch, 'files.zip');
  fs.writeFileSync(zip, await Downloaded(downloadsA, 'zenitharo-files.zip'));
  const files = ZipFiles(zip);
  Check('export holds the folder as stored', SameFiles(files, await Stored(a)) ||
        (files['MYBOOK.DBF'] && files['Location.cfg'] ? '' : 'no diary or Location.cfg'));

  const downloadsB = path.join(scratch, 'b');
  const b = await OpenPage(downloadsB);
  await Promise.all([b.waitForNavigation(kWait), Click(b, 'import', zip).catch(() => '')]);
  await Ready(b);
  const said = await b.$eval('#files-message', (e) => e.textContent);
  Check('import says so after the new start', /replaced by those of files.zip/.test(said) ? '' : said);
  Check('import into a fresh profile stores the same files', SameFiles(await Stored(b), files));
  await Click(b, 'export');
  const again = path.join(scratch, 'again.zip');
  fs.writeFileSync(again, await Downloaded(downloadsB, 'zenitharo-files.zip'));
  Check('the fresh profile exports the same files', SameFiles(ZipFiles(again), files));

  // Refusals: nothing stored changes.
  const damaged = Buffer.from(fs.readFileSync(zip));
  damaged[damaged.indexOf('PLACE=') + 2] ^= 1;  // in Location.cfg's data: its CRC no longer matches
  const cases = [
    {name: 'a damaged zip', file: path.join(scratch, 'damaged.zip'), bytes: damaged,
     reason: /damaged.zip: Location.cfg: damaged \(its CRC does not match\); nothing was changed/},
    {name: 'a zip with a damaged table',
     file: MakeZip(path.join(scratch, 'table.zip'), {
       'Location.cfg': Buffer.from(files['Location.cfg'], 'hex'),
       'MYBOOK.DBF': Buffer.from(files['MYBOOK.DBF'], 'hex').subarray(0, 100)}),
     reason: /table.zip: MYBOOK.DBF: .*nothing was changed/},
  ];
  for (const c of cases) {
    if (c.bytes) fs.writeFileSync(c.file, c.bytes);
    const before = await Stored(b);
    const answer = await Click(b, 'import', c.file);
    Check(`${c.name} is refused, saying why`, c.reason.test(answer) ? '' : answer);
    Check(`${c.name} changes nothing`, SameFiles(await Stored(b), before));
  }

  // While the diary is open (its lock held) nothing is exported or imported.
  await b.focus('#screen');
  await b.keyboard.press('Enter');
  await b.keyboard.press('5');
  // The diary holds the lock and waits for a key: its start (the lock, then the
  // probe that the folder takes a file) is over and in the storage.
  await b.waitForFunction(() => Object.keys(Module.zen.heldLocks || {}).length > 0 &&
      document.getElementById('screen').getAttribute('data-idle') === 'true', kWait);
  const before = await Stored(b);
  for (const [action, file] of [['import', zip], ['log-import', log], ['export', null]]) {
    const answer = await Click(b, action, file);
    Check(`${action} waits while the diary is open`, /leave it first/.test(answer) ? '' : answer);
  }
  Check('nothing changed while the diary is open', SameFiles(await Stored(b), before));
} catch (e) {
  Check('the file buttons', String(e && e.stack || e));
} finally {
  await browser.close();
  server.close();
  fs.rmSync(scratch, {recursive: true, force: true});
}
process.exit(failures.length === 0 ? 0 : 1);
