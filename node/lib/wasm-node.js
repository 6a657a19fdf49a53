// The WebAssembly build loaded synchronously in Node (its module is
// compiled at once), as lib/core.js's backend.
'use strict';
const path = require('node:path');
const { makeWasmBackend } = require('./wasm-backend.js');

function loadWasmSync() {
  const create = require(path.join(__dirname, '..', 'wasm', 'caseconv-node.cjs'));
  const module = {};
  create(module);
  return makeWasmBackend(module);
}

module.exports = { loadWasmSync };
