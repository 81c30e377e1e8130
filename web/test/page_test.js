// Loads the browser build's page in headless Chromium from a server on the loopback address,
// clicks to start, watches the show for about ten seconds, steers the pointer, pauses, ends
// it with Escape and watches it again, and checks what a viewer would see: the page's
// messages before the click (settings, sound on a page that is not secure), failed fetches
// and their retry, the run up to a start phase in short slices, touch. Prints a line per
// check, the figures measured, and last "N passed, N failed". Before, it checks what a first
// visit downloads and how the server answers (site_checks.js); after, it records in the page
// (recording_checks.js) and, given the run folder that the site packs, adds a disc of its own
// there and plays it.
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
// A second name for the loopback address: a page from it is not a secure one, as a page
// served over plain HTTP under any name but localhost is not.
const plainHost = 'mode13.test';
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
const text = (page, selector) => page.$eval(selector, (e) => e.textContent);
const shown = (page, selector) => page.$eval(selector, (e) => !e.closest('[hidden]') && !e.disabled);

// Opens a page with this address query, its console in the test's output.
async function newPage(browser, base, query, viewport) {
  const page = await browser.newPage();
  const said = [];
  page.on('console', (m) => {
    said.push(m.text());
    if (m.type() !== 'log') console.log(`page ${m.type()}: ${m.text()}`);
  });
  page.on('pageerror', (e) => console.log(`page error: ${e.message}`));
  if (viewport) await page.emulate(viewport);
  else await page.setViewport({width: 1000, height: 780});
  await page.goto(base + query);
  return {page, said};
}

// Loads the page and waits until it offers to start.
async function open(browser, base, query, viewport) {
  const opened = await newPage(browser, base, query, viewport);
  await opened.page.waitForSelector('#start:not([hidden])', {timeout: 60000});
  return opened;
}

// Clicks to start and waits for the show's first frames.
async function startShow(page, frames = 30) {
  await page.click('#start');
  await page.waitForFunction((n) => mode13page.stats.presented > n, {timeout: 30000, polling: 50}, frames);
}

// The point on the page over a point of the picture.
async function overPicture(page, x, y) {
  const box = await page.$eval('#screen', (c) => { const r = c.getBoundingClientRect(); return [r.x, r.y, r.width, r.height]; });
  return [box[0] + (x + 0.5) * box[2] / 320, box[1] + (y + 0.5) * box[3] / 200];
}

// Another tab in front hides the page: the show waits, its sound holds its place rather than
// starving, and both go on when the page is in front again.
async function hiddenTabPauses(browser, page) {
  const visible = await stats(page);
  const other = await browser.newPage();
  await other.bringToFront();
  await sleep(300);
  const hidden = await stats(page);
  await sleep(1500);
  const later = await stats(page);
  const isHidden = await page.evaluate(() => document.hidden);
  await page.bringToFront();
  await other.close();
  await sleep(1000);
  const back = await stats(page);
  check('a hidden tab pauses the show and its sound', isHidden && later.presented === hidden.presented &&
        later.playedFrames === hidden.playedFrames && later.underruns === visible.underruns &&
        back.presented > later.presented && back.playedFrames > later.playedFrames && back.pausedMs >= 1500,
        `hidden ${isHidden}, presented ${visible.presented} ${hidden.presented} ${later.presented} ${back.presented}, ` +
        `music ${hidden.playedFrames} ${later.playedFrames} ${back.playedFrames}, ${back.pausedMs.toFixed(0)} ms held`);
}

// Space pauses: no frame and no sound goes by while paused, and both go on after.
async function spacePauses(page) {
  await page.keyboard.press('Space');
  await sleep(300);
  const paused = await stats(page);
  await sleep(1000);
  const still = await stats(page);
  const button = await text(page, '#pause');
  await page.keyboard.press('Space');
  await sleep(500);
  const going = await stats(page);
  check('Space pauses the show and its music, and Space goes on', still.presented === paused.presented &&
        still.playedFrames === paused.playedFrames && button === 'Play' && going.presented > still.presented + 20 &&
        going.playedFrames > still.playedFrames && going.underruns === paused.underruns &&
        going.pausedMs - paused.pausedMs >= 1000, `frames ${paused.presented} -> ${still.presented} -> ${going.presented}, ` +
        `music ${paused.playedFrames} -> ${still.playedFrames} -> ${going.playedFrames}, button "${button}", ` +
        `${(going.pausedMs - paused.pausedMs).toFixed(0)} ms held`);
}

