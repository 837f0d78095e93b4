// The web edition against the window, in turns within one run:
//   animating  the heliocentric view stepping forward (key F, 60 steps a second)
//              for 5 seconds: CPU time of Chromium's renderer and GPU processes
//              (headless) against the program's and the X server's in the
//              window under Xvfb (bench/shell's idle benchmark, its
//              BM_ViewAnimatingInWindow), and the canvas updates a second;
//              beside them a bare page whose canvas changes as often (the
//              browser's own floor), with the page's desynchronized 2D
//              context and with a default one. The page runs twice: in a
//              900x720 viewport, where it scales the picture to fill the
//              width (about 885x664 CSS pixels), and in a 760x720 one, where
//              it shows it at 640x480, the window's size: the comparable row;
//   scripted   a link's key script "<wait:5> f": the view animates until the
//              script has polled 2,000 times with nothing left to type (one
//              poll a step), then waits for a key. Timed in the page from the
//              program's start to its wait, less the same for "<wait:5>"
//              alone; steps a second = the steps / that difference.
// Each round measures one of each; the medians are printed, and the ratio
// page / window taken round by round.
//
// With --variants 1, each round also animates the page with one change
// to its presentation at a time (see kVariants), to show what each costs.
//
// node bench/web/page_vs_window.mjs --site DIR --modules DIR --window-bench EXE
//                                   [--chromium EXE] [--rounds N] [--variants 1]
// --site: the built web edition (build-web/site); --modules: the node_modules
// folder that holds puppeteer-core (./dev.sh web-test installs it into
// build-web/npm/node_modules); --window-bench: build/bench/shell/shell_idle_bench.
import {spawn, spawnSync} from 'node:child_process';
import fs from 'node:fs';
import {createRequire} from 'node:module';
import os from 'node:os';
import path from 'node:path';

import {CountCanvasUpdates} from '../../web/canvas_updates.mjs';

const options = {chromium: '/usr/bin/chromium', rounds: '3', variants: '0'};
for (let i = 2; i < process.argv.length; i += 2) {
  options[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
}
for (const needed of ['site', 'modules', 'window-bench']) {
  if (!options[needed]) {
    console.error(`page bench: --${needed} is missing`);
    process.exit(2);
  }
}
const puppeteer = createRequire(path.join(path.resolve(options.modules), 'x.js'))('puppeteer-core');
const kClock = '2000-01-01T13:00:00';
const kScriptSteps = 2001;  // the key F's first step, then one a poll up to the 2,001st
const kMeasureSeconds = 5;
const kScaled = {width: 900, height: 720};  // the picture scaled to the width
const kWhole = {width: 760, height: 720};   // the picture at 640x480, as in the window

// Changes to the page's presentation, each set up before the page loads, and
// the viewport each is shown in.
const kVariants = {
  // the 2D context without the low-latency (desynchronized) path
  synchronized: [kWhole, () => {
    const get = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (type, attributes) {
      return get.call(this, type, {...attributes, desynchronized: false});
    };
  }],
  // smoothed scaling instead of whole pixels (scaled to the width)
  smoothed: [kScaled, () => {
    document.addEventListener('DOMContentLoaded', () => {
      document.getElementById('screen').style.imageRendering = 'auto';
    });
  }],
  // the rectangles of a present copied in the next animation frame
  animationFrame: [kWhole, () => {
    const put = CanvasRenderingContext2D.prototype.putImageData;
    let waiting = [];
    CanvasRenderingContext2D.prototype.putImageData = function (...args) {
      if (waiting.length === 0) {
        requestAnimationFrame(() => {
          const now = waiting;
          waiting = [];
          for (const [context, a] of now) put.apply(context, a);
        });
      }
      waiting.push([this, args]);
    };
  }],
  // no screen-reader text (what keeping it costs; the page itself keeps it)
  noReaderText: [kWhole, () => {
    const wait = setInterval(() => {
      if (window.Module && window.Module.zen) {
        window.Module.zen.onScreenText = () => {};
        clearInterval(wait);
      }
    }, 1);
  }],
};

const median = (values) => {
  const v = [...values].sort((a, b) => a - b);
  return v.length % 2 ? v[(v.length - 1) / 2] : (v[v.length / 2 - 1] + v[v.length / 2]) / 2;
};
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The site from Python's own server on a free port; resolves to {server, base}.
function Serve(root) {
  const server = spawn('/usr/bin/python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1',
                                            '--directory', root], {stdio: ['ignore', 'pipe', 'ignore']});
  return new Promise((resolve, reject) => {
    let text = '';
    server.stdout.on('data', (chunk) => {
      text += chunk;
      const m = /port (\d+)/.exec(text);
      if (m) resolve({server, base: `http://127.0.0.1:${m[1]}`});
    });
    server.on('exit', () => reject(new Error('the web server did not start')));
  });
}

