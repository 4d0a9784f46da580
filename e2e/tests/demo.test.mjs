// What a person sees in the demo: signing in, the main page, the security administration page
// with its tabs, pictures, buttons, tree selection and confirmations, a round on each of its three
// pages, and back to the main page's event line and audit trail. Each test starts the demo on a free port with a
// fresh data folder and a known administrator password.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { answered, clickItem, demoForTests, settled, signIn, submit } from '../lib/demo.mjs';

const password = 'e2e-admin-password';
const artifacts = path.join(path.dirname(new URL(import.meta.url).pathname), '..', 'artifacts');
const running = demoForTests(password);

async function newPage() {
  const context = await running.browser.newContext();
  const page = await context.newPage();
  page.setDefaultTimeout(10000);
  await page.goto(running.url);
  return page;
}

async function shot(page, name) {
  await page.screenshot({ path: path.join(artifacts, name + '.png'), fullPage: true });
}

test('a wrong password is refused with the one message', async () => {
  const page = await newPage();
  assert.equal(await page.locator('label[for="edUserName"], #lbUserName').first().innerText(), 'User name');
  await signIn(page, 'admin', 'not the password');
  await assert.doesNotReject(page.locator('#lbMessage', { hasText: 'Sign-in failed.' }).waitFor());
  assert.equal(await page.locator('#btSecuritySettings').count(), 0);
  await shot(page, 'sign-in-refused');
  await page.context().close();
});

test('the sign-in page has the focus in the user name box and Enter signs in', async () => {
  const page = await newPage();
  assert.equal(await page.evaluate(() => document.activeElement.id), 'edUserName');
  await page.keyboard.type('admin');
  await page.locator('#edPassword').fill(password);
  await answered(page, () => page.locator('#edPassword').press('Enter'));
  await page.locator('#lbSignedIn[title="Signed in as admin"]').waitFor();
  await page.context().close();
});

test('on a phone the administration page is scaled to the screen width', async () => {
  const context = await running.browser.newContext({
    viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true,
  });
  const page = await context.newPage();
  page.setDefaultTimeout(10000);
  await page.goto(running.url);
  await signIn(page, 'admin', password);
  await submit(page, '#btSecuritySettings');
  await page.locator('#tabPermissions').waitFor();
  const widths = await page.evaluate(() => ({
    screen: window.innerWidth,
    page: document.documentElement.scrollWidth,
    form: document.querySelector('.iw-body').getBoundingClientRect().width,
  }));
  assert.equal(widths.screen, 390);
  assert.ok(widths.page <= widths.screen, JSON.stringify(widths));
  assert.ok(widths.form > 300, JSON.stringify(widths));  // scaled to fit, not shrunk to nothing
  await page.screenshot({ path: path.join(artifacts, 'phone-security-settings.png') });
  await context.close();
});