// Mute (the button, then M) silences the music but keeps it going, in step; the volume sets
// its loudness, and a later visit keeps both.
async function muteAndVolume(page) {
  const gain = () => page.evaluate(() => mode13page.audio.gain.gain.value);
  await page.click('#mute');
  await sleep(300);
  const before = await stats(page);
  await sleep(500);
  const muted = [await gain(), await text(page, '#mute'), (await stats(page)).playedFrames - before.playedFrames];
  await page.keyboard.press('m');
  await sleep(300);
  const unmuted = await gain();
  await page.$eval('#volume', (slider) => {
    slider.value = '40';
    slider.dispatchEvent(new Event('input'));
  });
  await sleep(300);
  const quieter = await gain();
  const kept = await page.evaluate(() => localStorage.getItem('mode13.sound'));
  await page.$eval('#volume', (slider) => {
    slider.value = '100';
    slider.dispatchEvent(new Event('input'));
  });
  check('Mute silences the music as it goes on, M unmutes, the volume sets it and is kept', muted[0] < 0.01 &&
        muted[1] === 'Unmute' && muted[2] > 10000 && unmuted > 0.99 && Math.abs(quieter - 0.4) < 0.01 &&
        kept === '{"muted":false,"volume":0.4}', `muted gain ${muted[0].toFixed(3)} ("${muted[1]}", ${muted[2]} frames ` +
        `played meanwhile), unmuted ${unmuted.toFixed(3)}, at 40: ${quieter.toFixed(3)}, kept ${kept}`);
}

// The show flickers (bars on black): a few screenshots a little apart, each read back through
// the page's own image decoder, and the first with a lit picture kept in the file. Returns the
// share of its pixels that are lit.
async function litScreenshot(page, path) {
  let lit = 0;
  for (let attempt = 0; attempt < 10 && lit <= 0.01; ++attempt) {
    const png = await page.screenshot({encoding: 'base64'});
    lit = await page.evaluate(async (data) => {
      const image = new Image();
      image.src = 'data:image/png;base64,' + data;
      await image.decode();
      const board = document.createElement('canvas');
      board.width = image.width;
      board.height = image.height;
      const context = board.getContext('2d');
      context.drawImage(image, 0, 0);
      const d = context.getImageData(0, 0, board.width, board.height).data;
      let count = 0;
      for (let i = 0; i < d.length; i += 4) if (d[i] + d[i + 1] + d[i + 2] > 24) ++count;
      return count / (d.length / 4);
    }, png);
    require('fs').writeFileSync(path, Buffer.from(png, 'base64'));
    if (lit <= 0.01) await sleep(150);
  }
  return lit;
}

