// caseconv/wasm in Node, CommonJS: the WebAssembly build, loaded at once;
// `ready` is there for code written for browsers too.
'use strict';
const { makeApi } = require('./lib/core.js');
const { makeJsonKeysStream } = require('./lib/stream.js');
const { loadWasmSync } = require('./lib/wasm-node.js');

const api = makeApi(loadWasmSync());
api.jsonKeysStream = makeJsonKeysStream(api);
api.engine = 'wasm';
api.ready = Promise.resolve();
module.exports = api;
