// The page around the program: it fetches the program and its data (with a progress bar, and
// a message and a retry when a fetch fails), has the program check the address's settings,
// offers to start (browsers start sound only after a gesture), and runs the program, which
// calls the functions of `mode13page` (machine/host/web/). The program is made anew for each
// showing from what was fetched once, so that "Watch again" needs neither a reload nor a
// download. The page draws the newest frame at each refresh of the screen: the display's
// 320 x 200 scaled with sharp pixels, or the crt look that the machine draws at the canvas's
// size in the screen's own pixels.
'use strict';

// ---- what the machine's web host calls -----------------------------------------------------

const canvas = element('screen');
const context2d = canvas.getContext('2d');
let picture = context2d.createImageData(320, 200);

const freshStats = () => ({
  startedAt: 0, presented: 0, drawn: 0, changes: 0, lastSum: -1, pointer: [0, 0], phase: 0,
  firstPhase: 0, firstFrameMs: 0, pushedFrames: 0, playedFrames: 0, underruns: 0, pausedMs: 0, exitCode: null,
  crtFrames: 0, crtMs: 0,
});

const page = globalThis.mode13page = {
  events: [],
  running: false,
  runs: 0,             // showings started since the page loaded
  readyMs: 0,          // when the page first offered to start, from its navigation
  instance: null,      // the program of the showing under way
  audio: null,         // {context, node, gain} once sound has started
  soundRun: 0,         // which showing's counts the worklet reports
  frameWaiting: false,
  // What a watcher or a test may read: frames presented (the show's) and drawn (the screen's),
  // the picture's changes, the pointer, the sound, the time held paused.
  stats: freshStats(),

  canvasOpen() {
    if (!page.drawing) requestAnimationFrame(drawAtRefresh);
    page.drawing = true;
    return true;
  },
  canvasClose() { page.drawing = false; },
  isFullscreen() { return document.fullscreenElement != null; },
  nextEvent() { return page.events.shift(); },
  settingsLines: () => options.lines(),
  settingsChecked(refusal) { options.refusal = refusal ? options.inAddressWords(refusal) : ''; },

  // A frame presented: drawn at the screen's next refresh. True when the page wants this
  // frame's picture at once too (a video records every frame the show presents).
  framePresented(pointerX, pointerY, phase) {
    const s = page.stats;
    if (s.presented === 0) {
      s.firstPhase = phase;
      s.firstFrameMs = performance.now() - s.startedAt;
      showTheShow();
    }
    s.presented++;
    s.pointer = [pointerX, pointerY];
    s.phase = phase;
    page.frameWaiting = true;
    return Boolean(page.recording && page.recording.takesFrames());
  },
  framePicture(rgba, width, height) { page.recording.frame(rgba, width, height); },
  // The canvas takes the picture's size: 320 x 200, or the crt look's at the screen's pixels.
  draw(rgba, width, height) {
    if (picture.width !== width || picture.height !== height) {
      canvas.width = width;
      canvas.height = height;
      picture = context2d.createImageData(width, height);
    }
    picture.data.set(rgba);
    context2d.putImageData(picture, 0, 0);
    const s = page.stats;
    let sum = 0;
    for (let i = 0; i < rgba.length; i += 61) sum = (sum * 31 + rgba[i]) >>> 0;
    if (sum !== s.lastSum) s.changes++;
    s.lastSum = sum;
    s.drawn++;
  },

  // The canvas's size on the screen in the screen's pixels, where the crt look is drawn.
  pictureSize() {
    return [Math.round(parseFloat(canvas.style.width) * devicePixelRatio),
            Math.round(parseFloat(canvas.style.height) * devicePixelRatio)];
  },
  lookChanged(crt) { document.title = crt ? 'mode13 - crt look' : 'mode13'; },
  crtLookDrawn(milliseconds) {
    page.stats.crtFrames++;
    page.stats.crtMs += milliseconds;
  },

  // The run up to a start phase: how far it has come, on the overlay.
  fastRunProgress(phase, startPhase) {
    say(`Going to phase ${startPhase}… (phase ${phase})`);
    progress(Math.min(1, phase / startPhase));
  },

  // The program's turn: while the viewer has paused the show or the tab is hidden, it waits
  // here, and so do its clock and its music. Resolves to the milliseconds it waited.
  async whileHeld() {
    if (!held()) return 0;
    const from = performance.now();
    while (held()) await new Promise((done) => { controls.released = done; });
    const ms = performance.now() - from;
    page.stats.pausedMs += ms;
    return ms;
  },

  soundStart() {
    if (!page.audio || page.audio.context.state !== 'running') return false;
    const run = ++page.soundRun;
    page.audio.node.port.onmessage = (event) => {
      if (event.data.run !== run) return;
      page.stats.playedFrames = event.data.played;
      page.stats.underruns = event.data.underruns;
    };
    page.audio.node.port.postMessage({reset: run});
    return true;
  },
  soundQueued() { return page.stats.pushedFrames - page.stats.playedFrames; },
  soundPush(samples) {
    const frames = samples.length / 2;
    const left = new Float32Array(frames), right = new Float32Array(frames);
    for (let i = 0; i < frames; ++i) {
      left[i] = samples[2 * i] / 32768;
      right[i] = samples[2 * i + 1] / 32768;
    }
    page.audio.node.port.postMessage({left, right}, [left.buffer, right.buffer]);
    page.stats.pushedFrames += frames;
  },
  soundStop() { if (page.audio) page.audio.node.port.postMessage({stop: true}); },
};

