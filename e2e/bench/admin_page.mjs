// How soon the administration page is usable in Chromium over a store imported from a bench data
// set (argument or E2E_DATA_SET): the demo on a fresh copy, the administrator signed in, then
//  - opening the page with the main page's button: from the click until the page is in place,
//    no answer outstanding, and painted;
//  - loading the page afresh (a reload while it is open): from the navigation's start until the
//    same;
//  - a click on a user in the tree: from the click until its answer is in place and painted.
// Each is timed in the page itself, several times; prints the median and the slowest. Not a
// test: it fails only when the page does not come.
//   e2e/run --bench DATA_SET_DIR
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { launchBrowser, settled, signIn, startDemo, submit } from '../lib/demo.mjs';

const dataSet = process.argv[2] || process.env.E2E_DATA_SET;
if (!dataSet) {
  console.error('usage: e2e/run --bench DATA_SET_DIR');
  process.exit(2);
}
const password = 'bench-admin-password';
const turns = 7;

// In the page: resolves once no answer is outstanding, the administration page's users tree is
// there and two frames have been painted since; with the milliseconds since `start`.
function untilPainted(start) {
  return new Promise((resolve) => {
    const check = () => {
      const ready = !document.documentElement.hasAttribute('aria-busy') &&
          document.getElementById('tvUsers-rows') && document.readyState !== 'loading';
      if (!ready) {
        requestAnimationFrame(check);
        return;
      }
      requestAnimationFrame(() => requestAnimationFrame(() => resolve(performance.now() - start)));
    };
    check();
  });
}

// Opens the administration page with the main page's button, timed in the page.
function openFromMainPage(page) {
  return page.evaluate(async (waitSource) => {
    const wait = new Function('return ' + waitSource)();
    const start = performance.now();
    document.getElementById('btSecuritySettings').click();
    // The main page's body is replaced by the answer; wait for that before looking.
    await new Promise((resolve) => {
      const poll = () => (document.getElementById('tvUsers-rows') ? resolve() : setTimeout(poll, 1));
      poll();
    });
    return wait(start);
  }, untilPainted.toString());
}

// Clicks the user of row `row` in the tree, timed in the page until the row is marked selected.
function clickUser(page, row) {
  return page.evaluate(async ({ waitSource, at }) => {
    const wait = new Function('return ' + waitSource)();
    const rows = document.querySelectorAll('#tvUsers-rows > li[aria-level="1"] > .iw-c');
    const caption = rows[at];
    const id = caption.parentElement.getAttribute('data-i');
    const start = performance.now();
    caption.click();
    await new Promise((resolve) => {
      const poll = () => {
        const li = document.querySelector('#tvUsers-rows > li[data-i="' + id + '"]');
        if (li && li.getAttribute('aria-selected') === 'true' &&
            !document.documentElement.hasAttribute('aria-busy')) {
          resolve();
        } else {
          setTimeout(poll, 1);
        }
      };
      poll();
    });
    return wait(start);
  }, { waitSource: untilPainted.toString(), at: row });
}

function summary(name, values, goal) {
  const sorted = [...values].sort((a, b) => a - b);
  const median = sorted[Math.floor(sorted.length / 2)];
  console.log(name + ': median ' + median.toFixed(0) + ' ms, slowest ' +
              sorted[sorted.length - 1].toFixed(0) + ' ms of ' + values.length + ' (goal: ' +
              goal + ')');
}

const dataDir = mkdtempSync(path.join(tmpdir(), 'iwsec-browser-bench-'));
const { demo, url } = await startDemo(path.join(dataDir, 'data'), password, ['--import', dataSet]);
const browser = await launchBrowser();
try {
  const page = await (await browser.newContext()).newPage();
  page.setDefaultTimeout(60000);
  await page.goto(url);
  await signIn(page, 'admin', password);
  const total = await (async () => {
    const opened = [];
    for (let turn = 0; turn < turns; ++turn) {
      opened.push(await openFromMainPage(page));
      await settled(page);
      if (turn + 1 < turns) {
        await submit(page, '#btClose');
      }
    }
    summary('administration page usable after the click that opens it', opened,
            'within 500 ms');
    return page.locator('#tvUsers-rows').getAttribute('data-total');
  })();
  const loaded = [];
  for (let turn = 0; turn < turns; ++turn) {
    await page.reload();
    loaded.push(await page.evaluate((waitSource) => new Function('return ' + waitSource)()(0),
                                    untilPainted.toString()));
  }
  summary('administration page usable after loading it afresh', loaded, 'within 500 ms');
  const clicked = [];
  for (let turn = 0; turn < turns; ++turn) {
    clicked.push(await clickUser(page, turn % 2));
  }
  summary('a click on a user painted', clicked, 'within 100 ms');
  console.log('users in the tree: ' + total);
} finally {
  await browser.close();
  demo.kill('SIGINT');
  rmSync(dataDir, { recursive: true, force: true });
}
