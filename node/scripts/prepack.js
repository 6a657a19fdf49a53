#!/usr/bin/env node
// npm pack's first step: the tarball carries what it builds from. Copies
// the library's sources (and its generated Unicode tables) into native/,
// where binding.gyp finds them, and builds the WebAssembly module into
// wasm/. postpack.js removes native/ again, so that builds in the
// repository keep reading the sources where they are.
'use strict';
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');

const here = path.resolve(__dirname, '..');
const repository = path.resolve(here, '..');
const native = path.join(here, 'native');

fs.rmSync(native, { recursive: true, force: true });
const built = spawnSync(process.execPath, [path.join(__dirname, 'build-wasm.js')], { stdio: 'inherit' });
if (built.status !== 0) process.exit(1);

const wanted = (name) => name.endsWith('.cpp') || name.endsWith('.hpp');
for (const folder of ['str', 'styles', 'formats', 'objects', 'base', 'unicode']) {
  const copy = (from, to) => {
    for (const entry of fs.readdirSync(from, { withFileTypes: true })) {
      const source = path.join(from, entry.name);
      const target = path.join(to, entry.name);
      if (entry.isDirectory()) {
        copy(source, target);
      } else if (wanted(entry.name) && !(folder === 'unicode' && entry.name.endsWith('.cpp'))) {
        fs.mkdirSync(to, { recursive: true });
        fs.copyFileSync(source, target);
      }
    }
  };
  copy(path.join(repository, folder), path.join(native, folder));
}
fs.copyFileSync(path.join(repository, 'LICENSE'), path.join(here, 'LICENSE'));
