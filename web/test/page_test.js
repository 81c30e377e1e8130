// Loads the browser build's page in headless Chromium from a server on the loopback address,
// clicks to start, watches the show for about ten seconds, steers the pointer, ends it with
// Escape, and checks what a viewer would see. Prints a line per check, the figures measured,
// and last "N passed, N failed". Before, it checks what a first visit downloads and how the
// server answers (site_checks.js); after, it records in the page (recording_checks.js) and,
// given the run folder that the site packs, adds a disc of its own there and plays it.
// Usage: node page_test.js SITE_FOLDER SCREENSHOT.png [RUN_FOLDER]
'use strict';
const {spawn} = require('child_process');
const net = require('net');
const puppeteer = require('puppeteer-core');
const siteChecks = require('./site_checks');
const recordingChecks = require('./recording_checks');
const lookChecks = require('./look_checks');

const [site, screenshotPath, runFolder] = process.argv.slice(2);
const watchMs = 10000;
let passed = 0, failed = 0;

function check(name, ok, detail) {
  if (ok) ++passed; else ++failed;
  console.log((ok ? 'PASS ' : 'FAIL ') + name + (detail ? ' (' + detail + ')' : ''));
}

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

function freePort() {
  return new Promise((done, fail) => {
    const probe = net.createServer().listen(0, '127.0.0.1', () => {
      const port = probe.address().port;
      probe.close(() => done(port));
    }).on('error', fail);
  });
}

async function waitForServer(port) {
  for (let i = 0; i < 100; ++i) {
    const up = await new Promise((done) => {
      const socket = net.connect(port, '127.0.0.1', () => { socket.end(); done(true); });
      socket.on('error', () => done(false));
    });
    if (up) return;
    await sleep(100);
  }
  throw new Error('the server did not start');
}

// The program's exit code once it has ended (null if it does not end within 20 s).
const exitCode = (page) => page.waitForFunction(() => mode13page.stats.exitCode !== null, {timeout: 20000, polling: 100})
  .then(() => page.evaluate(() => mode13page.stats.exitCode)).catch(() => null);

const stats = (page) => page.evaluate(() => Object.assign({}, mode13page.stats));

// Loads the page with this address query and waits until it offers to start.
async function open(browser, base, query) {
  const page = await browser.newPage();
  // What the page says goes to the test's output, so that a failure shows its reason.
  const said = [];
  page.on('console', (m) => {
    said.push(m.text());
    if (m.type() !== 'log') console.log(`page ${m.type()}: ${m.text()}`);
  });
  page.on('pageerror', (e) => console.log(`page error: ${e.message}`));
  await page.setViewport({width: 1000, height: 780});
  const from = Date.now();
  await page.goto(base + query);
  await page.waitForSelector('#start:not([hidden])', {timeout: 60000});
  return {page, readyMs: Date.now() - from, said};
}

// Another tab in front hides the page: the show waits, its sound is suspended rather than
// starved, and both go on when the page is in front again.
async function hiddenTabPauses(browser, page) {
  const visible = await stats(page);
  const other = await browser.newPage();
  await other.bringToFront();
  await sleep(300);
  const hidden = await stats(page);
  await sleep(1500);
  const later = await stats(page);
  const state = await page.evaluate(() => [document.hidden, mode13page.audio ? mode13page.audio.context.state : 'none']);
  await page.bringToFront();
  await other.close();
  await sleep(1000);
  const back = await stats(page);
  check('a hidden tab pauses the show and its sound', state[0] && state[1] === 'suspended' &&
        later.presented === hidden.presented && later.underruns === visible.underruns && back.presented > later.presented,
        `hidden ${state[0]}, sound ${state[1]}, presented ${visible.presented} ${hidden.presented} ${later.presented} ${back.presented}`);
}