async function watchTheShow(browser, base) {
  const {page} = await open(browser, base, '');
  // Whatever the page fetches from here on: watching again fetches nothing.
  const fetches = [];
  page.on('request', (request) => fetches.push(request.url()));
  const ready = await page.evaluate(() => mode13page.readyMs);
  console.log(`figure: "Click to start" ${ready.toFixed(0)} ms after the page's navigation began`);
  await startShow(page);
  await hiddenTabPauses(browser, page);
  const clicked = Date.now();
  const early = await stats(page);

  await sleep(watchMs / 2);
  // The show's pointer is where the cursor is over the picture.
  const followed = [];
  for (const [x, y] of [[160, 100], [240, 150], [20, 180]]) {
    await page.mouse.move(...await overPicture(page, x, y), {steps: 4});
    await sleep(100);
    followed.push([x, y, (await stats(page)).pointer]);
  }
  const cursor = await page.$eval('#screen', (c) => getComputedStyle(c).cursor);
  check('the pointer is where the cursor is over the picture, and the cursor is shown',
        followed.every(([x, y, at]) => Math.abs(at[0] - x) <= 1 && Math.abs(at[1] - y) <= 1) && cursor === 'crosshair',
        followed.map(([x, y, at]) => `${x},${y} -> ${at}`).join('; ') + `; cursor ${cursor}`);

  const altEnter = async () => {
    await page.keyboard.down('Alt');
    await page.keyboard.press('Enter');
    await page.keyboard.up('Alt');
    await sleep(500);
    return page.evaluate(() => [document.fullscreenElement !== null, document.getElementById('fullscreen').textContent]);
  };
  const on = await altEnter();
  const off = await altEnter();
  check('Alt+Enter turns full screen on and off, and the button says which', on[0] && !off[0] &&
        on[1] === 'Leave full screen' && off[1] === 'Full screen', `full screen ${on}, then ${off}`);
  await altEnter();
  await page.keyboard.press('Escape');
  await sleep(500);
  const afterEscape = await page.evaluate(() => [document.fullscreenElement !== null, mode13page.stats.exitCode]);
  check('in full screen the first Escape leaves full screen only', !afterEscape[0] && afterEscape[1] === null,
        `full screen ${afterEscape[0]}, exit code ${afterEscape[1]}`);

  await spacePauses(page);
  await muteAndVolume(page);

  await sleep(Math.max(0, watchMs - (Date.now() - clicked)));
  const lit = await litScreenshot(page, screenshotPath);
  check('the picture is not black', lit > 0.01, `${(100 * lit).toFixed(1)}% of pixels lit, screenshot ${screenshotPath}`);

  const last = await stats(page);
  const audioState = await page.evaluate(() => mode13page.audio ? mode13page.audio.context.state : 'none');
  await page.keyboard.press('Escape');
  const seconds = (Date.now() - clicked - last.pausedMs + early.pausedMs) / 1000;
  check('frames are presented, drawn, and the picture changes', last.presented - early.presented > 100 &&
        last.drawn > 100 && last.changes > 50, `${last.presented} presented, ${last.drawn} drawn, ${last.changes} changes`);
  check('sound is played', audioState === 'running' && last.playedFrames > 44100,
        `AudioContext ${audioState}, ${last.playedFrames} frames played`);
  console.log(`figure: ${((last.presented - early.presented) / seconds).toFixed(1)} presented frames a second, ` +
              `${last.underruns} sound underruns, over ${seconds.toFixed(1)} s watched (not paused) up to Escape`);

  const code = await exitCode(page);
  const ended = await text(page, '#message');
  check('Escape ends the show, which says so without an exit code, and offers to watch again', code === 0 &&
        ended === 'The show has ended.' && !/exit code/i.test(ended) && await shown(page, '#again').catch(() => false) &&
        (await text(page, '#log-lines')).includes('exit code 0'), `exit code ${code}, "${ended}"`);

  // Watch again: the show from its start, with nothing fetched again and no reload.
  await page.evaluate(() => { window.notReloaded = true; });
  await page.waitForSelector('#again:not([disabled])', {timeout: 20000});
  fetches.length = 0;
  await page.click('#again');
  await page.waitForFunction(() => mode13page.stats.presented > 100, {timeout: 30000, polling: 100}).catch(() => {});
  const again = await stats(page);
  const state = await page.evaluate(() => [window.notReloaded === true, mode13page.runs]);
  await page.keyboard.press('Escape');
  const againCode = await exitCode(page);
  check('"Watch again" starts the show again, without a reload or a download', again.presented > 100 &&
        again.firstPhase === 0 && state[0] && state[1] === 2 && fetches.length === 0 && againCode === 0,
        `${again.presented} presented, ${state[1]} showings, not reloaded ${state[0]}, ${fetches.length} fetches ` +
        `(${fetches.join(' ')}), exit code ${againCode}`);
  await page.close();
}

