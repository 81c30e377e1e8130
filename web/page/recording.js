// Recording in the page: Ctrl+F5 (through the machine, which hands over the display's
// pixels and palette) downloads a still as an indexed PNG with the display's 5:6 pixel
// aspect, as the native build writes it; Ctrl+F7 or the Record button records a WebM video:
// every frame the show presents (70.086 a second), drawn at 4:3 as the page shows it, with
// the music as the sound's worklet plays it, offered as a download when it stops (Ctrl+F7,
// the button again, or the end of the show).
'use strict';

(() => {
  const page = globalThis.mode13page;
  const width = 320, height = 200;
  // The video's picture: 4:3 as on the page, each pixel 3 wide and 3.6 tall on average.
  const videoWidth = 960, videoHeight = 720;
  const counters = {still: 0, video: 0};

  // On the page, as the machine's messages are (page_controls.js), and in the console.
  function say(text) {
    console.log('mode13: ' + text);
    if (typeof note === 'function') note('mode13: ' + text);
  }

  function numbered(kind, extension) {
    return `mode13-${kind}-${String(++counters[kind]).padStart(4, '0')}.${extension}`;
  }

  function download(blob, name) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = name;
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
  }

  // ---- the still: an indexed PNG -----------------------------------------------------------

  const crcTable = new Uint32Array(256).map((_, n) => {
    let c = n;
    for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c;
  });
  function crc32(bytes) {
    let c = 0xffffffff;
    for (const b of bytes) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  }

  function chunk(type, data) {
    const out = new Uint8Array(12 + data.length);
    const view = new DataView(out.buffer);
    view.setUint32(0, data.length);
    for (let i = 0; i < 4; ++i) out[4 + i] = type.charCodeAt(i);
    out.set(data, 8);
    view.setUint32(8 + data.length, crc32(out.subarray(4, 8 + data.length)));
    return out;
  }

  // zlib's format, compressed where the browser can, else in stored blocks.
  async function zlibOf(bytes) {
    if (globalThis.CompressionStream) {
      const stream = new Blob([bytes]).stream().pipeThrough(new CompressionStream('deflate'));
      return new Uint8Array(await new Response(stream).arrayBuffer());
    }
    const blocks = [new Uint8Array([0x78, 0x01])];
    for (let at = 0; at < bytes.length || at === 0; at += 65535) {
      const part = bytes.subarray(at, at + 65535);
      const head = new Uint8Array(5);
      head[0] = at + 65535 >= bytes.length ? 1 : 0;
      new DataView(head.buffer).setUint16(1, part.length, true);
      new DataView(head.buffer).setUint16(3, ~part.length & 0xffff, true);
      blocks.push(head, part);
    }
    let a = 1, b = 0;
    for (const x of bytes) { a = (a + x) % 65521; b = (b + a) % 65521; }
    const adler = new Uint8Array(4);
    new DataView(adler.buffer).setUint32(0, ((b << 16) | a) >>> 0);
    blocks.push(adler);
    return new Uint8Array(await new Blob(blocks).arrayBuffer());
  }

  // The display's 6-bit DAC components widened to 8 bits as the machine shows them.
  const widen = (v) => ((v << 2) | (v >> 4)) & 0xff;

  async function indexedPng(pixels, dac) {
    const header = new Uint8Array(13);
    const view = new DataView(header.buffer);
    view.setUint32(0, width);
    view.setUint32(4, height);
    header.set([8, 3, 0, 0, 0], 8);  // 8 bits, palette, deflate, no filter method, no interlace
    const palette = dac.map(widen);
    // Pixels per unit: 6 across and 5 down, so that a pixel is 5 wide and 6 tall (4:3 in all).
    const aspect = new Uint8Array(9);
    new DataView(aspect.buffer).setUint32(0, 6);
    new DataView(aspect.buffer).setUint32(4, 5);
    const rows = new Uint8Array((width + 1) * height);
    for (let y = 0; y < height; ++y) rows.set(pixels.subarray(y * width, (y + 1) * width), y * (width + 1) + 1);
    const signature = new Uint8Array([137, 80, 78, 71, 13, 10, 26, 10]);
    return new Blob([signature, chunk('IHDR', header), chunk('PLTE', palette), chunk('pHYs', aspect),
                     chunk('IDAT', await zlibOf(rows)), chunk('IEND', new Uint8Array(0))], {type: 'image/png'});
  }

  async function still(pixels, dac) {
    const name = numbered('still', 'png');
    download(await indexedPng(pixels, dac), name);
    say(`still downloaded as ${name}`);
  }

  // ---- the video: MediaRecorder over a canvas of its own -----------------------------------

  let video = null;

  function videoType() {
    for (const type of ['video/webm;codecs=vp9,opus', 'video/webm;codecs=vp8,opus', 'video/webm'])
      if (MediaRecorder.isTypeSupported(type)) return type;
    return '';
  }

  // Each frame the show presents, drawn into the video's canvas and handed over at once, so
  // that the video has the show's frames at its rate rather than the screen's.
  // In the crt look the picture comes at the screen's size: the video takes it smoothly
  // scaled to its own.
  function frame(rgba, shownWidth, shownHeight) {
    if (shownWidth && shownWidth !== width) {
      if (!video.crt || video.crt.width !== shownWidth || video.crt.height !== shownHeight) {
        const crtCanvas = document.createElement('canvas');
        crtCanvas.width = shownWidth;
        crtCanvas.height = shownHeight;
        const crtContext = crtCanvas.getContext('2d');
        video.crt = {width: shownWidth, height: shownHeight, canvas: crtCanvas, context: crtContext,
                     picture: crtContext.createImageData(shownWidth, shownHeight)};
      }
      video.crt.picture.data.set(rgba);
      video.crt.context.putImageData(video.crt.picture, 0, 0);
      video.large.imageSmoothingEnabled = true;
      video.large.drawImage(video.crt.canvas, 0, 0, videoWidth, videoHeight);
      video.large.imageSmoothingEnabled = false;
    } else {
      video.picture.data.set(rgba);
      video.small.putImageData(video.picture, 0, 0);
      video.large.drawImage(video.smallCanvas, 0, 0, videoWidth, videoHeight);
    }
    video.track.requestFrame();
    video.frames++;
  }

  function startVideo() {
    if (!globalThis.MediaRecorder || !HTMLCanvasElement.prototype.captureStream) {
      say('this browser cannot record videos (no MediaRecorder)');
      return false;
    }
    const smallCanvas = document.createElement('canvas');
    smallCanvas.width = width;
    smallCanvas.height = height;
    const largeCanvas = document.createElement('canvas');
    largeCanvas.width = videoWidth;
    largeCanvas.height = videoHeight;
    const large = largeCanvas.getContext('2d');
    large.imageSmoothingEnabled = false;
    const stream = largeCanvas.captureStream(0);
    const tracks = stream.getVideoTracks();
    let sound = null;
    if (page.audio) {
      sound = page.audio.context.createMediaStreamDestination();
      page.audio.node.connect(sound);
      tracks.push(...sound.stream.getAudioTracks());
    }
    let recorder;
    try {
      recorder = new MediaRecorder(new MediaStream(tracks), {mimeType: videoType(), videoBitsPerSecond: 8000000});
    } catch (error) {
      if (sound) page.audio.node.disconnect(sound);
      say(`this browser cannot record a video here (${error.message})`);
      return false;
    }
    // A browser without WebM records in its own format (MP4), named so.
    const webm = !recorder.mimeType || recorder.mimeType.includes('webm');
    const small = smallCanvas.getContext('2d');
    video = {recorder, sound, smallCanvas, small, large, track: stream.getVideoTracks()[0], parts: [], frames: 0,
             picture: small.createImageData(width, height), name: numbered('video', webm ? 'webm' : 'mp4'),
             webm, startedAt: performance.now()};
    const recording = video;
    recorder.ondataavailable = (event) => { if (event.data.size) recording.parts.push(event.data); };
    recorder.onstop = async () => {
      const seconds = (performance.now() - recording.startedAt) / 1000;
      const recorded = new Blob(recording.parts, {type: recording.recorder.mimeType || 'video/webm'});
      const blob = recording.webm ? await withDuration(recorded, seconds * 1000) : recorded;
      download(blob, recording.name);
      say(`video downloaded as ${recording.name} (${seconds.toFixed(1)} s, ${recording.frames} frames)`);
      page.recordingChanged(false);
    };
    recorder.start(1000);
    say(`recording a video${sound ? '' : ' without sound (the page plays none)'} (Ctrl+F7 or the button stops it)`);
    page.recordingChanged(true);
    return true;
  }

  function stopVideo() {
    if (!video) return;
    const recording = video;
    video = null;
    if (recording.sound) page.audio.node.disconnect(recording.sound);
    recording.recorder.stop();
  }

  function toggleVideo() {
    if (video) stopVideo();
    else startVideo();
  }

  // ---- the WebM's duration -------------------------------------------------------------------

  // MediaRecorder writes a live WebM, with no duration, which players then cannot seek in.
  // This puts one into its Segment's Info (in Info's own time unit, milliseconds by default).
  async function withDuration(blob, milliseconds) {
    const bytes = new Uint8Array(await blob.arrayBuffer());
    const readId = (at) => {
      const length = Math.clz32(bytes[at]) - 23;
      return length >= 1 && length <= 4 ? {length} : null;
    };
    const readSize = (at) => {
      const length = Math.clz32(bytes[at]) - 23;
      if (length < 1 || length > 8) return null;
      let value = bytes[at] & (0xff >> length);
      for (let i = 1; i < length; ++i) value = value * 256 + bytes[at + i];
      const unknown = value === 2 ** (7 * length) - 1;
      return {length, value, unknown};
    };
    const idAt = (at, length) => Array.from(bytes.subarray(at, at + length), (b) => b.toString(16).padStart(2, '0')).join('');
    try {
      // EBML header, then the Segment.
      let at = 0;
      let id = readId(at), size = readSize(at + id.length);
      at += id.length + size.length + size.value;
      id = readId(at);
      if (idAt(at, id.length) !== '18538067') return blob;
      size = readSize(at + id.length);
      let child = at + id.length + size.length;
      // The Segment's children up to Info; a seek index before it would need its offsets mended.
      for (;;) {
        id = readId(child);
        const name = idAt(child, id.length);
        size = readSize(child + id.length);
        if (!size || size.unknown || name === '114d9b74') return blob;
        if (name === '1549a966') break;
        child += id.length + size.length + size.value;
      }
      const infoStart = child + id.length + size.length, infoEnd = infoStart + size.value;
      for (let c = infoStart; c < infoEnd;) {
        const cid = readId(c), csize = readSize(c + cid.length);
        if (idAt(c, cid.length) === '4489') return blob;  // it has one already
        c += cid.length + csize.length + csize.value;
      }
      const duration = new Uint8Array(11);
      duration.set([0x44, 0x89, 0x88]);
      new DataView(duration.buffer).setFloat64(3, milliseconds);
      const newSize = size.value + duration.length;
      if (newSize >= 2 ** (7 * size.length) - 1) return blob;
      const sizeField = new Uint8Array(size.length);
      let v = newSize;
      for (let i = size.length - 1; i >= 0; --i) { sizeField[i] = v % 256; v = Math.floor(v / 256); }
      sizeField[0] |= 0x80 >> (size.length - 1);
      const sizeAt = child + id.length;
      return new Blob([bytes.subarray(0, sizeAt), sizeField, bytes.subarray(sizeAt + size.length, infoEnd), duration,
                       bytes.subarray(infoEnd)], {type: blob.type});
    } catch (error) {
      return blob;  // a layout not foreseen: the video as it was recorded
    }
  }

  // ---- wiring --------------------------------------------------------------------------------

  const button = document.getElementById('record');
  page.recordingChanged = (on) => {
    if (!button) return;
    button.textContent = on ? 'Stop recording' : 'Record';
    button.classList.toggle('recording', on);
  };
  if (button) button.addEventListener('click', () => { toggleVideo(); button.blur(); });

  // While a video records, the machine hands over every presented frame's picture too
  // (page.js asks takesFrames at each frame, and gives the picture to frame).
  page.recording = {still, toggleVideo, stopVideo, withDuration, takesFrames: () => video !== null,
                    frame: (rgba, shownWidth, shownHeight) => { if (video) frame(rgba, shownWidth, shownHeight); }};
})();
