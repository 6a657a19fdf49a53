// The package's API over a backend: the native addon (src/addon.cpp) or the
// WebAssembly build (src/wasm.cpp), which offer the same calls. Every rule
// (words, forms, names, keys that are data, collisions, messages) is the
// library's; what is here is the JavaScript side of it: reading options,
// walking objects, making errors.
'use strict';

// The style functions, under the names JavaScript users know, and the
// style each converts to.
const STYLE_FUNCTIONS = {
  camelCase: 'camel',
  pascalCase: 'pascal',
  snakeCase: 'snake',
  kebabCase: 'kebab',
  constantCase: 'constant',
  trainCase: 'train',
  capitalCase: 'title',
  titleCase: 'title',
  noCase: 'lower',
  lowerCase: 'lower',
  upperCase: 'upper',
  dotCase: 'dot',
  pathCase: 'path',
  sentenceCase: 'sentence',
  screamingKebabCase: 'screaming-kebab',
  pascalSnakeCase: 'pascal-snake',
  flatCase: 'flat',
  upperFlatCase: 'upper-flat',
};

const TEXT_OPTIONS = ['affixes', 'separateNumbers', 'joiner', 'acronyms', 'locale', 'stripMarks'];
const KEY_OPTIONS = [...TEXT_OPTIONS, 'depth', 'exclude', 'stopPaths'];
const JSON_OPTIONS = [...KEY_OPTIONS, 'ndjson'];

const COLLISION = 'ERR_CASECONV_COLLISION';

function typeError(message) {
  const error = new TypeError(message);
  error.code = 'ERR_INVALID_ARG_TYPE';
  return error;
}

function describe(value) {
  if (value === null) return 'null';
  if (Array.isArray(value)) return 'an array';
  return `a ${typeof value}`;
}

function stringList(name, value) {
  if (value === undefined || value === null) return [];
  if (typeof value === 'string') {
    throw typeError(`options.${name} must be an array of strings, not a single string`);
  }
  if (!Array.isArray(value) || !value.every((item) => typeof item === 'string')) {
    throw typeError(`options.${name} must be an array of strings`);
  }
  return value;
}

function optionalString(name, value) {
  if (value === undefined || value === null) return null;
  if (typeof value !== 'string') throw typeError(`options.${name} must be a string, not ${describe(value)}`);
  return value;
}

function flag(name, value) {
  if (value === undefined) return false;
  if (typeof value !== 'boolean') throw typeError(`options.${name} must be a boolean, not ${describe(value)}`);
  return value;
}

// The options object read once: unknown names and wrong types are errors.
function readOptions(options, allowed) {
  if (options === undefined || options === null) options = {};
  if (typeof options !== 'object' || Array.isArray(options)) {
    throw typeError(`options must be an object, not ${describe(options)}`);
  }
  for (const name of Object.keys(options)) {
    if (!allowed.includes(name)) throw typeError(`unknown option "${name}"`);
  }
  const depth = options.depth;
  if (depth !== undefined && depth !== null && !(Number.isInteger(depth) && depth > 0)) {
    const error = new RangeError(`options.depth must be a positive integer, not ${String(depth)}`);
    error.code = 'ERR_OUT_OF_RANGE';
    throw error;
  }
  return {
    affixes: optionalString('affixes', options.affixes),
    separateNumbers: flag('separateNumbers', options.separateNumbers),
    joiner: optionalString('joiner', options.joiner),
    acronyms: stringList('acronyms', options.acronyms),
    locale: optionalString('locale', options.locale) ?? '',
    stripMarks: flag('stripMarks', options.stripMarks),
    depth: depth ?? 0,
    exclude: stringList('exclude', options.exclude),
    stopPaths: stringList('stopPaths', options.stopPaths),
    ndjson: flag('ndjson', options.ndjson),
  };
}

