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

const here = dirname(fileURLToPath(import.meta.url));
const unicodeDir = dirname(here);
const dataPackage = '@unicode/unicode-12.0.0';
const dataPackageDir = join(here, 'node_modules', ...dataPackage.split('/'));
const dataVersion = JSON.parse(readFileSync(join(dataPackageDir, 'package.json'), 'utf8')).version;
const unicodeVersion = '12.0.0';
const regenerate = 'npm --prefix unicode/generator ci && node unicode/generator/generate.mjs';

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

const records = [[0, 0, 0]];
const recordIndexByKey = new Map([['0,0,0', 0]]);
const recordOf = new Uint32Array(codePointCount);
for (let cp = 0; cp < codePointCount; ++cp) {
  const record = [flags[cp], lowerDelta[cp], titleDelta[cp]];
  const key = record.join(',');
  let index = recordIndexByKey.get(key);
  if (index === undefined) {
    index = records.length;
    records.push(record);
    recordIndexByKey.set(key, index);
  }
  recordOf[cp] = index;
}

const bytesFor = (count) => (count <= 0x100 ? 1 : count <= 0x10000 ? 2 : 4);

function buildStages(shift) {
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
  const size = stage1.length * bytesFor(blockCount) + stage2.length * bytesFor(records.length);
  return { shift, stage1, stage2, blockCount, size };
}

let best;
for (let shift = 4; shift <= 10; ++shift) {
  const candidate = buildStages(shift);
  if (!best || candidate.size < best.size) best = candidate;
}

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
// and Decimal_Number, White_Space, and the simple lower- and title-case maps.
//
// GENERATED FILE, do not edit. Source: ${dataPackage} ${dataVersion}.
// Regenerate from the repository root with:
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

}  // namespace caseconv::unicode::tables
`;

// ---- Plain reference data ------------------------------------------------

function rangesOf(flag) {
  const out = [];
  for (let cp = 0; cp < codePointCount; ++cp) {
    if (!(flags[cp] & flag)) continue;
    let last = cp;
    while (last + 1 < codePointCount && flags[last + 1] & flag) ++last;
    out.push(last === cp ? hex(cp) : `${hex(cp)}..${hex(last)}`);
    cp = last;
  }
  return out;
}

const pairsOf = (map) => [...map].sort((a, b) => a[0] - b[0]).map(([f, t]) => `${hex(f)} ${hex(t)}`);

const reference = [
  `# Unicode ${unicodeVersion} character data used by caseconv, as plain ranges and pairs.`,
  `# GENERATED FILE, do not edit. Source: ${dataPackage} ${dataVersion}.`,
  `# Regenerate from the repository root with: ${regenerate}`,
  '#',
  '# Each line is "<property> <code point>" or "<property> <first>..<last>" for the',
  '# properties Letter, Decimal_Number and White_Space, or "<mapping> <from> <to>"',
  '# for the simple mappings Lowercase and Titlecase; code points are in hex.',
  ...rangesOf(flagLetter).map((r) => `Letter ${r}`),
  ...rangesOf(flagDecimalNumber).map((r) => `Decimal_Number ${r}`),
  ...rangesOf(flagWhiteSpace).map((r) => `White_Space ${r}`),
  ...pairsOf(lowercase).map((p) => `Lowercase ${p}`),
  ...pairsOf(titlecase).map((p) => `Titlecase ${p}`),
  '',
].join('\n');

writeFileSync(join(unicodeDir, 'tables.hpp'), header);
writeFileSync(join(unicodeDir, 'reference.txt'), reference);
console.log(
  `unicode/tables.hpp: ${records.length} records, block shift ${best.shift}, ` +
    `${best.blockCount} blocks, ${best.size} bytes of index; unicode/reference.txt written`,
);
