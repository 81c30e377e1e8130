// The page's site as a server hands it out (web/make_site.py, web/serve.py): what a first
// visit downloads and a second one does not, the caching headers that fit names carrying
// a hash of their content, and a disc of the user's own added to the run folder, packed at
// the next build and played. Used by page_test.js, which passes its check().
'use strict';
const {execFileSync} = require('child_process');
const crypto = require('crypto');
const fs = require('fs');
const http = require('http');
const path = require('path');
const zlib = require('zlib');

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

function get(url, headers = {}) {
  return new Promise((done, fail) => {
    http.get(url, {headers}, (response) => {
      const parts = [];
      response.on('data', (part) => parts.push(part));
      response.on('end', () => done({status: response.statusCode, headers: response.headers, body: Buffer.concat(parts)}));
    }).on('error', fail);
  });
}

// Bytes over the network while a page loads (what the server sent, compressed or not), and
// the same decoded.
async function countBytes(page) {
  const client = await page.createCDPSession();
  await client.send('Network.enable');
  const counted = {sent: 0, decoded: 0, requests: 0};
  client.on('Network.dataReceived', (e) => { counted.decoded += e.dataLength; });
  client.on('Network.loadingFinished', (e) => { counted.sent += e.encodedDataLength; counted.requests++; });
  return counted;
}

// A first visit with nothing cached: the page, the program, its data and the sound's worklet,
// and then a reload, which fetches the page again and takes everything else from the cache.
async function firstVisit(check, browser, base) {
  const page = await browser.newPage();
  const counted = await countBytes(page);
  const from = Date.now();
  await page.goto(base);
  await page.waitForSelector('#start:not([hidden])', {timeout: 60000});
  const readyMs = Date.now() - from;
  const beforeClick = {...counted};
  await page.click('#start');
  await page.waitForFunction(() => mode13page.stats.presented > 30 && mode13page.stats.playedFrames > 0,
                             {timeout: 30000, polling: 100}).catch(() => {});
  const started = await page.evaluate(() => mode13page.stats.playedFrames);
  const first = {...counted};
  console.log(`figure: first visit: "Click to start" after ${readyMs} ms; ${first.sent} bytes over the network ` +
              `(${first.decoded} decoded, ${first.requests} requests; ${beforeClick.sent} before the click)`);
  check('a first visit downloads 10 MB or less and plays', first.sent <= 10e6 && first.decoded <= 10.5e6 && started > 0,
        `${first.sent} bytes sent, ${first.decoded} decoded, ${started} sound frames played`);

  await page.keyboard.press('Escape');
  await sleep(300);
  const again = {sent: counted.sent, requests: counted.requests};
  await page.reload();
  await page.waitForSelector('#start:not([hidden])', {timeout: 60000});
  const reloaded = counted.sent - again.sent;
  check('a reload fetches only the page again', reloaded < 20000, `${reloaded} bytes in ${counted.requests - again.requests} requests`);
  await page.close();
}

// The server's answers: the page revalidated, every other file named by a hash of its own
// content and kept for good, the program's wasm as wasm, and compressed where asked.
async function cachingHeaders(check, base, site) {
  const index = await get(base);
  const html = index.body.toString();
  const table = JSON.parse((html.match(/<script id="mode13-files" type="application\/json">([^<]*)<\/script>/) || [])[1] || '{}');
  const named = Object.values(table);
  const referenced = [...html.matchAll(/(?:src|href)="([^":]+)"/g)].map((m) => m[1]);
  const problems = [];
  if (index.headers['cache-control'] !== 'no-cache') problems.push(`page: Cache-Control ${index.headers['cache-control']}`);
  for (const plain of ['mode13.js', 'mode13.wasm', 'mode13.data', 'mode13-data.js', 'page.js', 'worklet.js'])
    if (!table[plain]) problems.push(`no hashed name for ${plain}`);
  for (const name of referenced) if (!named.includes(name)) problems.push(`the page names ${name}, not a hashed file`);
  for (const name of named) {
    const body = fs.readFileSync(path.join(site, name));
    const hash = crypto.createHash('sha256').update(body).digest('hex').slice(0, 16);
    if (!name.includes('.' + hash + '.')) problems.push(`${name} holds content hashed ${hash}`);
    const plain = await get(base + name);
    if (plain.headers['cache-control'] !== 'public, max-age=31536000, immutable')
      problems.push(`${name}: Cache-Control ${plain.headers['cache-control']}`);
    if (!plain.body.equals(body)) problems.push(`${name} served differs from the file`);
  }
  const wasm = await get(base + table['mode13.wasm'], {'Accept-Encoding': 'gzip'});
  if (wasm.headers['content-type'] !== 'application/wasm') problems.push(`wasm served as ${wasm.headers['content-type']}`);
  if (wasm.headers['content-encoding'] !== 'gzip' ||
      !zlib.gunzipSync(wasm.body).equals(fs.readFileSync(path.join(site, table['mode13.wasm']))))
    problems.push('the wasm is not sent gzip-compressed when asked');
  const revalidated = await get(base, {'If-Modified-Since': index.headers['last-modified']});
  if (revalidated.status !== 304) problems.push(`revalidating the page answered ${revalidated.status}`);
  const missing = await get(base + 'mode13.0123456789abcdef.data');
  if (missing.status !== 404) problems.push(`a missing file answered ${missing.status}`);
  check('the server revalidates the page and keeps hashed files for good', problems.length === 0 && named.length >= 6,
        problems.length ? problems.join('; ') : `${named.length} hashed files, the page no-cache, 304 on revalidation`);
}

