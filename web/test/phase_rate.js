// A benchmark of the page, not a test: starts the show in headless Chromium with the given
// address query (e.g. "?refresh=0" for unpaced) and prints the presented frames a second
// between two moments after the click, chosen to fall inside one phase of the timeline.
// Usage: node phase_rate.js SITE_FOLDER QUERY FROM_SECONDS TO_SECONDS
'use strict';
const {spawn} = require('child_process');
const puppeteer = require('puppeteer-core');

const [site, query, fromS, toS] = process.argv.slice(2);
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

async function main() {
  const port = 20000 + (process.pid % 20000);
  const server = spawn('python3', [require('path').join(__dirname, '..', 'serve.py'), '--port', String(port), site],
                       {stdio: 'ignore'});
  let browser = null;
  try {
    await sleep(1000);
    browser = await puppeteer.launch({executablePath: process.env.MODE13_CHROMIUM || '/usr/bin/chromium',
                                      headless: true, args: ['--no-sandbox', '--autoplay-policy=no-user-gesture-required']});
    const page = await browser.newPage();
    await page.goto(`http://127.0.0.1:${port}/${query}`);
    await page.waitForSelector('#start:not([hidden])', {timeout: 60000});
    await page.click('#start');
    const clicked = Date.now();
    const presentedAt = async (seconds) => {
      await sleep(Math.max(0, clicked + seconds * 1000 - Date.now()));
      return [Date.now(), await page.evaluate(() => mode13page.stats.presented)];
    };
    const [t0, n0] = await presentedAt(Number(fromS));
    const [t1, n1] = await presentedAt(Number(toS));
    console.log(`${((n1 - n0) * 1000 / (t1 - t0)).toFixed(1)} presented frames a second from ${fromS} s to ${toS} s`);
  } finally {
    const pid = browser && browser.process() && browser.process().pid;
    if (browser) await browser.close().catch(() => {});
    if (pid) try { process.kill(pid, 'SIGKILL'); } catch (e) { /* already gone */ }
    server.kill('SIGTERM');
  }
}
main();
