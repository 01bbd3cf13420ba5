'use strict';
// Evaluates every data script that the unit tests wrote for their fixture
// trees and compares what the script defines with the tree it came from.
// Usage: node check_scripts.js <samples folder>

const fs = require('fs');
const path = require('path');
const vm = require('vm');
const assert = require('assert');

const MIB = 1048576;
// "%.2f" and toFixed() may round a value that sits exactly on a half-cent
// differently; anything further off is a fault.
const TOLERANCE = 0.0051;

function fromHex(hex) {
  return Buffer.from(hex, 'hex').toString('utf8');
}

function run(file) {
  const context = {};
  vm.runInNewContext(fs.readFileSync(file, 'utf8'), context,
                     {filename: file, timeout: 10000});
  return context;
}

function near(actual, expected, what) {
  assert.strictEqual(typeof actual, 'number', what + ' is not a number');
  assert.ok(Math.abs(actual - expected) <= TOLERANCE,
            `${what}: ${actual}, expected about ${expected}`);
}

function readExpectation(file) {
  const entries = [];
  let root = null;
  for (const line of fs.readFileSync(file, 'utf8').split('\n')) {
    if (!line) continue;
    const [kind, hexPath, size] = line.split(' ');
    if (kind === 'root') {
      root = fromHex(hexPath);
      continue;
    }
    entries.push({kind, parts: hexPath.split('/').map(fromHex),
                  bytes: Number(size)});
  }
  return {root, entries};
}

// Every node of the page tree, keyed by its path below the root.
function flatten(node, parts, out) {
  for (const child of node.children) {
    assert.strictEqual(typeof child.name, 'string');
    const childParts = parts.concat([child.name]);
    const key = childParts.join('\u0000');
    assert.ok(!out.has(key), 'entry listed twice: ' + childParts.join('/'));
    out.set(key, child);
    if (child.children !== undefined) flatten(child, childParts, out);
  }
  return out;
}

function checkTree(name, expectation, script) {
  assert.strictEqual(script._error, 0);
  assert.strictEqual(script._path, expectation.root);
  const root = script._data1;
  assert.strictEqual(root.name, expectation.root);

  const files = expectation.entries.filter((e) => e.kind === 'F');
  const bytesBelow = (parts) => files
      .filter((f) => parts.every((p, i) => f.parts[i] === p) &&
                     f.parts.length > parts.length)
      .reduce((sum, f) => sum + f.bytes, 0);
  near(root.size, bytesBelow([]) / MIB, 'root size');

  const actual = flatten(root, [], new Map());
  assert.strictEqual(actual.size, expectation.entries.length,
                     `${actual.size} entries, expected ` +
                     expectation.entries.length + ': ' +
                     [...actual.keys()].map((k) => k.split('\u0000').join('/'))
                         .join(', '));
  for (const entry of expectation.entries) {
    const where = entry.parts.join('/');
    const node = actual.get(entry.parts.join('\u0000'));
    assert.ok(node, 'missing: ' + where);
    if (entry.kind === 'F') {
      assert.strictEqual(node.children, undefined, where + ' is a file');
      near(node.size, Math.max(1, entry.bytes / MIB), where);
    } else {
      assert.ok(Array.isArray(node.children), where + ' is a folder');
      near(node.size, bytesBelow(entry.parts) / MIB, where);
      if (entry.kind === 'E') assert.strictEqual(node.children.length, 0, where);
    }
  }
}

// The grouping key of an extension: 64-bit wrapping hash of its bytes, as
// signed values with ASCII capitals folded.
function extensionKey(extension) {
  let key = 0n;
  for (const byte of Buffer.from(extension, 'utf8')) {
    let c = byte >= 0x80 ? byte - 256 : byte;
    if (c >= 65 && c <= 90) c += 32;
    key = BigInt.asUintN(64, key * 33n + BigInt(c));
  }
  return key;
}

