// The embedded pages in a real Chromium, fed with the bytes the content
// scheme handler produces for fixture folders.

'use strict';

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

const { ORIGIN, launchBrowser, loadBodies, openPage } = require('./harness');

const root = path.resolve(__dirname, '..', '..');
const buildDir = process.env.KOVREL_BUILD_DIR || path.join(root, 'build');
const dumpContent = process.env.KOVREL_DUMP_CONTENT ||
    path.join(buildDir, 'tests', 'pagetests', 'dump_content.exe');

function windowsPath(linuxPath) {
  return 'Z:' + linuxPath.replace(/\//g, '\\');
}

function writeFile(file, size) {
  fs.mkdirSync(path.dirname(file), { recursive: true });
  fs.writeFileSync(file, Buffer.alloc(size, 0x61));
}

// Runs the handler for every catalog name on |folder|.
function dump(folder, out) {
  execFileSync(path.join(root, 'tools', 'wine-run.sh'),
      [dumpContent, windowsPath(folder), windowsPath(out)],
      { stdio: ['ignore', 'inherit', 'inherit'], env: process.env });
  return loadBodies(out);
}

let scratch;
let browser;
let mixed;        // Bodies for a folder of several extensions.
let mixedPath;    // Its name as the application sees it.
let single;       // Bodies for a folder where every file is .txt.

before(async () => {
  scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'kovrel-pages-'));
  const mixedDir = path.join(scratch, 'mixed');
  writeFile(path.join(mixedDir, 'big', 'blob.bin'), 3 * 1024 * 1024);
  writeFile(path.join(mixedDir, 'apple'), 100 * 1024);
  writeFile(path.join(mixedDir, 'Banana'), 100 * 1024);
  writeFile(path.join(mixedDir, 'notes.txt'), 2000);
  writeFile(path.join(mixedDir, 'café 日本 "quoted".txt'), 10);
  mixedPath = windowsPath(mixedDir);
  mixed = dump(mixedDir, path.join(scratch, 'mixed-out'));

  const singleDir = path.join(scratch, 'single');
  writeFile(path.join(singleDir, 'a.txt'), 10);
  writeFile(path.join(singleDir, 'b.txt'), 20);
  single = dump(singleDir, path.join(scratch, 'single-out'));

  browser = await launchBrowser();
});

after(async () => {
  if (browser)
    await browser.close();
  if (scratch)
    fs.rmSync(scratch, { recursive: true, force: true });
});

async function open(bodies, url, options) {
  const page = await openPage(browser, bodies, url, options);
  // Redraws animate for 512 ms.
  await page.waitForTimeout(700);
  return page;
}

async function close(page) {
  assert.deepEqual(page.__errors, [], 'no script errors');
  await page.context().close();
}

// Labels of the drawn tree nodes, top to bottom.
async function treeLabels(page) {
  return page.$$eval('g.node', (nodes) => nodes
      .map((n) => {
        const m = /translate\(([-\d.e]+),([-\d.e]+)\)/.exec(n.getAttribute('transform'));
        return { y: parseFloat(m[2]), x: parseFloat(m[1]),
                 label: n.querySelector('text').textContent,
                 fill: n.querySelector('circle').style.fill };
      })
      .sort((a, b) => a.y - b.y));
}

async function clickNode(page, label) {
  const node = page.locator('g.node', { hasText: label });
  await node.locator('circle').click({ force: true });
  await page.waitForTimeout(700);
}

const treePages = [
  // Files below 1 MiB are all listed as 1MB, so by size only the folder's
  // place is fixed.
  { file: 'treesize.html', name: 'Tree Size', order: ['big (3MB)'] },
  { file: 'fileexplorer.html', name: 'File Explorer',
    order: ['apple (1MB)', 'Banana (1MB)', 'big (3MB)', 'café 日本 "quoted".txt (1MB)',
            'notes.txt (1MB)'] },
];