// The show flickers (bars on black): a few screenshots a little apart, each read back through
// the page's own image decoder, and the first with a lit picture kept in the file. Returns the
// share of its pixels that are lit.
async function litScreenshot(page, path) {
  let shown = 0;
  for (let attempt = 0; attempt < 10 && shown <= 0.01; ++attempt) {
    const png = await page.screenshot({encoding: 'base64'});
    shown = await page.evaluate(async (data) => {
      const image = new Image();
      image.src = 'data:image/png;base64,' + data;
      await image.decode();
      const board = document.createElement('canvas');
      board.width = image.width;
      board.height = image.height;
      const context = board.getContext('2d');
      context.drawImage(image, 0, 0);
      const d = context.getImageData(0, 0, board.width, board.height).data;
      let lit = 0;
      for (let i = 0; i < d.length; i += 4) if (d[i] + d[i + 1] + d[i + 2] > 24) ++lit;
      return lit / (d.length / 4);
    }, png);
    require('fs').writeFileSync(path, Buffer.from(png, 'base64'));
    if (shown <= 0.01) await sleep(150);
  }
  return shown;
}

async function watchTheShow(browser, base) {
  const {page, readyMs} = await open(browser, base, '');
  const loaded = await stats(page);
  console.log(`figure: page ready ${readyMs} ms after navigation (program loaded ${loaded.loadMs.toFixed(0)} ms after the page script)`);
  await page.click('#start');
  // Past the start-up's second and a bit without new pictures, into the first phase.
  await page.waitForFunction(() => mode13page.stats.presented > 30, {timeout: 20000});
  await hiddenTabPauses(browser, page);
  const clicked = Date.now();
  const early = await stats(page);

  await sleep(watchMs / 2);
  const before = await stats(page);
  const box = await page.$eval('#screen', (c) => { const r = c.getBoundingClientRect(); return [r.x, r.y, r.width, r.height]; });
  const cx = box[0] + box[2] / 2, cy = box[1] + box[3] / 2;
  await page.mouse.move(cx, cy);
  await page.mouse.move(cx + box[2] / 4, cy + box[3] / 4, {steps: 10});
  await sleep(300);
  const moved = await stats(page);
  check('the page\'s mouse moves the pointer', moved.pointer[0] > before.pointer[0] && moved.pointer[1] > before.pointer[1],
        `pointer ${before.pointer} -> ${moved.pointer}`);

  const altEnter = async () => {
    await page.keyboard.down('Alt');
    await page.keyboard.press('Enter');
    await page.keyboard.up('Alt');
    await sleep(500);
    return page.evaluate(() => document.fullscreenElement !== null);
  };
  const on = await altEnter();
  const off = await altEnter();
  check('Alt+Enter turns full screen on and off', on && !off, `full screen ${on}, then ${off}`);

  await sleep(Math.max(0, watchMs - (Date.now() - clicked)));
  const shown = await litScreenshot(page, screenshotPath);
  check('the picture is not black', shown > 0.01, `${(100 * shown).toFixed(1)}% of pixels lit, screenshot ${screenshotPath}`);

  const last = await stats(page);
  const audioState = await page.evaluate(() => mode13page.audio ? mode13page.audio.context.state : 'none');
  await page.keyboard.press('Escape');
  const seconds = (Date.now() - clicked) / 1000;
  check('frames are presented and the picture changes', last.presented - early.presented > 100 && last.changes > 50,
        `${last.presented} presented, ${last.changes} changes`);
  check('sound is played', audioState === 'running' && last.playedFrames > 44100,
        `AudioContext ${audioState}, ${last.playedFrames} frames played`);
  console.log(`figure: ${((last.presented - early.presented) / seconds).toFixed(1)} presented frames a second, ` +
              `${last.underruns} sound underruns, over ${seconds.toFixed(1)} s watched up to Escape`);

  const code = await exitCode(page);
  check('Escape ends the show with exit code 0', code === 0, `exit code ${code}`);
  await page.close();
}

// A setting from the address reaches the machine: a bad one is refused in the program's own words.
async function addressSettings(browser, base) {
  const {page} = await open(browser, base, '?time=25:00:00&aspect=square');
  const size = await page.$eval('#screen', (c) => [c.clientWidth, c.clientHeight]);
  check('aspect=square shows square pixels', Math.abs(size[0] / size[1] - 1.6) < 0.01, `canvas ${size[0]}x${size[1]}`);
  await page.click('#start');
  const code = await exitCode(page);
  const errors = await page.$eval('#errors', (e) => e.textContent);
  check('a bad setting from the address is refused with its message', code === 64 &&
        errors.includes('MODE13_TIME=25:00:00 is not valid'), `exit code ${code}, "${errors.trim()}"`);
  await page.close();
}

