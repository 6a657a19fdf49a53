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
  // Room for input in WebAssembly memory, and a view of it, made again
  // where the room moved or memory grew.
  let room = 0;
  let input = 0;
  let heap = null;
  let inputView = null;
  const inputRoom = (size) => {
    if (size > room) {
      room = Math.max(256, size);
      input = m._caseconv_input(room);
      heap = null;
    }
    if (heap !== m.HEAPU8) {
      heap = m.HEAPU8;
      inputView = heap.subarray(input, input + room);
    }
    return inputView;
  };
  const writeInput = (bytes) => {
    inputRoom(bytes.length).set(bytes);
    return bytes.length;
  };
  const convertText = (handle, text) => {
    const size = m._caseconv_convert(handle, encoder.encodeInto(text, inputRoom(text.length * 3)).written);
    const at = m._caseconv_output();
    const out = m.HEAPU8;
    if (size <= 32) {
      let ascii = '';
      for (let i = at; i < at + size; ++i) {
        const byte = out[i];
        if (byte >= 0x80) return decoder.decode(out.subarray(at, at + size));
        ascii += String.fromCharCode(byte);
      }
      return ascii;
    }
    return decoder.decode(out.subarray(at, at + size));
  };
  const wellFormed = (text) => (text.isWellFormed === undefined || text.isWellFormed() ? text : text.toWellFormed());
  // A stream's output is a view of WebAssembly memory: copied out at once.
  const copied = (result) => {
    result[0] = result[0].slice();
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
        const size = m._caseconv_json(handle, format, writeInput(bytes));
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
    streamFeed: (stream, bytes) => copied(m.streamFeed(stream, writeInput(bytes))),
    streamFinish: (stream) => copied(m.streamFinish(stream)),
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
    walkContext: (walk) => latin1(m.walkContext(walk)),
    free: (handle) => m.free(handle),
    isBuffer: (value) => typeof Buffer !== 'undefined' && Buffer.isBuffer(value),
    toBuffer: (bytes) => Buffer.from(bytes.buffer, bytes.byteOffset, bytes.byteLength),
  };
}

module.exports = { makeWasmBackend };
