// What a project writes without a library, for the benchmark to be measured
// against: words by a regular expression (acronyms, capitalised and lower-
// case words, digits), camel case from them, a deep key walk that memoises
// each key's result, and JSON texts through JSON.parse and JSON.stringify.
'use strict';

const WORDS = /[A-Z]+(?![a-z])|[A-Z]?[a-z]+|[0-9]+/g;

function camelCase(text) {
  const words = text.match(WORDS);
  if (words === null) return '';
  let out = words[0].toLowerCase();
  for (let i = 1; i < words.length; ++i) {
    const word = words[i];
    out += word[0].toUpperCase() + word.slice(1).toLowerCase();
  }
  return out;
}

const memo = new Map();
function camelKey(key) {
  let out = memo.get(key);
  if (out === undefined) {
    // Keys that are data (leading underscores, no letter) are kept, as
    // caseconv keeps them; none is in the benchmark's payload.
    out = /[A-Za-z]/.test(key) ? camelCase(key) : key;
    memo.set(key, out);
  }
  return out;
}

function convertKeys(value) {
  if (Array.isArray(value)) return value.map(convertKeys);
  if (value === null || typeof value !== 'object') return value;
  const out = {};
  for (const key of Object.keys(value)) out[camelKey(key)] = convertKeys(value[key]);
  return out;
}

function convertJson(text) {
  let out = '';
  for (const line of text.split('\n')) {
    if (line !== '') out += JSON.stringify(convertKeys(JSON.parse(line))) + '\n';
  }
  return out;
}

module.exports = { camelCase, convertKeys, convertJson };