for (const tree of treePages) {
  test(`${tree.file} draws the root and its collapsed children in order`, async () => {
    const page = await open(mixed, 'kovrel://' + tree.file);
    assert.equal(await page.title(), `Kovrel - ${tree.name} - ${mixedPath}`);
    assert.equal(await page.textContent('#path'), ' - ' + mixedPath);
    assert.equal((await page.innerText('.topbar')).trim(), `${tree.name} - ${mixedPath}`);

    const nodes = await treeLabels(page);
    const rootNode = nodes.find((n) => n.x === 0);
    assert.equal(rootNode.label, mixedPath + ' (3.2MB)');
    const children = nodes.filter((n) => n !== rootNode).map((n) => n.label);
    assert.equal(children.length, 5);
    assert.ok(children.includes('café 日本 "quoted".txt (1MB)'), children.join('|'));
    assert.deepEqual(children.slice(0, tree.order.length), tree.order);

    // A folder with hidden children is filled; files are not.
    const big = nodes.find((n) => n.label === 'big (3MB)');
    const apple = nodes.find((n) => n.label === 'apple (1MB)');
    assert.equal(big.fill, 'lightsteelblue');
    assert.equal(apple.fill, 'rgb(255, 255, 255)');
    await close(page);
  });

  test(`${tree.file}: a file click opens the file manager, a folder click only expands`, async () => {
    const page = await open(mixed, 'kovrel://' + tree.file);

    await clickNode(page, 'big (3MB)');
    assert.deepEqual(await page.evaluate(() => window.__queries), []);
    const labels = (await treeLabels(page)).map((n) => n.label);
    assert.ok(labels.includes('blob.bin (3MB)'), labels.join('|'));

    await clickNode(page, 'blob.bin (3MB)');
    await clickNode(page, 'café 日本');
    assert.deepEqual(await page.evaluate(() => window.__queries), [
      'Kovrel.Explorer.' + mixedPath + '\\\\big\\\\blob.bin',
      'Kovrel.Explorer.' + mixedPath + '\\\\café 日本 "quoted".txt',
    ]);

    // Folding the folder again and reopening it never asks for the manager.
    await clickNode(page, 'big (3MB)');
    await clickNode(page, 'big (3MB)');
    assert.equal((await page.evaluate(() => window.__queries)).length, 2);
    await close(page);
  });
}

test('the root opens the file manager on its first click only', async () => {
  const page = await open(mixed, 'kovrel://treesize.html');
  await clickNode(page, mixedPath);
  assert.deepEqual(await page.evaluate(() => window.__queries),
      ['Kovrel.Explorer.' + mixedPath]);
  assert.equal((await treeLabels(page)).length, 1);  // Children folded away.
  await clickNode(page, mixedPath);
  assert.equal((await page.evaluate(() => window.__queries)).length, 1);
  assert.equal((await treeLabels(page)).length, 6);
  await close(page);
});

test('clicking a link opens or folds the folder it leads to', async () => {
  const page = await open(mixed, 'kovrel://fileexplorer.html');
  // Links are drawn in the order of their lower nodes' data; find big's.
  const clickLinkTo = (label) => page.evaluate((label) => {
    const link = [...document.querySelectorAll('path.link')]
        .find((p) => d3.select(p).datum().target.name + ' (' +
                     d3.select(p).datum().target.size + 'MB)' === label);
    link.dispatchEvent(new MouseEvent('click', { bubbles: true }));
  }, label);
  await clickLinkTo('big (3MB)');
  await page.waitForTimeout(700);
  assert.ok((await treeLabels(page)).some((n) => n.label === 'blob.bin (3MB)'));
  await clickLinkTo('big (3MB)');
  await page.waitForTimeout(700);
  assert.ok(!(await treeLabels(page)).some((n) => n.label === 'blob.bin (3MB)'));
  // Links never ask for the file manager.
  assert.deepEqual(await page.evaluate(() => window.__queries), []);
  await close(page);
});

async function tableHeadings(page) {
  return page.$$eval('#stats-table th', (cells) => cells.map((c) => c.textContent));
}