// The address's settings are checked on loading, named as the address writes them, before
// the click; a refused one can be left out.
async function settingsBeforeTheClick(browser, base) {
  const cases = [
    {query: '?time=25:00:00', says: ['time=25:00:00 is not valid (expected HH:MM:SS)']},
    {query: '?start_phase=99&foo=bar&Start_Phase=20', says: ['start_phase=99 is not valid (expected a phase, 1 to 34)',
                                                               'left out: foo, Start_Phase (did you mean start_phase?)']},
    {query: '?refresh=0&start_phase=5', says: ['refresh=0 cannot be used with start_phase=5']},
    {query: '?foo=bar', says: ['left out: foo.'], startable: true},
  ];
  for (const c of cases) {
    const {page} = await open(browser, base, c.query);
    const notices = await text(page, '#notices');
    const startable = await shown(page, '#start');
    const ok = c.says.every((words) => notices.includes(words)) && startable === Boolean(c.startable) &&
               !notices.includes('MODE13_');
    let dropped = '';
    if (!c.startable && ok) {
      await page.click('#drop');
      await page.waitForFunction(() => !document.getElementById('start').disabled, {timeout: 5000}).catch(() => {});
      dropped = `; left out, the address is "${await page.evaluate(() => location.search)}", start ` +
                (await shown(page, '#start') ? 'offered' : 'still refused');
    }
    check(`${c.query} is named before the click`, ok && (c.startable || dropped.endsWith('offered')),
          `"${notices}", start ${startable ? 'offered' : 'refused'}${dropped}`);
    await page.close();
  }
}

// A showing the program refuses after the click (a file the address names is not there): the
// page says why in the address's words, without an exit code, and offers to watch again.
async function refusedShowing(browser, base) {
  const {page} = await open(browser, base, '?input=no-such-script.txt');
  await page.click('#start');
  const code = await exitCode(page);
  const said = await text(page, '#message');
  const again = await page.waitForSelector('#again:not([disabled])', {timeout: 20000}).then(() => true, () => false);
  check('a showing the program refuses says why in the address\'s words and offers to watch again', code === 64 &&
        said.startsWith('The show stopped: input=no-such-script.txt cannot be read') && !/exit code|MODE13_/.test(said) &&
        again, `exit code ${code}, "${said}", watch again ${again ? 'offered' : 'not offered'}`);
  await page.close();
}

// The options panel writes the address, so that a link shows the same; aspect=square shows
// square pixels, sound=off makes no sound at all.
async function optionsPanel(browser, base) {
  const {page} = await open(browser, base, '');
  await page.select('#options [data-setting="start_phase"]', '5');
  await page.select('#options [data-setting="aspect"]', 'square');
  await page.click('#options [data-setting="sound"]');
  await page.$eval('#options [data-setting="time"]', (field) => { field.value = '07:31:45'; });
  await page.$eval('#options [data-setting="time"]', (field) => field.dispatchEvent(new Event('change')));
  const address = await page.evaluate(() => location.search);
  const size = await page.$eval('#screen', (c) => [c.clientWidth, c.clientHeight]);
  check('the options panel writes the address', address === '?start_phase=5&aspect=square&sound=off&time=07%3A31%3A45' &&
        Math.abs(size[0] / size[1] - 1.6) < 0.01, `address "${address}", canvas ${size[0]}x${size[1]}`);
  await startShow(page);
  const s = await stats(page);
  const audio = await page.evaluate(() => mode13page.audio);
  check('sound=off starts no Web Audio', audio === null && s.firstPhase === 5 && s.pushedFrames === 0,
        `audio ${audio ? 'made' : 'none'}, first phase ${s.firstPhase}, ${s.pushedFrames} frames pushed`);
  await page.keyboard.press('Escape');
  await exitCode(page);
  await page.close();
}

