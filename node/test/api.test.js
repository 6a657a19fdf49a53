// The package's API under both engines: the shared key cases, the style
// tables of docs/styles.md, keys of objects that are more than JSON, JSON
// texts as the tool writes them, the stream, and errors.
'use strict';
const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { test, describe } = require('node:test');
const { packageDir, engines, keyCases, styleRows, camelOptions } = require('./support.js');

for (const [engineName, caseconv] of engines()) {
  describe(`${engineName}`, () => {
    test('loads the engine it names', () => {
      assert.equal(caseconv.engine, engineName);
    });

    test('the shared key cases, as JSON texts and as objects', () => {
      for (const testCase of keyCases()) {
        const options = camelOptions(testCase.options);
        const context = `${testCase.name}`;
        if (testCase.error !== undefined) {
          const malformed = !testCase.error.includes('both become');
          assert.throws(() => caseconv.convertJson(testCase.input, testCase.style, options), (error) => {
            assert.equal(error.message, `${testCase.at}: ${testCase.error}`, context);
            assert.equal(error instanceof SyntaxError, malformed, context);
            assert.equal(error.code, malformed ? 'ERR_CASECONV_INVALID_JSON' : 'ERR_CASECONV_COLLISION', context);
            return true;
          });
        } else {
          assert.equal(caseconv.convertJson(testCase.input, testCase.style, options), testCase.output, context);
          const bytes = caseconv.convertJson(Buffer.from(testCase.input), testCase.style, options);
          assert.ok(Buffer.isBuffer(bytes), context);
          assert.equal(bytes.toString(), testCase.output, context);
        }
        if (testCase.text_only) continue;
        const tree = JSON.parse(testCase.input);
        if (testCase.error !== undefined) {
          assert.throws(() => caseconv.convertKeys(tree, testCase.style, options), (error) => {
            assert.equal(error.message, `${testCase.path}: ${testCase.error}`, context);
            assert.equal(error.code, 'ERR_CASECONV_COLLISION', context);
            return true;
          });
        } else {
          // Keys in order, too.
          assert.equal(JSON.stringify(caseconv.convertKeys(tree, testCase.style, options)),
            JSON.stringify(JSON.parse(testCase.output)), context);
        }
      }
    });

    test('the style tables, by name and by function', () => {
      const functionOf = {};
      for (const [name, style] of Object.entries(require(path.join(packageDir, 'lib', 'core.js')).STYLE_FUNCTIONS)) {
        functionOf[style] ??= name;
      }
      let checked = 0;
      for (const { input, style, expected } of styleRows()) {
        assert.equal(caseconv.convert(input, style), expected, `${style}(${input})`);
        assert.equal(caseconv[functionOf[style]](input), expected, `${functionOf[style]}(${input})`);
        ++checked;
      }
      assert.ok(checked > 100, `${checked} cells`);
      assert.equal(caseconv.capitalCase('rock \'n\' roll'), 'Rock N Roll');
      assert.equal(caseconv.noCase('XMLHttpRequest'), 'xml http request');
    });

    test('options, words, and the names of every style', () => {
      assert.equal(caseconv.snakeCase('addressLine1', { separateNumbers: true }), 'address_line_1');
      assert.equal(caseconv.snakeCase('XMLHttpRequest', { joiner: '::' }), 'xml::http::request');
      assert.equal(caseconv.pascalCase('http_server', { acronyms: ['ID', 'HTTP'] }), 'HTTPServer');
      assert.equal(caseconv.constantCase('istanbul', { locale: 'tr' }), 'İSTANBUL');
      assert.equal(caseconv.snakeCase('Côte d\'Ivoire', { stripMarks: true }), 'cote_d_ivoire');
      assert.equal(caseconv.snakeCase('__init__', { affixes: '_' }), '__init__');
      assert.equal(caseconv.convert('foo_bar', 'studly'), 'FooBar');
      assert.equal(caseconv.convert('foo_bar', 'SCREAMING-KEBAB-CASE'), 'FOO-BAR');
      assert.deepEqual(caseconv.split('XMLHttpRequest_v2'), ['XML', 'Http', 'Request', 'v2']);
      assert.deepEqual(caseconv.split('addressLine1', { separateNumbers: true }), ['address', 'Line', '1']);
      assert.deepEqual(caseconv.split('a\uD800b'), ['a\uFFFDb']);
      assert.equal(caseconv.snakeCase('a\uD800B'), 'a\uFFFDb');
      assert.deepEqual(caseconv.styles.slice(0, 3), ['snake', 'kebab', 'constant']);
    });

    test('wrong arguments are TypeErrors and RangeErrors that say what was wrong', () => {
      const cases = [
        [() => caseconv.camelCase(1), TypeError, 'text must be a string, not a number'],
        [() => caseconv.convert('a', 1), TypeError, 'style must be a string, not a number'],
        [() => caseconv.camelCase('a', { acronym: ['ID'] }), TypeError, 'unknown option "acronym"'],
        [() => caseconv.camelCase('a', { acronyms: 'ID' }), TypeError,
          'options.acronyms must be an array of strings, not a single string'],
        [() => caseconv.camelCase('a', { stripMarks: 1 }), TypeError, 'options.stripMarks must be a boolean, not a number'],
        [() => caseconv.camelCase('a', { depth: 1 }), TypeError, 'unknown option "depth"'],
        [() => caseconv.convertKeys({}, 'camel', { depth: 0 }), RangeError, 'options.depth must be a positive integer, not 0'],
        [() => caseconv.convertJson(5, 'camel'), TypeError, 'text must be a string, Buffer or Uint8Array, not a number'],
        [() => caseconv.convert('a', 'camle'), RangeError, /^unknown style "camle"; did you mean "camel"\?/],
        [() => caseconv.convert('a', 'camel', { locale: 'xx' }), RangeError, /^unknown locale "xx"/],
        [() => caseconv.convert('a', 'studly', { joiner: '-' }), RangeError, /studly/],
      ];
      for (const [call, type, message] of cases) {
        assert.throws(call, (error) => {
          assert.ok(error instanceof type, `${error.name}: ${error.message}`);
          if (typeof message === 'string') assert.equal(error.message, message);
          else assert.match(error.message, message);
          return true;
        });
      }
    });

    test('keys of objects that are more than JSON', () => {
      const date = new Date(0);
      const map = new Map([['a_b', 1]]);
      class Point { constructor() { this.x_y = 1; } }
      const point = new Point();
      const bytes = Buffer.from('a_b');
      const symbol = Symbol('kept');
      const source = { created_at: date, the_map: map, a_point: point, raw_bytes: bytes, [symbol]: 'symbol value' };
      Object.defineProperty(source, '__proto__', { value: { inner_key: 1 }, enumerable: true, configurable: true, writable: true });
      source.__proto__x = 2;
      const out = caseconv.convertKeys(source, 'camel');
      assert.equal(out.createdAt, date);
      assert.equal(out.theMap, map);
      assert.equal(out.aPoint, point);
      assert.equal(out.rawBytes, bytes);
      assert.equal(out[symbol], 'symbol value');
      assert.equal(Object.getPrototypeOf(out), Object.prototype);
      assert.ok(Object.prototype.hasOwnProperty.call(out, '__proto__'));
      assert.deepEqual(Object.keys(out.__proto__), ['innerKey']);
      assert.equal(out.__protoX, 2);
      // An object without a prototype stays one; values that are no
      // container come back as they are.
      const bare = Object.assign(Object.create(null), { a_b: 1 });
      assert.equal(Object.getPrototypeOf(caseconv.convertKeys(bare, 'camel')), null);
      assert.equal(caseconv.convertKeys(date, 'camel'), date);
      assert.equal(caseconv.convertKeys('a_b', 'camel'), 'a_b');
      // "toString" is no key of an empty object: no collision with the prototype's.
      assert.deepEqual(caseconv.convertKeys({ to_string: 1 }, 'camel'), { toString: 1 });
    });

    test('shared parts that hold more stay shared, one that holds itself is copied, in both walks', () => {
      for (const options of [{}, { exclude: ['\u0000none'] }]) {
        const leaf = { inner_key: 1 };
        const shared = { holds_list: [leaf] };
        const source = { first_one: shared, second_one: shared, list_of: [shared], leaf_a: leaf, leaf_b: leaf };
        source.self_ref = source;
        const out = caseconv.convertKeys(source, 'camel', options);
        assert.equal(out.firstOne, out.secondOne);
        assert.equal(out.listOf[0], out.firstOne);
        assert.equal(out.selfRef, out);
        assert.notEqual(out.firstOne, shared);
        // Plain values only: copied where reached.
        assert.deepEqual(out.leafA, { innerKey: 1 });
        assert.deepEqual(out.leafB, { innerKey: 1 });
        // Forty levels of two references to the level below: 2^40 paths,
        // forty distinct parts.
        let dag = { bottom_key: 1 };
        for (let i = 0; i < 40; ++i) dag = { left_side: dag, right_side: dag };
        let copy = caseconv.convertKeys(dag, 'camel', options);
        for (let i = 0; i < 39; ++i) {
          assert.equal(copy.leftSide, copy.rightSide);
          copy = copy.leftSide;
        }
        assert.deepEqual(copy, { leftSide: { bottomKey: 1 }, rightSide: { bottomKey: 1 } });
      }
    });

    test('nesting of any depth is walked without recursion', () => {
      const depth = 200000;
      let source = { leaf_key: 1 };
      for (let i = 0; i < depth; ++i) source = i % 2 ? { next_one: source } : [source];
      for (const options of [{}, { exclude: ['\u0000none'] }]) {
        let out = caseconv.convertKeys(source, 'camel', options);
        let steps = 0;
        while (!('leafKey' in out)) {
          out = Array.isArray(out) ? out[0] : out.nextOne;
          ++steps;
        }
        assert.equal(steps, depth);
      }
      const json = '['.repeat(depth) + '{"a_b":1}' + ']'.repeat(depth);
      assert.equal(caseconv.convertJson(json, 'camel'), json.replace('a_b', 'aB'));
    });

    test('the walk for every key and the walk by place agree', () => {
      // Random trees of keys in many styles, some that collide.
      let seed = 12345;
      const random = (n) => Math.floor(((seed = (seed * 48271) % 2147483647) / 2147483647) * n);
      const words = ['user', 'ID', 'http', 'Server', '_', '$', '2', 'é', 'x', ''];
      const key = () => Array.from({ length: 1 + random(3) }, () => words[random(words.length)]).join(['_', '-', ''][random(3)]);
      const tree = (level) => {
        if (level > 3 || random(3) === 0) return random(2) ? null : 'v';
        if (random(4) === 0) return Array.from({ length: random(3) }, () => tree(level + 1));
        const object = {};
        for (let i = random(8); i > 0; --i) object[key()] = tree(level + 1);
        return object;
      };
      const attempt = (options, source) => {
        try {
          return JSON.stringify(caseconv.convertKeys(source, 'snake', options));
        } catch (error) {
          return `${error.code}: ${error.message}`;
        }
      };
      let collisions = 0;
      for (let i = 0; i < 400; ++i) {
        const source = tree(0);
        const everywhere = attempt({}, source);
        assert.equal(attempt({ exclude: ['\u0000none'] }, source), everywhere);
        if (everywhere.startsWith('ERR_CASECONV_COLLISION')) ++collisions;
      }
      assert.ok(collisions > 10, `${collisions} collisions`);
    });

    test('JSON texts: Uint8Array in, Uint8Array out; NDJSON; a collision after a fault', () => {
      const bytes = new Uint8Array(Buffer.from('{"a_b":1}'));
      const out = caseconv.convertJson(bytes, 'camel');
      assert.ok(out instanceof Uint8Array && !Buffer.isBuffer(out));
      assert.equal(Buffer.from(out).toString(), '{"aB":1}');
      assert.throws(() => caseconv.convertJson('{"a_b":1}\n{"c_d":\n', 'camel', { ndjson: true }),
        { name: 'SyntaxError', message: /^2:/ });
      assert.equal(caseconv.convertJson('\uFEFF{"a_b":1}', 'camel'), '\uFEFF{"aB":1}');
      // What comes first is named, as in every host.
      assert.throws(() => caseconv.convertJson('{"a_b":1,"aB":2}\n{"x":', 'camel'),
        { code: 'ERR_CASECONV_COLLISION', message: '1:10: keys "a_b" and "aB" both become "aB"' });
    });

    test('the stream gives what convertJson gives for the whole, in pieces cut anywhere', async () => {
      const { Readable } = require('node:stream');
      const { text } = require('node:stream/consumers');
      const lines = [];
      for (let i = 0; i < 2000; ++i) lines.push(JSON.stringify({ [`key_${i % 50}_name`]: { inner_value: i, 'é_x': [i] } }));
      const input = Buffer.from(lines.join('\n') + '\n');
      const whole = caseconv.convertJson(input, 'camel').toString();
      for (const size of [1, 7, 4096, input.length]) {
        const pieces = [];
        for (let at = 0; at < input.length; at += size) pieces.push(input.subarray(at, at + size));
        const streamed = await text(Readable.from(pieces).pipe(caseconv.jsonKeysStream('camel')));
        assert.equal(streamed, whole, `pieces of ${size}`);
      }
      const failure = (input2) => new Promise((resolve) => {
        const stream = caseconv.jsonKeysStream('snake');
        stream.on('error', resolve);
        stream.on('data', () => {});
        stream.end(input2);
      });
      const collision = await failure('{"userId":1,"user_id":2}');
      assert.equal(collision.code, 'ERR_CASECONV_COLLISION');
      assert.equal(collision.message, '1:13: keys "userId" and "user_id" both become "user_id"');
      const malformed = await failure('{"a":');
      assert.ok(malformed instanceof SyntaxError);
      assert.equal(malformed.message, '1:6: the input ends inside a text');
    });
  });
}

