#!/usr/bin/env node
// The package against plain JavaScript, side by side in one process:
// medians of interleaved rounds, so that a noisy machine slows both alike.
//
//   node node/bench/run.js [MEGABYTES]      (default 50)
//
// The baseline is what a JavaScript project writes without a library: a
// regular expression that finds words (the usual acronym, word and digit
// pattern), a memoised deep key walk with it, and JSON.parse, the walk and
// JSON.stringify for JSON texts (baseline.js). Both run on the same inputs;
// outputs are compared before anything is timed.
'use strict';
const path = require('node:path');
const baseline = require('./baseline.js');

const packageDir = path.resolve(process.env.CASECONV_PACKAGE || path.join(__dirname, '..'));
const native = require(path.join(packageDir, 'index.js'));
const wasm = require(path.join(packageDir, 'wasm.js'));
const megabytes = Number(process.argv[2] || 50);
const rounds = Number(process.env.ROUNDS || 5);

function time(run) {
  const start = process.hrtime.bigint();
  run();
  return Number(process.hrtime.bigint() - start) / 1e6;
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// Each contender once per round, in turn; the medians in ms.
function race(contenders) {
  const times = contenders.map(() => []);
  for (let round = 0; round < rounds; ++round) {
    contenders.forEach(([, run], i) => times[i].push(time(run)));
  }
  return contenders.map(([name], i) => [name, median(times[i])]);
}

function report(title, results, baseName) {
  const base = results.find(([name]) => name === baseName)[1];
  console.log(`\n${title}`);
  for (const [name, ms] of results) {
    console.log(`  ${name.padEnd(34)} ${ms.toFixed(1).padStart(9)} ms   ${(base / ms).toFixed(2).padStart(6)} x`);
  }
}

// Identifiers as payloads and schemas hold them: snake, camel, kebab,
// constant, with acronyms and digits.
function identifiers(count) {
  const words = ['user', 'id', 'name', 'http', 'server', 'created', 'at', 'zip', 'code', 'url', 'xml', 'request', 'v2', 'item', 'total', 'amount'];
  let seed = 7;
  const random = (n) => Math.floor(((seed = (seed * 48271) % 2147483647) / 2147483647) * n);
  const forms = [
    (w) => w.join('_'),
    (w) => w[0] + w.slice(1).map((x) => x[0].toUpperCase() + x.slice(1)).join(''),
    (w) => w.join('-'),
    (w) => w.join('_').toUpperCase(),
    (w) => w.map((x) => (x.length <= 4 ? x.toUpperCase() : x[0].toUpperCase() + x.slice(1))).join(''),
  ];
  return Array.from({ length: count }, () => {
    const picked = Array.from({ length: 1 + random(4) }, () => words[random(words.length)]);
    return forms[random(forms.length)](picked);
  });
}

function ndjson(targetBytes, extra) {
  // Names without digits: the baseline's pattern splits at them, caseconv's
  // does not (v2Item stays one word's worth).
  const names = identifiers(2000).map((name) => name.toLowerCase().replace(/-/g, '_')).filter((name) => !/[0-9]/.test(name)).slice(0, 400);
  const lines = [];
  let size = 0;
  for (let i = 0; size < targetBytes; ++i) {
    const record = {
      [names[i % 400]]: i,
      user_profile: { first_name: 'Ada', last_name: 'Lovelace' + extra, zip_code: String(10000 + (i % 9000)) },
      order_items: [{ item_id: i, unit_price: 9.5, item_name: 'pen' }, { item_id: i + 1, unit_price: 2, item_name: 'ink' }],
      created_at: '2026-12-31T00:00:00Z',
      is_active: i % 2 === 0,
    };
    const line = JSON.stringify(record);
    lines.push(line);
    size += line.length + 1;
  }
  return lines.join('\n') + '\n';
}

function check(name, a, b) {
  if (a !== b) throw new Error(`${name}: outputs differ`);
}

const names = identifiers(1000000);
let sink = 0;
const perCall = (convert) => () => {
  for (let i = 0; i < names.length; ++i) sink += convert(names[i]).length;
};
for (const name of names) check(`camelCase(${name})`, native.camelCase(name), baseline.camelCase(name));
report(`one camelCase call per identifier, ${names.length} identifiers`, race([
  ['regular expression (baseline)', perCall(baseline.camelCase)],
  ['caseconv, addon', perCall(native.camelCase)],
  ['caseconv, WebAssembly', perCall(wasm.camelCase)],
]), 'regular expression (baseline)');

for (const [label, extra] of [['ASCII', ''], ['with one non-Latin-1 character (two-byte text)', '\u0100']]) {
  const text = ndjson(megabytes * 1e6, extra);
  const bytes = Buffer.from(text);
  check('convertJson', native.convertJson(text, 'camel'), baseline.convertJson(text));
  check('convertJson (wasm)', wasm.convertJson(text, 'camel'), baseline.convertJson(text));
  report(`JSON keys to camel, ${(bytes.length / 1e6).toFixed(0)} MB of NDJSON, ${label}`, race([
    ['JSON.parse + walk + stringify', () => { sink += baseline.convertJson(text).length; }],
    ['caseconv convertJson, string', () => { sink += native.convertJson(text, 'camel').length; }],
    ['caseconv convertJson, Buffer', () => { sink += native.convertJson(bytes, 'camel').length; }],
    ['WebAssembly convertJson, string', () => { sink += wasm.convertJson(text, 'camel').length; }],
  ]), 'JSON.parse + walk + stringify');
  if (extra !== '') continue;
  const parsed = text.split('\n').filter(Boolean).map((line) => JSON.parse(line));
  check('convertKeys', JSON.stringify(native.convertKeys(parsed, 'camel')), JSON.stringify(baseline.convertKeys(parsed)));
  report(`convertKeys to camel on the parsed payload (${parsed.length} objects)`, race([
    ['memoised deep walk (baseline)', () => { sink += baseline.convertKeys(parsed).length; }],
    ['caseconv convertKeys, addon', () => { sink += native.convertKeys(parsed, 'camel').length; }],
    ['caseconv convertKeys, WebAssembly', () => { sink += wasm.convertKeys(parsed, 'camel').length; }],
  ]), 'memoised deep walk (baseline)');
}
if (sink === 0) console.log('');
