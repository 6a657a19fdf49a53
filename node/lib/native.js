// The addon as the backend of lib/core.js; null where it was not built (or
// cannot load here), and the package then uses its WebAssembly build.
'use strict';
const path = require('node:path');

function loadNative() {
  let addon;
  try {
    addon = require(path.join(__dirname, '..', 'build', 'Release', 'caseconv.node'));
  } catch (error) {
    return { backend: null, why: error.code === 'MODULE_NOT_FOUND' ? 'it was not built' : error.message };
  }
  return {
    backend: {
      ...addon,
      names: addon.names,
      // The addon's objects are freed by the collector.
      free() {},
      isBuffer: (value) => Buffer.isBuffer(value),
    },
    why: null,
  };
}

module.exports = { loadNative };
