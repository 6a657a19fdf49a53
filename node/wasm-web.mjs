// caseconv/wasm for browsers, Deno and workers: the WebAssembly build,
// compiled asynchronously. Await `ready` before the first call.
import createCaseconv from './wasm/caseconv-web.mjs';
import { makeApi, makeWasmBackend } from './wasm/core.mjs';

let api = null;
export const ready = createCaseconv().then((module) => {
  api = makeApi(makeWasmBackend(module));
  api.engine = 'wasm';
});

const call = (name) => (...args) => {
  if (api === null) throw new Error('caseconv: await ready before the first call');
  return api[name](...args);
};

export const camelCase = call('camelCase');
export const pascalCase = call('pascalCase');
export const snakeCase = call('snakeCase');
export const kebabCase = call('kebabCase');
export const constantCase = call('constantCase');
export const trainCase = call('trainCase');
export const capitalCase = call('capitalCase');
export const titleCase = call('titleCase');
export const noCase = call('noCase');
export const lowerCase = call('lowerCase');
export const upperCase = call('upperCase');
export const dotCase = call('dotCase');
export const pathCase = call('pathCase');
export const sentenceCase = call('sentenceCase');
export const screamingKebabCase = call('screamingKebabCase');
export const pascalSnakeCase = call('pascalSnakeCase');
export const flatCase = call('flatCase');
export const upperFlatCase = call('upperFlatCase');
export const convert = call('convert');
export const split = call('split');
export const convertKeys = call('convertKeys');
export const convertJson = call('convertJson');
export const jsonKeysConverter = call('jsonKeysConverter');
export const engine = 'wasm';