test('fileextension.html draws the treemap, four charts and the table', async () => {
  const page = await open(mixed, 'kovrel://fileextension.html');
  assert.equal(await page.title(), 'Kovrel - File Extension Stats - ' + mixedPath);
  const pathLines = await page.$$eval('.path-line', (ls) => ls.map((l) => l.textContent));
  assert.deepEqual(pathLines, Array(6).fill('Path (' + mixedPath + ')'));

  // [No-Ext], bin and txt.
  assert.equal(await page.locator('g.cell').count(), 3);
  const bars = async (id) => page.$$eval(`#${id} rect.bar`, (rs) => rs.length);
  assert.equal(await bars('size-with-sum-chart'), 4);
  assert.equal(await bars('count-with-sum-chart'), 4);
  assert.equal(await bars('total-size-chart'), 3);
  assert.equal(await bars('file-count-chart'), 3);

  // Largest at the top: the sum row heads both "with sum" charts.
  const topLabel = async (id) => page.$eval(`#${id}`, (chart) => {
    const ticks = [...chart.querySelectorAll('.axis .tick')];
    ticks.sort((a, b) => a.getBoundingClientRect().top - b.getBoundingClientRect().top);
    return ticks[0].textContent;
  });
  assert.equal(await topLabel('size-with-sum-chart'), '"Sum"');
  assert.equal(await topLabel('total-size-chart'), 'bin');
  assert.equal(await topLabel('file-count-chart'), 'txt');
  const sizeLabels = await page.$$eval('#total-size-chart .bar-label', (ls) => ls.map((l) => l.textContent));
  assert.ok(sizeLabels.includes('3 MB'), sizeLabels.join('|'));

  // Several extensions: the sum row is the largest and sets the column order.
  assert.deepEqual(await tableHeadings(page), ['name', 'size (MB)', 'size (bytes)',
    'count', 'size %', 'min', 'max', 'average']);
  const firstRow = await page.$$eval('#stats-table tbody tr:first-child td',
      (cells) => cells.map((c) => c.textContent));
  assert.deepEqual(firstRow.slice(0, 5), ['"Sum"', '3.2', '3352538', '5', '100.00%']);
  assert.deepEqual(firstRow.slice(5), ['', '', '']);
  await close(page);
});

test('fileextension.html with one extension leads with that extension', async () => {
  const page = await open(single, 'kovrel://fileextension.html');
  assert.deepEqual(await tableHeadings(page), ['name', 'size (MB)', 'size (bytes)',
    'min', 'max', 'average', 'count', 'size %']);
  const names = await page.$$eval('#stats-table tbody tr td:first-child',
      (cells) => cells.map((c) => c.textContent));
  assert.deepEqual(names, ['txt', '"Sum"']);
  await close(page);
});

test('the treemap zooms into a group and its order can be switched', async () => {
  const page = await open(mixed, 'kovrel://fileextension.html');
  const widths = () => page.$$eval('g.cell rect', (rs) => rs.map((r) => +r.getAttribute('width')));
  const before = await widths();
  const binCell = page.locator('g.cell', { hasText: 'bin (' });
  await binCell.locator('rect').click({ force: true });
  await page.waitForTimeout(700);
  const zoomed = await widths();
  assert.ok(Math.max(...zoomed) > Math.max(...before), `${before} -> ${zoomed}`);

  // Clicking elsewhere returns to the whole map.
  await page.mouse.click(5, 400);
  await page.waitForTimeout(700);
  assert.deepEqual(await widths(), before);

  // "Ascending " gives every leaf the same weight.
  await page.selectOption('#treemap-order', 'count');
  await page.waitForTimeout(700);
  const areas = await page.$$eval('g.cell rect', (rs) => rs.map(
      (r) => Math.round((+r.getAttribute('width') + 1) * (+r.getAttribute('height') + 1))));
  assert.ok(Math.max(...areas) - Math.min(...areas) <= Math.max(...areas) * 0.02, String(areas));
  const options = await page.$$eval('#treemap-order option', (os) => os.map((o) => [o.value, o.textContent]));
  assert.deepEqual(options, [['size', 'Descending'], ['count', 'Ascending ']]);
  await close(page);
});