// Options during the show: the show waits under them, goes on, or starts again with what changed.
async function optionsDuringTheShow(browser, base) {
  const {page} = await open(browser, base, '?time=07:31:45');
  await startShow(page);
  await page.click('#options-button');
  await sleep(300);
  const paused = await stats(page);
  await sleep(700);
  const still = await stats(page);
  await page.click('#resume');
  await sleep(500);
  const going = await stats(page);
  await page.click('#options-button');
  await page.select('#options [data-setting="start_phase"]', '3');
  await page.click('#restart');
  await page.waitForFunction(() => mode13page.runs === 2 && mode13page.stats.presented > 10, {timeout: 30000, polling: 100})
    .catch(() => {});
  const again = await stats(page);
  const address = await page.evaluate(() => location.search);
  await page.keyboard.press('Escape');
  const code = await exitCode(page);
  check('Options during the show hold it, Go on goes on, and Start again starts with the changes',
        still.presented === paused.presented && going.presented > still.presented && again.firstPhase === 3 &&
        address === '?time=07%3A31%3A45&start_phase=3' && code === 0,
        `presented ${paused.presented} -> ${still.presented} -> ${going.presented}; again from phase ${again.firstPhase}, ` +
        `address "${address}", exit code ${code}`);
  await page.close();
}

// start_phase from the address: the show runs fast and unseen up to the phase in short slices,
// with its progress on the overlay, and the first picture the page shows is that phase's, lit,
// with the music going on from there.
async function startPhase(browser, base) {
  const {page} = await open(browser, base, '?start_phase=33');
  await page.evaluate(() => {
    window.longTasks = [];
    new PerformanceObserver((list) => {
      for (const task of list.getEntries()) window.longTasks.push(Math.round(task.duration));
    }).observe({type: 'longtask'});
    window.progressSaid = [];
    new MutationObserver(() => window.progressSaid.push(document.getElementById('message').textContent))
      .observe(document.getElementById('message'), {childList: true, characterData: true, subtree: true});
  });
  await startShow(page, 70);
  const path = screenshotPath.replace(/(\.png)?$/, '-start-phase-33.png');
  const lit = await litScreenshot(page, path);
  const s = await stats(page);
  const [longTasks, progressSaid] = await page.evaluate(() => [window.longTasks, window.progressSaid]);
  const audioState = await page.evaluate(() => mode13page.audio ? mode13page.audio.context.state : 'none');
  await page.keyboard.press('Escape');
  const code = await exitCode(page);
  console.log(`figure: start_phase=33 showed its first picture ${s.firstFrameMs.toFixed(0)} ms after the click; ` +
              `long tasks meanwhile: ${longTasks.length ? longTasks.join(', ') + ' ms' : 'none'}`);
  const progressed = progressSaid.filter((said) => said.startsWith('Going to phase 33'));
  check('start_phase=33 runs up to the phase in slices with its progress shown', progressed.length > 3 &&
        longTasks.every((ms) => ms < 100), `${progressed.length} progress lines, the last "${progressed.pop()}", ` +
        `longest task ${Math.max(0, ...longTasks)} ms`);
  check('start_phase=33 begins the picture at phase 33', s.presented > 70 && s.firstPhase === 33 && s.phase >= 33 &&
        lit > 0.01 && audioState === 'running' && s.playedFrames > 0 && code === 0,
        `${s.presented} presented, first at phase ${s.firstPhase}, now ${s.phase}, ${(100 * lit).toFixed(1)}% lit, ` +
        `AudioContext ${audioState}, ${s.playedFrames} frames played, exit code ${code}, screenshot ${path}`);
  await page.close();
}