test('the administrator signs in and works on the security settings', async () => {
  const page = await newPage();
  await shot(page, 'sign-in');
  await signIn(page, 'admin', password);
  await page.locator('#lbSignedIn[title="Signed in as admin"]').waitFor();
  await shot(page, 'main');

  await page.locator('#btSecuritySettings').click();
  await page.locator('#tabPermissions').waitFor();
  assert.equal(await page.title(), 'Security Settings');
  for (const tab of ['Users', 'Groups', 'Membership']) {
    await assert.doesNotReject(page.getByText(tab, { exact: true }).first().waitFor(), tab);
  }
  await assert.doesNotReject(page.getByText('Edit Permissions').first().waitFor());
  for (const button of ['#btRemove', '#btEditUser']) {
    assert.equal(await page.locator(button).isDisabled(), true, button);
  }
  // The package's pictures load: the page's pictures and those the style sheet gives the tree
  // items decode to real images.
  const sources = await page.evaluate(() => [
    ...[...document.querySelectorAll('img[src^="/files/"]')].map((img) => img.src),
    ...[...document.querySelectorAll('.iw-tree .iw-c')].map(
      (caption) => /url\("(.*)"\)/.exec(getComputedStyle(caption, '::before').backgroundImage)?.[1]),
  ]);
  assert.ok(sources.length > 5 && sources.every(Boolean), JSON.stringify(sources));
  for (const src of new Set(sources)) {
    assert.ok(await page.evaluate(async (url) => {
      const img = new Image();
      img.src = url;
      await img.decode();
      return img.naturalWidth > 0;
    }, src), 'the picture ' + src + ' loads');
  }
  await shot(page, 'security-settings');

  // A click on bob in the users tree highlights him and enables the buttons that need a user.
  await clickItem(page, '#tvUsers', 'bob');
  await page.locator('#btRemove:not([disabled])').waitFor();
  assert.equal(await page.locator('#tvUsers span[style*="background-color"]').innerText(), 'bob');
  assert.equal(await page.locator('#btEditUser').isDisabled(), false);
  await shot(page, 'user-selected');

  // Declined: nothing happens.
  page.once('dialog', (dialog) => dialog.dismiss());
  await page.locator('#btRemove').click();
  await page.waitForTimeout(300);
  assert.equal(await page.locator('#tvUsers').getByText('bob', { exact: true }).count(), 1);

  // Accepted: the server removes bob and renders the page again without him.
  page.once('dialog', (dialog) => dialog.accept());
  await submit(page, '#btRemove');
  await page.locator('#tabPermissions').waitFor();
  assert.equal(await page.locator('#tvUsers').getByText('bob', { exact: true }).count(), 0);
  await assert.doesNotReject(page.locator('#tvUsers').getByText('alice', { exact: true }).waitFor());
  await shot(page, 'remove-accepted');

  // Back on the main page, the event line and the audit trail tell what was done.
  await page.locator('#btClose').click();
  await page.locator('#lbSignedIn[title="Signed in as admin"]').waitFor();
  assert.equal(await page.locator('#lbLastEvent').innerText(), 'User bob was deleted');
  const rows = await page.locator('#gdAudit tbody tr').evaluateAll(
      (trs) => trs.map((tr) => [...tr.cells].map((cell) => cell.textContent)));
  assert.equal(rows.length, 1, JSON.stringify(rows));
  assert.match(rows[0][0], /^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}$/);
  assert.deepEqual(rows[0].slice(1), ['admin', 'User deleted', 'bob']);
  await shot(page, 'main-after-close');
  await page.context().close();
});

test('the administrator adds, edits, grants to, revokes from and removes a user', async () => {
  const page = await newPage();
  await signIn(page, 'admin', password);
  await submit(page, '#btSecuritySettings');

  // Add User opens the editor; OK stores the user and the page lists it.
  await submit(page, '#btAddUser');
  assert.equal(await page.locator('#lbFormPolicy').innerText(), 'Edit User');
  await page.locator('#edUserName').fill('erin');
  await page.locator('#edFullName').fill('Erin Evans');
  await page.locator('#edPassword').fill('Vx7q-mountain-42');
  await page.locator('#edVerify').fill('Vx7q-mountain-42');
  await shot(page, 'user-editor');
  await submit(page, '#cbOK');
  await page.locator('#tvUsers').getByText('erin', { exact: true }).waitFor();

  // Edit User opens the editor on her record; the password box is sent empty.
  await clickItem(page, '#tvUsers', 'erin');
  await submit(page, '#btEditUser');
  assert.equal(await page.locator('#edFullName').inputValue(), 'Erin Evans');
  assert.equal(await page.locator('#edPassword').inputValue(), '');
  await page.locator('#edFullName').fill('Erin E. Evans');
  await submit(page, '#cbOK');

  // Grant a permission, then revoke it again.
  await clickItem(page, '#tvUsers', 'erin');
  await clickItem(page, '#tvPermissions', 'Edit documents');
  await submit(page, '#btAddPermisson');
  const grant = page.locator('#tvUsers').getByText('Edit documents', { exact: true });
  assert.equal(await grant.count(), 0);  // not sent while her item is collapsed
  // Her grants come once her item is expanded.
  await page.locator('#tvUsers li[aria-expanded="false"]').filter({ hasText: 'erin' })
      .locator(':scope > .iw-tg').click();
  await grant.waitFor();
  await shot(page, 'permission-granted');
  await clickItem(page, '#tvUsers', 'Edit documents');
  page.once('dialog', (dialog) => dialog.accept());
  await submit(page, '#btRemovePermission');
  assert.equal(await grant.count(), 0);

  // Remove her.
  await clickItem(page, '#tvUsers', 'erin');
  page.once('dialog', (dialog) => dialog.accept());
  await submit(page, '#btRemove');
  assert.equal(await page.locator('#tvUsers').getByText('erin', { exact: true }).count(), 0);

  await submit(page, '#btClose');
  assert.equal(await page.locator('#lbLastEvent').innerText(), 'User erin was deleted');
  assert.deepEqual(await auditActions(page, 5), [
    'User deleted erin',
    'Permission revoked Edit documents from user erin',
    'Permission granted Edit documents to user erin',
    'User edited erin',
    'User added erin',
  ]);
  await page.context().close();
});

