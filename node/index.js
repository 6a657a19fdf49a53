// caseconv for Node.js: the native addon, or where it cannot load, the
// WebAssembly build, with a warning once.
'use strict';
const { makeApi } = require('./lib/core.js');
const { makeJsonKeysStream } = require('./lib/stream.js');
const { loadNative } = require('./lib/native.js');

let { backend, why } = process.env.CASECONV_FORCE_WASM ? { backend: null, why: 'CASECONV_FORCE_WASM is set' } : loadNative();
let engine = 'native';
if (backend === null) {
  backend = require('./lib/wasm-node.js').loadWasmSync();
  engine = 'wasm';
  process.emitWarning(`caseconv: the native addon is not used (${why}); using the WebAssembly build`, {
    code: 'CASECONV_WASM_FALLBACK',
  });
}

const api = makeApi(backend);
api.jsonKeysStream = makeJsonKeysStream(api);
api.engine = engine;
module.exports = api;