test('worker threads at once give what one thread gives', async () => {
  const { Worker } = require('node:worker_threads');
  const script = `
    const { parentPort, workerData } = require('node:worker_threads');
    const caseconv = require(workerData.entry);
    const out = [];
    for (let i = 0; i < 20000; ++i) out.push(caseconv.camelCase('user_name_' + (i % 500)) + caseconv.snakeCase('HTTPServer' + i));
    out.push(JSON.stringify(caseconv.convertKeys({ a_b: [{ c_d: 1 }] }, 'camel')));
    out.push(caseconv.convertJson('{"e_f":{"g_h":2}}', 'pascal'));
    parentPort.postMessage(out.join(','));
  `;
  for (const entry of ['index.js', 'wasm.js']) {
    const run = () => new Promise((resolve, reject) => {
      const worker = new Worker(script, { eval: true, workerData: { entry: path.join(packageDir, entry) } });
      worker.on('message', resolve);
      worker.on('error', reject);
    });
    const results = await Promise.all(Array.from({ length: 4 }, run));
    const alone = await run();
    for (const result of results) assert.equal(result, alone, entry);
  }
});

test('without the addon the package says so once and gives the same results', () => {
  const script = `
    const c = require(${JSON.stringify(packageDir)});
    for (let i = 0; i < 3; ++i) c.camelCase('a_b');
    process.stdout.write(c.engine + ' ' + c.camelCase('foo_bar') + ' ' + c.convertJson('{"a_b":1}', 'kebab'));
  `;
  const run = spawnSync(process.execPath, ['-e', script], { env: { ...process.env, CASECONV_FORCE_WASM: '1' }, encoding: 'utf8' });
  assert.equal(run.status, 0, run.stderr);
  assert.equal(run.stdout, 'wasm fooBar {"a-b":1}');
  const warnings = run.stderr.split('\n').filter((line) => line.includes('caseconv'));
  assert.equal(warnings.length, 1, run.stderr);
  assert.match(warnings[0], /WebAssembly build/);
});

