// caseconv for Node.js. Results are typed to the letter where TypeScript can
// follow the rules (ASCII names, no options that change words): see
// types.d.ts.
import type { Transform } from 'node:stream';
import type { Converted, ConvertedKeys, ConvertedKeysUnknown, StyleName } from './types';

export type { Converted, ConvertedKey, ConvertedKeys, ConvertedKeysUnknown, StyleName, StyleOf, WordStyle } from './types';

/** The options of every conversion; none changes anything by default. */
export interface Options {
  /** Characters kept as they are in a leading and a trailing run (keys: "_$@#" unless given). */
  affixes?: string;
  /** A word also starts at a digit after a letter and a letter after a digit. */
  separateNumbers?: boolean;
  /** Written between words in place of the style's own. */
  joiner?: string;
  /** Words written in upper case wherever the style capitalises. */
  acronyms?: readonly string[];
  /** "tr", "az" or "lt": that language's case mappings; "" (the default) has none. */
  locale?: '' | 'tr' | 'az' | 'lt';
  /** Accents off Latin, Greek and Cyrillic letters, first. */
  stripMarks?: boolean;
}

/** Which keys of a tree are converted. */
export interface KeyOptions extends Options {
  /** Keys inside more objects than this stay as they are (a top-level key is at depth 1). */
  depth?: number;
  /** Glob patterns of keys that stay as they are ('*', '?', '[...]', '\\' escapes). */
  exclude?: readonly string[];
  /** Dotted paths of keys converted with nothing under them ("a.b_c", "*.raw"). */
  stopPaths?: readonly string[];
}

export interface JsonOptions extends KeyOptions {
  /** Each line is one text: a faulty line is reported as such. */
  ndjson?: boolean;
}

type StyleFunction<S extends string> = {
  <T extends string>(text: T): Converted<T, S>;
  (text: string, options: Options): string;
};

export const camelCase: StyleFunction<'camel'>;
export const pascalCase: StyleFunction<'pascal'>;
export const snakeCase: StyleFunction<'snake'>;
export const kebabCase: StyleFunction<'kebab'>;
export const constantCase: StyleFunction<'constant'>;
export const trainCase: StyleFunction<'train'>;
/** Title Case. */
export const capitalCase: StyleFunction<'title'>;
export const titleCase: StyleFunction<'title'>;
/** lower case words, joined by spaces. */
export const noCase: StyleFunction<'lower'>;
export const lowerCase: StyleFunction<'lower'>;
export const upperCase: StyleFunction<'upper'>;
export const dotCase: StyleFunction<'dot'>;
export const pathCase: StyleFunction<'path'>;
export const sentenceCase: StyleFunction<'sentence'>;
export const screamingKebabCase: StyleFunction<'screaming-kebab'>;
export const pascalSnakeCase: StyleFunction<'pascal-snake'>;
export const flatCase: StyleFunction<'flat'>;
export const upperFlatCase: StyleFunction<'upper-flat'>;

/** `text` in `style`, any name the tool takes (snake, camelCase, CONSTANT_CASE, studly, ...). */
export function convert<T extends string, S extends StyleName>(text: T, style: S): Converted<T, S>;
export function convert(text: string, style: StyleName, options: Options): string;

/** The words of `text`, as every style but title and sentence finds them. */
export function split(text: string, options?: Options): string[];

/**
 * A copy of plain objects and arrays with every key converted; other values
 * kept as they are. Two keys of one object that become one throw an Error
 * whose code is ERR_CASECONV_COLLISION, naming both and the object's path.
 */
export function convertKeys<T, S extends StyleName>(value: T, style: S): ConvertedKeys<T, S>;
export function convertKeys<T>(value: T, style: StyleName, options: KeyOptions): ConvertedKeysUnknown<T>;

/**
 * The keys of JSON texts converted, everything else byte for byte: a
 * string gives a string, a Buffer a Buffer, a Uint8Array a Uint8Array.
 * Invalid JSON throws a SyntaxError ("LINE:COLUMN: reason").
 */
export function convertJson<T extends string | Uint8Array>(text: T, style: StyleName, options?: JsonOptions):
  T extends string ? string : T extends Buffer ? Buffer : Uint8Array;

/** A converter fed piece by piece: what jsonKeysStream is built on, for other streams. */
export interface JsonKeysConverter {
  feed(bytes: Uint8Array): Uint8Array;
  finish(): Uint8Array;
  free(): void;
}
export function jsonKeysConverter(style: StyleName, options?: JsonOptions): JsonKeysConverter;

/** A Transform that converts the keys of the JSON texts that pass. */
export function jsonKeysStream(style: StyleName, options?: JsonOptions): Transform;

/** Every style's and conversion's first name. */
export const styles: readonly string[];
/** Which engine runs: the addon, or the WebAssembly build. */
export const engine: 'native' | 'wasm';
