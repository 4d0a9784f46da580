// How the demo looks to a person trying it: the sign-in card and the main page in a desktop and a
// phone-sized window, the header bar, the entries an administrator and a user without the
// administration right are offered, the audit table, the icon, and no WCAG 2 A or AA violation on
// any page of the demo or any dialog. Screenshots of every page at both sizes go to
// e2e/artifacts/ (look-*.png).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { demoForTests, signIn, submit } from '../lib/demo.mjs';
import { accessibilityViolations, newWindow, screenshot, windows } from '../lib/look.mjs';

const password = 'e2e-admin-password';
const userPassword = 'Vx7q-mountain-42';
const running = demoForTests(password);

async function open(size) {
  const context = await newWindow(running.browser, size);
  const page = await context.newPage();
  page.setDefaultTimeout(10000);
  await page.goto(running.url);
  return page;
}

async function box(page, selector) {
  return page.locator(selector).boundingBox();
}

// Takes the page's screenshot and checks it against the accessibility rules.
async function look(page, name) {
  await screenshot(page, 'look-' + name);
  assert.deepEqual(await accessibilityViolations(page), [], name);
}

// Whether every element of `selector` shows its whole text: nothing cut off at its edges.
async function unclipped(page, selector) {
  for (const element of await page.locator(selector).all()) {
    const fits = await element.evaluate((e) => e.scrollWidth <= e.clientWidth + 1 &&
                                               e.scrollHeight <= e.clientHeight + 1);
    assert.ok(fits, selector + ': ' + await element.innerText());
  }
}

// The shown entries of the main page: their buttons' captions and their lines, in order, and
// whether each stands right below the one before.
async function entries(page) {
  const shown = await page.locator('#rgEntries > .iw-region').all();
  const result = [];
  let bottom = null;
  for (const entry of shown) {
    const place = await entry.boundingBox();
    result.push({
      button: await entry.locator('.iw-button').innerText(),
      line: await entry.locator('.iw-label').innerText(),
      adjoins: bottom === null || Math.abs(place.y - bottom) <= 1,
    });
    bottom = place.y + place.height;
  }
  return result;
}

async function auditRows(page) {
  return page.locator('#gdAudit tbody tr').evaluateAll(
      (rows) => rows.map((row) => [...row.cells].map((cell) => cell.innerText)));
}

for (const size of Object.keys(windows)) {
  test(`the sign-in page is a card in the middle of the ${size} window`, async () => {
    const page = await open(size);
    const width = windows[size].viewport.width;
    const card = await box(page, '#IW_Form');
    assert.ok(card.width <= width - 32 && card.width >= Math.min(width - 32, 380), JSON.stringify(card));
    assert.ok(Math.abs(card.x - (width - card.x - card.width)) <= 1, 'centred: ' + JSON.stringify(card));
    assert.equal(await page.locator('#rgBrand #lbTitle').innerText(), 'IW Security');
    assert.ok(await page.locator('#rgBrand img').evaluate((img) => img.naturalWidth > 0), 'the icon shows');
    for (const field of ['#edUserName', '#edPassword', '#btSignIn']) {
      const place = await box(page, field);
      assert.ok(place.x >= card.x && place.x + place.width <= card.x + card.width, field);
    }
    assert.equal(await page.locator('#IW_Default').getAttribute('value'), 'btSignIn');
    await look(page, `sign-in-${size}`);

    await signIn(page, 'admin', 'not the password');
    const message = await box(page, '#lbMessage');
    assert.equal(await page.locator('#lbMessage').innerText(), 'Sign-in failed.');
    assert.ok(message.y > card.y && message.y + message.height < card.y + card.height, 'in the card');
    await look(page, `sign-in-refused-${size}`);
    await page.context().close();
  });
}

