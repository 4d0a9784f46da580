// Two demo processes on one data folder, as a host runs several instances on one machine: what
// one commits the other sees at its next request. A user added in one signs in on the other; when
// the first removes the user, the session on the other ends at its next request, and the other's
// administration page no longer lists the user.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { clickItem, launchBrowser, signIn, startDemo, submit } from '../lib/demo.mjs';

const password = 'e2e-admin-password';
let first, second, dataDir, browser;

before(async () => {
  dataDir = mkdtempSync(path.join(tmpdir(), 'iwsec-e2e-two-'));
  const data = path.join(dataDir, 'data');
  first = await startDemo(data, password);
  second = await startDemo(data, password);
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  first?.demo.kill('SIGINT');
  second?.demo.kill('SIGINT');
  rmSync(dataDir, { recursive: true, force: true });
});

async function pageOn(instance) {
  const context = await browser.newContext();
  const page = await context.newPage();
  page.setDefaultTimeout(10000);
  await page.goto(instance.url);
  return page;
}

test('a user removed in one process is signed out of the other and gone from its page', async () => {
  assert.notEqual(first.url, second.url);
  const admin = await pageOn(first);
  await signIn(admin, 'admin', password);
  await submit(admin, '#btSecuritySettings');
  await submit(admin, '#btAddUser');
  await admin.locator('#edUserName').fill('frank');
  await admin.locator('#edPassword').fill('Wq3z-harbour-81');
  await admin.locator('#edVerify').fill('Wq3z-harbour-81');
  await submit(admin, '#cbOK');
  await admin.locator('#tvUsers').getByText('frank', { exact: true }).waitFor();

  // The other process signs the new user in.
  const frank = await pageOn(second);
  await signIn(frank, 'frank', 'Wq3z-harbour-81');
  await frank.locator('#lbSignedIn[title="Signed in as frank"]').waitFor();

  // The other process's administrator has its page open before the removal.
  const otherAdmin = await pageOn(second);
  await signIn(otherAdmin, 'admin', password);
  await submit(otherAdmin, '#btSecuritySettings');
  await otherAdmin.locator('#tvUsers').getByText('frank', { exact: true }).waitFor();

  await clickItem(admin, '#tvUsers', 'frank');
  admin.once('dialog', (dialog) => dialog.accept());
  await submit(admin, '#btRemove');
  assert.equal(await admin.locator('#tvUsers').getByText('frank', { exact: true }).count(), 0);

  // frank's next request on the other process ends the session.
  await frank.reload();
  await frank.getByText('Your session has ended. Please sign in again.').waitFor();
  await frank.locator('#btSignIn').waitFor();
  await signIn(frank, 'frank', 'Wq3z-harbour-81');
  await frank.locator('#lbMessage', { hasText: 'Sign-in failed.' }).waitFor();

  // The other administrator's page, opened again, no longer lists him.
  await submit(otherAdmin, '#btClose');
  await submit(otherAdmin, '#btSecuritySettings');
  await otherAdmin.locator('#tvUsers').getByText('alice', { exact: true }).waitFor();
  assert.equal(await otherAdmin.locator('#tvUsers').getByText('frank', { exact: true }).count(), 0);
});
