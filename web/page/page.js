// The page around the program: loading with a progress bar, a click to start (browsers start
// sound only after a gesture), the canvas scaled to the window with sharp pixels (or holding
// the crt look at the screen's own pixels, drawn by the machine), the keys and
// mouse queued for the machine, full screen and pointer lock, the sound's AudioWorklet, and the
// settings taken from the page's address. The machine's web host (machine/host/web/) calls the
// functions of `mode13page`.
'use strict';

// The address's settings and the machine's settings they stand for.
const addressSettings = {
  time: 'MODE13_TIME', start_phase: 'MODE13_START_PHASE', aspect: 'MODE13_ASPECT',
  sound: 'MODE13_SOUND', refresh: 'MODE13_REFRESH', disc: 'MODE13_DISC', input: 'MODE13_INPUT',
  cd_version: 'MODE13_CD_VERSION', cd_drives: 'MODE13_CD_DRIVES', fault: 'MODE13_FAULT',
  debug: 'MODE13_DEBUG', look: 'MODE13_LOOK',
};

// Keys as DOS gives them: a byte, or (extended) a 0 byte and then the scan code.
const plainKeys = {Escape: 27, Enter: 13, Backspace: 8, Tab: 9};
const extendedKeys = {ArrowUp: 72, ArrowDown: 80, ArrowLeft: 75, ArrowRight: 77, Home: 71, End: 79,
                      PageUp: 73, PageDown: 81, Insert: 82, Delete: 83};
for (let n = 1; n <= 10; ++n) extendedKeys['F' + n] = 58 + n;

// The event kinds the web host reads (machine/host/web/window.cpp).
const eventKey = 1, eventExtendedKey = 2, eventMotion = 3, eventButtons = 4, eventCaptureKey = 5, eventLookKey = 6;

const element = (id) => document.getElementById(id);
const canvas = element('screen');
const context = canvas.getContext('2d');
let picture = context.createImageData(320, 200);

