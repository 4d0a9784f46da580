// Starting the demo and a browser for the browser tests: the demo program (DEMO_BIN) on a free
// port and a given data folder, with a known administrator password, and headless Chromium
// (CHROMIUM_PATH).
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before } from 'node:test';
import { chromium } from 'playwright-core';

// Starts the demo on `dataFolder` (with `extra` options, e.g. an import); resolves with the
// process and its URL once it prints the line it listens on.
export function startDemo(dataFolder, password, extra = []) {
  const demo = spawn(process.env.DEMO_BIN, ['--port', '0', '--data', dataFolder, ...extra], {
    env: { ...process.env, DEMO_ADMIN_PASSWORD: password },
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  return new Promise((resolve, reject) => {
    let out = '';
    const timer = setTimeout(() => reject(new Error('the demo did not start: ' + out)), 60000);
    demo.on('exit', (code) => reject(new Error('the demo ended with ' + code + ': ' + out)));
    demo.stdout.on('data', (chunk) => {
      out += chunk;
      const found = out.match(/^Listening on (http:\/\/\S+\/)$/m);
      if (found) {
        clearTimeout(timer);
        resolve({ demo, url: found[1] });
      }
    });
  });
}

// For the tests of one file: before them, the demo on a fresh data folder and a browser; after
// them, both stopped and the folder removed. The returned object has `url` and `browser` once
// the tests run.
export function demoForTests(password) {
  const running = {};
  let demo, dataDir;
  before(async () => {
    dataDir = mkdtempSync(path.join(tmpdir(), 'iwsec-e2e-'));
    ({ demo, url: running.url } = await startDemo(path.join(dataDir, 'data'), password));
    running.browser = await launchBrowser();
  });
  after(async () => {
    await running.browser?.close();
    demo?.kill('SIGINT');
    rmSync(dataDir, { recursive: true, force: true });
  });
  return running;
}

export function launchBrowser() {
  return chromium.launch({
    executablePath: process.env.CHROMIUM_PATH,
    headless: true,
    args: ['--disable-background-networking', '--disable-component-update', '--no-first-run',
           '--disable-default-apps', '--disable-sync'],
  });
}

// Waits until the page's script has nothing waiting or on its way to the server: the answers
// to what was clicked or typed are in place.
export async function settled(page) {
  await page.locator('html:not([aria-busy])').waitFor({ state: 'attached' });
}

// Does `action` (a click, a key) and waits for the answer the page's script puts in place.
export async function answered(page, action) {
  await action();
  await settled(page);
}

export async function signIn(page, user, pass) {
  await page.locator('#edUserName').fill(user);
  await page.locator('#edPassword').fill(pass);
  await answered(page, () => page.locator('#btSignIn').click());
}

// Clicks and waits for the answer to the event.
export async function submit(page, selector) {
  await answered(page, () => page.locator(selector).click());
}

export async function clickItem(page, tree, caption) {
  await answered(page, () => page.locator(tree).getByText(caption, { exact: true }).first().click());
}
