// The conversions as types, for names TypeScript can read letter by letter:
// ASCII. What holds anything else (a letter beyond ASCII, a control
// character) is typed `string`, as the runtime's rules for it are Unicode's
// and no type can say them. The rules are those of docs/styles.md and the
// keys-that-are-data rules of docs/formats.md; test/types.test.js compiles
// the shared cases and a few hundred random names against the runtime.

type UpperLetter =
  | 'A' | 'B' | 'C' | 'D' | 'E' | 'F' | 'G' | 'H' | 'I' | 'J' | 'K' | 'L' | 'M'
  | 'N' | 'O' | 'P' | 'Q' | 'R' | 'S' | 'T' | 'U' | 'V' | 'W' | 'X' | 'Y' | 'Z';
type LowerLetter = Lowercase<UpperLetter>;
type Letter = UpperLetter | LowerLetter;
type Digit = '0' | '1' | '2' | '3' | '4' | '5' | '6' | '7' | '8' | '9';
// Every other printable ASCII character and the common white space: each
// separates words and is dropped.
type Separator =
  | ' ' | '\t' | '\n' | '\r' | '!' | '"' | '#' | '$' | '%' | '&' | '(' | ')' | '*' | '+' | ','
  | '-' | '.' | '/' | ':' | ';' | '<' | '=' | '>' | '?' | '@' | '[' | '\\' | ']' | '^' | '_'
  | '`' | '{' | '|' | '}' | '~';

// What the character before was, as the case rules compare it.
type Before = 'none' | 'upper' | 'lower' | 'digit' | 'apostrophe';
type ClassOf<C extends string> = C extends UpperLetter ? 'upper' : C extends LowerLetter ? 'lower' : 'digit';

// A word starts at an upper-case letter after a lower-case one or a digit,
// or after an upper-case one when a lower-case one follows (the end of an
// acronym). The neighbours skip a joining apostrophe, but in Title and
// Sentence, which keep it.
type NextIsLower<Rest extends string, KeepsApostrophes extends boolean> =
  Rest extends `${LowerLetter}${string}` ? true
  : KeepsApostrophes extends false ? (Rest extends `'${LowerLetter}${string}` ? true : false)
  : false;
type StartsWord<C extends string, B extends Before, Rest extends string, K extends boolean> =
  C extends UpperLetter
    ? B extends 'lower' | 'digit' ? true
    : B extends 'upper' ? NextIsLower<Rest, K>
    : false
    : false;

type Push<Words extends string[], Word extends string> = Word extends '' ? Words : [...Words, Word];

// The words of an ASCII text, or `never` where it holds anything else.
type Split<
  S extends string,
  K extends boolean,
  Word extends string = '',
  B extends Before = 'none',
  Words extends string[] = [],
> = S extends `${infer C}${infer Rest}`
  ? C extends Letter | Digit
    ? StartsWord<C, B, Rest, K> extends true
      ? Word extends '' ? Split<Rest, K, C, ClassOf<C>, Words> : Split<Rest, K, C, ClassOf<C>, Push<Words, Word>>
      : Split<Rest, K, `${Word}${C}`, ClassOf<C>, Words>
    : C extends "'"
      // An apostrophe after a letter and before one joins them.
      ? B extends 'upper' | 'lower'
        ? Rest extends `${Letter}${string}`
          ? K extends true ? Split<Rest, K, `${Word}'`, 'apostrophe', Words> : Split<Rest, K, Word, B, Words>
          : Split<Rest, K, '', 'none', Push<Words, Word>>
        : Split<Rest, K, '', 'none', Push<Words, Word>>
      : C extends Separator
        ? Split<Rest, K, '', 'none', Push<Words, Word>>
        : never
  : Push<Words, Word>;

type Capital<W extends string> = Capitalize<Lowercase<W>>;

type JoinWith<Words extends string[], Joiner extends string, First extends 'lower' | 'upper' | 'capital', Others extends 'lower' | 'upper' | 'capital', Done extends string = ''> =
  Words extends [infer W extends string, ...infer Rest extends string[]]
    ? JoinWith<Rest, Joiner, Others, Others,
        Done extends '' ? Form<W, First> : `${Done}${Joiner}${Form<W, First>}`>
    : Done;
type Form<W extends string, F extends 'lower' | 'upper' | 'capital'> =
  F extends 'lower' ? Lowercase<W> : F extends 'upper' ? Uppercase<W> : Capital<W>;

// Each word style: its joiner, the form of its first word and of the others,
// and whether it keeps apostrophes.
interface StyleForms {
  snake: ['_', 'lower', 'lower', false];
  kebab: ['-', 'lower', 'lower', false];
  constant: ['_', 'upper', 'upper', false];
  camel: ['', 'lower', 'capital', false];
  pascal: ['', 'capital', 'capital', false];
  train: ['-', 'capital', 'capital', false];
  title: [' ', 'capital', 'capital', true];
  dot: ['.', 'lower', 'lower', false];
  path: ['/', 'lower', 'lower', false];
  lower: [' ', 'lower', 'lower', false];
  upper: [' ', 'upper', 'upper', false];
  sentence: [' ', 'capital', 'lower', true];
  'screaming-kebab': ['-', 'upper', 'upper', false];
  'pascal-snake': ['_', 'capital', 'capital', false];
  flat: ['', 'lower', 'lower', false];
  'upper-flat': ['', 'upper', 'upper', false];
}
export type WordStyle = keyof StyleForms;