// The main thread's share busy in a 3D phase (the program, the drawing, the browser's own
// work), as Chromium counts its tasks: a figure, not a check.
async function busyShare(browser, base) {
  const {page} = await open(browser, base, '?start_phase=20');
  await startShow(page);
  await sleep(1000);
  const [m0, s0, t0] = [await page.metrics(), await stats(page), Date.now()];
  await sleep(3000);
  const [m1, s1, t1] = [await page.metrics(), await stats(page), Date.now()];
  const wall = (t1 - t0) / 1000;
  console.log(`figure: phase ${s1.phase}: the main thread busy ${(100 * (m1.TaskDuration - m0.TaskDuration) / wall).toFixed(1)}% ` +
              `of ${wall.toFixed(1)} s, ${((s1.presented - s0.presented) / wall).toFixed(1)} frames presented and ` +
              `${((s1.drawn - s0.drawn) / wall).toFixed(1)} drawn a second, ${s1.underruns} underruns`);
  await page.keyboard.press('Escape');
  await exitCode(page);
  await page.close();
}

// A fetch that fails says which file and why, and offers to try again, which then loads.
async function failedFetches(browser, base) {
  const cases = [
    {file: /mode13(\.[0-9a-f]+)?\.data$/, fail: (r) => r.respond({status: 404, body: 'no'}),
     says: 'mode13.data could not be fetched: the server answered 404'},
    {file: /mode13(\.[0-9a-f]+)?\.wasm$/, fail: (r) => r.abort('failed'), says: 'mode13.wasm could not be fetched: the connection failed'},
    {file: /mode13(\.[0-9a-f]+)?\.js$/, fail: (r) => r.respond({status: 500, body: 'no'}),
     says: 'mode13.js could not be fetched: the server answered 500'},
  ];
  for (const c of cases) {
    const page = await browser.newPage();
    await page.setRequestInterception(true);
    let failing = true;
    page.on('request', (request) => {
      if (failing && c.file.test(new URL(request.url()).pathname)) c.fail(request);
      else request.continue();
    });
    await page.goto(base);
    await page.waitForSelector('#retry:not([hidden])', {timeout: 30000}).catch(() => {});
    const said = await text(page, '#message');
    const retry = await shown(page, '#retry').catch(() => false);
    failing = false;
    if (retry) await page.click('#retry');
    const ready = await page.waitForSelector('#start:not([hidden])', {timeout: 60000}).then(() => true, () => false);
    check(`a failed fetch of ${c.says.split(' ')[0]} is named, and trying again loads the page`, said.startsWith(c.says) &&
          retry && ready, `"${said}", retry ${retry ? 'offered' : 'not offered'}, then ${ready ? 'ready' : 'not ready'}`);
    await page.close();
  }
}

// From a page that is not secure the browser gives no AudioWorklet: the overlay says so before
// the click, and the show plays silently.
async function plainHttpName(browser, port) {
  const {page} = await open(browser, `http://${plainHost}:${port}/`, '');
  const notices = await text(page, '#notices');
  const secure = await page.evaluate(() => window.isSecureContext);
  await startShow(page);
  const s = await stats(page);
  const audio = await page.evaluate(() => mode13page.audio);
  // The machine's own message, on the page while the show runs, and in its log.
  const line = await text(page, '#said');
  const log = await text(page, '#log-lines');
  await page.keyboard.press('Escape');
  const code = await exitCode(page);
  check('a page that is not secure says before the click that it plays silently', !secure &&
        notices.includes('Sound needs a secure page') && s.presented > 30 && audio === null && code === 0,
        `secure ${secure}, "${notices}", ${s.presented} presented, exit code ${code}`);
  const said = 'mode13: no sound (the page\'s sound did not start); the CD plays silently';
  check('the machine\'s messages show on the page while the show runs, and in its log', line === said &&
        log.includes(said), `the line says "${line}"`);
  await page.close();
}

