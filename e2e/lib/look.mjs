// What the look of a page is checked with: the two window sizes the screenshots are taken at, the
// screenshots themselves (into e2e/artifacts/), and axe-core's accessibility rules of WCAG 2 at
// levels A and AA.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';

export const windows = {
  desktop: { viewport: { width: 1280, height: 800 } },
  phone: { viewport: { width: 390, height: 844 }, deviceScaleFactor: 2, isMobile: true,
           hasTouch: true },
};

const artifacts = path.join(path.dirname(new URL(import.meta.url).pathname), '..', 'artifacts');
const axeSource = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');

// A browser context of that window size. The pages' Content-Security-Policy lets only their own
// script run, so the context lets axe's script in beside it.
export function newWindow(browser, size) {
  return browser.newContext({ ...windows[size], bypassCSP: true });
}

// The whole page as wide as the window: a form scaled down to a phone's width keeps its
// unscaled width inside the page, which a full-page screenshot would show as empty space.
export async function screenshot(page, name) {
  const size = await page.evaluate(() => ({
    width: document.documentElement.clientWidth,
    height: document.documentElement.scrollHeight,
  }));
  await page.screenshot({ path: path.join(artifacts, name + '.png'), fullPage: true,
                          clip: { x: 0, y: 0, ...size } });
}

// The rules of WCAG 2.0 and 2.1, levels A and AA, that the page breaks, each with the elements
// that break it; empty when it breaks none.
export async function accessibilityViolations(page) {
  if (!(await page.evaluate(() => 'axe' in window))) {
    await page.addScriptTag({ content: axeSource });
  }
  return page.evaluate(async () => {
    const result = await window.axe.run(document, {
      runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'] },
    });
    return result.violations.map((rule) => ({
      rule: rule.id,
      elements: rule.nodes.map((node) => node.target.join(' ') + ': ' + node.failureSummary),
    }));
  });
}