// start_phase from the address: the show runs fast and unseen up to the phase, and the first
// picture the page shows is that phase's, lit, with the music going on from there.
async function startPhase(browser, base) {
  const {page} = await open(browser, base, '?start_phase=20');
  await page.click('#start');
  await page.waitForFunction(() => mode13page.stats.presented > 70, {timeout: 30000, polling: 100}).catch(() => {});
  const path = screenshotPath.replace(/(\.png)?$/, '-start-phase-20.png');
  const shown = await litScreenshot(page, path);
  const s = await stats(page);
  const audioState = await page.evaluate(() => mode13page.audio ? mode13page.audio.context.state : 'none');
  await page.keyboard.press('Escape');
  const code = await exitCode(page);
  console.log(`figure: start_phase=20 showed its first picture ${s.firstFrameMs.toFixed(0)} ms after the click`);
  check('start_phase=20 begins the picture at phase 20', s.presented > 70 && s.firstPhase === 20 && s.phase >= 20 &&
        shown > 0.01 && audioState === 'running' && s.playedFrames > 0 && code === 0,
        `${s.presented} presented, first at phase ${s.firstPhase}, now ${s.phase}, ${(100 * shown).toFixed(1)}% lit, ` +
        `AudioContext ${audioState}, ${s.playedFrames} frames played, exit code ${code}, screenshot ${path}`);
  await page.close();
}

// A browser without Web Audio plays the show silently and says so; one without WebAssembly
// says that it cannot run it.
async function missingFeatures(browser, base) {
  const silent = await browser.newPage();
  await silent.evaluateOnNewDocument(() => { delete window.AudioWorkletNode; });
  await silent.goto(base);
  await silent.waitForSelector('#start:not([hidden])', {timeout: 60000});
  await silent.click('#start');
  await silent.waitForFunction(() => mode13page.stats.presented > 30, {timeout: 20000}).catch(() => {});
  const shown = await stats(silent);
  const said = await silent.$eval('#errors', (e) => e.textContent);
  await silent.keyboard.press('Escape');
  const code = await exitCode(silent);
  check('without Web Audio the show plays silently and says so', shown.presented > 30 && code === 0 &&
        said.includes('no Web Audio'), `${shown.presented} presented, exit code ${code}, "${said.trim()}"`);
  await silent.close();

  const old = await browser.newPage();
  await old.evaluateOnNewDocument(() => { delete window.WebAssembly; });
  await old.goto(base);
  await sleep(1000);
  const message = await old.$eval('#message', (e) => e.textContent);
  check('without WebAssembly the page says it cannot run', message.includes('cannot run WebAssembly'), `"${message}"`);
  await old.close();
}

async function main() {
  const port = await freePort();
  const server = spawn('python3', [require('path').join(__dirname, '..', 'serve.py'), '--port', String(port), site],
                       {stdio: 'ignore'});
  let browser = null;
  try {
    await waitForServer(port);
    browser = await puppeteer.launch({
      executablePath: process.env.MODE13_CHROMIUM || '/usr/bin/chromium',
      headless: true,
      args: ['--no-sandbox', '--autoplay-policy=no-user-gesture-required'],
    });
    const base = `http://127.0.0.1:${port}/`;
    await siteChecks.firstVisit(check, browser, base);
    await siteChecks.cachingHeaders(check, base, site);
    await watchTheShow(browser, base);
    await addressSettings(browser, base);
    await startPhase(browser, base);
    await missingFeatures(browser, base);
    await recordingChecks.recordInThePage(check, browser, base);
    await lookChecks.crtLook(check, browser, base);
    if (runFolder) await siteChecks.ownDisc(check, browser, base, site, runFolder);
  } catch (error) {
    check('the page test ran to its end', false, String(error));
  } finally {
    if (browser) {
      const pid = browser.process() && browser.process().pid;
      await browser.close().catch(() => {});
      if (pid) try { process.kill(pid, 'SIGKILL'); } catch (e) { /* already gone */ }
    }
    server.kill('SIGTERM');
  }
  console.log(`${passed} passed, ${failed} failed`);
  process.exitCode = failed ? 1 : 0;
}

main();
