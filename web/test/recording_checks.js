// Recording in the page (web/page/recording.js), as a viewer does it: Ctrl+F5 downloads a
// still, the Record button starts and stops a WebM video, Ctrl+F7 too; ffprobe reads what
// was downloaded. Used by page_test.js, which passes its check().
'use strict';
const {execFileSync} = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

function probe(file) {
  const out = execFileSync('ffprobe', ['-v', 'error', '-count_frames', '-show_streams', '-show_format', '-of', 'json', file]);
  return JSON.parse(out.toString());
}

// A PNG's chunks, each with whether its CRC is right.
function pngChunks(bytes) {
  const table = [];
  for (let n = 0; n < 256; ++n) {
    let c = n;
    for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    table.push(c >>> 0);
  }
  const crc = (part) => {
    let c = 0xffffffff;
    for (const b of part) c = table[(c ^ b) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  };
  const chunks = {};
  for (let at = 8; at + 12 <= bytes.length;) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString('latin1', at + 4, at + 8);
    const data = bytes.subarray(at + 8, at + 8 + length);
    chunks[type] = {data, crcOk: crc(bytes.subarray(at + 4, at + 8 + length)) === bytes.readUInt32BE(at + 8 + length)};
    at += 12 + length;
  }
  return chunks;
}

// The file a download leaves in the folder, once it is whole.
async function downloaded(folder, name, timeoutMs = 20000) {
  const file = path.join(folder, name);
  for (let waited = 0; waited < timeoutMs; waited += 100) {
    if (fs.existsSync(file) && fs.statSync(file).size > 0) {
      await sleep(200);
      return file;
    }
    await sleep(100);
  }
  return null;
}

async function recordInThePage(check, browser, base) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'mode13-downloads-'));
  const session = await browser.target().createCDPSession();
  await session.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: folder});
  const page = await browser.newPage();
  const said = [];
  page.on('console', (m) => said.push(m.text()));
  try {
    await page.setViewport({width: 1000, height: 780});
    await page.goto(base + '?start_phase=20');
    await page.waitForSelector('#start:not([hidden])', {timeout: 60000});
    await page.click('#start');
    await page.waitForFunction(() => mode13page.stats.presented > 30, {timeout: 30000, polling: 100});

    // The still: 320 x 200 with its palette and the display's 5:6 pixels, and a picture in it.
    const ctrl = async (key) => {
      await page.keyboard.down('Control');
      await page.keyboard.press(key);
      await page.keyboard.up('Control');
    };
    const beforeKeys = await page.evaluate(() => Object.assign({}, mode13page.stats));
    await ctrl('F5');
    const stillFile = await downloaded(folder, 'mode13-still-0001.png');
    let still = {}, aspect = '', palette = 0, crcs = false;
    let lit = 0;
    if (stillFile) {
      still = probe(stillFile).streams[0];
      const chunks = pngChunks(fs.readFileSync(stillFile));
      // 6 pixels a unit across and 5 down: each pixel 5 wide and 6 tall, as the native still.
      if (chunks.pHYs) aspect = `${chunks.pHYs.data.readUInt32BE(0)} ${chunks.pHYs.data.readUInt32BE(4)} ${chunks.pHYs.data[8]}`;
      palette = chunks.PLTE ? chunks.PLTE.data.length : 0;
      crcs = Object.values(chunks).every((c) => c.crcOk);
      const rgb = execFileSync('ffmpeg', ['-v', 'error', '-i', stillFile, '-f', 'rawvideo', '-pix_fmt', 'rgb24', '-']);
      for (let i = 0; i < rgb.length; i += 3) if (rgb[i] + rgb[i + 1] + rgb[i + 2] > 24) ++lit;
      lit /= rgb.length / 3;
    }
    check('Ctrl+F5 downloads the display as an indexed PNG with 5:6 pixels', stillFile !== null &&
          still.width === 320 && still.height === 200 && still.pix_fmt === 'pal8' && palette === 768 &&
          aspect === '6 5 0' && crcs && lit > 0.1,
          stillFile ? `${still.width}x${still.height} ${still.pix_fmt}, ${palette / 3} colours, pHYs ${aspect}, ` +
          `CRCs ${crcs ? 'right' : 'wrong'}, ${(100 * lit).toFixed(1)}% lit` : 'nothing downloaded');

    // The video from the button: its length, the show's frame rate, and the music.
    const recordMs = 4000;
    await page.click('#record');
    const label = await page.$eval('#record', (b) => b.textContent);
    const from = Date.now();
    await sleep(recordMs);
    await page.click('#record');
    const seconds = (Date.now() - from) / 1000;
    const videoFile = await downloaded(folder, 'mode13-video-0001.webm');
    let detail = 'nothing downloaded', ok = false;
    if (videoFile) {
      const info = probe(videoFile);
      const v = info.streams.find((s) => s.codec_type === 'video') || {};
      const a = info.streams.find((s) => s.codec_type === 'audio') || {};
      const duration = Number(info.format.duration);
      const rate = Number(v.nb_read_frames) / duration;
      // One video frame for each frame the show presented while it recorded, however fast the
      // machine running the browser is (the page says how many it handed over); the encoder
      // may drop a few under load.
      const told = said.map((l) => /video downloaded as mode13-video-0001\.webm \([0-9.]+ s, ([0-9]+) frames\)/.exec(l))
                       .find((m) => m);
      const handed = told ? Number(told[1]) : 0;
      ok = v.width === 960 && v.height === 720 && a.codec_name === 'opus' && Math.abs(duration - seconds) < 0.5 &&
           handed > 0 && Number(v.nb_read_frames) >= 0.9 * handed && Number(v.nb_read_frames) <= handed + 1 &&
           label === 'Stop recording';
      detail = `${v.codec_name} ${v.width}x${v.height}, ${v.nb_read_frames} frames of ${handed} presented, ` +
               `${rate.toFixed(1)} a second; ` +
               `${a.codec_name || 'no'} sound; ${duration.toFixed(2)} s long for ${seconds.toFixed(2)} s recorded; ` +
               `button "${label}" while recording`;
      console.log(`figure: a ${seconds.toFixed(1)} s recording in the page is ${fs.statSync(videoFile).size} bytes`);
    }
    check('the Record button makes a WebM of the show\'s frames and music, as long as it recorded', ok, detail);

    // Ctrl+F7 starts and stops one too, and the show goes on without a reload.
    await ctrl('F7');
    await sleep(1000);
    await ctrl('F7');
    const keyVideo = await downloaded(folder, 'mode13-video-0002.webm');
    const afterKeys = await page.evaluate(() => Object.assign({}, mode13page.stats));
    const keyInfo = keyVideo ? probe(keyVideo) : null;
    check('Ctrl+F7 records a video too, and the show goes on', keyInfo !== null &&
          keyInfo.streams.some((s) => s.codec_type === 'video') && afterKeys.presented > beforeKeys.presented &&
          afterKeys.startedAt === beforeKeys.startedAt && afterKeys.exitCode === null,
          keyInfo ? `${Number(keyInfo.format.duration).toFixed(2)} s, presented ${beforeKeys.presented} -> ` +
          `${afterKeys.presented}` : `nothing downloaded; "${said.filter((l) => l.includes('F7')).join(' ')}"`);
    await page.keyboard.press('Escape');
  } finally {
    await page.close();
    await session.send('Browser.setDownloadBehavior', {behavior: 'default'}).catch(() => {});
    fs.rmSync(folder, {recursive: true, force: true});
  }
}

module.exports = {recordInThePage};
