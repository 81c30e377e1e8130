// The viewer's keys, mouse and fingers, queued for the machine (machine/host/web/window.cpp
// reads the queue). In a window the show's pointer is where the cursor is over the picture;
// in full screen, with the pointer locked, the mouse's motion moves it. On a touch screen a
// drag steers (the pointer follows the finger), a tap is the left button and a two-finger tap
// the right.
'use strict';

// Keys as DOS gives them: a byte, or (extended) a 0 byte and then the scan code.
const plainKeys = {Escape: 27, Enter: 13, Backspace: 8, Tab: 9};
const extendedKeys = {ArrowUp: 72, ArrowDown: 80, ArrowLeft: 75, ArrowRight: 77, Home: 71, End: 79,
                      PageUp: 73, PageDown: 81, Insert: 82, Delete: 83};
for (let n = 1; n <= 10; ++n) extendedKeys['F' + n] = 58 + n;

// The event kinds the web host reads.
const eventKey = 1, eventExtendedKey = 2, eventMotion = 3, eventButtons = 4, eventCaptureKey = 5, eventLookKey = 6,
      eventPlace = 7;

// A touch this short that moves this little is a tap; its button is held this long, so that
// the show, which looks at the buttons once a frame, sees it.
const tapMs = 300, tapTravelPx = 12, tapHoldMs = 120;

const showTakesInput = () => mode13page.running && element('cover').hidden;
const queue = (...event) => mode13page.events.push(event);

// The point of the picture under a place on the page, confined to the picture.
function pictureAt(clientX, clientY) {
  const box = element('screen').getBoundingClientRect();
  const x = Math.floor((clientX - box.left) * 320 / box.width);
  const y = Math.floor((clientY - box.top) * 200 / box.height);
  return [Math.min(319, Math.max(0, x)), Math.min(199, Math.max(0, y))];
}

function onKey(event) {
  if (!mode13page.running || (event.target.closest && event.target.closest('input, select, textarea'))) return;
  if (event.key === 'Enter' && event.altKey) {
    if (!event.repeat) toggleFullscreen();
  } else if (event.key === 'Escape' && document.fullscreenElement) {
    // As browsers do: the first Escape in full screen leaves it, and only that.
    document.exitFullscreen().catch(() => {});
  } else if (!element('cover').hidden) {
    return;
  } else if (event.key === ' ') {
    if (!event.repeat) setPaused(!controls.paused);
  } else if (event.key === 'm' || event.key === 'M') {
    if (!event.repeat && !event.ctrlKey && !event.altKey && !event.metaKey) setMuted(!controls.muted);
  } else if ((event.key === 'F5' || event.key === 'F7') && event.ctrlKey) {
    // The machine's capture keys, not the browser's reload: the show never sees them.
    if (!event.repeat) queue(eventCaptureKey, Number(event.key.slice(1)));
  } else if (event.key === 'F9') {
    // So is the look's.
    if (!event.repeat) queue(eventLookKey);
  } else if (event.key in plainKeys) {
    queue(eventKey, plainKeys[event.key]);
  } else if (event.key in extendedKeys) {
    queue(eventExtendedKey, extendedKeys[event.key]);
  } else if (event.key.length === 1 && !event.ctrlKey && !event.metaKey) {
    const code = event.key.charCodeAt(0);
    if (code < 32 || code >= 127) return;
    queue(eventKey, code);
  } else {
    return;
  }
  event.preventDefault();
}

function onMouseMove(event) {
  if (!showTakesInput()) return;
  const canvas = element('screen');
  if (document.pointerLockElement === canvas) {
    const box = canvas.getBoundingClientRect();
    if (event.movementX || event.movementY)
      queue(eventMotion, event.movementX * 320 / box.width, event.movementY * 200 / box.height);
  } else if (event.target.closest && event.target.closest('#stage')) {
    queue(eventPlace, ...pictureAt(event.clientX, event.clientY), event.buttons & 3);
  }
}

function onButtons(event) {
  if (!showTakesInput()) return;
  queue(eventButtons, event.buttons & 3);
  if (event.target === element('screen')) event.preventDefault();
}

// ---- touch ----------------------------------------------------------------------------------

let touch = null;  // the gesture under way: when and where it began, the most fingers, whether it moved

function onTouchStart(event) {
  event.preventDefault();
  if (!showTakesInput()) return;
  const first = event.touches[0];
  if (!touch) touch = {at: performance.now(), x: first.clientX, y: first.clientY, fingers: 0, moved: false};
  touch.fingers = Math.max(touch.fingers, event.touches.length);
  if (event.touches.length === 1) queue(eventPlace, ...pictureAt(first.clientX, first.clientY), 0);
}

function onTouchMove(event) {
  event.preventDefault();
  if (!showTakesInput() || !touch) return;
  const first = event.touches[0];
  if (Math.hypot(first.clientX - touch.x, first.clientY - touch.y) > tapTravelPx) touch.moved = true;
  if (event.touches.length === 1) queue(eventPlace, ...pictureAt(first.clientX, first.clientY), 0);
}

function onTouchEnd(event) {
  event.preventDefault();
  if (event.touches.length > 0 || !touch) return;
  const tap = !touch.moved && performance.now() - touch.at < tapMs;
  const button = touch.fingers >= 2 ? 2 : 1;
  touch = null;
  if (!tap || !showTakesInput()) return;
  queue(eventButtons, button);
  setTimeout(() => queue(eventButtons, 0), tapHoldMs);
}

function watchInput() {
  const canvas = element('screen');
  window.addEventListener('keydown', onKey);
  document.addEventListener('mousemove', onMouseMove);
  canvas.addEventListener('mousedown', onButtons);
  // A button let go anywhere is let go.
  window.addEventListener('mouseup', onButtons);
  canvas.addEventListener('contextmenu', (event) => event.preventDefault());
  canvas.addEventListener('touchstart', onTouchStart, {passive: false});
  canvas.addEventListener('touchmove', onTouchMove, {passive: false});
  canvas.addEventListener('touchend', onTouchEnd, {passive: false});
  canvas.addEventListener('touchcancel', onTouchEnd, {passive: false});
}
