// A round on the administration page over a large store, when E2E_DATA_SET names a folder of
// the bench data (../shared/bench-data/L for 20,000 users with 100,000 grants): open the page,
// find a user near the end of the list by typing, click it, expand it, grant it a permission;
// the tree keeps its scroll position through the answers. Without E2E_DATA_SET the test is
// skipped.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { answered, launchBrowser, settled, signIn, startDemo, submit } from '../lib/demo.mjs';

const dataSet = process.env.E2E_DATA_SET;
const password = 'e2e-admin-password';
const artifacts = path.join(path.dirname(new URL(import.meta.url).pathname), '..', 'artifacts');
let demo, dataDir, baseUrl, browser;

before(async () => {
  if (!dataSet) {
    return;
  }
  dataDir = mkdtempSync(path.join(tmpdir(), 'iwsec-e2e-large-'));
  ({ demo, url: baseUrl } =
    await startDemo(path.join(dataDir, 'data'), password, ['--import', dataSet]));
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  demo?.kill('SIGINT');
  if (dataDir) {
    rmSync(dataDir, { recursive: true, force: true });
  }
});

// The caption of the focused tree row.
function focused(page) {
  return page.evaluate(
    () => document.activeElement.closest('li[role="treeitem"]')?.querySelector('.iw-c').textContent);
}

test('a round on the administration page over a large store', { skip: !dataSet }, async () => {
  const page = await (await browser.newContext()).newPage();
  page.setDefaultTimeout(20000);
  await page.goto(baseUrl);
  await signIn(page, 'admin', password);
  const opened = Date.now();
  await submit(page, '#btSecuritySettings');
  console.log('# administration page usable after ' + (Date.now() - opened) + ' ms');
  const users = page.locator('#tvUsers');
  const total = Number(await page.locator('#tvUsers-rows').getAttribute('data-total'));
  assert.ok(total >= 1000, 'the store is large: ' + total + ' users');
  assert.ok(await users.locator('li[role="treeitem"]').count() < 100, 'a window of rows');

  // End goes to the last row and Home back to the first, fetching their rows.
  await users.locator('li[role="treeitem"]').first().focus();
  await answered(page, () => page.keyboard.press('End'));
  assert.equal(await focused(page), 'admin');  // added after the import, so the last
  await answered(page, () => page.keyboard.press('Home'));
  // Typing the start of a name far down the list: the server finds it and sends its rows.
  const near = 'user1999';
  await answered(page, () => page.keyboard.type(near, { delay: 20 }));
  const found = await focused(page);
  assert.ok(found.startsWith(near), found + ' starts with ' + near);
  const scrolled = await users.evaluate((tree) => tree.scrollTop);
  assert.ok(scrolled > 10000, 'the tree scrolled down to it: ' + scrolled);

  // Click it, expand it, grant it a permission; the scroll position stays through the answers.
  await answered(page, () => page.keyboard.press('Enter'));
  assert.equal(await page.locator('#tvUsers span[style*="background-color"]').innerText(), found);
  assert.equal(await users.evaluate((tree) => tree.scrollTop), scrolled);
  const row = users.locator('li[role="treeitem"]').filter({
    has: page.locator(':scope > .iw-c', { hasText: new RegExp('^' + found + '$') }),
  });
  const expand = async () => {
    if (await row.getAttribute('aria-expanded') === 'false') {
      await answered(page, () => row.locator(':scope > .iw-tg').click());
    }
  };
  await expand();
  await page.locator('#tvPermissions li[role="treeitem"]').first().click();
  await settled(page);
  const permission = await page.locator('#tvPermissions span[style*="background-color"]').innerText();
  await submit(page, '#btAddPermisson');
  assert.equal(await users.evaluate((tree) => tree.scrollTop), scrolled);
  await expand();  // a user without grants had nothing to expand before
  const grants = await page.evaluate((name) => {
    const rows = [...document.querySelectorAll('#tvUsers li[role="treeitem"]')];
    const at = rows.findIndex((li) => li.querySelector('.iw-c').textContent === name);
    const below = [];
    for (let i = at + 1; i < rows.length && rows[i].getAttribute('aria-level') === '2'; ++i) {
      below.push(rows[i].querySelector('.iw-c').textContent);
    }
    return below;
  }, found);
  assert.ok(grants.includes(permission), permission + ' is among ' + JSON.stringify(grants));
  await row.evaluate((li) => li.scrollIntoView({ block: 'start' }));
  await settled(page);
  await page.screenshot({ path: path.join(artifacts, 'large-store-granted.png') });
});
