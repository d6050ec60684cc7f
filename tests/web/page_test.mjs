// The page in headless Chromium: it loads from a local server, shows the
// first question, takes Y and 2, shows a 4:3 picture of the first scene that
// is not black within a few seconds, plays sound (samples not all zero reach
// the audio graph), plays a dropped module with its position shown, and
// refuses a dropped text file with velmora-mod's one line. No console errors.
//
//   node page_test.mjs SITE_DIR NATIVE_BUILD [SCREENSHOT_DIR]
// The browser: $VELMORA_BROWSER, else Debian's chromium-headless-shell or chromium.
import { spawn, spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import puppeteer from 'puppeteer-core';

const [siteDir, nativeArg, shotDir = tmpdir()] = process.argv.slice(2);
const nativeBuild = nativeArg && resolve(nativeArg);
if (!siteDir || !nativeBuild) {
  console.error('usage: node page_test.mjs SITE_DIR NATIVE_BUILD [SCREENSHOT_DIR]');
  process.exit(2);
}
const browserPath = [process.env.VELMORA_BROWSER, '/usr/bin/chromium-headless-shell',
  '/usr/lib/chromium/headless_shell', '/usr/bin/chromium'].find((p) => p && existsSync(p));
if (!browserPath) {
  console.error('page_test: no chromium-headless-shell or chromium (scripts/install-deps.sh)');
  process.exit(1);
}

const failures = [];
const check = (ok, what) => {
  console.log(`page_test: ${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures.push(what);
};

// A free port: the server picks none itself, so try a few.
const port = 8700 + (process.pid % 200);
const server = spawn('python3', ['-m', 'http.server', String(port), '--bind', '127.0.0.1',
  '--directory', siteDir], { stdio: 'ignore' });
const url = `http://127.0.0.1:${port}/`;
for (let i = 0; i < 50; ++i) {
  try { if ((await fetch(url)).ok) break; } catch { /* not up yet */ }
  await new Promise((r) => setTimeout(r, 100));
}

const browser = await puppeteer.launch({
  executablePath: browserPath,
  headless: 'shell',
  args: ['--no-sandbox'],
});
const stats = (page) => page.evaluate(() => ({ ...window.velmoraStats }));
const waitFor = async (page, test, ms) => {
  const end = Date.now() + ms;
  for (;;) {
    const s = await stats(page);
    if (test(s)) return s;
    if (Date.now() > end) return null;
    await new Promise((r) => setTimeout(r, 50));
  }
};
// The share of the canvas that is not black, and its shown shape.
const picture = (page) => page.evaluate(() => {
  const c = document.getElementById('screen');
  const data = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
  let lit = 0;
  for (let i = 0; i < data.length; i += 4) if (data[i] + data[i + 1] + data[i + 2] > 30) ++lit;
  const r = c.getBoundingClientRect();
  return { lit: lit / (data.length / 4), aspect: r.width / r.height, width: c.width, height: c.height };
});
const drop = (page, name, base64) => page.evaluate((fileName, content) => {
  const bytes = Uint8Array.from(atob(content), (ch) => ch.charCodeAt(0));
  const transfer = new DataTransfer();
  transfer.items.add(new File([bytes], fileName));
  document.getElementById('stage').dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
}, name, base64);

try {
  const page = await browser.newPage();
  await page.setViewport({ width: 1000, height: 700 });
  const errors = [];
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  page.on('pageerror', (e) => errors.push(String(e)));

  const opened = Date.now();
  await page.goto(url);
  const asked = await waitFor(page, (s) => s.console.includes('Do you want GUS music'), 10000);
  const toQuestion = Date.now() - opened;
  check(asked !== null, `the first question is shown (${toQuestion} ms after opening)`);
  await new Promise((r) => setTimeout(r, 300));
  await page.screenshot({ path: join(shotDir, 'page-question.png') });

  await page.keyboard.press('y');
  check(await waitFor(page, (s) => s.console.includes('base port'), 5000) !== null,
    'Y answered: the second question is shown');
  await page.keyboard.press('2');
  const typed = Date.now();
  const scene = await waitFor(page, (s) => s.lastImage && s.lastImage.width === 320, 8000);
  check(scene !== null, `a picture of the first scene within ${Date.now() - typed} ms of the answers`);
  await new Promise((r) => setTimeout(r, 1500));
  const shown = await picture(page);
  check(shown.lit > 0.05, `the picture is not black (${(shown.lit * 100).toFixed(1)} % lit)`);
  check(Math.abs(shown.aspect - 4 / 3) < 0.01, `the picture is 4:3 (${shown.aspect.toFixed(3)})`);
  check(shown.width % 320 === 0 && shown.height % 200 === 0,
    `the picture is a whole multiple of 320x200 (${shown.width}x${shown.height})`);
  await page.screenshot({ path: join(shotDir, 'page-show.png') });
  const sound = await waitFor(page, (s) => s.nonZeroSamples > 0, 5000);
  check(sound !== null, `sound reaches the audio graph (${sound ? sound.nonZeroSamples : 0} samples not zero, ${sound ? sound.audio : ''})`);

  // P pauses picture and sound, P again goes on; Esc ends the show.
  const pause = async () => { await page.keyboard.press('p'); await new Promise((r) => setTimeout(r, 400)); };
  await pause();
  const paused = await stats(page);
  await new Promise((r) => setTimeout(r, 800));
  const stillPaused = await stats(page);
  check(stillPaused.imagesShown === paused.imagesShown && stillPaused.framesPlayed === paused.framesPlayed,
    'P pauses: no new image, no sound played');
  await pause();
  const goneOn = await waitFor(page, (s) => s.imagesShown > stillPaused.imagesShown
    && s.framesPlayed > stillPaused.framesPlayed, 4000);
  check(goneOn !== null, 'P again goes on');
  await page.keyboard.press('Escape');
  const ended = await waitFor(page, (s) => s.state === 'ended', 3000);
  check(ended !== null && ended.status === 0, `Esc ends the show (status ${ended ? ended.status : '-'})`);

  // A module dropped on the page plays, with its position shown.
  const scratch = mkdtempSync(join(tmpdir(), 'velmora-page-'));
  spawnSync(join(nativeBuild, 'app/velmora-assets'), ['extract', join(nativeBuild, 'velmora.exe'), scratch]);
  const before = (await stats(page)).nonZeroSamples;
  await drop(page, 'module.mod', readFileSync(join(scratch, 'module.mod')).toString('base64'));
  const playing = await waitFor(page, (s) => s.state === 'module' && /^position \d+ of \d+/.test(s.line)
    && s.nonZeroSamples > before, 8000);
  check(playing !== null, `a dropped module plays (${playing ? playing.line : (await stats(page)).line})`);

  // A text file is refused as velmora-mod refuses it.
  const text = 'hello, this is not a module\n';
  writeFileSync(join(scratch, 'notes.txt'), text);
  const native = spawnSync(join(nativeBuild, 'app/velmora-mod'), ['notes.txt'], { cwd: scratch, encoding: 'utf8' });
  const expected = native.stderr.trim().replace(/^velmora-mod: /, '');
  await drop(page, 'notes.txt', Buffer.from(text).toString('base64'));
  const refused = await waitFor(page, (s) => s.state === 'ended' && s.status === 2, 5000);
  const shownLine = await page.$eval('#line', (e) => e.textContent);
  check(refused !== null && shownLine === expected, `a dropped text file is refused in one line: "${shownLine}"`);
  await page.screenshot({ path: join(shotDir, 'page-refused.png') });

  // An asset file dropped on the page runs a show from it; N answers for music off.
  await drop(page, 'velmora.exe', readFileSync(join(nativeBuild, 'velmora.exe')).toString('base64'));
  const again = await waitFor(page, (s) => s.state === 'show' && s.console.includes('Do you want GUS music'), 5000);
  check(again !== null, 'a dropped asset file starts its show');
  await page.keyboard.press('n');
  const silent = await waitFor(page, (s) => s.lastImage && s.lastImage.width === 320, 5000);
  await new Promise((r) => setTimeout(r, 1000));
  const quiet = await stats(page);
  check(silent !== null && (await picture(page)).lit > 0.05 && quiet.state === 'show',
    'with music off (N) the show runs');
  await page.screenshot({ path: join(shotDir, 'page-music-off.png') });

  check(errors.length === 0, `no console errors${errors.length ? `: ${errors.join(' | ')}` : ''}`);
  console.log(`page_test: figures: first question ${toQuestion} ms after opening`);
} finally {
  await browser.close();
  server.kill();
}
if (failures.length > 0) {
  console.error(`page_test: ${failures.length} failed`);
  process.exit(1);
}