// The newest frame, at the screen's refresh (the program is in one of its turns meanwhile).
function drawAtRefresh() {
  if (!page.drawing) return;
  if (page.frameWaiting && page.instance) {
    page.frameWaiting = false;
    page.instance._mode13_draw_newest_frame();
  }
  requestAnimationFrame(drawAtRefresh);
}

// ---- the overlay ---------------------------------------------------------------------------

function say(text) { element('message').textContent = text; }
function progress(share) {
  element('bar').hidden = share === null;
  if (share !== null) element('filled').style.width = (100 * share).toFixed(1) + '%';
}

// The overlay in one of its moments: which of its buttons it offers, and whether the options.
let offered = [];
function cover(buttons, withOptions) {
  offered = buttons;
  element('cover').hidden = false;
  for (const id of ['start', 'retry', 'drop', 'again', 'resume', 'restart']) element(id).hidden = !buttons.includes(id);
  element('options').hidden = !withOptions;
  if (withOptions) options.fillPanel();
}

function showNotices(extra) {
  const list = element('notices');
  list.textContent = '';
  for (const text of [...extra, ...options.notices()]) {
    const item = document.createElement('li');
    item.textContent = text;
    list.appendChild(item);
  }
}

// Why the show will be silent, said before the click.
function soundNotices() {
  if (!options.soundOn()) return [];
  if (!window.isSecureContext)
    return ['Sound needs a secure page: open it over HTTPS, or from this computer as localhost or 127.0.0.1. ' +
            'Here the show plays silently.'];
  if (!globalThis.AudioContext || !globalThis.AudioWorkletNode)
    return ['This browser has no Web Audio: the show plays without its sound.'];
  return [];
}

// ---- fetching the program and its data -----------------------------------------------------

// The build names the program's files by their content and lists them in the page; a page
// opened from its sources uses the plain names.
const builtFiles = JSON.parse((document.getElementById('mode13-files') || {}).textContent || '{}');
const located = (name) => builtFiles[name] || name;

// What the page fetches: the program's script (run once: it defines createMode13), the script
// that unpacks the data into a program's files (run for each program), the program's
// WebAssembly and its data (the run folder).
const programScript = 'mode13.js', dataScript = 'mode13-data.js';
const wasmName = 'mode13.wasm', dataName = 'mode13.data';
const fetched = {scripts: null, wasm: null, data: null};
const loading = {data: [0, 0]};  // bytes of the data file come and expected (0: not known)

class FetchFailure extends Error {}

async function fetchBytes(name, onProgress) {
  let response;
  try {
    response = await fetch(located(name));
  } catch (error) {
    throw new FetchFailure(`${name} could not be fetched: the connection failed`);
  }
  if (!response.ok)
    throw new FetchFailure(`${name} could not be fetched: the server answered ${response.status} ${response.statusText}`.trim());
  // A compressed answer's length is not the file's.
  const length = response.headers.get('Content-Encoding') ? 0 : Number(response.headers.get('Content-Length')) || 0;
  try {
    const reader = response.body.getReader();
    const chunks = [];
    let come = 0;
    for (;;) {
      const {done, value} = await reader.read();
      if (done) break;
      chunks.push(value);
      come += value.length;
      if (onProgress) onProgress(come, length);
    }
    const bytes = new Uint8Array(come);
    let at = 0;
    for (const chunk of chunks) {
      bytes.set(chunk, at);
      at += chunk.length;
    }
    return bytes.buffer;
  } catch (error) {
    throw new FetchFailure(`${name} could not be fetched: the connection broke off`);
  }
}

