// What the tests share: the package under test (this folder's parent, or
// $CASECONV_PACKAGE, an installed copy), its two engines, and the tables of
// cases the other hosts run too.
'use strict';
const fs = require('node:fs');
const path = require('node:path');

const packageDir = path.resolve(process.env.CASECONV_PACKAGE || path.join(__dirname, '..'));
const repository = path.resolve(process.env.CASECONV_REPOSITORY || path.join(__dirname, '..', '..'));

// The addon, then the WebAssembly build. The addon must have been built:
// a fallback here would test the WebAssembly build twice.
function engines() {
  const native = require(path.join(packageDir, 'index.js'));
  if (native.engine !== 'native') throw new Error('the addon is not built: run npm install (or scripts/install.js)');
  return [['native', native], ['wasm', require(path.join(packageDir, 'wasm.js'))]];
}

function keyCases() {
  return fs.readFileSync(path.join(repository, 'tests', 'cases', 'keys.jsonl'), 'utf8')
    .split('\n').filter(Boolean).map((line) => JSON.parse(line));
}

// The table's options are named as Python names them (stop_paths).
function camelOptions(options) {
  if (options === undefined) return undefined;
  return Object.fromEntries(Object.entries(options).map(([name, value]) => [
    name.replace(/_([a-z])/g, (_, letter) => letter.toUpperCase()), value]));
}

// Every cell of the example tables in docs/styles.md: input, style (the
// header's styles::Name in the tool's name), expected; rows whose input
// holds a byte that is no text (\xFF) are left out.
function styleRows() {
  const toolName = { ScreamingKebab: 'screaming-kebab', PascalSnake: 'pascal-snake', UpperFlat: 'upper-flat' };
  const doc = fs.readFileSync(path.join(repository, 'docs', 'styles.md'), 'utf8');
  const cell = (text) => text.trim().replace(/^`|`$/g, '');
  const rows = [];
  let styles = null;
  for (const line of doc.split('\n')) {
    if (!line.startsWith('|')) {
      styles = null;
      continue;
    }
    const cells = line.split('|').slice(1, -1).map(cell);
    if (cells[0] === 'input') {
      styles = cells.slice(1).map((name) => {
        const bare = name.replace(/^styles::/, '');
        return toolName[bare] || bare.toLowerCase();
      });
      continue;
    }
    if (styles === null || /^-+$/.test(cells[0]) || cells[0].includes('\\x')) continue;
    styles.forEach((style, i) => rows.push({ input: cells[0], style, expected: cells[i + 1] }));
  }
  return rows;
}

module.exports = { packageDir, repository, engines, keyCases, camelOptions, styleRows };
