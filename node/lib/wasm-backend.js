// The WebAssembly module as the backend of lib/core.js: the calls the addon
// offers, with texts made well-formed first (a lone surrogate reads as
// U+FFFD, as the addon reads it) and bytes copied out of WebAssembly memory.
// Written without Node's modules: browsers load it too.
'use strict';

function makeWasmBackend(m) {
  const wellFormed = (text) => (text.isWellFormed === undefined || text.isWellFormed() ? text : text.toWellFormed());
  const copy = (view) => view.slice();
  const outcome = (result, bytes) => {
    if (bytes) result[0] = copy(result[0]);
    return result;
  };
  const latin1 = (bytes) => {
    let text = '';
    for (let i = 0; i < bytes.length; i += 4096) text += String.fromCharCode(...bytes.subarray(i, i + 4096));
    return text;
  };
  return {
    names: m.names(),
    prepare: (style, affixes, separateNumbers, joiner, acronyms, locale, stripMarks, forKeys) =>
      m.prepare(wellFormed(style), affixes === null ? null : wellFormed(affixes), separateNumbers,
        joiner === null ? null : wellFormed(joiner), acronyms.map(wellFormed), wellFormed(locale),
        stripMarks, forKeys),
    convert: (handle, text) => m.convert(handle, wellFormed(text)),
    key: (handle, key) => {
      const read = wellFormed(key);
      const written = m.convert(handle, read);
      return written === read ? key : written;
    },
    words: (handle, text) => m.words(handle, wellFormed(text)),
    json: (handle, input, ndjson, depth, exclude, stopPaths) => {
      const binary = typeof input !== 'string';
      return outcome(m.json(handle, binary ? input : wellFormed(input), binary, ndjson, depth,
        exclude.map(wellFormed), stopPaths.map(wellFormed)), binary);
    },
    streamNew: (handle, ndjson, depth, exclude, stopPaths) =>
      m.streamNew(handle, ndjson, depth, exclude.map(wellFormed), stopPaths.map(wellFormed)),
    streamFeed: (stream, bytes) => outcome(m.streamFeed(stream, bytes), true),
    streamFinish: (stream) => outcome(m.streamFinish(stream), true),
    walkNew: (handle, depth, exclude, stopPaths) =>
      m.walkNew(handle, depth, exclude.map(wellFormed), stopPaths.map(wellFormed)),
    walkBegin: (walk, isArray, index) => m.walkBegin(walk, isArray, index),
    walkEnd: (walk) => m.walkEnd(walk),
    walkKey: (walk, key) => {
      const read = wellFormed(key);
      const written = m.walkKey(walk, read);
      return written === read ? key : written;
    },
    walkCollision: (walk) => m.walkCollision(walk),
    walkKeepsAll: (walk) => m.walkKeepsAll(walk),
    walkContext: (walk) => latin1(m.walkContext(walk)),
    free: (handle) => m.free(handle),
    isBuffer: (value) => typeof Buffer !== 'undefined' && Buffer.isBuffer(value),
    toBuffer: (bytes) => Buffer.from(bytes.buffer, bytes.byteOffset, bytes.byteLength),
  };
}

module.exports = { makeWasmBackend };