test('an administrator sees the header, every entry and the audit table, newest first', async () => {
  const page = await open('desktop');
  await signIn(page, 'admin', password);
  await page.locator('#rgHeader').waitFor();
  assert.equal(await page.locator('#rgHeader #lbTitle').innerText(), 'IW Security');
  assert.equal(await page.locator('#lbSignedIn').innerText(), 'Administrator');
  assert.equal(await page.locator('#lbSignedIn').getAttribute('title'), 'Signed in as admin');
  assert.equal(await page.locator('#rgHeader #btSignOut').innerText(), 'Sign out');
  const header = await box(page, '#rgHeader');
  assert.equal(header.y, 0);
  assert.equal(header.width, 1280);
  const shown = await entries(page);
  assert.deepEqual(shown.map((entry) => entry.button),
                   ['Security Settings', 'Change Password', 'Documents', 'Access Review']);
  assert.ok(shown.every((entry) => entry.line.length > 20 && entry.adjoins), JSON.stringify(shown));
  assert.equal(await page.locator('#gdAudit').isVisible(), false);  // nothing done yet
  await look(page, 'main-first-desktop');

  // Two users added on the Users page are the audit table's two rows, the later one first.
  await submit(page, '#btSecuritySettings');
  for (const user of ['erin', 'frank']) {
    await submit(page, '#btAddUser');
    await page.locator('#edUserName').fill(user);
    await page.locator('#edPassword').fill(userPassword);
    await page.locator('#edVerify').fill(userPassword);
    await submit(page, '#cbOK');
    await page.locator('#tvUsers').getByText(user, { exact: true }).waitFor();
  }
  await submit(page, '#btClose');
  assert.equal(await page.locator('#gdAudit caption').innerText(), 'Latest changes');
  assert.deepEqual(await page.locator('#gdAudit th').allTextContents(),
                   ['Time (UTC)', 'Administrator', 'Action', 'Name']);
  const rows = await auditRows(page);
  assert.deepEqual(rows.map((row) => row.slice(1)),
                   [['admin', 'User added', 'frank'], ['admin', 'User added', 'erin']]);
  assert.ok(rows.every((row) => /^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}$/.test(row[0])), JSON.stringify(rows));
  assert.equal(await page.locator('#gdAudit-more').count(), 0);
  await unclipped(page, '#rgEntries .iw-button, #btSignOut');
  await look(page, 'main-desktop');
  await page.context().close();

  const phone = await open('phone');
  await signIn(phone, 'admin', password);
  const bar = await box(phone, '#rgHeader');
  assert.ok(bar.height < 64, 'the header keeps one line: ' + JSON.stringify(bar));
  assert.ok(await phone.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth));
  await unclipped(phone, '#rgEntries .iw-button, #btSignOut');
  await look(phone, 'main-phone');
  await phone.context().close();
});

test('a user without the administration right sees only the entries for everyone', async () => {
  for (const size of Object.keys(windows)) {
    const page = await open(size);
    await signIn(page, 'erin', userPassword);
    assert.equal(await page.locator('#lbSignedIn').innerText(), 'erin');  // she has no full name
    assert.deepEqual((await entries(page)).map((entry) => [entry.button, entry.adjoins]),
                     [['Change Password', true], ['Documents', true]]);
    assert.equal(await page.locator('#btSecuritySettings').count(), 0);
    // No gap where the hidden entry would be: the first shown entry starts the list.
    const list = await box(page, '#rgEntries');
    assert.ok(Math.abs((await box(page, '#rgChangePassword')).y - list.y) <= 1);
    assert.equal(await page.locator('#gdAudit').isVisible(), false);
    await look(page, `main-user-${size}`);
    await page.context().close();
  }
});

test('the package icon names every page and answers at /favicon.ico', async () => {
  const page = await open('desktop');
  assert.equal(await page.locator('link[rel="icon"]').getAttribute('href'), '/files/iwsec.ico');
  const icon = await page.request.get(running.url + 'favicon.ico');
  assert.equal(icon.status(), 200);
  assert.equal(icon.headers()['content-type'], 'image/x-icon');
  const bytes = await icon.body();
  assert.deepEqual([...bytes.subarray(0, 4)], [0, 0, 1, 0]);  // an icon file
  assert.ok(bytes.equals(await (await page.request.get(running.url + 'files/iwsec.ico')).body()));
  await signIn(page, 'admin', password);
  await submit(page, '#btSecuritySettings');
  assert.equal(await page.locator('link[rel="icon"]').getAttribute('href'), '/files/iwsec.ico');
  await page.context().close();
});

// Opens each dialog of the demo in turn and hands it to `check` under its name.
async function eachDialog(page, check) {
  await submit(page, '#btSecuritySettings');
  await check('security-settings-users');
  for (const [tab, name] of [['#tabPermissions-t1', 'groups'], ['#tabPermissions-t2', 'membership']]) {
    await page.locator(tab).click();
    await check('security-settings-' + name);
  }
  await page.locator('#tabPermissions-t0').click();
  await submit(page, '#btAddUser');
  await check('user-editor');
  await submit(page, '#btCancel');
  await page.locator('#tabPermissions-t1').click();
  await submit(page, '#btAddGroup');
  await check('group-editor');
  await submit(page, '#btCancel');
  await submit(page, '#btCloseGroup');
  await submit(page, '#btChangePassword');
  await check('change-password');
  await submit(page, '#btCancel');
  await submit(page, '#btDocuments');
  await check('documents');
  await submit(page, '#btFormPolicy');
  await check('form-policy-designer');
  await submit(page, '#btCancel');
  await submit(page, '#btBack');
  await submit(page, '#btChangePassword');
  await check('change-password');
  await submit(page, '#btCancel');
}

for (const size of Object.keys(windows)) {
  test(`every dialog shows its captions whole and passes the accessibility rules in the ${size} window`, async () => {
    const page = await open(size);
    await signIn(page, 'admin', password);
    await eachDialog(page, async (name) => {
      await page.locator('#IW_Form').waitFor();
      await unclipped(page, '.iw-button:visible, [role="tab"]:visible');
      await look(page, `${name}-${size}`);
    });
    await page.locator('#rgHeader').waitFor();
    await page.context().close();
  });
}