test('the focus stays on its tree row across answers, and the keyboard moves through the tree', async () => {
  const page = await newPage();
  await signIn(page, 'admin', password);
  await submit(page, '#btSecuritySettings');
  const focused = () => page.evaluate(
    () => document.activeElement.closest('li[role="treeitem"]')?.querySelector('.iw-c').textContent);
  const marked = () => page.locator('#tvUsers span[style*="background-color"]').innerText();
  // The users other tests left: alice first, admin last.
  const names = await page.locator('#tvUsers li[aria-level="1"] > .iw-c').allInnerTexts();
  await clickItem(page, '#tvUsers', 'alice');
  assert.equal(await focused(), 'alice');
  assert.equal(await marked(), 'alice');
  await answered(page, () => page.keyboard.press('ArrowDown'));
  assert.equal(await focused(), names[1]);
  await answered(page, () => page.keyboard.press('Enter'));  // the click of the focused row
  assert.equal(await focused(), names[1]);
  assert.equal(await marked(), names[1]);
  await answered(page, () => page.keyboard.press(names[2][0]));  // type-ahead
  assert.equal(await focused(), names.slice(2).find((name) => name[0] === names[2][0]));
  await answered(page, () => page.keyboard.press('End'));
  assert.equal(await focused(), 'admin');
  await answered(page, () => page.keyboard.press('Home'));
  assert.equal(await focused(), 'alice');
  await answered(page, () => page.keyboard.press('ArrowRight'));  // opens alice: her grant comes
  assert.equal(await treeItem(page, '#tvUsers', 'alice').getAttribute('aria-expanded'), 'true');
  assert.deepEqual(await childCaptions(page, '#tvUsers', 'alice'), ['Publish documents']);
  assert.equal(await focused(), 'alice');
  await answered(page, () => page.keyboard.press('ArrowRight'));
  assert.equal(await focused(), 'Publish documents');
  await answered(page, () => page.keyboard.press('ArrowLeft'));  // to the parent
  assert.equal(await focused(), 'alice');
  await shot(page, 'keyboard-in-tree');
  await page.context().close();
});

// The item of `tree` whose own caption is `caption` (not one of its children's).
function treeItem(page, tree, caption) {
  return page.locator(tree + ' li[role="treeitem"]').filter({
    has: page.locator(':scope > .iw-c', { hasText: new RegExp('^' + caption + '$') }),
  });
}

// The captions of the rows below an item of `tree`, as the tree shows them.
async function childCaptions(page, tree, caption) {
  return page.locator(tree).evaluate((element, parent) => {
    const rows = [...element.querySelectorAll('li[role="treeitem"]')];
    const text = (li) => li.querySelector(':scope > .iw-c').textContent;
    const at = rows.findIndex((li) => text(li) === parent);
    const level = at < 0 ? 0 : Number(rows[at].getAttribute('aria-level'));
    const below = [];
    for (let i = at + 1; at >= 0 && i < rows.length; ++i) {
      if (Number(rows[i].getAttribute('aria-level')) <= level) {
        break;
      }
      below.push(text(rows[i]));
    }
    return below;
  }, caption);
}

// The row of `child` below the item `parent` of `tree`.
async function childItem(page, tree, parent, child) {
  const id = await page.locator(tree).evaluate((element, [parentCaption, childCaption]) => {
    const rows = [...element.querySelectorAll('li[role="treeitem"]')];
    const text = (li) => li.querySelector(':scope > .iw-c').textContent;
    const at = rows.findIndex((li) => text(li) === parentCaption);
    for (let i = at + 1; at >= 0 && i < rows.length && rows[i].getAttribute('aria-level') !== '1'; ++i) {
      if (text(rows[i]) === childCaption) {
        return rows[i].getAttribute('data-i');
      }
    }
    return 'none';
  }, [parent, child]);
  return page.locator(tree + ' li[data-i="' + id + '"]');
}

