// caseconv/wasm in Node, as an ES module: the same objects as wasm.js.
import caseconv from './wasm.js';

export const {
  camelCase, pascalCase, snakeCase, kebabCase, constantCase, trainCase, capitalCase, titleCase,
  noCase, lowerCase, upperCase, dotCase, pathCase, sentenceCase, screamingKebabCase,
  pascalSnakeCase, flatCase, upperFlatCase, convert, split, convertKeys, convertJson,
  jsonKeysConverter, jsonKeysStream, styles, engine, ready,
} = caseconv;
export default caseconv;
