// Two demo instances on one PostgreSQL store behind nginx (scripts/scale-out), as a host on several
// machines runs them: a user added through one instance signs in through the other; a user
// removed through the first loses the session on the other at its next request; and once the
// first instance is killed, the other's sessions go on and every change the first acknowledged is
// there. Browsers reach the instances only through the proxy, which names the instance that
// answered in X-IW-Instance.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import path from 'node:path';
import { clickItem, launchBrowser, signIn, submit } from '../lib/demo.mjs';

const password = 'e2e-admin-password';
const scaleOut = path.join(path.dirname(new URL(import.meta.url).pathname), '..', '..', 'scripts',
                           'scale-out');
let proxy, browser, instances, first, second;
const sessions = {};

// Starts the proxy, the instances and their database; they run until this process closes the
// command's input, and stop then whatever happened.
function startScaleOut() {
  proxy = spawn(scaleOut, ['--port', '0', '--', 'bash', '-c',
                           'echo "ready $IWSEC_PROXY_URL $IWSEC_INSTANCE_URLS $IWSEC_INSTANCE_PIDS"; read -r _'],
                { env: { ...process.env, DEMO_ADMIN_PASSWORD: password }, stdio: ['pipe', 'pipe', 'inherit'] });
  return new Promise((resolve, reject) => {
    let out = '';
    const timer = setTimeout(() => reject(new Error('scale-out did not start: ' + out)), 180000);
    proxy.on('exit', (code) => reject(new Error('scale-out ended with ' + code + ': ' + out)));
    proxy.stdout.on('data', (chunk) => {
      out += chunk;
      const found = out.match(/^ready (\S+) (\S+) (\S+) (\d+) (\d+)$/m);
      if (found) {
        clearTimeout(timer);
        resolve({ url: found[1], urls: [found[2], found[3]], pids: [Number(found[4]), Number(found[5])] });
      }
    });
  });
}

before(async () => {
  instances = await startScaleOut();
  browser = await launchBrowser();
}, { timeout: 240000 });

after(async () => {
  await browser?.close();
  if (proxy && proxy.exitCode === null) {
    const ended = new Promise((resolve) => proxy.on('exit', resolve));
    proxy.stdin.end();
    await ended;
  }
});

// The instance that answered `response` (host and port): the last one the proxy tried.
function answeredBy(response) {
  return response.headers()['x-iw-instance'].split(', ').pop();
}

async function reload(page) {
  return answeredBy(await page.reload());
}

// A page through the proxy on the instance `wanted` (host and port): each new browser context is
// pinned to an instance chosen by its routing cookie, so contexts are opened until one lands there.
async function pageOn(wanted) {
  for (let attempt = 0; attempt < 40; ++attempt) {
    const context = await browser.newContext();
    const page = await context.newPage();
    page.setDefaultTimeout(15000);
    const response = await page.goto(instances.url);
    if (answeredBy(response) === wanted) {
      return page;
    }
    await context.close();
  }
  throw new Error('no browser context was pinned to ' + wanted);
}

async function addUser(admin, name, pass) {
  await submit(admin, '#btAddUser');
  await admin.locator('#edUserName').fill(name);
  await admin.locator('#edPassword').fill(pass);
  await admin.locator('#edVerify').fill(pass);
  await submit(admin, '#cbOK');
  // Listed once the instance has stored it: the change is acknowledged.
  await admin.locator('#tvUsers').getByText(name, { exact: true }).waitFor();
}

test('every instance answers through the proxy, and a browser stays on its instance', async () => {
  [first, second] = instances.urls.map((url) => new URL(url).host);
  assert.notEqual(first, second);
  sessions.admin = await pageOn(first);
  await signIn(sessions.admin, 'admin', password);
  await sessions.admin.locator('#lbSignedIn[title="Signed in as admin"]').waitFor();
  // Signing in renewed the session's id; the browser is still on its instance.
  assert.equal(await reload(sessions.admin), first);
  await sessions.admin.locator('#lbSignedIn[title="Signed in as admin"]').waitFor();
});

test('a user added through one instance signs in through the other', async () => {
  await submit(sessions.admin, '#btSecuritySettings');
  await addUser(sessions.admin, 'frank', 'Wq3z-harbour-81');
  sessions.frank = await pageOn(second);
  await signIn(sessions.frank, 'frank', 'Wq3z-harbour-81');
  await sessions.frank.locator('#lbSignedIn[title="Signed in as frank"]').waitFor();
  assert.equal(await reload(sessions.frank), second);
  await sessions.frank.locator('#lbSignedIn[title="Signed in as frank"]').waitFor();
});

test('a user removed through one instance loses the session on the other at its next request', async () => {
  await clickItem(sessions.admin, '#tvUsers', 'frank');
  sessions.admin.once('dialog', (dialog) => dialog.accept());
  await submit(sessions.admin, '#btRemove');
  assert.equal(await sessions.admin.locator('#tvUsers').getByText('frank', { exact: true }).count(), 0);
  assert.equal(await reload(sessions.frank), second);
  await sessions.frank.getByText('Your session has ended. Please sign in again.').waitFor();
  await signIn(sessions.frank, 'frank', 'Wq3z-harbour-81');
  await sessions.frank.locator('#lbMessage', { hasText: 'Sign-in failed.' }).waitFor();
});

test('killing one instance leaves the other one\'s sessions working and loses no acknowledged change', async () => {
  sessions.otherAdmin = await pageOn(second);
  await signIn(sessions.otherAdmin, 'admin', password);
  await sessions.otherAdmin.locator('#lbSignedIn[title="Signed in as admin"]').waitFor();
  await addUser(sessions.admin, 'grace', 'Lp8v-meadow-42');

  process.kill(instances.pids[0], 'SIGKILL');
  // Gone once its own port refuses connections.
  for (let answered = true; answered;) {
    answered = await fetch(instances.urls[0]).then(() => true, () => false);
  }

  // The surviving instance's session goes on and shows what the killed one stored.
  assert.equal(await reload(sessions.otherAdmin), second);
  await sessions.otherAdmin.locator('#lbSignedIn[title="Signed in as admin"]').waitFor();
  await submit(sessions.otherAdmin, '#btSecuritySettings');
  await sessions.otherAdmin.locator('#tvUsers').getByText('grace', { exact: true }).waitFor();
  assert.equal(await sessions.otherAdmin.locator('#tvUsers').getByText('frank', { exact: true }).count(), 0);

  // The killed instance's browser is served by the survivor, where grace signs in.
  assert.equal(await reload(sessions.admin), second);
  await signIn(sessions.admin, 'grace', 'Lp8v-meadow-42');
  await sessions.admin.locator('#lbSignedIn[title="Signed in as grace"]').waitFor();
});