const page = globalThis.mode13page = {
  settings: {},
  events: [],
  running: false,
  // What a watcher or a test may read: frames presented, the picture's changes, the sound.
  stats: {loadMs: 0, startedAt: 0, presented: 0, changes: 0, lastSum: -1, pointer: [0, 0],
          phase: 0, firstPhase: 0, firstFrameMs: 0,
          pushedFrames: 0, playedFrames: 0, underruns: 0, pausedMs: 0, exitCode: null,
          crtFrames: 0, crtMs: 0},
  audio: null,

  canvasOpen() { canvas.hidden = false; return true; },
  canvasClose() {},
  isFullscreen() { return document.fullscreenElement != null; },
  nextEvent() { return page.events.shift(); },

  // The canvas takes the picture's size: 320 x 200, or the crt look's at the screen's pixels.
  present(rgba, pointerX, pointerY, phase, width = 320, height = 200) {
    if (picture.width !== width || picture.height !== height) {
      canvas.width = width;
      canvas.height = height;
      picture = context.createImageData(width, height);
    }
    picture.data.set(rgba);
    context.putImageData(picture, 0, 0);
    const s = page.stats;
    let sum = 0;
    for (let i = 0; i < rgba.length; i += 61) sum = (sum * 31 + rgba[i]) >>> 0;
    if (sum !== s.lastSum) s.changes++;
    s.lastSum = sum;
    if (s.presented === 0) {
      s.firstPhase = phase;
      s.firstFrameMs = performance.now() - s.startedAt;
    }
    s.presented++;
    s.pointer = [pointerX, pointerY];
    s.phase = phase;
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

  soundStart() {
    if (!page.audio) return false;
    page.audio.node.port.onmessage = (event) => {
      page.stats.playedFrames = event.data.played;
      page.stats.underruns = event.data.underruns;
    };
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

  // The tab hidden: the program waits, and the sound with it.
  hiddenPause(on) {
    if (!page.audio) return;
    if (on) page.audio.context.suspend();
    else page.audio.context.resume();
  },
};

// ---- messages and layout -----------------------------------------------------------------

function say(text) { element('message').textContent = text; }

function showError(text) {
  const box = element('errors');
  box.hidden = false;
  box.textContent += text + '\n';
}

function fitCanvas() {
  const aspect = page.settings.MODE13_ASPECT === 'square' ? 320 / 200 : 4 / 3;
  const width = Math.min(window.innerWidth, window.innerHeight * aspect);
  canvas.style.width = Math.floor(width) + 'px';
  canvas.style.height = Math.floor(width / aspect) + 'px';
}

// ---- input --------------------------------------------------------------------------------

function toggleFullscreen() {
  if (document.fullscreenElement) {
    document.exitFullscreen();
    return;
  }
  // As in the native window, the mouse is grabbed only in full screen.
  element('stage').requestFullscreen().then(() => canvas.requestPointerLock()).catch(() => {});
}

function onKey(event) {
  if (!page.running) return;
  if (event.key === 'Enter' && event.altKey) {
    if (!event.repeat) toggleFullscreen();
  } else if ((event.key === 'F5' || event.key === 'F7') && event.ctrlKey) {
    // The machine's capture keys, not the browser's reload: the show never sees them.
    if (!event.repeat) page.events.push([eventCaptureKey, Number(event.key.slice(1))]);
  } else if (event.key === 'F9') {
    // So is the look's.
    if (!event.repeat) page.events.push([eventLookKey]);
  } else if (event.key in plainKeys) {
    page.events.push([eventKey, plainKeys[event.key]]);
  } else if (event.key in extendedKeys) {
    page.events.push([eventExtendedKey, extendedKeys[event.key]]);
  } else if (event.key.length === 1 && !event.ctrlKey && !event.metaKey) {
    const code = event.key.charCodeAt(0);
    if (code < 32 || code >= 127) return;
    page.events.push([eventKey, code]);
  } else {
    return;
  }
  event.preventDefault();
}

// Motion in picture pixels: the pointer-lock motion in full screen, else the cursor's own.
let lastCursor = null;
function onMouseMove(event) {
  if (!page.running) return;
  let dx, dy;
  if (document.pointerLockElement === canvas) {
    dx = event.movementX;
    dy = event.movementY;
  } else {
    dx = lastCursor ? event.clientX - lastCursor[0] : 0;
    dy = lastCursor ? event.clientY - lastCursor[1] : 0;
    lastCursor = [event.clientX, event.clientY];
  }
  const box = canvas.getBoundingClientRect();
  if (dx || dy) page.events.push([eventMotion, dx * 320 / box.width, dy * 200 / box.height]);
}

function onButtons(event) {
  if (!page.running) return;
  page.events.push([eventButtons, event.buttons & 3]);
  event.preventDefault();
}

// ---- starting -----------------------------------------------------------------------------

async function startSound() {
  if (!globalThis.AudioContext || !globalThis.AudioWorkletNode) {
    showError('This browser has no Web Audio: the show plays without its sound.');
    return;
  }
  try {
    const context = new AudioContext({sampleRate: 44100});
    await context.audioWorklet.addModule(located('worklet.js'));
    const node = new AudioWorkletNode(context, 'mode13-cd', {outputChannelCount: [2]});
    node.connect(context.destination);
    await context.resume();
    page.audio = {context, node};
  } catch (error) {
    showError('The sound could not start (' + error + '): the show plays without it.');
  }
}

async function start() {
  element('start').hidden = true;
  say('Starting…');
  await startSound();
  element('cover').hidden = true;
  element('fullscreen').hidden = false;
  element('record').hidden = false;
  page.running = true;
  page.stats.startedAt = performance.now();
  Module.callMain([]);
}

function ended(code) {
  if (page.stats.exitCode !== null) return;
  page.running = false;
  page.stats.exitCode = code;
  if (page.audio) page.audio.context.suspend();
  if (document.fullscreenElement) document.exitFullscreen();
  element('cover').hidden = false;
  element('bar').hidden = true;
  element('fullscreen').hidden = true;
  element('record').hidden = true;
  say('The show has ended (exit code ' + code + '). Reload the page to watch it again.');
}

function readAddress() {
  const query = new URLSearchParams(location.search);
  for (const [name, value] of query)
    if (name in addressSettings) page.settings[addressSettings[name]] = value;
  // A page is a window, with the real clock as a window has. The machine opens a window where
  // a display is named; in a browser the page is the display.
  page.settings.MODE13_VIDEO = 'window';
  page.settings.MODE13_CLOCK = 'real';
  page.settings.DISPLAY = 'page';
}

// The build names the program's files by their content (web/make_site.py) and lists them in
// the page; a page opened from its sources uses the plain names.
const builtFiles = JSON.parse((document.getElementById('mode13-files') || {}).textContent || '{}');
const located = (name) => builtFiles[name] || name;

const loadStart = performance.now();
var Module = {
  noInitialRun: true,
  locateFile: (name) => located(name),
  preRun: [() => Object.assign(ENV, page.settings)],
  print: (text) => console.log(text),
  printErr: (text) => { console.warn(text); showError(text); },
  setStatus: (text) => {
    const m = text.match(/\((\d+(?:\.\d+)?)\/(\d+)\)/);
    if (m) {
      element('filled').style.width = (100 * m[1] / m[2]).toFixed(1) + '%';
      say('Loading mode13… ' + (m[1] / 1e6).toFixed(0) + ' of ' + (m[2] / 1e6).toFixed(0) + ' MB');
    }
  },
  onRuntimeInitialized: () => {
    page.stats.loadMs = performance.now() - loadStart;
    element('filled').style.width = '100%';
    say('mode13 is ready.');
    element('start').hidden = false;
  },
  onExit: ended,
  onAbort: (what) => { showError('The program stopped: ' + what); ended(1); },
};

if (typeof WebAssembly !== 'object') {
  say('This browser cannot run WebAssembly, which mode13 needs.');
  element('bar').hidden = true;
  Module = {};
} else {
  readAddress();
  fitCanvas();
  window.addEventListener('resize', fitCanvas);
  window.addEventListener('keydown', onKey);
  document.addEventListener('mousemove', onMouseMove);
  document.addEventListener('mouseleave', () => { lastCursor = null; });
  canvas.addEventListener('mousedown', onButtons);
  canvas.addEventListener('mouseup', onButtons);
  canvas.addEventListener('contextmenu', (event) => event.preventDefault());
  document.addEventListener('fullscreenchange', () => {
    if (!document.fullscreenElement && document.pointerLockElement) document.exitPointerLock();
  });
  // A program that exits inside one of its turns (Escape) is reported by onExit, and then the
  // runtime throws its exit status out of that turn: not an error.
  const exitStatus = (event, thrown) => {
    if (thrown && thrown.name === 'ExitStatus') {
      event.preventDefault();
      ended(thrown.status);
    }
  };
  window.addEventListener('error', (event) => exitStatus(event, event.error));
  window.addEventListener('unhandledrejection', (event) => exitStatus(event, event.reason));
  element('start').addEventListener('click', start);
  element('fullscreen').addEventListener('click', toggleFullscreen);
}