test('the ES module entries give the CommonJS objects', () => {
  const script = `
    import * as esm from ${JSON.stringify(path.join(packageDir, 'index.mjs'))};
    import * as wasm from ${JSON.stringify(path.join(packageDir, 'wasm.mjs'))};
    import { createRequire } from 'node:module';
    const cjs = createRequire(import.meta.url)(${JSON.stringify(packageDir)});
    await wasm.ready;
    const missing = Object.keys(cjs).filter((name) => !(name in esm));
    process.stdout.write([esm.camelCase('a_b'), wasm.snakeCase('aB'), missing.join()].join(' '));
  `;
  const run = spawnSync(process.execPath, ['--input-type=module', '-e', script], { encoding: 'utf8' });
  assert.equal(run.status, 0, run.stderr);
  assert.equal(run.stdout, 'aB a_b ');
});

test('convertJson writes what the tool writes, byte for byte', (t) => {
  const tool = process.env.CASECONV_TOOL;
  if (!tool) return t.skip('CASECONV_TOOL names no tool');
  const lines = [];
  for (let i = 0; i < 3000; ++i) {
    lines.push(JSON.stringify({ [`userId${i % 97}`]: i, nested_items: [{ 'Ünïcode_Key': 'a_b', _id: i, '4.2': null }], 'x-y': { 'a b': true } }));
  }
  const input = Buffer.from(lines.join('\n') + '\n');
  const folder = fs.mkdtempSync(path.join(require('node:os').tmpdir(), 'caseconv-node-'));
  try {
    const file = path.join(folder, 'in.ndjson');
    fs.writeFileSync(file, input);
    for (const style of ['camel', 'snake', 'Train-Case']) {
      const run = spawnSync(tool, ['-k', style, file]);
      assert.equal(run.status, 0, String(run.stderr));
      for (const [, caseconv] of engines()) {
        assert.ok(caseconv.convertJson(input, style).equals(run.stdout), style);
      }
    }
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
});

