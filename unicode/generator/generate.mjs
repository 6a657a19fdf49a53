// Writes caseconv's Unicode tables from the pinned character data package:
//   unicode/tables.hpp     compact multi-stage lookup tables for the library
//   unicode/reference.txt  the same facts as plain ranges and pairs, which the
//                          tests sweep the compact tables against
//
// Run from anywhere:  npm --prefix unicode/generator ci && node unicode/generator/generate.mjs
// The output is deterministic, so CI regenerates and diffs it.

import { readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

import letters from '@unicode/unicode-12.0.0/General_Category/Letter/code-points.mjs';
import decimalNumbers from '@unicode/unicode-12.0.0/General_Category/Decimal_Number/code-points.mjs';
import whiteSpace from '@unicode/unicode-12.0.0/Binary_Property/White_Space/code-points.mjs';
import lowercase from '@unicode/unicode-12.0.0/Simple_Case_Mapping/Lowercase/code-points.mjs';
import titlecase from '@unicode/unicode-12.0.0/Simple_Case_Mapping/Titlecase/code-points.mjs';
// For the word styles: letter kinds, marks, case properties, full mappings.
import uppercaseLetters from '@unicode/unicode-12.0.0/General_Category/Uppercase_Letter/code-points.mjs';
import lowercaseLetters from '@unicode/unicode-12.0.0/General_Category/Lowercase_Letter/code-points.mjs';
import titlecaseLetters from '@unicode/unicode-12.0.0/General_Category/Titlecase_Letter/code-points.mjs';
import marks from '@unicode/unicode-12.0.0/General_Category/Mark/code-points.mjs';
import cased from '@unicode/unicode-12.0.0/Binary_Property/Cased/code-points.mjs';
import caseIgnorable from '@unicode/unicode-12.0.0/Binary_Property/Case_Ignorable/code-points.mjs';
import uppercase from '@unicode/unicode-12.0.0/Simple_Case_Mapping/Uppercase/code-points.mjs';
import specialLower from '@unicode/unicode-12.0.0/Special_Casing/Lowercase/code-points.mjs';
import specialUpper from '@unicode/unicode-12.0.0/Special_Casing/Uppercase/code-points.mjs';
import specialTitle from '@unicode/unicode-12.0.0/Special_Casing/Titlecase/code-points.mjs';
import finalSigma from '@unicode/unicode-12.0.0/Special_Casing/Lowercase--Final_Sigma/code-points.mjs';
import unassigned from '@unicode/unicode-12.0.0/General_Category/Unassigned/code-points.mjs';
import softDotted from '@unicode/unicode-12.0.0/Binary_Property/Soft_Dotted/code-points.mjs';
import nonspacingMarks from '@unicode/unicode-12.0.0/General_Category/Nonspacing_Mark/code-points.mjs';
import latin from '@unicode/unicode-12.0.0/Script/Latin/code-points.mjs';
import greek from '@unicode/unicode-12.0.0/Script/Greek/code-points.mjs';
import cyrillic from '@unicode/unicode-12.0.0/Script/Cyrillic/code-points.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const unicodeDir = dirname(here);
const dataPackage = '@unicode/unicode-12.0.0';
const dataPackageDir = join(here, 'node_modules', ...dataPackage.split('/'));
const dataVersion = JSON.parse(readFileSync(join(dataPackageDir, 'package.json'), 'utf8')).version;
const unicodeVersion = '12.0.0';
const regenerate = 'npm --prefix unicode/generator ci && node unicode/generator/generate.mjs';

// The language-specific mappings of Special_Casing, by locale, case and
// condition ('' for none); each a map from code point to code points.
const locales = ['tr', 'az', 'lt'];
const cases = ['Lowercase', 'Uppercase', 'Titlecase'];
const conditions = ['', 'After_I', 'Not_Before_Dot', 'More_Above', 'After_Soft_Dotted'];
const localeMappings = [];
for (const locale of locales) {
  for (const casing of cases) {
    for (const condition of conditions) {
      const name = [casing, locale, condition].filter((part) => part !== '').join('--');
      let map;
      try {
        map = (await import(`${dataPackage}/Special_Casing/${name}/code-points.mjs`)).default;
      } catch {
        continue;  // no such combination in the data
      }
      for (const [from, to] of map) localeMappings.push({ locale, casing, condition, from, to });
    }
  }
}

// Canonical combining classes, which the conditions above read, are not in
// the npm package: they come from Debian's unicode-data (UnicodeData.txt).
// A code point's class never changes once it is assigned, so a newer file
// gives Unicode 12.0's classes for the code points assigned in 12.0; only
// those are taken.
const ucdFile = join(process.env.CASECONV_UCD_DIR ?? '/usr/share/unicode', 'UnicodeData.txt');
const unassignedSet = new Set(unassigned);
const combiningAbove = [];  // class 230
const combiningOther = [];  // any class but 0 and 230
// And their canonical decompositions, which never change once assigned
// either.
const canonical = new Map();
for (const line of readFileSync(ucdFile, 'utf8').split('\n')) {
  const fields = line.split(';');
  if (fields.length < 6) continue;
  const cp = parseInt(fields[0], 16);
  if (unassignedSet.has(cp)) continue;
  if (fields[5] !== '' && !fields[5].startsWith('<')) {
    canonical.set(cp, fields[5].split(' ').map((h) => parseInt(h, 16)));
  }
  const ccc = parseInt(fields[3], 10);
  if (ccc === 0) continue;
  (ccc === 230 ? combiningAbove : combiningOther).push(cp);
}

// Stripping marks: a letter of the Latin, Greek or Cyrillic script whose
// full canonical decomposition is a base and nonspacing marks becomes that
// base. (Every such letter's decomposition is of that shape; one that is
// not would keep its form.)
const nonspacingSet = new Set(nonspacingMarks);
const letterSet = new Set(letters);
const lgcLetters = [...latin, ...greek, ...cyrillic].filter((cp) => letterSet.has(cp));
const decompose = (cp) => (canonical.has(cp) ? canonical.get(cp).flatMap(decompose) : [cp]);
const stripBase = [];
for (const cp of lgcLetters) {
  if (!canonical.has(cp)) continue;
  const [base, ...rest] = decompose(cp);
  if (rest.length > 0 && rest.every((m) => nonspacingSet.has(m))) stripBase.push([cp, base]);
}
stripBase.sort((a, b) => a[0] - b[0]);
if (combiningAbove.length < 400) throw new Error(`${ucdFile}: too few combining classes`);

const codePointCount = 0x110000;
const flagLetter = 1;
const flagDecimalNumber = 2;
const flagWhiteSpace = 4;

const hex = (cp) => cp.toString(16).toUpperCase().padStart(4, '0');

// ---- Per-code-point facts -------------------------------------------------

const flags = new Uint8Array(codePointCount);
for (const cp of letters) flags[cp] |= flagLetter;
for (const cp of decimalNumbers) flags[cp] |= flagDecimalNumber;
for (const cp of whiteSpace) flags[cp] |= flagWhiteSpace;

const lowerDelta = new Int32Array(codePointCount);
const titleDelta = new Int32Array(codePointCount);
for (const [from, to] of lowercase) lowerDelta[from] = to - from;
for (const [from, to] of titlecase) titleDelta[from] = to - from;

// ---- Compact tables -------------------------------------------------------
// A code point's record (flags and both case deltas) is found in two steps:
// stage 1 maps the code point's block to a deduplicated block of stage 2,
// whose entry is the index of the record.

// Deduplicates the records of all code points. Record 0 is all zeros (the
// record of U+0000, which has no property and no mapping).
function indexRecords(recordAt) {
  const list = [];
  const indexByKey = new Map();
  const indexOf = new Uint32Array(codePointCount);
  for (let cp = 0; cp < codePointCount; ++cp) {
    const record = recordAt(cp);
    const key = record.join(',');
    let index = indexByKey.get(key);
    if (index === undefined) {
      index = list.length;
      list.push(record);
      indexByKey.set(key, index);
    }
    indexOf[cp] = index;
  }
  if (list[0].some((value) => value !== 0)) throw new Error('record 0 must be all zeros');
  return { list, indexOf };
}

const { list: records, indexOf: recordIndexOf } = indexRecords((cp) => [flags[cp], lowerDelta[cp], titleDelta[cp]]);

const bytesFor = (count) => (count <= 0x100 ? 1 : count <= 0x10000 ? 2 : 4);

function buildStages(shift, recordOf = recordIndexOf, recordCount = records.length) {
  const blockSize = 1 << shift;
  const stage1 = [];
  const stage2 = [];
  const blockIndexByKey = new Map();
  for (let start = 0; start < codePointCount; start += blockSize) {
    const block = recordOf.subarray(start, start + blockSize);
    const key = block.join(',');
    let index = blockIndexByKey.get(key);
    if (index === undefined) {
      index = blockIndexByKey.size;
      blockIndexByKey.set(key, index);
      stage2.push(...block);
    }
    stage1.push(index);
  }
  const blockCount = blockIndexByKey.size;
  const size = stage1.length * bytesFor(blockCount) + stage2.length * bytesFor(recordCount);
  return { shift, stage1, stage2, blockCount, size };
}

function smallestStages(recordOf, recordCount) {
  let smallest;
  for (let shift = 4; shift <= 10; ++shift) {
    const candidate = buildStages(shift, recordOf, recordCount);
    if (!smallest || candidate.size < smallest.size) smallest = candidate;
  }
  return smallest;
}
const best = smallestStages(recordIndexOf, records.length);

// ---- Word-style tables ----------------------------------------------------
// A second, independent record set: what a code point is for segmenting
// words (its kind), Cased and Case_Ignorable for Final_Sigma, the simple
// lower-, upper- and title-case deltas, and the index of its full mappings
// in the list of Special_Casing's unconditional entries.

const kind = { other: 0, upper: 1, lower: 2, title: 3, otherLetter: 4, mark: 5, digit: 6 };
const styleFlagCased = 8;
const styleFlagCaseIgnorable = 16;
const styleFlagCombiningAbove = 32;
const styleFlagCombiningOther = 64;
const styleFlagSoftDotted = 128;
const kindOf = new Uint8Array(codePointCount);
for (const cp of letters) kindOf[cp] = kind.otherLetter;
for (const cp of uppercaseLetters) kindOf[cp] = kind.upper;
for (const cp of lowercaseLetters) kindOf[cp] = kind.lower;
for (const cp of titlecaseLetters) kindOf[cp] = kind.title;
for (const cp of marks) kindOf[cp] = kind.mark;
for (const cp of decimalNumbers) kindOf[cp] = kind.digit;
const styleFlags = new Uint8Array(codePointCount);
for (let cp = 0; cp < codePointCount; ++cp) styleFlags[cp] = kindOf[cp];
for (const cp of cased) styleFlags[cp] |= styleFlagCased;
for (const cp of caseIgnorable) styleFlags[cp] |= styleFlagCaseIgnorable;
for (const cp of combiningAbove) styleFlags[cp] |= styleFlagCombiningAbove;
for (const cp of combiningOther) styleFlags[cp] |= styleFlagCombiningOther;
for (const cp of softDotted) styleFlags[cp] |= styleFlagSoftDotted;
const upperDelta = new Int32Array(codePointCount);
for (const [from, to] of uppercase) upperDelta[from] = to - from;

const specialCodePoints = [...new Set([...specialLower.keys(), ...specialUpper.keys(), ...specialTitle.keys()])].sort(
  (a, b) => a - b,
);
const specialIndex = new Map(specialCodePoints.map((cp, i) => [cp, i + 1]));
const fullMapping = (special, simpleDelta, cp) => special.get(cp) ?? [cp + simpleDelta[cp]];
const maxMappingLength = Math.max(
  ...specialCodePoints.flatMap((cp) => [specialLower, specialUpper, specialTitle].map((m) => (m.get(cp) ?? [0]).length)),
  ...localeMappings.map((m) => m.to.length),
);
if ([...finalSigma].length !== 1) throw new Error('expected one Final_Sigma mapping');
const [[finalSigmaFrom, [finalSigmaTo]]] = [...finalSigma];

const { list: styleRecords, indexOf: styleRecordIndexOf } = indexRecords((cp) => [
  styleFlags[cp],
  lowerDelta[cp],
  upperDelta[cp],
  titleDelta[cp],
  specialIndex.get(cp) ?? 0,
]);
const styleStages = smallestStages(styleRecordIndexOf, styleRecords.length);

// Above ASCII, a word ends only after White_Space that is neither a letter
// nor a digit: a handful of code points, all low in the BMP. A bitmap up to
// the last of them answers that with one load, without the records.
const isNonAsciiSeparator = (cp) =>
  cp >= 0x80 && (flags[cp] & flagWhiteSpace) !== 0 && (flags[cp] & (flagLetter | flagDecimalNumber)) === 0;
let separatorLimit = 0x80;
for (let cp = 0x80; cp < codePointCount; ++cp) if (isNonAsciiSeparator(cp)) separatorLimit = cp + 1;
separatorLimit = Math.ceil(separatorLimit / 64) * 64;
const separatorWords = [];
for (let word = 0; word < separatorLimit / 64; ++word) {
  let bits = 0n;
  for (let bit = 0; bit < 64; ++bit) if (isNonAsciiSeparator(word * 64 + bit)) bits |= 1n << BigInt(bit);
  separatorWords.push(`0x${bits.toString(16).toUpperCase()}`);
}

const cType = (bytes) => `std::uint${bytes * 8}_t`;

// Sorted code points as [first, last] runs.
function rangePairs(codePoints) {
  const sorted = [...new Set(codePoints)].sort((a, b) => a - b);
  const out = [];
  for (let i = 0; i < sorted.length; ++i) {
    let j = i;
    while (j + 1 < sorted.length && sorted[j + 1] === sorted[j] + 1) ++j;
    out.push([sorted[i], sorted[j]]);
    i = j;
  }
  return out;
}

function cArray(values, perLine) {
  const lines = [];
  for (let i = 0; i < values.length; i += perLine) {
    lines.push('    ' + values.slice(i, i + perLine).join(', ') + ',');
  }
  return lines.join('\n');
}

const recordLines = records
  .map(([f, lower, title]) => `    {${f}, ${lower}, ${title}},`)
  .join('\n');

const header = `// Unicode ${unicodeVersion} character data for caseconv: general category Letter
// and Decimal_Number, White_Space, and the simple lower- and title-case maps;
// for the word styles, letter kinds, marks, Cased, Case_Ignorable and the full
// case mappings.
//
// GENERATED FILE, do not edit. Source: ${dataPackage} ${dataVersion}, and
// the canonical combining classes of Debian's unicode-data (UnicodeData.txt,
// in /usr/share/unicode or $CASECONV_UCD_DIR) for the code points assigned
// in ${unicodeVersion}. Regenerate from the repository root with:
//   ${regenerate}

#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace caseconv::unicode::tables {

inline constexpr int kUnicodeMajor = ${unicodeVersion.split('.')[0]};
inline constexpr int kUnicodeMinor = ${unicodeVersion.split('.')[1]};
inline constexpr int kUnicodeUpdate = ${unicodeVersion.split('.')[2]};

inline constexpr std::uint8_t kLetter = ${flagLetter};
inline constexpr std::uint8_t kDecimalNumber = ${flagDecimalNumber};
inline constexpr std::uint8_t kWhiteSpace = ${flagWhiteSpace};

struct Record {
  std::uint8_t flags;
  std::int32_t lowerDelta;  // simple lower-case mapping minus the code point
  std::int32_t titleDelta;  // simple title-case mapping minus the code point
};

inline constexpr unsigned kBlockShift = ${best.shift};
inline constexpr std::size_t kBlockSize = std::size_t{1} << kBlockShift;
inline constexpr std::size_t kCodePointCount = 0x${codePointCount.toString(16).toUpperCase()};

// Record 0 is the record of every code point with no property and no mapping.
inline constexpr std::array<Record, ${records.length}> kRecords = {{
${recordLines}
}};

// Stage 1: for each block of kBlockSize code points, its block in kStage2.
inline constexpr std::array<${cType(bytesFor(best.blockCount))}, ${best.stage1.length}> kStage1 = {
${cArray(best.stage1, 16)}
};

// Stage 2: deduplicated blocks of record indices.
inline constexpr std::array<${cType(bytesFor(records.length))}, ${best.stage2.length}> kStage2 = {
${cArray(Array.from(best.stage2), 16)}
};

inline constexpr std::size_t kBlockCount = ${best.blockCount};

// Non-ASCII code points after which a word starts (White_Space, not Letter or
// Decimal_Number), as a bitmap; there are none at or above kSeparatorLimit.
inline constexpr char32_t kSeparatorLimit = 0x${separatorLimit.toString(16).toUpperCase()};
inline constexpr std::array<std::uint64_t, ${separatorWords.length}> kSeparatorBits = {
${cArray(separatorWords.map((w) => w + 'ULL'), 6)}
};

// ---- For the word styles --------------------------------------------------

// A code point's kind, in the low three bits of StyleRecord::flags.
enum class Kind : std::uint8_t {
  kOther = ${kind.other},        // separates words
  kUpper = ${kind.upper},        // Lu
  kLower = ${kind.lower},        // Ll
  kTitle = ${kind.title},        // Lt
  kOtherLetter = ${kind.otherLetter},  // Lm, Lo
  kMark = ${kind.mark},         // Mn, Mc, Me
  kDigit = ${kind.digit},        // Nd
};
inline constexpr std::uint8_t kKindMask = 7;
inline constexpr std::uint8_t kCased = ${styleFlagCased};
inline constexpr std::uint8_t kCaseIgnorable = ${styleFlagCaseIgnorable};
inline constexpr std::uint8_t kCombiningAbove = ${styleFlagCombiningAbove};  // canonical combining class 230
inline constexpr std::uint8_t kCombiningOther = ${styleFlagCombiningOther};  // any class but 0 and 230
inline constexpr std::uint8_t kSoftDotted = ${styleFlagSoftDotted};

struct StyleRecord {
  std::uint8_t flags;       // Kind, kCased, kCaseIgnorable, kCombining*, kSoftDotted
  std::int32_t lowerDelta;  // simple mappings minus the code point
  std::int32_t upperDelta;
  std::int32_t titleDelta;
  std::uint8_t special;  // 1 + index in kSpecialCasing, or 0
};

inline constexpr std::array<StyleRecord, ${styleRecords.length}> kStyleRecords = {{
${styleRecords.map(([f, l, u, t, x]) => `    {${f}, ${l}, ${u}, ${t}, ${x}},`).join('\n')}
}};

inline constexpr unsigned kStyleBlockShift = ${styleStages.shift};
inline constexpr std::size_t kStyleBlockSize = std::size_t{1} << kStyleBlockShift;
inline constexpr std::size_t kStyleBlockCount = ${styleStages.blockCount};

inline constexpr std::array<${cType(bytesFor(styleStages.blockCount))}, ${styleStages.stage1.length}> kStyleStage1 = {
${cArray(styleStages.stage1, 16)}
};

inline constexpr std::array<${cType(bytesFor(styleRecords.length))}, ${styleStages.stage2.length}> kStyleStage2 = {
${cArray(Array.from(styleStages.stage2), 16)}
};

// Full case mappings of Special_Casing's unconditional entries: up to
// ${maxMappingLength} code points each, unused ones zero.
inline constexpr std::size_t kMaxFullMapping = ${maxMappingLength};
struct FullMapping {
  std::uint8_t length;
  std::array<char32_t, kMaxFullMapping> codePoints;
};
struct SpecialCasing {
  char32_t codePoint;
  FullMapping lower;
  FullMapping upper;
  FullMapping title;
};
inline constexpr std::array<SpecialCasing, ${specialCodePoints.length}> kSpecialCasing = {{
${specialCodePoints
  .map((cp) => {
    const entry = (mapping) => {
      const padded = [...mapping, ...Array(maxMappingLength - mapping.length).fill(0)];
      return `{${mapping.length}, {${padded.map((c) => '0x' + hex(c)).join(', ')}}}`;
    };
    return `    {0x${hex(cp)}, ${entry(fullMapping(specialLower, lowerDelta, cp))}, ${entry(
      fullMapping(specialUpper, upperDelta, cp),
    )}, ${entry(fullMapping(specialTitle, titleDelta, cp))}},`;
  })
  .join('\n')}
}};

// Final_Sigma: the one conditional mapping the styles apply in every locale.
inline constexpr char32_t kCapitalSigma = 0x${hex(finalSigmaFrom)};
inline constexpr char32_t kFinalSmallSigma = 0x${hex(finalSigmaTo)};

// Stripping marks (Options::stripMarks): letters of the Latin, Greek and
// Cyrillic scripts, nonspacing marks, and the base of each such letter that
// decomposes canonically into a base and nonspacing marks.
struct Range {
  char32_t first;
  char32_t last;
};
inline constexpr std::array<Range, ${rangePairs(lgcLetters).length}> kLatinGreekCyrillicLetters = {{
${cArray(rangePairs(lgcLetters).map(([f, l]) => `{0x${hex(f)}, 0x${hex(l)}}`), 6)}
}};
inline constexpr std::array<Range, ${rangePairs(nonspacingMarks).length}> kNonspacingMarks = {{
${cArray(rangePairs(nonspacingMarks).map(([f, l]) => `{0x${hex(f)}, 0x${hex(l)}}`), 6)}
}};
struct StripBase {
  char32_t codePoint;
  char32_t base;
};
inline constexpr std::array<StripBase, ${stripBase.length}> kStripBases = {{
${cArray(stripBase.map(([f, b]) => `{0x${hex(f)}, 0x${hex(b)}}`), 6)}
}};

// Special_Casing's language-specific mappings, conditional ones first.
enum class LocaleId : std::uint8_t { ${locales.map((l, i) => `k${l[0].toUpperCase()}${l[1]} = ${i + 1}`).join(', ')} };
enum class Casing : std::uint8_t { ${cases.map((c, i) => `k${c} = ${i}`).join(', ')} };
enum class Condition : std::uint8_t {
  ${conditions.map((c, i) => `k${c === '' ? 'None' : c.replaceAll('_', '')} = ${i}`).join(',\n  ')},
};
struct LocaleMapping {
  LocaleId locale;
  Casing casing;
  Condition condition;
  char32_t codePoint;
  FullMapping mapping;
};
inline constexpr std::array<LocaleMapping, ${localeMappings.length}> kLocaleMappings = {{
${[...localeMappings]
  .sort((a, b) => (a.condition === '') - (b.condition === ''))
  .map((m) => {
    const padded = [...m.to, ...Array(maxMappingLength - m.to.length).fill(0)];
    return `    {LocaleId::k${m.locale[0].toUpperCase()}${m.locale[1]}, Casing::k${m.casing}, Condition::k${
      m.condition === '' ? 'None' : m.condition.replaceAll('_', '')
    }, 0x${hex(m.from)}, {${m.to.length}, {${padded.map((c) => '0x' + hex(c)).join(', ')}}}},`;
  })
  .join('\n')}
}};

}  // namespace caseconv::unicode::tables
`;

// ---- Plain reference data ------------------------------------------------

// Sorted code points as ranges: "0041..005A", or "00AA" alone.
function rangesOf(codePoints) {
  const sorted = [...codePoints].sort((a, b) => a - b);
  const out = [];
  for (let i = 0; i < sorted.length; ++i) {
    let j = i;
    while (j + 1 < sorted.length && sorted[j + 1] === sorted[j] + 1) ++j;
    out.push(i === j ? hex(sorted[i]) : `${hex(sorted[i])}..${hex(sorted[j])}`);
    i = j;
  }
  return out;
}

const pairsOf = (map) => [...map].sort((a, b) => a[0] - b[0]).map(([f, t]) => `${hex(f)} ${hex(t)}`);

const reference = [
  `# Unicode ${unicodeVersion} character data used by caseconv, as plain ranges and pairs.`,
  `# GENERATED FILE, do not edit. Source: ${dataPackage} ${dataVersion}, and the`,
  `# combining classes of Debian's unicode-data for the code points assigned in ${unicodeVersion}.`,
  `# Regenerate from the repository root with: ${regenerate}`,
  '#',
  '# Each line is "<property> <code point>" or "<property> <first>..<last>" for the',
  '# properties Letter, Decimal_Number and White_Space, or "<mapping> <from> <to>"',
  '# for the simple mappings Lowercase and Titlecase; code points are in hex.',
  '# For the word styles: the properties Uppercase_Letter, Lowercase_Letter,',
  '# Titlecase_Letter, Mark, Cased and Case_Ignorable as ranges, the simple mapping',
  '# Uppercase as pairs, "Full_Lowercase|Full_Uppercase|Full_Titlecase <from> <to>..."',
  '# for Special_Casing\'s unconditional mappings, and "Final_Sigma <from> <to>";',
  '# Combining_Above (canonical combining class 230), Combining_Other (any class but',
  '# 0 and 230) and Soft_Dotted as ranges; and "Locale_Mapping <locale> <case>',
  '# <condition or -> <from> <to>..." for the language-specific mappings;',
  '# Latin_Greek_Cyrillic_Letter and Nonspacing_Mark as ranges, and "Strip_Base',
  '# <letter> <base>" for the letters whose marks can be stripped.',
  ...rangesOf(letters).map((r) => `Letter ${r}`),
  ...rangesOf(decimalNumbers).map((r) => `Decimal_Number ${r}`),
  ...rangesOf(whiteSpace).map((r) => `White_Space ${r}`),
  ...pairsOf(lowercase).map((p) => `Lowercase ${p}`),
  ...pairsOf(titlecase).map((p) => `Titlecase ${p}`),
  ...rangesOf(uppercaseLetters).map((r) => `Uppercase_Letter ${r}`),
  ...rangesOf(lowercaseLetters).map((r) => `Lowercase_Letter ${r}`),
  ...rangesOf(titlecaseLetters).map((r) => `Titlecase_Letter ${r}`),
  ...rangesOf(marks).map((r) => `Mark ${r}`),
  ...rangesOf(cased).map((r) => `Cased ${r}`),
  ...rangesOf(caseIgnorable).map((r) => `Case_Ignorable ${r}`),
  ...pairsOf(uppercase).map((p) => `Uppercase ${p}`),
  ...[
    ['Full_Lowercase', specialLower],
    ['Full_Uppercase', specialUpper],
    ['Full_Titlecase', specialTitle],
  ].flatMap(([name, map]) =>
    [...map].sort((a, b) => a[0] - b[0]).map(([from, to]) => `${name} ${hex(from)} ${to.map(hex).join(' ')}`),
  ),
  `Final_Sigma ${hex(finalSigmaFrom)} ${hex(finalSigmaTo)}`,
  ...rangesOf(combiningAbove).map((r) => `Combining_Above ${r}`),
  ...rangesOf(combiningOther).map((r) => `Combining_Other ${r}`),
  ...rangesOf(softDotted).map((r) => `Soft_Dotted ${r}`),
  ...rangesOf(lgcLetters).map((r) => `Latin_Greek_Cyrillic_Letter ${r}`),
  ...rangesOf(nonspacingMarks).map((r) => `Nonspacing_Mark ${r}`),
  ...stripBase.map(([f, b]) => `Strip_Base ${hex(f)} ${hex(b)}`),
  ...localeMappings.map(
    (m) => `Locale_Mapping ${m.locale} ${m.casing} ${m.condition || '-'} ${hex(m.from)} ${m.to.map(hex).join(' ')}`.trimEnd(),
  ),
  '',
].join('\n');

writeFileSync(join(unicodeDir, 'tables.hpp'), header);
writeFileSync(join(unicodeDir, 'reference.txt'), reference);
console.log(
  `unicode/tables.hpp: ${records.length} records, block shift ${best.shift}, ` +
    `${best.blockCount} blocks, ${best.size} bytes of index; word styles: ${styleRecords.length} records, ` +
    `block shift ${styleStages.shift}, ${styleStages.size} bytes of index, ${specialCodePoints.length} special ` +
    `casings; unicode/reference.txt written`,
);
