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

// What the library builds from: its sources and headers, and the tables.
const { folders, tables, filesUnder } = require('./sources.js');
for (const file of [...filesUnder(repository, folders, '.cpp'), ...filesUnder(repository, [...folders, tables], '.hpp')]) {
  const target = path.join(native, path.relative(repository, file));
  fs.mkdirSync(path.dirname(target), { recursive: true });
  fs.copyFileSync(file, target);
}
fs.copyFileSync(path.join(repository, 'LICENSE'), path.join(here, 'LICENSE'));
