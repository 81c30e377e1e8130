// The crt look in the page: ?look=crt shows it, drawn by the machine at the canvas's size in
// the screen's pixels (here 1600 x 1200, the size its speed is measured at), with the title
// saying so; F9 goes back to sharp pixels, the canvas to the display's 320 x 200. Used by
// page_test.js, which passes its check().
'use strict';

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

// Down the middle column of the canvas, between rows of the same display row (6 of the
// canvas's 1200 rows to each): the mean of how much each differs from the row above.
const withinDisplayRows = (page) => page.evaluate(() => {
  const c = document.getElementById('screen');
  const d = c.getContext('2d').getImageData(Math.floor(c.width / 2), 0, 1, c.height).data;
  let change = 0, pairs = 0;
  for (let y = 1; y < c.height; ++y) {
    if (Math.floor(y * 200 / c.height) !== Math.floor((y - 1) * 200 / c.height)) continue;
    for (let k = 0; k < 3; ++k) change += Math.abs(d[y * 4 + k] - d[(y - 1) * 4 + k]);
    ++pairs;
  }
  return change / Math.max(1, pairs);
});

const canvasSize = (page) => page.$eval('#screen', (c) => [c.width, c.height]);

async function crtLook(check, browser, base) {
  const page = await browser.newPage();
  page.on('pageerror', (e) => console.log(`page error: ${e.message}`));
  await page.setViewport({width: 1600, height: 1200});
  await page.goto(base + '?look=crt&start_phase=14');
  await page.waitForSelector('#start:not([hidden])', {timeout: 60000});
  await page.click('#start');
  // The controls sit beneath the picture: the page grows by their height, so that the picture
  // has its 1600 x 1200.
  await page.waitForSelector('#controls:not([hidden])', {timeout: 30000});
  await page.setViewport({width: 1600, height: 1200 + await page.$eval('#controls', (bar) => bar.offsetHeight)});
  await page.waitForFunction(() => mode13page.stats.crtFrames > 140, {timeout: 30000, polling: 100}).catch(() => {});
  const crt = await page.evaluate(() => Object.assign({}, mode13page.stats));
  const title = await page.title();
  const [width, height] = await canvasSize(page);
  const lines = await withinDisplayRows(page);
  console.log(`figure: the crt look at 1600 x 1200 in the page took ${(crt.crtMs / crt.crtFrames).toFixed(2)} ms a ` +
              `picture on average over ${crt.crtFrames}`);
  check('look=crt shows the crt look at the canvas\'s size on the screen, with scan lines', title === 'mode13 - crt look' &&
        width === 1600 && height === 1200 && crt.crtFrames > 140 && lines > 3,
        `title "${title}", canvas ${width}x${height}, ${crt.crtFrames} pictures in the crt look, rows of a display ` +
        `row ${lines.toFixed(1)} levels apart on average`);

  await page.keyboard.press('F9');
  await page.waitForFunction(() => document.title === 'mode13', {timeout: 5000, polling: 50}).catch(() => {});
  const switched = await page.evaluate(() => Object.assign({}, mode13page.stats));
  await page.waitForFunction((n) => mode13page.stats.presented > n + 30, {timeout: 10000, polling: 50},
                             switched.presented).catch(() => {});
  const sharp = await page.evaluate(() => Object.assign({}, mode13page.stats));
  const [sharpWidth, sharpHeight] = await canvasSize(page);
  const sharpTitle = await page.title();
  await page.keyboard.press('Escape');
  const code = await page.waitForFunction(() => mode13page.stats.exitCode !== null, {timeout: 20000, polling: 100})
    .then(() => page.evaluate(() => mode13page.stats.exitCode)).catch(() => null);
  check('F9 goes back to sharp pixels at the display\'s size', sharpTitle === 'mode13' && sharpWidth === 320 &&
        sharpHeight === 200 && sharp.presented > switched.presented + 30 && sharp.crtFrames <= switched.crtFrames + 1 &&
        code === 0,
        `title "${sharpTitle}", canvas ${sharpWidth}x${sharpHeight}, ${sharp.presented - switched.presented} frames ` +
        `since, ${sharp.crtFrames - switched.crtFrames} of them in the crt look, exit code ${code}`);
  await page.close();
}

module.exports = {crtLook};
