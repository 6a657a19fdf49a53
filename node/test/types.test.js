// The declared types say what the runtime does: assertions compiled with
// tsc over the ASCII cases of the shared key table and of the style tables,
// a few hundred random names in every style, and the calls users write.
'use strict';
const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { test } = require('node:test');
const { packageDir, engines, keyCases, styleRows, camelOptions } = require('./support.js');

function findTsc() {
  for (const base of [path.join(__dirname, '..'), packageDir]) {
    const tsc = path.join(base, 'node_modules', 'typescript', 'bin', 'tsc');
    if (fs.existsSync(tsc)) return tsc;
  }
  return null;
}

const ascii = (text) => /^[\x20-\x7e\t\n\r]*$/.test(text);

// A TypeScript type for a parsed JSON value: arrays as tuples.
function typeOf(value) {
  if (Array.isArray(value)) return `[${value.map(typeOf).join(', ')}]`;
  if (value === null) return 'null';
  if (typeof value === 'object') {
    return `{ ${Object.entries(value).map(([key, inner]) => `${JSON.stringify(key)}: ${typeOf(inner)};`).join(' ')} }`;
  }
  return typeof value;
}

function allKeysAscii(value) {
  if (Array.isArray(value)) return value.every(allKeysAscii);
  if (value !== null && typeof value === 'object') {
    return Object.entries(value).every(([key, inner]) => ascii(key) && allKeysAscii(inner));
  }
  return true;
}

function randomNames(count) {
  let seed = 20270101;
  const random = (n) => Math.floor(((seed = (seed * 48271) % 2147483647) / 2147483647) * n);
  const pieces = ['a', 'b', 'Z', 'X', 'id', 'ID', 'Http', 'HTTP', 'v', '2', '10', '_', '-', ' ', "'", '.', '$', '__', "'s", 'Ab', 'aB'];
  return Array.from({ length: count }, () => Array.from({ length: 1 + random(6) }, () => pieces[random(pieces.length)]).join(''));
}

test('the declared types agree with the runtime', (t) => {
  const tsc = findTsc();
  if (tsc === null) {
    if (process.env.CI === 'true') assert.fail('typescript is not installed (npm ci in node/)');
    return t.skip('typescript is not installed (npm ci in node/)');
  }
  const [[, caseconv]] = engines();
  const lines = [];
  const check = (assertion) => lines.push(`check<${assertion}>();`);

  // The shared key cases: ASCII keys typed to the key, others to a record.
  let keyChecks = 0;
  for (const testCase of keyCases()) {
    if (testCase.error !== undefined || testCase.text_only || testCase.options !== undefined) continue;
    const input = JSON.parse(testCase.input);
    const output = caseconv.convertKeys(input, testCase.style, camelOptions(testCase.options));
    const converted = `ConvertedKeys<${typeOf(input)}, ${JSON.stringify(testCase.style)}>`;
    const wordStyle = !['studly', 'ucwords', 'lcfirst'].includes(testCase.style.toLowerCase());
    if (wordStyle && allKeysAscii(input)) check(`Equal<${converted}, ${typeOf(output)}>`);
    else check(`string extends keyof ${converted} ? true : false`);
    ++keyChecks;
  }
  assert.ok(keyChecks > 10, `${keyChecks} key cases`);

  // The style tables, and random names in every style, as texts and as keys.
  const names = randomNames(300);
  for (const { input, style } of styleRows()) {
    if (ascii(input)) check(`Equal<Converted<${JSON.stringify(input)}, ${JSON.stringify(style)}>, ${JSON.stringify(caseconv.convert(input, style))}>`);
  }
  for (const style of caseconv.styles.filter((name) => !['studly', 'ucwords', 'lcfirst'].includes(name))) {
    for (const name of names) {
      check(`Equal<Converted<${JSON.stringify(name)}, ${JSON.stringify(style)}>, ${JSON.stringify(caseconv.convert(name, style))}>`);
    }
  }
  for (const style of ['camel', 'snake', 'SCREAMING-KEBAB-CASE', 'Title Case']) {
    for (const name of names) {
      const [key] = Object.keys(caseconv.convertKeys({ [name]: 1 }, style));
      check(`Equal<ConvertedKey<${JSON.stringify(name)}, ${JSON.stringify(style)}>, ${JSON.stringify(key)}>`);
    }
  }

  const source = [
    `import { camelCase, capitalCase, convert, convertKeys, convertJson } from ${JSON.stringify(packageDir)};`,
    `import type { Converted, ConvertedKey, ConvertedKeys } from ${JSON.stringify(path.join(packageDir, 'types'))};`,
    'type Equal<A, B> = (<T>() => T extends A ? 1 : 2) extends (<T>() => T extends B ? 1 : 2) ? true : false;',
    'declare function check<T extends true>(): void;',
    // The calls users write.
    "const payload = { user_id: 1, items: [{ zip_code: 'a' }] } as { user_id: number; items: { zip_code: string }[] };",
    "const keys = convertKeys(payload, 'camel');",
    'check<Equal<typeof keys, { userId: number; items: { zipCode: string }[] }>>();',
    "const date = new Date(), bytes = Buffer.from('');",
    "const created = convertKeys({ created_at: date, raw_bytes: bytes }, 'camel');",
    'check<Equal<typeof created, { createdAt: typeof date; rawBytes: typeof bytes }>>();',
    "const optioned = convertKeys(payload, 'camel', { acronyms: ['ID'] });",
    'check<Equal<typeof optioned, Record<string, unknown>>>();',
    "const name = camelCase('user_id');",
    "check<Equal<typeof name, 'userId'>>();",
    "check<Equal<ReturnType<typeof capitalCase<'don\\'t_stop'>>, \"Don't Stop\">>();",
    "const wide: string = camelCase('x', { joiner: '-' });",
    "check<Equal<typeof wide, string>>();",
    "check<Equal<ReturnType<typeof convert<'a_b', 'PascalCase'>>, 'AB'>>();",
    "check<Equal<ReturnType<typeof convert<'a_b', 'studly'>>, string>>();",
    "check<Equal<ReturnType<typeof convertJson<Buffer>>, Buffer>>();",
    "check<Equal<ReturnType<typeof convertJson<string>>, string>>();",
    ...lines,
    '',
  ].join('\n');

  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'caseconv-types-'));
  try {
    fs.writeFileSync(path.join(folder, 'cases.ts'), source);
    const typesRoot = [path.join(__dirname, '..', 'node_modules', '@types'), path.join(packageDir, 'node_modules', '@types')]
      .find((folderName) => fs.existsSync(folderName));
    fs.writeFileSync(path.join(folder, 'tsconfig.json'), JSON.stringify({
      compilerOptions: {
        strict: true, noEmit: true, target: 'es2022', module: 'nodenext', moduleResolution: 'nodenext',
        types: ['node'], typeRoots: typesRoot ? [typesRoot] : undefined, skipLibCheck: false,
      },
      files: ['cases.ts'],
    }));
    const run = spawnSync(process.execPath, [tsc, '-p', folder], { encoding: 'utf8' });
    // The first faults, with the assertions they are on.
    const faults = (run.stdout + run.stderr).split('\n').slice(0, 20).map((line) => {
      const at = /cases\.ts\((\d+),/.exec(line);
      return at ? `${line}\n    ${source.split('\n')[Number(at[1]) - 1]}` : line;
    });
    assert.equal(run.status, 0, faults.join('\n'));
    assert.ok(lines.length > 5000, `${lines.length} assertions`);
    t.diagnostic(`${lines.length} type assertions`);
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
});
