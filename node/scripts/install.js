#!/usr/bin/env node
// npm's install step: builds the addon with node-gyp. Where that cannot be
// done (no compiler, no headers) or CASECONV_SKIP_NATIVE is set, the
// package still installs, and loads its WebAssembly build instead (it says
// so once, when first loaded).
'use strict';
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

if (process.env.CASECONV_SKIP_NATIVE) {
  console.log('caseconv: CASECONV_SKIP_NATIVE is set; the WebAssembly build will be used');
  process.exit(0);
}
// npm names the node-gyp it bundles when it runs this; run by hand, the one
// beside the npm of this Node, else the one on PATH.
const bundled = path.join(path.dirname(process.execPath), '..', 'lib', 'node_modules', 'npm',
  'node_modules', 'node-gyp', 'bin', 'node-gyp.js');
const gyp = process.env.npm_config_node_gyp || (fs.existsSync(bundled) ? bundled : null);
const [command, args] = gyp ? [process.execPath, [gyp]] : ['node-gyp', []];
const jobs = String(Math.max(1, os.availableParallelism ? os.availableParallelism() : os.cpus().length));
const built = spawnSync(command, [...args, 'rebuild', '--jobs', jobs], { stdio: 'inherit' });
if (built.status !== 0) {
  const why = built.error ? built.error.message : `node-gyp exited with ${built.status}`;
  console.warn(`caseconv: the native build failed (${why}); the WebAssembly build will be used`);
}