// Opens the item in the browser, so that its children show; an open item stays open.
async function expand(page, tree, caption) {
  const item = treeItem(page, tree, caption);
  if (await item.getAttribute('aria-expanded') === 'false') {
    await answered(page, () => item.locator(':scope > .iw-tg').click());
  }
  await item.and(page.locator('[aria-expanded="true"]')).waitFor();
}

// The actions and names of the newest rows of the audit table, newest first.
async function auditActions(page, count) {
  const rows = await page.locator('#gdAudit tbody tr').evaluateAll(
      (trs) => trs.map((tr) => tr.cells[2].textContent + ' ' + tr.cells[3].textContent));
  return rows.slice(0, count);
}

test('the administrator adds, edits, grants to, revokes from and removes a group', async () => {
  const page = await newPage();
  await signIn(page, 'admin', password);
  await submit(page, '#btSecuritySettings');
  await page.getByRole('tab', { name: 'Groups' }).click();
  await page.locator('#tvGroups').waitFor({ state: 'visible' });
  await assert.doesNotReject(treeItem(page, '#tvGroups', 'Editors').waitFor());
  await shot(page, 'groups-page');

  // Add Group opens the editor on a new record; OK stores the group and the page lists it.
  await submit(page, '#btAddGroup');
  assert.equal(await page.locator('#lbFormPolicy').innerText(), 'Edit Group');
  await page.locator('#edGroupName').fill('Auditors');
  await page.locator('#edGroupDescription').fill('Those who audit');
  await shot(page, 'group-editor');
  // Enter in a box of the editor presses OK.
  await answered(page, () => page.locator('#edGroupDescription').press('Enter'));
  await treeItem(page, '#tvGroups', 'Auditors').waitFor();

  // Edit Group opens the editor on its record.
  await clickItem(page, '#tvGroups', 'Auditors');
  await submit(page, '#btEditGroup');
  assert.equal(await page.locator('#edGroupName').inputValue(), 'Auditors');
  assert.equal(await page.locator('#edGroupDescription').inputValue(), 'Those who audit');
  await page.locator('#edGroupDescription').fill('Those who check');
  await submit(page, '#cbOK');

  // Grant a permission to the group, see it under the group, and revoke it again.
  await clickItem(page, '#tvGroups', 'Auditors');
  await clickItem(page, '#tvPermGroups', 'Read documents');
  await submit(page, '#btAddPermGroup');
  await expand(page, '#tvGroups', 'Auditors');
  const grant = await childItem(page, '#tvGroups', 'Auditors', 'Read documents');
  await grant.waitFor();
  await shot(page, 'group-permission-granted');
  await answered(page, () => grant.click());
  assert.equal(await page.locator('#btRemovePermGroup').isDisabled(), false);
  assert.equal(await page.locator('#btRemoveGroup').isDisabled(), true);
  page.once('dialog', (dialog) => dialog.accept());
  await submit(page, '#btRemovePermGroup');
  assert.deepEqual(await childCaptions(page, '#tvGroups', 'Auditors'), []);

  // Remove the group, after the confirmation that names a group.
  await clickItem(page, '#tvGroups', 'Auditors');
  let question = '';
  page.once('dialog', (dialog) => { question = dialog.message(); dialog.accept(); });
  await submit(page, '#btRemoveGroup');
  assert.equal(question, 'Are you sure you want to remove the selected Group?');
  assert.equal(await treeItem(page, '#tvGroups', 'Auditors').count(), 0);
  assert.equal(await treeItem(page, '#tvGroupMembers', 'Auditors').count(), 0);

  await submit(page, '#btCloseGroup');
  assert.equal(await page.locator('#lbLastEvent').innerText(), 'Group Auditors was deleted');
  assert.deepEqual(await auditActions(page, 5), [
    'Group deleted Auditors',
    'Permission revoked Read documents from group Auditors',
    'Permission granted Read documents to group Auditors',
    'Group edited Auditors',
    'Group added Auditors',
  ]);
  await shot(page, 'main-after-groups');
  await page.context().close();
});