function checkExtensions(name, expectation, script) {
  assert.strictEqual(script._error, 0);
  assert.strictEqual(script._path, expectation.root);

  const groups = new Map();
  let total = 0;
  let count = 0;
  for (const entry of expectation.entries) {
    if (entry.kind !== 'F') continue;
    const file = entry.parts[entry.parts.length - 1];
    const dot = file.lastIndexOf('.');
    const extension = dot < 0 ? '' : file.slice(dot + 1);
    const key = extensionKey(extension);
    if (!groups.has(key)) groups.set(key, {key, files: [], spellings: new Set()});
    const group = groups.get(key);
    group.files.push(entry.bytes);
    group.spellings.add(dot < 0 ? '[No-Ext]' : extension);
    total += entry.bytes;
    count += 1;
  }
  const ordered = [...groups.values()].sort(
      (a, b) => (a.key < b.key ? -1 : a.key > b.key ? 1 : 0));
  const percent = (part) => (total === 0 ? 0 : (part / total) * 100);

  const rows = script._data;
  assert.strictEqual(rows.length, ordered.length + 1);
  ordered.forEach((group, i) => {
    const row = rows[i];
    const sum = group.files.reduce((a, b) => a + b, 0);
    // A group whose first file ends in a dot takes its name from a later
    // file without one.
    const named = group.spellings.has(row.name) ||
                  (row.name === '' && group.spellings.has(''));
    assert.ok(named, `row ${i} named ${JSON.stringify(row.name)}`);
    assert.strictEqual(row.size, sum, row.name + ' size');
    assert.strictEqual(row.count, group.files.length, row.name + ' count');
    near(row.value, sum / MIB, row.name + ' value');
    near(row.min, Math.min(...group.files) / MIB, row.name + ' min');
    near(row.max, Math.max(...group.files) / MIB, row.name + ' max');
    near(row.avg, sum / group.files.length / MIB, row.name + ' avg');
    assert.match(row.psize, /^\d+\.\d\d%$/);
    near(parseFloat(row.psize), percent(sum), row.name + ' psize');

    const tile = script._data1.children[i];
    assert.strictEqual(tile.name, row.name);
    assert.strictEqual(tile.children.length, 1);
    assert.strictEqual(tile.children[0].name, `${row.name} (${row.psize})`);
    assert.strictEqual(tile.children[0].size, Math.max(1, Math.floor(sum / MIB)));
  });
  const sumRow = rows[rows.length - 1];
  assert.strictEqual(sumRow.name, '"Sum"');
  assert.strictEqual(sumRow.size, total);
  assert.strictEqual(sumRow.count, count);
  near(sumRow.value, total / MIB, 'sum value');
  assert.strictEqual(sumRow.psize, total === 0 ? '0.00%' : '100.00%');
  assert.strictEqual(script._data1.name, 'root');
  assert.strictEqual(script._data1.children.length, ordered.length);
}

function main() {
  const folder = process.argv[2];
  if (!folder) {
    console.error('usage: node check_scripts.js <samples folder>');
    return 2;
  }
  const names = fs.readFileSync(path.join(folder, 'samples.list'), 'utf8')
                    .split('\n').filter(Boolean);
  let failures = 0;
  const check = (label, body) => {
    try {
      body();
      console.log('ok   ' + label);
    } catch (error) {
      failures += 1;
      console.log('FAIL ' + label + ': ' + error.message);
    }
  };
  if (names.length === 0) {
    console.log('FAIL no samples were written');
    return 1;
  }
  for (const name of names) {
    const expectation = readExpectation(path.join(folder, name + '.expect'));
    check(name + ' tree', () => checkTree(
        name, expectation, run(path.join(folder, name + '.tree.js'))));
    check(name + ' extensions', () => checkExtensions(
        name, expectation, run(path.join(folder, name + '.ext.js'))));
  }
  check('too large', () => {
    const script = run(path.join(folder, 'too_large.js'));
    assert.strictEqual(script._error, 1);
    assert.strictEqual(script._path, 'C:\\no\\such');
    assert.strictEqual(script._data1, undefined);
  });
  check('no folder', () => {
    const script = run(path.join(folder, 'no_folder.js'));
    assert.strictEqual(script._error, 2);
    assert.strictEqual(script._path, '');
  });
  return failures === 0 ? 0 : 1;
}

process.exitCode = main();