function showLoading() {
  const [come, expected] = loading.data;
  const mb = (bytes) => (bytes / 1e6).toFixed(0);
  say(expected ? `Loading mode13… ${mb(come)} of ${mb(expected)} MB` : `Loading mode13… ${mb(come)} MB`);
  progress(expected ? come / expected : 0);
}

// Fetches whatever has not come yet; a failure names the file and offers to try again.
async function fetchProgram() {
  cover([], false);
  showNotices(soundNotices());
  showLoading();
  try {
    if (!fetched.scripts) {
      const text = async (name) => new TextDecoder().decode(await fetchBytes(name));
      fetched.scripts = {program: await text(programScript), data: await text(dataScript)};
    }
    // The data file's size, as the script that unpacks it knows it.
    const size = fetched.scripts.data.match(/"remote_package_size":\s*(\d+)/);
    const wasm = fetched.wasm || fetchBytes(wasmName).then(async (bytes) => {
      try {
        return await WebAssembly.compile(bytes);
      } catch (error) {
        throw new FetchFailure(`${wasmName} is not a program this browser can run (${error.message})`);
      }
    });
    const data = fetched.data || fetchBytes(dataName, (come, length) => {
      loading.data = [come, size ? Number(size[1]) : length];
      showLoading();
    });
    const [compiled, bytes] = await Promise.allSettled([wasm, data]);
    if (compiled.status === 'fulfilled') fetched.wasm = compiled.value;
    if (bytes.status === 'fulfilled') fetched.data = bytes.value;
    const failure = [compiled, bytes].find((result) => result.status === 'rejected');
    if (failure) throw failure.reason;
  } catch (error) {
    const text = error instanceof FetchFailure ? error.message : `The page could not load mode13 (${error})`;
    say(text);
    note(text);
    progress(null);
    cover(['retry'], false);
    return false;
  }
  return true;
}

// ---- the program ---------------------------------------------------------------------------

// A fresh program, from what was fetched: its runtime started, its main not yet called.
function makeProgram() {
  return new Promise((ready, failed) => {
    const program = {
      noInitialRun: true,
      locateFile: (name) => located(name),
      getPreloadedPackage: () => fetched.data,
      instantiateWasm(imports, receive) {
        WebAssembly.instantiate(fetched.wasm, imports).then((instance) => receive(instance, fetched.wasm), failed);
        return {};
      },
      print: (text) => { console.log(text); note(text); program.lastSaid = text; },
      printErr: (text) => { console.warn(text); note(text); program.lastSaid = text; },
      onRuntimeInitialized: () => ready(program),
      onExit: (code) => ended(program, code),
      onAbort: (what) => {
        note(`The program stopped: ${what}`);
        ended(program, 'abort');
      },
    };
    // The data's script hands the program its files as it starts (through Module).
    window.Module = program;
    runScript(fetched.scripts.data);
    createMode13(program).catch(failed);
  });
}

function runScript(text) {
  const script = document.createElement('script');
  script.textContent = text;
  document.body.appendChild(script);
  script.remove();
}

// The next showing's program, made as soon as the last has ended, and its settings checked.
let nextProgram = null;
async function prepare() {
  if (typeof createMode13 !== 'function') runScript(fetched.scripts.program);
  nextProgram = makeProgram();
  try {
    checkSettings(await nextProgram);
  } catch (error) {
    say(`The program could not start (${error.message || error})`);
    note(`The program could not start (${error.message || error})`);
    cover(['retry'], false);
    nextProgram = null;
    return false;
  }
  return true;
}

function checkSettings(program) {
  options.refusal = options.ownRefusal();
  if (!options.refusal) program._mode13_check_page_settings();
  showNotices(soundNotices());
  const refused = options.refusal !== '';
  element('start').disabled = element('again').disabled = element('restart').disabled = refused;
  // A refused setting can be left out of the address where the page offers to start.
  element('drop').hidden = !refused || !(offered.includes('start') || offered.includes('again'));
}