// Every name of a word style that convert() and the others take, lower-
// cased (a name in any letter case names the same style).
interface StyleNames {
  snake: 'snake'; snake_case: 'snake';
  kebab: 'kebab'; 'kebab-case': 'kebab';
  constant: 'constant'; constant_case: 'constant'; screaming_snake_case: 'constant';
  camel: 'camel'; camelcase: 'camel'; lowercamelcase: 'camel';
  pascal: 'pascal'; pascalcase: 'pascal'; uppercamelcase: 'pascal';
  train: 'train'; 'train-case': 'train';
  title: 'title'; 'title case': 'title';
  dot: 'dot'; 'dot.case': 'dot';
  path: 'path'; 'path/case': 'path';
  lower: 'lower'; 'lower case': 'lower';
  upper: 'upper'; 'upper case': 'upper';
  sentence: 'sentence'; 'sentence case': 'sentence';
  'screaming-kebab': 'screaming-kebab'; cobol: 'screaming-kebab';
  'screaming-kebab-case': 'screaming-kebab'; 'cobol-case': 'screaming-kebab';
  'pascal-snake': 'pascal-snake'; ada: 'pascal-snake'; pascal_snake_case: 'pascal-snake';
  flat: 'flat'; flatcase: 'flat';
  'upper-flat': 'upper-flat'; upperflatcase: 'upper-flat';
}
/** A style's name as convert() takes it; any other string is checked when called. */
export type StyleName =
  | keyof StyleNames
  | 'snake_case' | 'CONSTANT_CASE' | 'SCREAMING_SNAKE_CASE' | 'camelCase' | 'lowerCamelCase'
  | 'PascalCase' | 'UpperCamelCase' | 'Train-Case' | 'Title Case' | 'UPPER CASE' | 'Sentence case'
  | 'SCREAMING-KEBAB-CASE' | 'COBOL-CASE' | 'Pascal_Snake_Case' | 'UPPERFLATCASE'
  | 'studly' | 'ucwords' | 'lcfirst'
  | (string & {});
/** The word style a name stands for, or never. */
export type StyleOf<S extends string> = Lowercase<S> extends keyof StyleNames ? StyleNames[Lowercase<S>] : never;

type Styled<Words extends string[], F extends StyleForms[WordStyle]> = JoinWith<Words, F[0], F[1], F[2]>;

/** `Text` in word style `S` (a name or an alias), where the type can say it; else string. */
export type Converted<Text extends string, S extends string> =
  string extends Text ? string
  : [StyleOf<S>] extends [never] ? string
  : [Split<Text, StyleForms[StyleOf<S>][3]>] extends [never] ? string
  : Styled<Split<Text, StyleForms[StyleOf<S>][3]>, StyleForms[StyleOf<S>]>;

// Keys are data where they hold no letter, and runs of _ $ @ # at their
// start and end are kept.
type KeyAffix = '_' | '$' | '@' | '#';
type HasLetter<S extends string> = S extends `${string}${Letter}${string}` ? true : false;
type LeadingAffixes<S extends string, Done extends string = ''> =
  S extends `${infer C extends KeyAffix}${infer Rest}` ? LeadingAffixes<Rest, `${Done}${C}`> : [Done, S];
type TrailingAffixes<S extends string, Done extends string = ''> =
  S extends `${infer Rest}${KeyAffix}` ? (S extends `${Rest}${infer C}` ? TrailingAffixes<Rest, `${C}${Done}`> : never) : [S, Done];
type KeyParts<K extends string> = LeadingAffixes<K> extends [infer Lead extends string, infer Middle extends string]
  ? TrailingAffixes<Middle> extends [infer Core extends string, infer Trail extends string] ? [Lead, Core, Trail] : never
  : never;

/** What a key of an object becomes in style `S`, as convertKeys and convertJson write it. */
export type ConvertedKey<K extends string, S extends string> =
  string extends K ? string
  : HasLetter<K> extends false ? ([Split<K, false>] extends [never] ? string : K)
  : KeyParts<K> extends [infer Lead extends string, infer Core extends string, infer Trail extends string]
    ? Converted<Core, S> extends infer C extends string
      ? string extends C ? string : `${Lead}${C}${Trail}`
      : string
    : string;

// What convertKeys copies as it is.
type Kept =
  | string | number | boolean | bigint | symbol | null | undefined
  | Date | RegExp | Map<unknown, unknown> | Set<unknown> | WeakMap<object, unknown> | WeakSet<object>
  | ArrayBuffer | ArrayBufferView | Promise<unknown> | Error | ((...args: never[]) => unknown);

/** `T` with every key of its plain objects converted to style `S`, where the type can say it. */
export type ConvertedKeys<T, S extends string> =
  T extends Kept ? T
  : T extends readonly unknown[] ? { [I in keyof T]: ConvertedKeys<T[I], S> }
  : { [K in keyof T as K extends string ? ConvertedKey<K, S> : K]: ConvertedKeys<T[K], S> };

/** What convertKeys gives when options change keys beyond what a type can follow. */
export type ConvertedKeysUnknown<T> =
  T extends Kept ? T
  : T extends readonly unknown[] ? unknown[]
  : Record<string, unknown>;
