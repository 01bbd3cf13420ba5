// Serves the content scheme's bodies to a headless Chromium. Chromium does not
// know the kovrel scheme, so, as the application's framework does, every
// kovrel://HOST/PATH is carried on a private http origin as /HOST/PATH, and
// the host is lower-cased the way a standard scheme lower-cases it.

'use strict';

const fs = require('fs');
const path = require('path');
const { chromium } = require('playwright-core');

const ORIGIN = 'http://kovrel.test';

const CHROMIUM_ARGS = [
  '--no-sandbox',
  '--disable-gpu',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--no-first-run',
];

async function launchBrowser() {
  return chromium.launch({
    executablePath: process.env.KOVREL_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: CHROMIUM_ARGS,
  });
}

// Bodies written by dump_content: NAME.body and NAME.mime per catalog name.
function loadBodies(dir) {
  const bodies = new Map();
  for (const file of fs.readdirSync(dir)) {
    if (!file.endsWith('.body'))
      continue;
    const name = file.slice(0, -'.body'.length);
    bodies.set(name, {
      body: fs.readFileSync(path.join(dir, file)),
      mime: fs.readFileSync(path.join(dir, name + '.mime'), 'utf8').trim(),
    });
  }
  return bodies;
}

function toPageUrl(kovrelUrl) {
  return kovrelUrl.replace(/^kovrel:\/\//i, ORIGIN + '/');
}

// Opens a page whose kovrel requests are answered from |bodies| (a Map from
// lower-cased host to {body, mime}); |overrides| replaces single bodies.
// Every cefQuery request is recorded in window.__queries; "Kovrel.ParseFiles"
// is answered with window.__parseAnswer.
async function openPage(browser, bodies, kovrelUrl, options = {}) {
  const context = await browser.newContext({
    viewport: options.viewport || { width: 1280, height: 800 },
  });
  const page = await context.newPage();
  page.__errors = [];
  page.on('pageerror', (error) => page.__errors.push(String(error)));
  page.__failedRequests = [];
  await page.addInitScript((parseAnswer) => {
    window.__queries = [];
    window.__parseAnswer = parseAnswer;
    window.cefQuery = function(query) {
      window.__queries.push(query.request);
      if (query.request.indexOf('Kovrel.ParseFiles') === 0)
        setTimeout(() => query.onSuccess(window.__parseAnswer), 0);
      else
        setTimeout(() => query.onSuccess(''), 0);
      return window.__queries.length;
    };
    window.cefQueryCancel = function() {};
  }, options.parseAnswer === undefined ? '' : options.parseAnswer);

  const overrides = options.overrides || {};
  await page.route(ORIGIN + '/**', async (route) => {
    const url = new URL(route.request().url());
    const host = decodeURIComponent(url.pathname.split('/')[1] || '').toLowerCase();
    const entry = overrides[host] !== undefined
        ? { body: Buffer.from(overrides[host]), mime: 'text/html' }
        : bodies.get(host);
    if (!entry) {
      page.__failedRequests.push(url.href);
      await route.abort();
      return;
    }
    let body = entry.body;
    // Pages name their subresources and targets as kovrel:// URLs.
    if (host.endsWith('.html'))
      body = Buffer.from(body.toString('utf8').replace(/kovrel:\/\//g, ORIGIN + '/'));
    await route.fulfill({ status: 200, contentType: entry.mime, body });
  });
  // Anything else (the links of the start page) never leaves the machine.
  await context.route((url) => !url.href.startsWith(ORIGIN + '/'), (route) => route.abort());

  await page.goto(toPageUrl(kovrelUrl), { waitUntil: 'load' });
  return page;
}

module.exports = { ORIGIN, launchBrowser, loadBodies, openPage, toPageUrl };
