#!/usr/bin/env node
// The library's sources for binding.gyp and the WebAssembly build: the
// copy a packed tarball carries (native/), or else the repository's own
// folders one level up. `--root` prints the folder the includes start from.
'use strict';
const fs = require('node:fs');
const path = require('node:path');

const here = path.resolve(__dirname, '..');
const packed = path.join(here, 'native');
const root = fs.existsSync(packed) ? packed : path.resolve(here, '..');
// The folders of the library; they hold nothing else.
const folders = ['str', 'styles', 'formats', 'objects', 'base'];

// The generated Unicode tables: headers only.
const tables = 'unicode';

// The files under `top`'s `names` folders whose names end in `ending`.
function filesUnder(top, names, ending) {
  const found = [];
  const walk = (folder) => {
    for (const entry of fs.readdirSync(folder, { withFileTypes: true })) {
      const full = path.join(folder, entry.name);
      if (entry.isDirectory()) walk(full);
      else if (entry.name.endsWith(ending)) found.push(full);
    }
  };
  for (const name of names) {
    if (fs.existsSync(path.join(top, name))) walk(path.join(top, name));
  }
  return found.sort();
}

const sources = () => filesUnder(root, folders, '.cpp');
const headers = () => filesUnder(root, [...folders, tables], '.hpp');

module.exports = { root, folders, tables, filesUnder, sources, headers };

if (require.main === module) {
  const relative = (p) => path.relative(here, p).split(path.sep).join('/');
  if (process.argv[2] === '--root') console.log(relative(root) || '.');
  else console.log(sources().map(relative).join('\n'));
}