// CPU time so far of a process, all its threads, in nanoseconds (0 when gone).
function CpuNanoseconds(pid) {
  let total = 0;
  try {
    for (const task of fs.readdirSync(`/proc/${pid}/task`)) {
      total += Number(fs.readFileSync(`/proc/${pid}/task/${task}/schedstat`, 'utf8').split(' ')[0]);
    }
  } catch (e) {
    // the process or a thread ended meanwhile
  }
  return total;
}

// The browser's renderer and GPU processes: {pid, gpu} of those whose command
// line names that type.
function ChromiumWorkers(rootPid) {
  const children = new Map();
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${name}/stat`, 'utf8');
      const parent = Number(stat.substring(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (!children.has(parent)) children.set(parent, []);
      children.get(parent).push(Number(name));
    } catch (e) {
      // gone
    }
  }
  const workers = [];
  const todo = [rootPid];
  while (todo.length > 0) {
    const pid = todo.pop();
    for (const child of children.get(pid) || []) {
      todo.push(child);
      let cmdline = '';
      try {
        cmdline = fs.readFileSync(`/proc/${child}/cmdline`, 'utf8');
      } catch (e) {
        continue;
      }
      const type = /--type=(renderer|gpu-process)/.exec(cmdline);
      if (type) workers.push({pid: child, gpu: type[1] === 'gpu-process'});
    }
  }
  return workers;
}

// Counts the canvas's updates (window.canvasUpdates) and notes when the program
// started (window.programStart) and first waited for a key (window.idleAt).
async function Instrumented(page) {
  await CountCanvasUpdates(page);
  await page.evaluateOnNewDocument(() => {
    let module;
    Object.defineProperty(window, 'Module', {
      configurable: true,
      get: () => module,
      set: (m) => {
        if (m && !m.zenTimed) {
          const initialized = m.onRuntimeInitialized;
          m.onRuntimeInitialized = (...args) => {
            window.programStart = performance.now();
            if (initialized) initialized(...args);
          };
          m.zenTimed = true;
        }
        module = m;
      },
    });
    new MutationObserver(() => {
      const screen = document.getElementById('screen');
      if (window.idleAt === undefined && screen.getAttribute('data-idle') === 'true') {
        window.idleAt = performance.now();
      }
    }).observe(document, {attributes: true, subtree: true, attributeFilter: ['data-idle']});
  });
  return page;
}

// Renderer + GPU CPU in % of a core and canvas updates a second while the
// page animates the heliocentric view.
// `viewport`: its size; `variant`: a function of kVariants or null.
async function PageAnimating(browser, base, viewport, variant) {
  const context = await browser.createBrowserContext();
  const page = await Instrumented(await context.newPage());
  if (variant) await page.evaluateOnNewDocument(variant);
  await page.setViewport(viewport);
  await page.goto(`${base}/index.html?args=/1`);
  // As in the window: the title passed with Enter, a second, the key F.
  await page.waitForFunction(() => window.canvasUpdates > 0, {timeout: 120000});
  await page.bringToFront();
  await page.keyboard.press('Enter');
  await sleep(1000);
  await page.keyboard.press('f');
  await sleep(1000);
  const shown = await page.evaluate(() => {
    const box = document.getElementById('screen').getBoundingClientRect();
    return `${box.width.toFixed(0)}x${box.height.toFixed(0)}`;
  });
  const workers = ChromiumWorkers(browser.process().pid);
  const cpu0 = workers.reduce((sum, w) => sum + CpuNanoseconds(w.pid), 0);
  const gpu0 = workers.reduce((sum, w) => sum + (w.gpu ? CpuNanoseconds(w.pid) : 0), 0);
  const updates0 = await page.evaluate(() => window.canvasUpdates);
  const t0 = process.hrtime.bigint();
  await sleep(kMeasureSeconds * 1000);
  const cpu1 = workers.reduce((sum, w) => sum + CpuNanoseconds(w.pid), 0);
  const gpu1 = workers.reduce((sum, w) => sum + (w.gpu ? CpuNanoseconds(w.pid) : 0), 0);
  const updates1 = await page.evaluate(() => window.canvasUpdates);
  const wallNs = Number(process.hrtime.bigint() - t0);
  await page.keyboard.press('Escape');
  await context.close();
  return {cpuPercent: 100 * (cpu1 - cpu0) / wallNs, gpuPercent: 100 * (gpu1 - gpu0) / wallNs,
          updatesPerSecond: (updates1 - updates0) / (wallNs / 1e9), shown};
}

// The same for a bare page (no program) whose canvas of the same size gets a
// 20x20 rectangle 60 times a second, shown at 640x480: what the browser itself
// costs to show a canvas that changes at that pace, the floor under any
// present path; `desynchronized`: its 2D context's attribute.
async function BareCanvas(browser, desynchronized) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport(kWhole);
  await page.setContent(`<canvas id="screen" width="640" height="480"></canvas><script>
    const context = document.getElementById('screen').getContext('2d',
        {alpha: false, desynchronized: ${desynchronized}});
    const image = new ImageData(640, 480);
    let n = 0;
    window.canvasUpdates = 0;
    setInterval(() => {
      image.data.fill(++n & 255);
      context.putImageData(image, 0, 0, (n * 3) % 600, 100, 20, 20);
      ++window.canvasUpdates;
    }, 1000 / 60);
  </script>`);
  await sleep(1000);
  const workers = ChromiumWorkers(browser.process().pid);
  const cpu0 = workers.reduce((sum, w) => sum + CpuNanoseconds(w.pid), 0);
  const t0 = process.hrtime.bigint();
  await sleep(kMeasureSeconds * 1000);
  const cpu1 = workers.reduce((sum, w) => sum + CpuNanoseconds(w.pid), 0);
  const wallNs = Number(process.hrtime.bigint() - t0);
  await context.close();
  return 100 * (cpu1 - cpu0) / wallNs;
}

// Milliseconds from the program's start to its first wait for a key after the
// script `keys`, and the canvas updates on the way.
async function PageScripted(browser, base, keys) {
  const context = await browser.createBrowserContext();
  const page = await Instrumented(await context.newPage());
  const query = new URLSearchParams({args: '/1', clock: kClock, keys});
  await page.goto(`${base}/index.html?${query}`);
  await page.waitForSelector('#screen[data-idle="true"]', {timeout: 120000});
  const got = await page.evaluate(() => ({ms: window.idleAt - window.programStart,
                                          updates: window.canvasUpdates}));
  await context.close();
  return got;
}

// The window's program + X server CPU in % of a core while it animates.
function WindowAnimating() {
  const run = spawnSync(options['window-bench'], ['--benchmark_filter=BM_ViewAnimatingInWindow/',
                                                  '--benchmark_format=json'], {encoding: 'utf8'});
  if (run.status !== 0) throw new Error(`window bench failed (${run.status}): ${run.stderr}`);
  const b = JSON.parse(run.stdout).benchmarks[0];
  if (b.error_occurred) throw new Error(`window bench: ${b.error_message}`);
  return {cpuPercent: b.program_cpu_percent + b.xserver_cpu_percent, program: b.program_cpu_percent,
          xserver: b.xserver_cpu_percent, framesPerSecond: b.frames_per_second};
}

const {server, base} = await Serve(path.resolve(options.site));
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'zenitharo-page-bench-'));
const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
              '--disable-background-networking', '--disable-component-update', '--disable-sync'];
if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
const browser = await puppeteer.launch({executablePath: options.chromium, headless: true, args,
                                        userDataDir: profile});
const rows = {ratio: [], page: [], gpu: [], bare: [], bareSynchronized: [], updates: [], window: [],
              program: [], xserver: [], frames: [], stepsPerSecond: [], scriptUpdates: [],
              scaledRatio: [], scaled: [], scaledGpu: []};
const variants = options.variants === '1' ? Object.keys(kVariants) : [];
for (const name of variants) rows[name] = [];
let shown = {};
try {
  for (let round = 0; round < Number(options.rounds); ++round) {
    const w = WindowAnimating();
    const p = await PageAnimating(browser, base, kWhole, null);
    const scaled = await PageAnimating(browser, base, kScaled, null);
    shown = {whole: p.shown, scaled: scaled.shown};
    for (const name of variants) {
      const [viewport, setup] = kVariants[name];
      rows[name].push((await PageAnimating(browser, base, viewport, setup)).cpuPercent /
                      w.cpuPercent);
    }
    rows.bare.push(await BareCanvas(browser, true));
    rows.bareSynchronized.push(await BareCanvas(browser, false));
    const plain = await PageScripted(browser, base, '<wait:5>');
    const scripted = await PageScripted(browser, base, '<wait:5> f');
    rows.ratio.push(p.cpuPercent / w.cpuPercent);
    rows.page.push(p.cpuPercent);
    rows.gpu.push(p.gpuPercent);
    rows.scaledRatio.push(scaled.cpuPercent / w.cpuPercent);
    rows.scaled.push(scaled.cpuPercent);
    rows.scaledGpu.push(scaled.gpuPercent);
    rows.updates.push(p.updatesPerSecond);
    rows.window.push(w.cpuPercent);
    rows.program.push(w.program);
    rows.xserver.push(w.xserver);
    rows.frames.push(w.framesPerSecond);
    rows.stepsPerSecond.push(kScriptSteps / ((scripted.ms - plain.ms) / 1000));
    rows.scriptUpdates.push(scripted.updates);
    console.log(`round ${round + 1}: page ${p.cpuPercent.toFixed(2)} % (scaled ` +
                `${scaled.cpuPercent.toFixed(2)} %), window ${w.cpuPercent.toFixed(2)} %, ` +
                `scripted ${scripted.ms.toFixed(1)} ms against ${plain.ms.toFixed(1)} ms`);
  }
} finally {
  await browser.close();
  server.kill();
  fs.rmSync(profile, {recursive: true, force: true});
}
const m = (name, digits = 2) => median(rows[name]).toFixed(digits);
console.log(`animating, page at ${shown.whole}: renderer + GPU ${m('page')} % of a core ` +
            `(GPU process ${m('gpu')} %), ${m('updates', 1)} canvas updates/s`);
console.log(`animating, page scaled to ${shown.scaled}: renderer + GPU ${m('scaled')} % ` +
            `(GPU process ${m('scaledGpu')} %)`);
console.log(`animating, window: program + X server ${m('window')} % (program ${m('program')} %, ` +
            `X server ${m('xserver')} %), ${m('frames', 1)} frames/s`);
console.log(`a bare canvas changing 60 times a second: renderer + GPU ${m('bare')} % ` +
            `(a synchronized context: ${m('bareSynchronized')} %)`);
console.log(`animating, page / window: ${m('ratio')} at the window's size, ${m('scaledRatio')} ` +
            `scaled (medians of ${rows.ratio.length} rounds)`);
for (const name of variants) console.log(`  page / window with ${name}: ${m(name)}`);
console.log(`scripted, ${kScriptSteps} steps in the page: ${m('stepsPerSecond', 0)} steps/s, ` +
            `${m('scriptUpdates', 0)} canvas updates to the idle state`);
