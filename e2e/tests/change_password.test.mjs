// A signed-in user changes the password in the demo: each refusal in the page's message line with
// the page left open, then the change; the user's other session is sent to the sign-in page at its
// next request, and after signing out only the new password signs in.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { answered, demoForTests, signIn, submit } from '../lib/demo.mjs';

const password = 'e2e-admin-password';
const newPassword = 'Hj4w-Rp8z-3nTq';
const artifacts = path.join(path.dirname(new URL(import.meta.url).pathname), '..', 'artifacts');
const demo = demoForTests(password);

async function signedInPage(user, pass) {
  const context = await demo.browser.newContext();
  const page = await context.newPage();
  page.setDefaultTimeout(10000);
  await page.goto(demo.url);
  await signIn(page, user, pass);
  await signedInAs(page, user);
  return page;
}

async function signedInAs(page, user) {
  await page.locator(`#lbSignedIn[title="Signed in as ${user}"]`).waitFor();
}

async function fill(page, current, typed, confirmed) {
  await page.locator('#edCurrentPassword').fill(current);
  await page.locator('#edNewPassword').fill(typed);
  await page.locator('#edConfirmPassword').fill(confirmed);
}

test('a user changes the password, and only the new one signs in', async () => {
  const page = await signedInPage('admin', password);
  const elsewhere = await signedInPage('admin', password);

  await submit(page, '#btChangePassword');
  await page.locator('#edCurrentPassword').waitFor();
  assert.equal(await page.title(), 'Change Password');
  assert.equal(await page.locator('#lbFormPolicy').innerText(), 'Change Password');

  const refusals = [
    ['not the password', newPassword, newPassword, 'The current password is not correct.'],
    [password, newPassword, 'Hj4w-Rp8z-3nTQ', 'The passwords do not match.'],
    [password, 'short', 'short', 'The password must be at least 12 characters long.'],
    [password, 'international', 'international',
     'The password must not be based on a dictionary word or a simple pattern.'],
  ];
  for (const [current, typed, confirmed, message] of refusals) {
    await fill(page, current, typed, confirmed);
    await submit(page, '#btOK');
    await page.locator('#lbMessage', { hasText: message }).waitFor();
    assert.ok(await page.locator('#lbMessage').evaluate((line) => line.scrollWidth <= line.clientWidth
        && line.getBoundingClientRect().right <= line.parentElement.getBoundingClientRect().right),
      message + ': the whole sentence shows');
    assert.equal(await page.locator('#btOK').count(), 1, message + ': the page stays open');
    assert.ok(!(await page.content()).includes(typed), message + ': the password is not sent back');
  }
  await page.screenshot({ path: path.join(artifacts, 'change-password-refused.png'), fullPage: true });

  // Enter in the confirmation box presses OK, the page's default button.
  await fill(page, password, newPassword, newPassword);
  await answered(page, () => page.locator('#edConfirmPassword').press('Enter'));
  await page.locator('#lbLastEvent', { hasText: 'Password changed' }).waitFor();
  const row = page.locator('#gdAudit tr', { hasText: 'Password changed' });
  assert.deepEqual((await row.locator('td').allTextContents()).slice(1),
                   ['admin', 'Password changed', '']);
  assert.ok(!(await page.content()).includes(newPassword));

  // The session that changed it goes on; the other one ends at its next request.
  await page.reload();
  await signedInAs(page, 'admin');
  await elsewhere.reload();
  await elsewhere.getByText('Your session has ended. Please sign in again.').waitFor();
  await elsewhere.locator('#btSignIn').waitFor();
  await elsewhere.context().close();

  await submit(page, '#btSignOut');
  await page.goto(demo.url);
  await page.locator('#btSignIn').waitFor();
  await signIn(page, 'admin', password);
  await page.locator('#lbMessage', { hasText: 'Sign-in failed.' }).waitFor();
  await signIn(page, 'admin', newPassword);
  await signedInAs(page, 'admin');
  await page.context().close();
});