// A disc of the user's own: a CUE sheet with two WAVE tracks and a FLAC track 3, made with
// ffmpeg into the run folder the page packs. The next build packs it (the data file's name
// changes), and a reload of the page plays it with ?disc=. Afterwards the files go and the
// pack is made again.
async function ownDisc(check, browser, base, site, runFolder) {
  const own = ['mine.cue', 'mine-1.wav', 'mine-2.wav', 'mine-3.flac'].map((n) => path.join(runFolder, n));
  const repack = () => execFileSync('cmake', ['--build', path.dirname(site), '--target', 'web_site'], {stdio: 'pipe'});
  const dataName = () => (fs.readFileSync(path.join(site, 'index.html'), 'utf8').match(/mode13\.[0-9a-f]{16}\.data/) || [''])[0];
  const page = await browser.newPage();
  const said = [];
  page.on('console', (m) => said.push(m.text()));
  try {
    await page.goto(base + '?disc=mine.cue');
    await page.waitForSelector('#start:not([hidden])', {timeout: 60000});
    const before = dataName();
    for (const [track, seconds] of [[1, 2], [2, 2], [3, 30]]) {
      const file = track === 3 ? own[3] : own[track];
      execFileSync('ffmpeg', ['-v', 'error', '-y', '-f', 'lavfi', '-i', `sine=frequency=${330 * track}:duration=${seconds}`,
                              '-ac', '2', '-ar', '44100', '-sample_fmt', 's16', file]);
    }
    fs.writeFileSync(own[0], ['mine-1.wav', 'mine-2.wav', 'mine-3.flac'].map((f, i) =>
      `FILE "${f}" WAVE\n  TRACK 0${i + 1} AUDIO\n    INDEX 01 00:00:00\n`).join(''));
    repack();
    const after = dataName();
    await page.reload();
    await page.waitForSelector('#start:not([hidden])', {timeout: 60000});
    await page.click('#start');
    await page.waitForFunction(() => mode13page.stats.presented > 100 || mode13page.stats.exitCode !== null,
                               {timeout: 30000, polling: 100}).catch(() => {});
    const s = await page.evaluate(() => Object.assign({}, mode13page.stats));
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => mode13page.stats.exitCode !== null, {timeout: 20000, polling: 100}).catch(() => {});
    const code = await page.evaluate(() => mode13page.stats.exitCode);
    const refused = said.filter((line) => line.includes('no disc in the drive'));
    check('your own disc added to the run folder is packed and plays with ?disc=', before !== after && after !== '' &&
          s.presented > 100 && s.playedFrames > 44100 && refused.length === 0 && code === 0,
          `data ${before} -> ${after}, ${s.presented} presented, ${s.playedFrames} sound frames played, ` +
          `exit code ${code}${refused.length ? ', "' + refused[0] + '"' : ''}`);
  } finally {
    await page.close();
    for (const file of own) fs.rmSync(file, {force: true});
    repack();
  }
}

module.exports = {firstVisit, cachingHeaders, ownDisc};
