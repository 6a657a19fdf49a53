// The WebAssembly module as the backend of lib/core.js: the calls the addon
// offers, with texts made well-formed first (a lone surrogate reads as
// U+FFFD, as the addon reads it) and bytes copied out of WebAssembly memory.
// Written without Node's modules: browsers load it too.
'use strict';

function makeWasmBackend(m) {
  // Names pass through WebAssembly memory directly: UTF-8 written in with
  // encodeInto (which writes a lone surrogate as U+FFFD), ASCII read out
  // by character codes, anything else decoded.
  const encoder = new TextEncoder();
  // A byte order mark is text like any other here: JSON texts keep theirs.
  const decoder = new TextDecoder('utf-8', { ignoreBOM: true });
  let room = 0;
  let input = 0;
  let heap = null;
  let inputView = null;
  const convertText = (handle, text) => {
    if (text.length * 3 > room) {
      room = Math.max(256, text.length * 3);
      input = m._caseconv_input(room);
      heap = null;
    }
    // Memory that grew is a new buffer: the views are made again.
    if (heap !== m.HEAPU8) {
      heap = m.HEAPU8;
      inputView = heap.subarray(input, input + room);
    }
    const size = m._caseconv_convert(handle, encoder.encodeInto(text, inputView).written);
    if (heap !== m.HEAPU8) {
      heap = m.HEAPU8;
      inputView = heap.subarray(input, input + room);
    }
    const at = m._caseconv_output();
    if (size <= 32) {
      let out = '';
      for (let i = at; i < at + size; ++i) {
        const byte = heap[i];
        if (byte >= 0x80) return decoder.decode(heap.subarray(at, at + size));
        out += String.fromCharCode(byte);
      }
      return out;
    }
    return decoder.decode(heap.subarray(at, at + size));
  };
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
    convert: convertText,
    key: (handle, key) => {
      const written = convertText(handle, key);
      return written === wellFormed(key) ? key : written;
    },
    words: (handle, text) => m.words(handle, wellFormed(text)),
    json: (handle, input, ndjson, depth, exclude, stopPaths) => {
      const binary = typeof input !== 'string';
      const bytes = binary ? input : encoder.encode(input);
      const format = m.jsonFormat(ndjson, depth, exclude.map(wellFormed), stopPaths.map(wellFormed));
      try {
        const at = m._caseconv_input(bytes.length);
        room = 0; // the input's room moved
        m.HEAPU8.set(bytes, at);
        const size = m._caseconv_json(handle, format, bytes.length);
        const out = m._caseconv_output();
        const view = m.HEAPU8.subarray(out, out + size);
        const [kind, message] = m.lastReport();
        return [binary ? view.slice() : decoder.decode(view), kind, message];
      } finally {
        m.free(format);
      }
    },
    streamNew: (handle, ndjson, depth, exclude, stopPaths) =>
      m.streamNew(handle, ndjson, depth, exclude.map(wellFormed), stopPaths.map(wellFormed)),
    streamFeed: (stream, bytes) => {
      const at = m._caseconv_input(bytes.length);
      room = 0; // the input's room moved
      m.HEAPU8.set(bytes, at);
      return outcome(m.streamFeed(stream, bytes.length), true);
    },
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