test('the administrator puts a user into a group, takes them out and removes a user', async () => {
  const page = await newPage();
  await signIn(page, 'admin', password);
  await submit(page, '#btSecuritySettings');
  await page.getByRole('tab', { name: 'Membership' }).click();
  await page.locator('#tvGroupMembers').waitFor({ state: 'visible' });
  await expand(page, '#tvGroupMembers', 'Readers');
  const readers = () => childCaptions(page, '#tvGroupMembers', 'Readers');
  const members = await readers();  // bob, if no other test removed him, and carol
  assert.equal(members.at(-1), 'carol');
  assert.ok(!members.includes('alice'));
  await shot(page, 'membership-page');

  // Add User puts alice into Readers; she shows as its last member until the next rebuild.
  await clickItem(page, '#tvGroupMembers', 'Readers');
  await clickItem(page, '#tvUserMembers', 'alice');
  await submit(page, '#btAddPermMembers');
  await expand(page, '#tvGroupMembers', 'Readers');
  assert.deepEqual(await readers(), [...members, 'alice']);
  await shot(page, 'member-added');

  // Remove User takes her out again.
  const alice = await childItem(page, '#tvGroupMembers', 'Readers', 'alice');
  await answered(page, () => alice.click());
  page.once('dialog', (dialog) => dialog.accept());
  await submit(page, '#btRemovePermMembers');
  await expand(page, '#tvGroupMembers', 'Readers');
  assert.deepEqual(await readers(), members);

  // Remove deletes a user altogether: gone from the list, from every group and from the Users
  // page.
  await clickItem(page, '#tvUserMembers', 'carol');
  page.once('dialog', (dialog) => dialog.accept());
  await submit(page, '#btRemoveMembers');
  assert.equal(await page.locator('#tvUserMembers').getByText('carol', { exact: true }).count(), 0);
  await expand(page, '#tvGroupMembers', 'Editors');
  assert.deepEqual(await childCaptions(page, '#tvGroupMembers', 'Editors'), ['alice']);  // carol was one too
  assert.equal(await page.locator('#tvUsers').getByText('carol', { exact: true }).count(), 0);
  await shot(page, 'member-user-removed');

  await submit(page, '#btCloseMembers');
  assert.equal(await page.locator('#lbLastEvent').innerText(), 'User carol was deleted');
  assert.deepEqual(await auditActions(page, 3), [
    'User deleted carol',
    'Member removed alice from group Readers',
    'Member added alice to group Readers',
  ]);
  await page.context().close();
});

test('a user name that another user has, in the same or other letters, is refused with a sentence',
     async () => {
  const page = await newPage();
  await signIn(page, 'admin', password);
  await submit(page, '#btSecuritySettings');
  await submit(page, '#btAddUser');
  for (const name of ['alice', 'ALICE']) {
    await page.locator('#edUserName').fill(name);
    await submit(page, '#cbOK');
    assert.equal(await page.locator('#IW_Error').innerText(), 'A user named alice already exists.');
    assert.equal(await page.locator('#lbFormPolicy').innerText(), 'Edit User');
  }
  await shot(page, 'duplicate-user-refused');
  await page.context().close();
});

test('Sign out answers with the sign-in page saying so, in a session begun afresh', async () => {
  const page = await newPage();
  await signIn(page, 'admin', password);
  const cookie = async () => (await page.context().cookies()).map((c) => c.value).join();
  const signedIn = await cookie();
  await submit(page, '#btSignOut');
  assert.equal(await page.locator('#IW_Error').innerText(), 'You have signed out.');
  await page.locator('#btSignIn').waitFor();
  assert.equal(await page.locator('#lbSignedIn').count(), 0);
  assert.notEqual(await cookie(), signedIn);
  await shot(page, 'signed-out');
  await signIn(page, 'admin', password);
  assert.equal(await page.locator('#lbSignedIn').getAttribute('title'), 'Signed in as admin');
  await page.context().close();
});

test("the administrator's own Remove User is refused with its sentence", async () => {
  const page = await newPage();
  await signIn(page, 'admin', password);
  await submit(page, '#btSecuritySettings');
  await clickItem(page, '#tvUsers', 'admin');
  page.once('dialog', (dialog) => dialog.accept());
  await submit(page, '#btRemove');
  assert.equal(await page.locator('#IW_Error').innerText(), 'You cannot remove your own account.');
  assert.equal(await page.locator('#tvUsers').getByText('admin', { exact: true }).count(), 1);
  await shot(page, 'own-account-kept');
  await submit(page, '#btClose');
  assert.equal(await page.locator('#btSecuritySettings').isVisible(), true);
  await page.context().close();
});

