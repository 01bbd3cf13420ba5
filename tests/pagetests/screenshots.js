// Photographs every page on a real folder, as served by the content scheme.
//
//   node tests/pagetests/screenshots.js [FOLDER] [OUTPUT_DIR]
//
// FOLDER defaults to /usr/share/doc, OUTPUT_DIR to build/screenshots.

'use strict';

const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

const { launchBrowser, loadBodies, openPage } = require('./harness');

const root = path.resolve(__dirname, '..', '..');
const buildDir = process.env.KOVREL_BUILD_DIR || path.join(root, 'build');
const dumpContent = process.env.KOVREL_DUMP_CONTENT ||
    path.join(buildDir, 'tests', 'pagetests', 'dump_content.exe');

function windowsPath(linuxPath) {
  return 'Z:' + linuxPath.replace(/\//g, '\\');
}

async function main() {
  const folder = path.resolve(process.argv[2] || '/usr/share/doc');
  const outDir = path.resolve(process.argv[3] || path.join(buildDir, 'screenshots'));
  fs.mkdirSync(outDir, { recursive: true });
  const bodiesDir = fs.mkdtempSync(path.join(os.tmpdir(), 'kovrel-shots-'));
  execFileSync(path.join(root, 'tools', 'wine-run.sh'),
      [dumpContent, windowsPath(folder), windowsPath(bodiesDir)], { stdio: 'inherit' });
  const bodies = loadBodies(bodiesDir);

  const browser = await launchBrowser();
  try {
    const shots = [
      ['index.html', true, null],
      ['treesize.html', false, null],
      ['fileexplorer.html', false, null],
      ['fileextension.html', true, null],
      // A tree with a few folders opened.
      ['treesize.html', false, 'expanded'],
      ['treesize.html', false, 'error'],
    ];
    for (const [page, fullPage, variant] of shots) {
      const overrides = variant === 'error'
          ? { 'data18.js': 'var _error = 1;\nvar _path = "' +
                windowsPath(folder).replace(/\\/g, '\\\\') + '";\n' }
          : {};
      const tab = await openPage(browser, bodies, 'kovrel://' + page, { overrides });
      await tab.waitForTimeout(800);
      if (variant === 'expanded') {
        // Open the three largest folders below the root; clicks go to the
        // circles directly because most of a big tree lies outside the view.
        for (let i = 0; i < 3; ++i) {
          const opened = await tab.evaluate((index) => {
            const folders = [...document.querySelectorAll('g.node')]
                .filter((n) => n.querySelector('circle').style.fill === 'lightsteelblue')
                .sort((a, b) => a.getBoundingClientRect().top - b.getBoundingClientRect().top);
            if (folders.length <= index)
              return false;
            folders[index].querySelector('circle').dispatchEvent(
                new MouseEvent('click', { bubbles: true }));
            return true;
          }, i);
          if (!opened)
            break;
          await tab.waitForTimeout(700);
        }
      }
      const name = page.replace('.html', '') + (variant ? '-' + variant : '') + '.png';
      // Very long pages (hundreds of extensions) are cut to what a viewer
      // can open.
      const height = await tab.evaluate(() => document.documentElement.scrollHeight);
      await tab.screenshot({
        path: path.join(outDir, name),
        fullPage,
        clip: fullPage ? { x: 0, y: 0, width: 1280, height: Math.min(height, 6000) } : undefined,
      });
      console.log(`${name}: ${await tab.title()}${tab.__errors.length ? ' ERRORS ' + tab.__errors : ''}`);
      await tab.context().close();
    }
  } finally {
    await browser.close();
    fs.rmSync(bodiesDir, { recursive: true, force: true });
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
