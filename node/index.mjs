// The ES module entry: the same objects as the CommonJS one.
import caseconv from './index.js';

export const {
  camelCase, pascalCase, snakeCase, kebabCase, constantCase, trainCase, capitalCase, titleCase,
  noCase, lowerCase, upperCase, dotCase, pathCase, sentenceCase, screamingKebabCase,
  pascalSnakeCase, flatCase, upperFlatCase, convert, split, convertKeys, convertJson,
  jsonKeysConverter, jsonKeysStream, styles, engine,
} = caseconv;
export default caseconv;
