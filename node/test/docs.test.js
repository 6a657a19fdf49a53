// The samples of docs/node.md say what the package does: each line of a
// JavaScript sample that ends in a comment holding a value is run, and its
// result must be that value.
'use strict';
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { test } = require('node:test');
const { packageDir, repository } = require('./support.js');

function samples() {
  const doc = fs.readFileSync(path.join(repository, 'docs', 'node.md'), 'utf8');
  return [...doc.matchAll(/```js\n([\s\S]*?)```/g)].map((match) => match[1]);
}

// The value a comment holds, or undefined where it holds words.
function valueOf(comment) {
  try {
    return { value: new Function(`return (${comment});`)() };
  } catch {
    return undefined;
  }
}

test('the samples of docs/node.md give what their comments say', async () => {
  let checked = 0;
  for (const sample of samples()) {
    // Files and streams are shown, not run here.
    if (sample.includes('createReadStream')) continue;
    const lines = [];
    for (const line of sample.split('\n')) {
      const source = line
        .replace(/require\('caseconv'\)/, `require(${JSON.stringify(packageDir)})`)
        .replace(/^import \{([^}]*)\} from 'caseconv\/wasm';/, `const {$1} = require(${JSON.stringify(path.join(packageDir, 'wasm.js'))});`);
      const comment = /;\s*\/\/ (.*)$/.exec(source);
      const expected = comment === null ? undefined : valueOf(comment[1].replace(/^type /, '').trim());
      if (expected === undefined) {
        lines.push(source);
      } else {
        lines.push(`check(${source.slice(0, comment.index)}, ${JSON.stringify(expected.value)}, ${JSON.stringify(line.trim())});`);
        ++checked;
      }
    }
    const run = new Function('require', 'check', `return (async () => {\n${lines.join('\n')}\n})();`);
    await run(require, (actual, expected, line) => assert.deepEqual(actual, expected, line));
  }
  assert.ok(checked >= 12, `${checked} samples checked`);
});