// On a touch screen the page fits the screen, a drag steers (the pointer follows the finger), a
// tap is the left button and a two-finger tap the right.
async function touchScreen(browser, base) {
  const phone = {viewport: {width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true},
                 userAgent: 'Mozilla/5.0 (Linux; Android 14) Mobile'};
  const {page} = await open(browser, base, '', phone);
  await page.tap('#start');
  await page.waitForFunction(() => mode13page.stats.presented > 30, {timeout: 30000, polling: 50});
  const box = await page.$eval('#screen', (c) => { const r = c.getBoundingClientRect(); return [r.x, r.y, r.width, r.height]; });
  await page.evaluate(() => {
    window.buttonsQueued = [];
    const push = mode13page.events.push.bind(mode13page.events);
    mode13page.events.push = (event) => { if (event[0] === 4) window.buttonsQueued.push(event[1]); return push(event); };
  });
  const from = await overPicture(page, 40, 40), to = await overPicture(page, 280, 160);
  await page.touchscreen.touchStart(...from);
  await page.touchscreen.touchMove(...to);
  await sleep(200);
  const dragged = (await stats(page)).pointer;
  await page.touchscreen.touchEnd();
  const cdp = await page.createCDPSession();
  const fingers = (n) => [to, from].slice(0, n).map(([x, y], id) => ({x, y, id}));
  for (const n of [1, 2]) {
    await cdp.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: fingers(n)});
    await sleep(50);
    await cdp.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
    await sleep(250);
  }
  const taps = await page.evaluate(() => window.buttonsQueued);
  await page.evaluate(() => { mode13page.events.push([1, 27]); });
  const code = await exitCode(page);
  check('on a touch screen the page fits, a drag steers, a tap is the left button and two fingers the right',
        box[0] >= 0 && box[0] + box[2] <= 390 && box[2] >= 380 && Math.abs(dragged[0] - 280) <= 1 &&
        Math.abs(dragged[1] - 160) <= 1 && taps.join() === '1,0,2,0' && code === 0,
        `picture ${box.map(Math.round)}, dragged to ${dragged}, buttons ${taps.join(' ')}, exit code ${code}`);
  await page.close();
}

// The picture sits on whole pixels whatever the window's size (a half pixel blurs its edges).
async function wholePixels(browser, base) {
  const {page} = await open(browser, base, '');
  const seen = [];
  for (const [width, height] of [[640, 400], [641, 401], [1000, 780], [1287, 713]]) {
    await page.setViewport({width, height});
    await sleep(200);
    seen.push(await page.$eval('#screen', (c) => { const r = c.getBoundingClientRect(); return [r.x, r.y, r.width, r.height]; }));
  }
  check('the picture sits on whole pixels at any size', seen.every((box) => box.every(Number.isInteger)),
        seen.map((box) => box.join(',')).join('; '));
  await page.close();
}

// A browser without Web Audio plays the show silently and says so before the click; one
// without WebAssembly says that it cannot run it.
async function missingFeatures(browser, base) {
  const silent = await browser.newPage();
  await silent.evaluateOnNewDocument(() => { delete window.AudioWorkletNode; });
  await silent.goto(base);
  await silent.waitForSelector('#start:not([hidden])', {timeout: 60000});
  const said = await text(silent, '#notices');
  await startShow(silent);
  const s = await stats(silent);
  await silent.keyboard.press('Escape');
  const code = await exitCode(silent);
  check('without Web Audio the show plays silently and says so before the click', s.presented > 30 && code === 0 &&
        said.includes('no Web Audio'), `${s.presented} presented, exit code ${code}, "${said.trim()}"`);
  await silent.close();

  const old = await browser.newPage();
  await old.evaluateOnNewDocument(() => { delete window.WebAssembly; });
  await old.goto(base);
  await sleep(1000);
  const message = await text(old, '#message');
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
      args: ['--no-sandbox', '--autoplay-policy=no-user-gesture-required', `--host-resolver-rules=MAP ${plainHost} 127.0.0.1`],
    });
    const base = `http://127.0.0.1:${port}/`;
    await siteChecks.firstVisit(check, browser, base);
    await siteChecks.cachingHeaders(check, base, site);
    await watchTheShow(browser, base);
    await settingsBeforeTheClick(browser, base);
    await refusedShowing(browser, base);
    await optionsPanel(browser, base);
    await optionsDuringTheShow(browser, base);
    await startPhase(browser, base);
    await busyShare(browser, base);
    await failedFetches(browser, base);
    await plainHttpName(browser, port);
    await touchScreen(browser, base);
    await wholePixels(browser, base);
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