// Opens the Documents form from the main page.
async function openDocuments(page) {
  await submit(page, '#btDocuments');
  await page.locator('#lbTitle', { hasText: 'Documents' }).waitFor();
}

test('a policy made in the designer governs the documents form until its permission is granted',
     async () => {
  // A user to sign in as, made on the Users page.
  const admin = await newPage();
  await signIn(admin, 'admin', password);
  await submit(admin, '#btSecuritySettings');
  await submit(admin, '#btAddUser');
  await admin.locator('#edUserName').fill('frank');
  await admin.locator('#edPassword').fill('Kp4w-harbour-77');
  await admin.locator('#edVerify').fill('Kp4w-harbour-77');
  await submit(admin, '#cbOK');
  await admin.locator('#tvUsers').getByText('frank', { exact: true }).waitFor();
  await submit(admin, '#btClose');

  // The administrator defines the policy on the Documents form.
  await openDocuments(admin);
  await shot(admin, 'documents-admin');
  await submit(admin, '#btFormPolicy');
  assert.equal(await admin.title(), 'Form Policy');
  assert.equal(await admin.locator('#btAddPolicy').isDisabled(), true);
  await admin.locator('#edAddPolicy').pressSequentially('Documents editing');
  await admin.locator('#btAddPolicy:not([disabled])').waitFor();  // the key-up, without a reload
  await admin.waitForLoadState('networkidle');  // the answers to every key-up are in
  await submit(admin, '#btAddPolicy');
  await clickItem(admin, '#tvPolicies', 'Documents editing');
  await answered(admin, () => admin.locator('#rgPolicyType input[value="0"]').check());
  await expand(admin, '#tvComponents', 'TIWButton');
  for (const component of ['btSave', 'btPublish']) {
    await clickItem(admin, '#tvComponents', component);
    await submit(admin, '#btAddComp');
  }
  await expand(admin, '#tvPolicies', 'Documents editing');
  assert.deepEqual(
      await childCaptions(admin, '#tvPolicies', 'Documents editing'),
      ['btSave', 'btPublish']);
  // Every picture of the designer loads.
  for (const picture of await admin.locator('img[src^="/files/"]').all()) {
    await assert.doesNotReject(picture.evaluate((img) => img.decode()));
  }
  await shot(admin, 'form-policy-designer');
  await submit(admin, '#btOK');
  await admin.locator('#lbTitle', { hasText: 'Documents' }).waitFor();

  // Opened again, the designer shows what was stored.
  await submit(admin, '#btFormPolicy');
  await expand(admin, '#tvPolicies', 'Documents editing');
  assert.deepEqual(
      await childCaptions(admin, '#tvPolicies', 'Documents editing'),
      ['btSave', 'btPublish']);
  await submit(admin, '#btCancel');

  // frank lacks the permission: Save and Publish are disabled for him, Delete is not.
  const frank = await newPage();
  await signIn(frank, 'frank', 'Kp4w-harbour-77');
  await openDocuments(frank);
  assert.equal(await frank.locator('#btFormPolicy').isVisible(), false);
  assert.equal(await frank.locator('#btSave').isDisabled(), true);
  assert.equal(await frank.locator('#btPublish').isDisabled(), true);
  assert.equal(await frank.locator('#btDelete').isDisabled(), false);
  await shot(frank, 'documents-governed');

  // The administrator grants the policy to frank on the Users page, where it is a permission.
  await submit(admin, '#btBack');
  await submit(admin, '#btSecuritySettings');
  await clickItem(admin, '#tvUsers', 'frank');
  await clickItem(admin, '#tvPermissions', 'Documents editing');
  await submit(admin, '#btAddPermisson');
  await submit(admin, '#btClose');

  // The next time frank opens the form, its buttons are his to use.
  await submit(frank, '#btBack');
  await openDocuments(frank);
  assert.equal(await frank.locator('#btSave').isDisabled(), false);
  await submit(frank, '#btSave');
  assert.equal(await frank.locator('#lbStatus').innerText(), 'Quarterly report was saved.');
  await shot(frank, 'documents-granted');
  await admin.context().close();
  await frank.context().close();
});
