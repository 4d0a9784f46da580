// Starting the demo and a browser for the browser tests: the demo program (DEMO_BIN) on a free
// port and a given data folder, with a known administrator password, and headless Chromium
// (CHROMIUM_PATH).
import { spawn } from 'node:child_process';
import { chromium } from 'playwright-core';

// Starts the demo on `dataFolder`; resolves with the process and its URL once it prints the line
// it listens on.
export function startDemo(dataFolder, password) {
  const demo = spawn(process.env.DEMO_BIN, ['--port', '0', '--data', dataFolder], {
    env: { ...process.env, DEMO_ADMIN_PASSWORD: password },
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  return new Promise((resolve, reject) => {
    let out = '';
    const timer = setTimeout(() => reject(new Error('the demo did not start: ' + out)), 15000);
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

export function launchBrowser() {
  return chromium.launch({
    executablePath: process.env.CHROMIUM_PATH,
    headless: true,
    args: ['--disable-background-networking', '--disable-component-update', '--no-first-run',
           '--disable-default-apps', '--disable-sync'],
  });
}

export async function signIn(page, user, pass) {
  await page.locator('#edUserName').fill(user);
  await page.locator('#edPassword').fill(pass);
  await page.locator('#btSignIn').click();
  await page.waitForLoadState('load');
}

// Clicks and waits for the page the post-back renders.
export async function submit(page, selector) {
  await Promise.all([page.waitForNavigation(), page.locator(selector).click()]);
}

export async function clickItem(page, tree, caption) {
  await Promise.all([
    page.waitForNavigation(),
    page.locator(tree).getByText(caption, { exact: true }).first().click(),
  ]);
}