function makeApi(backend) {
  // Prepared conversions by their style and options: made once, kept while
  // few. A user who converts with endless option sets drops them all now
  // and then, so the cache stays small.
  const prepared = new Map();
  const PREPARED_LIMIT = 256;

  function conversion(style, read, forKeys) {
    if (typeof style !== 'string') throw typeError(`style must be a string, not ${describe(style)}`);
    const id = JSON.stringify([style, forKeys, read.affixes, read.separateNumbers, read.joiner,
      read.acronyms, read.locale, read.stripMarks]);
    let handle = prepared.get(id);
    if (handle === undefined) {
      handle = backend.prepare(style, read.affixes, read.separateNumbers, read.joiner,
        read.acronyms, read.locale, read.stripMarks, forKeys);
      if (typeof handle === 'string') {
        const error = new RangeError(handle);
        error.code = 'ERR_CASECONV_UNKNOWN_NAME';
        throw error;
      }
      if (prepared.size >= PREPARED_LIMIT) {
        for (const old of prepared.values()) backend.free(old);
        prepared.clear();
      }
      prepared.set(id, handle);
    }
    return handle;
  }

  const plainText = readOptions(undefined, TEXT_OPTIONS);

  function text(value) {
    if (typeof value !== 'string') throw typeError(`text must be a string, not ${describe(value)}`);
    return value;
  }

  function convert(value, style, options) {
    const read = options === undefined ? plainText : readOptions(options, TEXT_OPTIONS);
    return backend.convert(conversion(style, read, false), text(value));
  }

  function split(value, options) {
    const read = options === undefined ? plainText : readOptions(options, TEXT_OPTIONS);
    return backend.words(conversion('snake', read, false), text(value));
  }

  const api = { convert, split };
  for (const [name, style] of Object.entries(STYLE_FUNCTIONS)) {
    const plain = conversion(style, plainText, false);
    api[name] = function styleFunction(value, options) {
      if (options === undefined) {
        if (typeof value !== 'string') throw typeError(`text must be a string, not ${describe(value)}`);
        return backend.convert(plain, value);
      }
      return convert(value, style, options);
    };
    Object.defineProperty(api[name], 'name', { value: name });
  }

  // -------------------------------------------------------------------------
  // Errors

  function collisionError(message) {
    const error = new Error(message);
    error.code = COLLISION;
    return error;
  }

  function outcome([output, kind, message]) {
    if (kind === 1) {
      const error = new SyntaxError(message);
      error.code = 'ERR_CASECONV_INVALID_JSON';
      throw error;
    }
    if (kind === 2) throw collisionError(message);
    return output;
  }

  // -------------------------------------------------------------------------
  // JSON texts

  function bytesIn(value) {
    if (typeof value === 'string') return { input: value, kind: 'string' };
    if (value instanceof Uint8Array) {
      return { input: value, kind: backend.isBuffer(value) ? 'buffer' : 'bytes' };
    }
    throw typeError(`text must be a string, Buffer or Uint8Array, not ${describe(value)}`);
  }

  // The output as the kind of the input: a string, a Buffer, or a plain
  // Uint8Array (which the backend's Buffer is a view of).
  function bytesOut(output, kind) {
    if (kind === 'string') return output;
    if (kind === 'buffer') return backend.isBuffer(output) ? output : backend.toBuffer(output);
    return backend.isBuffer(output) ? new Uint8Array(output.buffer, output.byteOffset, output.byteLength) : output;
  }

  function convertJson(value, style, options) {
    const read = readOptions(options, JSON_OPTIONS);
    const { input, kind } = bytesIn(value);
    const handle = conversion(style, read, true);
    const output = outcome(backend.json(handle, input, read.ndjson, read.depth, read.exclude,
      read.stopPaths));
    return bytesOut(output, kind);
  }

  // A converter fed piece by piece, for the stream: feed(bytes) and
  // finish() give the output so far, and throw what the text holds.
  function jsonKeysConverter(style, options) {
    const read = readOptions(options, JSON_OPTIONS);
    const handle = conversion(style, read, true);
    const stream = backend.streamNew(handle, read.ndjson, read.depth, read.exclude, read.stopPaths);
    return {
      feed: (bytes) => outcome(backend.streamFeed(stream, bytes)),
      finish: () => outcome(backend.streamFinish(stream)),
      free: () => backend.free(stream),
    };
  }

  // -------------------------------------------------------------------------
  // Keys of objects

  function isPlainObject(value) {
    if (value === null || typeof value !== 'object') return false;
    const prototype = Object.getPrototypeOf(value);
    return prototype === Object.prototype || prototype === null;
  }

  function isContainer(value) {
    return Array.isArray(value) || isPlainObject(value);
  }

  function emptyLike(source) {
    if (Array.isArray(source)) return [];
    return Object.getPrototypeOf(source) === null ? Object.create(null) : {};
  }

  // Sets a key as an own property: "__proto__" included, which a plain
  // assignment would take for the prototype.
  function put(target, key, value) {
    if (key === '__proto__') {
      Object.defineProperty(target, key, { value, writable: true, enumerable: true, configurable: true });
    } else {
      target[key] = value;
    }
  }

  function copySymbols(source, target) {
    for (const symbol of Object.getOwnPropertySymbols(source)) {
      if (Object.prototype.propertyIsEnumerable.call(source, symbol)) target[symbol] = source[symbol];
    }
  }

  // A container is remembered with its copy once it is seen to hold a
  // container, before that one is opened: one reached again (shared, or
  // holding itself) is copied once, and a tree of shared parts costs what
  // its distinct parts cost. A container of plain values only is copied
  // each time it is reached, which costs what reading it costs; remembering
  // every container would cost more than the walk itself.
  function remember(frame, copies, context) {
    if (frame.kept) return;
    frame.kept = true;
    if (context === undefined) {
      copies.set(frame.source, frame.copy);
      return;
    }
    let byContext = copies.get(frame.source);
    if (byContext === undefined) copies.set(frame.source, (byContext = new Map()));
    byContext.set(frame.context, frame.copy);
  }

  // Where a collision was found, on its way out of the walk: the steps from
  // the root (each a container's index or key, and whether what it holds is
  // an array), then the keys of the object up to the second of the two.
  class Collided {
    constructor(keys, upto) {
      this.steps = [];
      this.keys = keys;
      this.upto = upto;
    }
  }

  // The walk where every key converts alike wherever it is (no depth,
  // exclude or stop paths): each distinct key is converted once. Two keys of
  // one object can become one only where two distinct keys of the whole
  // walk become one text; only those are looked for in the copy, and the
  // library then names the collision (collide below). Containers nest by
  // recursion to a depth, and deeper by a stack of the walk's own.
  function keysEverywhere(root, handle, read) {
    // Each key met: what it becomes, and whether another key becomes that
    // too. A walk of endless distinct keys starts the table again now and
    // then, so it stays small.
    const seen = new Map();
    const sources = new Map();
    const SEEN_LIMIT = 1 << 16;
    const entryOf = (key) => {
      if (seen.size >= SEEN_LIMIT) {
        seen.clear();
        sources.clear();
      }
      const to = backend.key(handle, key);
      const entry = { to, shared: false };
      const first = sources.get(to);
      if (first === undefined) {
        sources.set(to, entry);
      } else {
        first.shared = true;
        entry.shared = true;
      }
      seen.set(key, entry);
      return entry;
    };
    // Containers that hold containers, by their copies (see remember).
    const copies = new Map();
    const RECURSION = 400;

    function copyOf(source, depth) {
      if (depth === RECURSION) return copyDeep(source);
      const copy = emptyLike(source);
      let kept = false;
      if (Array.isArray(source)) {
        for (let i = 0; i < source.length; ++i) {
          const value = source[i];
          if (!isContainer(value)) {
            copy.push(value);
            continue;
          }
          if (!kept) kept = copies.set(source, copy) !== undefined;
          const made = copies.get(value);
          if (made !== undefined) {
            copy.push(made);
            continue;
          }
          try {
            copy.push(copyOf(value, depth + 1));
          } catch (error) {
            if (error instanceof Collided) error.steps.unshift({ index: i, key: null, isArray: Array.isArray(value) });
            throw error;
          }
        }
        return copy;
      }
      const keys = Object.keys(source);
      for (let i = 0; i < keys.length; ++i) {
        const key = keys[i];
        const entry = seen.get(key) ?? entryOf(key);
        if (entry.shared && Object.prototype.hasOwnProperty.call(copy, entry.to)) throw new Collided(keys, i);
        const value = source[key];
        if (!isContainer(value)) {
          put(copy, entry.to, value);
          continue;
        }
        if (!kept) kept = copies.set(source, copy) !== undefined;
        const made = copies.get(value);
        if (made !== undefined) {
          put(copy, entry.to, made);
          continue;
        }
        try {
          put(copy, entry.to, copyOf(value, depth + 1));
        } catch (error) {
          if (error instanceof Collided) error.steps.unshift({ index: 0, key, isArray: Array.isArray(value) });
          throw error;
        }
      }
      copySymbols(source, copy);
      return copy;
    }

    // The same, for what lies deeper than recursion goes.
    function copyDeep(root) {
      const stack = [];
      const open = (source) => {
        const copy = emptyLike(source);
        stack.push({ source, copy, keys: Array.isArray(source) ? null : Object.keys(source), next: 0, kept: false });
        return copy;
      };
      const childOf = (value) => {
        if (!isContainer(value)) return value;
        remember(stack[stack.length - 1], copies);
        const made = copies.get(value);
        return made !== undefined ? made : open(value);
      };
      const result = open(root);
      while (stack.length > 0) {
        const frame = stack[stack.length - 1];
        const { source, copy, keys } = frame;
        if (keys === null) {
          if (frame.next === source.length) {
            stack.pop();
            continue;
          }
          copy.push(childOf(source[frame.next++]));
          continue;
        }
        if (frame.next === keys.length) {
          copySymbols(source, copy);
          stack.pop();
          continue;
        }
        const key = keys[frame.next++];
        const entry = seen.get(key) ?? entryOf(key);
        if (entry.shared && Object.prototype.hasOwnProperty.call(copy, entry.to)) {
          const collided = new Collided(keys, frame.next - 1);
          for (let level = 1; level < stack.length; ++level) {
            const parent = stack[level - 1];
            collided.steps.push({
              index: parent.next - 1,
              key: parent.keys === null ? null : parent.keys[parent.next - 1],
              isArray: stack[level].keys === null,
            });
          }
          throw collided;
        }
        put(copy, entry.to, childOf(source[key]));
      }
      return result;
    }

    try {
      return copyOf(root, 0);
    } catch (error) {
      if (error instanceof Collided) collide(root, error, handle, read);
      throw error;
    }
  }

  // Throws the collision the walk found, as the library's key walk names
  // it: the steps to that object and its keys up to the collision, replayed.
  function collide(root, collided, handle, read) {
    const walk = backend.walkNew(handle, read.depth, read.exclude, read.stopPaths);
    try {
      backend.walkBegin(walk, Array.isArray(root), 0);
      for (const step of collided.steps) {
        if (step.key === null) {
          backend.walkBegin(walk, step.isArray, step.index);
        } else {
          backend.walkKey(walk, step.key);
          backend.walkBegin(walk, step.isArray, 0);
        }
      }
      for (let k = 0; k <= collided.upto; ++k) {
        if (backend.walkKey(walk, collided.keys[k]) === undefined) {
          throw collisionError(backend.walkCollision(walk));
        }
      }
    } finally {
      backend.free(walk);
    }
    // The library finds every collision JavaScript does; a pair it reads as
    // one text only (lone surrogates) is named here.
    throw collisionError('keys that become one');
  }

  // The walk where keys convert by where they are: the library's key walk
  // is told each step.
  function keysByPlace(root, handle, read) {
    const walk = backend.walkNew(handle, read.depth, read.exclude, read.stopPaths);
    try {
      // A container met twice is copied once for each context its keys
      // convert in.
      const copies = new Map();
      const stack = [];
      const open = (source, index, context) => {
        const isArray = Array.isArray(source);
        const copy = emptyLike(source);
        backend.walkBegin(walk, isArray, index);
        stack.push({ source, copy, keys: isArray ? null : Object.keys(source), next: 0, kept: false, context });
        return copy;
      };
      const childOf = (value, index) => {
        if (!isContainer(value)) return value;
        const parent = stack[stack.length - 1];
        remember(parent, copies, parent.context);
        const context = backend.walkContext(walk);
        const seen = copies.get(value)?.get(context);
        return seen !== undefined ? seen : open(value, index, context);
      };
      const result = open(root, 0, backend.walkContext(walk));
      while (stack.length > 0) {
        const frame = stack[stack.length - 1];
        const { source, copy, keys } = frame;
        const size = keys === null ? source.length : keys.length;
        if (frame.next === size) {
          if (keys !== null) copySymbols(source, copy);
          backend.walkEnd(walk);
          stack.pop();
          continue;
        }
        const at = frame.next++;
        if (keys === null) {
          copy.push(childOf(source[at], at));
          continue;
        }
        const key = keys[at];
        const to = backend.walkKey(walk, key);
        if (to === undefined) throw collisionError(backend.walkCollision(walk));
        put(copy, to, childOf(source[key], 0));
      }
      return result;
    } finally {
      backend.free(walk);
    }
  }

  function convertKeys(value, style, options) {
    const read = readOptions(options, KEY_OPTIONS);
    const handle = conversion(style, read, true);
    if (!isContainer(value)) return value;
    const everywhere = read.depth === 0 && read.exclude.length === 0 && read.stopPaths.length === 0;
    return everywhere ? keysEverywhere(value, handle, read) : keysByPlace(value, handle, read);
  }

  Object.assign(api, {
    convertKeys,
    convertJson,
    jsonKeysConverter,
    styles: backend.names.split(', '),
  });
  return api;
}

module.exports = { makeApi, STYLE_FUNCTIONS };
