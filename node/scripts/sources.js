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

function sources() {
  const found = [];
  const walk = (folder) => {
    for (const entry of fs.readdirSync(folder, { withFileTypes: true })) {
      const full = path.join(folder, entry.name);
      if (entry.isDirectory()) walk(full);
      else if (entry.name.endsWith('.cpp')) found.push(full);
    }
  };
  for (const folder of folders) walk(path.join(root, folder));
  return found.sort();
}

module.exports = { root, folders, sources };

if (require.main === module) {
  const relative = (p) => path.relative(here, p).split(path.sep).join('/');
  if (process.argv[2] === '--root') console.log(relative(root) || '.');
  else console.log(sources().map(relative).join('\n'));
}