const problemCases = [
  { name: 'buffer failure', script: 'var _error = 1;\nvar _path = "C:\\\\big";\n',
    lines: ['[ERROR:narrow down your selected folder]', 'Path (C:\\big)'], path: 'C:\\big' },
  { name: 'no folder chosen', script: 'var _error = 2;\nvar _path = "";\n',
    lines: ['No folder chosen: go back to the start page and choose one.'], path: '' },
];

for (const problem of problemCases) {
  for (const tree of treePages) {
    test(`${tree.file} shows the ${problem.name} line and draws nothing`, async () => {
      const page = await open(mixed, 'kovrel://' + tree.file,
          { overrides: { 'data18.js': problem.script } });
      assert.equal(await page.title(), `Kovrel - ${tree.name} - ${problem.path}`.trim());
      const lines = await page.$eval('#path', (span) => span.innerText.split('\n'));
      assert.deepEqual(lines, problem.lines);
      assert.equal(await page.locator('svg').count(), 0);
      await close(page);
    });
  }

  test(`fileextension.html shows the ${problem.name} line on every path line`, async () => {
    const page = await open(mixed, 'kovrel://fileextension.html',
        { overrides: { 'data0.js': problem.script } });
    assert.equal(await page.title(), ('Kovrel - File Extension Stats - ' + problem.path).trim());
    const lines = await page.$$eval('.path-line', (ls) => ls.map((l) => l.innerText.split('\n')));
    assert.deepEqual(lines, Array(6).fill(problem.lines));
    assert.equal(await page.locator('svg').count(), 0);
    assert.equal(await page.locator('table').count(), 0);
    await close(page);
  });
}

test('a refused data script leaves a clear message instead of a blank page', async () => {
  const bodies = new Map(mixed);
  bodies.delete('data18.js');
  const page = await open(bodies, 'kovrel://treesize.html');
  assert.match(await page.textContent('#path'), /ERROR/);
  assert.equal(await page.locator('svg').count(), 0);
  await close(page);
});

test('index.html opens an analysis only once a folder was chosen', async () => {
  const targets = [['File Explorer', 'FileExplorer.html', 'Kovrel - File Explorer - '],
                   ['Tree Size', 'TreeSize.html', 'Kovrel - Tree Size - '],
                   ['File Extension', 'FileExtension.html', 'Kovrel - File Extension Stats - ']];
  for (const [button, target, title] of targets) {
    const cancelled = await open(mixed, 'kovrel://index.html', { parseAnswer: '' });
    assert.equal(await cancelled.title(), 'Kovrel (Version 1.0)');
    await cancelled.click(`text="${button}"`);
    await cancelled.waitForTimeout(300);
    assert.deepEqual(await cancelled.evaluate(() => window.__queries), ['Kovrel.ParseFiles']);
    assert.equal(cancelled.url(), ORIGIN + '/index.html');
    await close(cancelled);

    const chosen = await open(mixed, 'kovrel://index.html', { parseAnswer: mixedPath });
    await Promise.all([chosen.waitForURL(ORIGIN + '/' + target), chosen.click(`text="${button}"`)]);
    await chosen.waitForLoadState('load');
    assert.equal(await chosen.title(), title + mixedPath);
    await close(chosen);
  }
});

test('index.html shows its buttons, picture and panels', async () => {
  const page = await open(mixed, 'kovrel://index.html');
  assert.deepEqual(await page.$$eval('button', (bs) => bs.map((b) => b.textContent)),
      ['File Explorer', 'Tree Size', 'File Extension']);
  const pictures = await page.$$eval('img', (imgs) => imgs.map(
      (i) => [i.naturalWidth, i.naturalHeight, i.width, i.height]));
  assert.deepEqual(pictures, [[512, 512, 384, 384], [160, 70, 160, 70]]);
  assert.deepEqual(await page.$$eval('h2', (hs) => hs.map((h) => h.textContent)),
      ['Credits', 'Website']);
  const links = await page.$$eval('.website a', (as) => as.map((a) => a.target));
  assert.ok(links.length > 0 && links.every((t) => t === '_blank'));
  await close(page);
});
