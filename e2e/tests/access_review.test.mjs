// The Access Review page in the browser: an administrator opens it from the main page, chooses a
// user and sees a permission with the group it comes through, chooses a permission and sees its
// holders, and downloads the whole review as CSV. With E2E_DATA_SET naming a bench data folder
// (../shared/bench-data/L), the same round runs over that store, finding a user by the filter.
// In a desktop and a phone-sized window the page's lists stand side by side or one under another,
// nothing is wider than the window, the chosen user's row is drawn in line with the others, and
// axe-core finds no WCAG 2 A or AA violation.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { answered, launchBrowser, signIn, startDemo, submit } from '../lib/demo.mjs';
import { accessibilityViolations, newWindow, screenshot, windows } from '../lib/look.mjs';

const dataSet = process.env.E2E_DATA_SET;
const password = 'e2e-admin-password';
const artifacts = path.join(path.dirname(new URL(import.meta.url).pathname), '..', 'artifacts');
let demo, dataDir, baseUrl, browser;

before(async () => {
  dataDir = mkdtempSync(path.join(tmpdir(), 'iwsec-e2e-review-'));
  ({ demo, url: baseUrl } = await startDemo(path.join(dataDir, 'data'), password,
                                            dataSet ? ['--import', dataSet] : []));
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  demo?.kill('SIGINT');
  rmSync(dataDir, { recursive: true, force: true });
});

async function openReview() {
  const context = await browser.newContext({ acceptDownloads: true, viewport: { width: 1000, height: 700 } });
  const page = await context.newPage();
  page.setDefaultTimeout(dataSet ? 30000 : 10000);
  await page.goto(baseUrl);
  await signIn(page, 'admin', password);
  await submit(page, '#btAccessReview');
  return page;
}

// Clicks the row of `tree` whose caption begins with `start`.
async function clickRow(page, tree, start) {
  const caption = page.locator(tree + ' .iw-c').filter({ hasText: new RegExp('^' + start) }).first();
  await answered(page, () => caption.click());
}

// The captions of the detail tree's rows, children indented.
async function detailRows(page) {
  return page.locator('#tvDetail li[role="treeitem"]').evaluateAll((rows) => rows.map(
    (row) => (row.getAttribute('aria-level') === '2' ? '  ' : '') + row.querySelector('.iw-c').textContent));
}

async function downloadReview(page) {
  const [download] = await Promise.all([page.waitForEvent('download'), page.locator('#btExport').click()]);
  assert.equal(download.suggestedFilename(), 'access-review.csv');
  return readFileSync(await download.path(), 'utf8');
}

test('an administrator reviews a user and a permission and downloads the review', { skip: !!dataSet }, async () => {
  const page = await openReview();
  await clickRow(page, '#tvUsers', 'carol ');
  assert.match(await page.locator('#lbDetail').innerText(), /^Permissions of carol: 2$/);
  assert.deepEqual(await detailRows(page), ['Edit documents', '  through group Editors', 'Read documents',
                                            '  through group Editors', '  through group Readers']);
  await page.screenshot({ path: path.join(artifacts, 'access-review-user.png') });
  await clickRow(page, '#tvPermissions', 'Read documents');
  const holders = await detailRows(page);
  assert.ok(holders.some((row) => row.startsWith('dave [disabled]')), holders.join('\n'));
  const csv = await downloadReview(page);
  assert.ok(csv.startsWith('user,full name,enabled,last access,permission,source\r\n'), csv);
  assert.ok(csv.includes('\r\ncarol,Carol Clark,yes,,Read documents,group Readers\r\n'), csv);
  // The page stays usable after the download.
  await clickRow(page, '#tvUsers', 'alice ');
  assert.match(await page.locator('#lbDetail').innerText(), /^Permissions of alice: /);
  await page.screenshot({ path: path.join(artifacts, 'access-review-after-download.png') });
  await page.context().close();
});

test('a round on the Access Review page over a large store', { skip: !dataSet }, async () => {
  let start = Date.now();
  const page = await openReview();
  const opened = Date.now() - start;
  await page.screenshot({ path: path.join(artifacts, 'access-review-large.png') });
  await page.locator('#edFilter').fill('user19990');
  start = Date.now();
  await submit(page, '#btApply');
  const filtered = Date.now() - start;
  start = Date.now();
  await clickRow(page, '#tvUsers', 'user19990 ');
  const chosen = Date.now() - start;
  assert.match(await page.locator('#lbDetail').innerText(), /^Permissions of user19990: \d+$/);
  assert.ok((await detailRows(page)).some((row) => row.startsWith('  through group ')));
  await page.screenshot({ path: path.join(artifacts, 'access-review-large-user.png') });
  // The filter narrows the permissions too: cleared, every permission is listed again.
  await page.locator('#edFilter').fill('');
  await submit(page, '#btApply');
  start = Date.now();
  await clickRow(page, '#tvPermissions', 'perm00001');
  const holders = Date.now() - start;
  await page.screenshot({ path: path.join(artifacts, 'access-review-large-holders.png') });
  start = Date.now();
  const csv = await downloadReview(page);
  const exported = Date.now() - start;
  const lines = csv.split('\r\n').length - 2;
  assert.ok(lines > 600000, String(lines));
  console.log(`access review at ${dataSet}: opened ${opened} ms, filtered ${filtered} ms, ` +
              `user chosen ${chosen} ms, permission chosen ${holders} ms, ` +
              `exported ${lines} lines in ${exported} ms`);
  await page.context().close();
});

for (const size of Object.keys(windows)) {
  test(`the page follows the ${size} window`, async () => {
    const context = await newWindow(browser, size);
    const page = await context.newPage();
    page.setDefaultTimeout(dataSet ? 30000 : 10000);
    await page.goto(baseUrl);
    await signIn(page, 'admin', password);
    await submit(page, '#btAccessReview');
    const [users, permissions, detail] = await Promise.all(
        ['#tvUsers', '#tvPermissions', '#tvDetail'].map((tree) => page.locator(tree).boundingBox()));
    const where = JSON.stringify({ users, permissions, detail });
    if (windows[size].viewport.width > 900) {
      assert.ok(permissions.x >= users.x + users.width && detail.x >= permissions.x + permissions.width &&
                Math.abs(permissions.y - users.y) <= 1, where);
    } else {
      assert.ok(permissions.y >= users.y + users.height && detail.y >= permissions.y + permissions.height,
                where);
    }
    assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth),
              'the page is wider than the window');
    for (const button of await page.locator('.iw-button:visible').all()) {
      assert.ok(await button.evaluate((e) => e.scrollWidth <= e.clientWidth + 1), await button.innerText());
    }
    await clickRow(page, '#tvUsers', dataSet ? 'user' : 'carol ');
    // The chosen row's text starts where the others' do: a click that brings a caption too long
    // for the list into view must not shift it inside its row.
    const lefts = await page.locator('#tvUsers li[role="treeitem"]').evaluateAll((rows) => rows.map(
        (row) => ({ chosen: row === document.activeElement,
                    left: row.querySelector('.iw-c').getBoundingClientRect().left })));
    const chosen = lefts.filter((row) => row.chosen);
    assert.ok(chosen.length === 1 && lefts.length > 1, JSON.stringify(lefts));
    assert.ok(lefts.every((row) => Math.abs(row.left - chosen[0].left) < 0.5), JSON.stringify(lefts));
    await screenshot(page, `access-review${dataSet ? '-large' : ''}-${size}`);
    assert.deepEqual(await accessibilityViolations(page), [], size);
    await context.close();
  });
}