const soundStartMs = 2000;
async function startSound() {
  if (!options.soundOn() || !globalThis.AudioContext || !globalThis.AudioWorkletNode) return;
  try {
    if (!page.audio) {
      const context = new AudioContext({sampleRate: 44100});
      await context.audioWorklet.addModule(located('worklet.js'));
      const node = new AudioWorkletNode(context, 'mode13-cd', {outputChannelCount: [2]});
      const gain = context.createGain();
      node.connect(gain).connect(context.destination);
      page.audio = {context, node, gain};
      applyVolume();
    }
    // A browser that does not let the sound start does not hold up the show.
    await Promise.race([page.audio.context.resume(), new Promise((done) => setTimeout(done, soundStartMs))]);
    if (page.audio.context.state !== 'running') note('The browser did not let the sound start: the show plays silently.');
  } catch (error) {
    note(`The sound could not start (${error}): the show plays without it.`);
  }
}

// Starts a showing with the program made for it.
let starting = false;
async function start() {
  if (starting || !nextProgram) return;
  starting = true;
  const program = await nextProgram;
  if (!program || options.refusal) {
    starting = false;
    return;
  }
  nextProgram = null;
  cover([], false);
  showNotices([]);
  say('Starting…');
  progress(null);
  await startSound();
  page.stats = freshStats();
  page.stats.startedAt = performance.now();
  page.events = [];
  page.instance = program;
  page.running = true;
  page.runs++;
  controls.paused = false;
  holdChanged();
  starting = false;
  program._mode13_take_page_settings();
  program.callMain([]);
}

// The first frame: the picture, with the controls beneath it.
function showTheShow() {
  element('cover').hidden = true;
  element('controls').hidden = false;
  fitCanvas();
}

let restartWhenEnded = false;
function ended(program, code) {
  if (program !== page.instance || page.stats.exitCode !== null) return;
  page.running = false;
  page.drawing = false;
  page.stats.exitCode = code;
  note(code === 'abort' ? 'The program was stopped' : `The program ended with exit code ${code}`);
  if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
  controls.paused = false;
  holdChanged();
  element('controls').hidden = true;
  // The viewer's words: the end, or what stopped it, as the program last said it (the exit
  // code stays in the log).
  const last = program.lastSaid;
  say(code === 0 ? 'The show has ended.' :
      code === 'abort' ? 'The show stopped: the program failed. The log has the details.' :
      `The show stopped: ${last ? options.inAddressWords(last) : 'the program failed'}.`);
  progress(null);
  cover(['again'], true);
  element('again').disabled = true;
  // Once the program has left its last turn, the next one is made.
  setTimeout(async () => {
    if (await prepare() && restartWhenEnded) {
      restartWhenEnded = false;
      start();
    }
  }, 0);
}

// Options during the show: the show waits under the panel; the viewer goes on, or starts
// again with the changed settings.
function openOptions() {
  if (!page.running) return;
  setPaused(true);
  say('Paused');
  progress(null);
  cover(['resume', 'restart'], true);
  showNotices([]);
}

function resume() {
  element('cover').hidden = true;
  setPaused(false);
}

function restart() {
  restartWhenEnded = true;
  element('cover').hidden = true;
  setPaused(false);
  page.events.push([eventKey, plainKeys.Escape]);
}

// ---- starting up ---------------------------------------------------------------------------

async function load() {
  if (!(await fetchProgram()) || !(await prepare())) return;
  page.readyMs = performance.now();
  say('mode13 is ready.');
  progress(null);
  cover(['start'], true);
  checkSettings(await nextProgram);
}

if (typeof WebAssembly !== 'object') {
  say('This browser cannot run WebAssembly, which mode13 needs.');
  progress(null);
} else {
  watchControls();
  watchInput();
  options.watchPanel(async () => {
    fitCanvas();
    if (nextProgram) checkSettings(await nextProgram);
  });
  fitCanvas();
  // A program that exits inside one of its turns (Escape) is reported by onExit, and then the
  // runtime throws its exit status out of that turn: not an error.
  const exitStatus = (event, thrown) => {
    if (!thrown || thrown.name !== 'ExitStatus') return;
    event.preventDefault();
    ended(page.instance, thrown.status);
  };
  window.addEventListener('error', (event) => exitStatus(event, event.error));
  window.addEventListener('unhandledrejection', (event) => exitStatus(event, event.reason));
  element('start').addEventListener('click', start);
  element('again').addEventListener('click', start);
  element('retry').addEventListener('click', load);
  element('drop').addEventListener('click', async () => {
    if (options.dropRefused() && nextProgram) checkSettings(await nextProgram);
  });
  element('resume').addEventListener('click', resume);
  element('restart').addEventListener('click', restart);
  element('options-button').addEventListener('click', openOptions);
  load();
}
