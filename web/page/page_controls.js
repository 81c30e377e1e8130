// The page's controls around the picture: the machine's messages (a line that fades, and a
// log the viewer can open), pause, mute and volume, full screen, and the picture fitted to
// the room it has with whole-pixel edges.
'use strict';

const element = (id) => document.getElementById(id);

// ---- messages -----------------------------------------------------------------------------

// A line of the machine's (or the page's) into the log, and shown for a moment: in the bar
// below the picture, or in full screen at the top of the screen.
const messageShownMs = 6000;
let messageTimer = 0;
function note(text) {
  const log = element('log-lines');
  const seconds = (performance.now() / 1000).toFixed(1).padStart(7);
  log.textContent += `${seconds} s  ${text}\n`;
  log.scrollTop = log.scrollHeight;
  for (const id of ['said', 'toast']) {
    const line = element(id);
    line.textContent = text;
    line.classList.add('shown');
  }
  clearTimeout(messageTimer);
  messageTimer = setTimeout(() => {
    for (const id of ['said', 'toast']) element(id).classList.remove('shown');
  }, messageShownMs);
}

function toggleLog() {
  const log = element('log');
  log.hidden = !log.hidden;
  element('log-button').setAttribute('aria-pressed', String(!log.hidden));
}

// ---- pause, mute and volume ----------------------------------------------------------------

const controls = {
  paused: false,
  muted: false,
  volume: 1,
  // Resolves the program's wait in its turn once neither the viewer nor a hidden tab holds it.
  released: null,
};

function held() { return controls.paused || document.hidden; }

// The sound stops and goes on with the show: the worklet holds its place and plays silence
// while the show is held. (The sound's context keeps running: suspending and resuming it
// took seconds at times, which would part the music from the picture.)
function holdChanged() {
  if (mode13page.audio) mode13page.audio.node.port.postMessage({hold: held()});
  element('pause').textContent = controls.paused ? 'Play' : 'Pause';
  element('pause').setAttribute('aria-pressed', String(controls.paused));
  element('stage').classList.toggle('paused', controls.paused);
  if (!held() && controls.released) {
    const release = controls.released;
    controls.released = null;
    release();
  }
}

function setPaused(on) {
  if (!mode13page.running || controls.paused === on) return;
  controls.paused = on;
  note(on ? 'Paused (Space goes on)' : 'Going on');
  holdChanged();
}

function applyVolume() {
  const audio = mode13page.audio;
  if (audio) audio.gain.gain.setTargetAtTime(controls.muted ? 0 : controls.volume, audio.context.currentTime, 0.02);
  element('mute').textContent = controls.muted ? 'Unmute' : 'Mute';
  element('mute').setAttribute('aria-pressed', String(controls.muted));
  element('volume').value = String(Math.round(controls.volume * 100));
  try {
    localStorage.setItem('mode13.sound', JSON.stringify({muted: controls.muted, volume: controls.volume}));
  } catch (error) { /* a page without storage keeps them for this visit */ }
}

function setMuted(on) {
  controls.muted = on;
  applyVolume();
}

function restoreVolume() {
  try {
    const kept = JSON.parse(localStorage.getItem('mode13.sound') || '{}');
    if (typeof kept.muted === 'boolean') controls.muted = kept.muted;
    if (typeof kept.volume === 'number' && kept.volume >= 0 && kept.volume <= 1) controls.volume = kept.volume;
  } catch (error) { /* nothing kept */ }
  applyVolume();
}

// ---- full screen ---------------------------------------------------------------------------

function toggleFullscreen() {
  if (document.fullscreenElement) {
    document.exitFullscreen().catch(() => {});
    return;
  }
  // As in the native window, the mouse is grabbed only in full screen.
  element('stage').requestFullscreen().then(() => element('screen').requestPointerLock()).catch(() => {});
}

function fullscreenChanged() {
  const on = document.fullscreenElement != null;
  if (!on && document.pointerLockElement) document.exitPointerLock();
  element('fullscreen').textContent = on ? 'Leave full screen' : 'Full screen';
  fitCanvas();
}

// ---- layout --------------------------------------------------------------------------------

// The largest picture at the aspect that fits the stage, on whole pixels (a half-pixel edge
// blurs a row or column of pixels).
function fitCanvas() {
  const stage = element('stage'), canvas = element('screen');
  const aspect = options.squarePixels() ? 320 / 200 : 4 / 3;
  const room = [stage.clientWidth, stage.clientHeight];
  const width = Math.max(1, Math.floor(Math.min(room[0], room[1] * aspect)));
  const height = Math.max(1, Math.floor(width / aspect));
  canvas.style.width = width + 'px';
  canvas.style.height = height + 'px';
  canvas.style.left = Math.floor((room[0] - width) / 2) + 'px';
  canvas.style.top = Math.floor((room[1] - height) / 2) + 'px';
}

function watchControls() {
  element('pause').addEventListener('click', () => setPaused(!controls.paused));
  element('mute').addEventListener('click', () => setMuted(!controls.muted));
  element('volume').addEventListener('input', (event) => {
    controls.volume = Number(event.target.value) / 100;
    if (controls.volume > 0 && controls.muted) controls.muted = false;
    applyVolume();
  });
  element('fullscreen').addEventListener('click', toggleFullscreen);
  element('log-button').addEventListener('click', toggleLog);
  // A button keeps no focus, so that Space pauses rather than pressing it again.
  for (const button of document.querySelectorAll('#controls button'))
    button.addEventListener('click', () => button.blur());
  document.addEventListener('fullscreenchange', fullscreenChanged);
  document.addEventListener('visibilitychange', holdChanged);
  new ResizeObserver(fitCanvas).observe(element('stage'));
  restoreVolume();
}
