// The WebAssembly build in a real browser: headless Chromium (Debian's, or
// $CASECONV_CHROMIUM) driven by playwright-core loads caseconv/wasm from a
// page served here, and its results on the shared key cases and the style
// tables are the addon's.
'use strict';
const assert = require('node:assert/strict');
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const { test } = require('node:test');
const { packageDir, engines, keyCases, styleRows, camelOptions } = require('./support.js');

function findChromium() {
  const candidates = [process.env.CASECONV_CHROMIUM,
    ...(process.env.PATH || '').split(path.delimiter).flatMap((dir) => ['chromium', 'chromium-browser'].map((name) => path.join(dir, name)))];
  return candidates.find((file) => file && fs.existsSync(file)) || null;
}

function findPlaywright() {
  for (const base of [path.join(__dirname, '..'), packageDir]) {
    const found = path.join(base, 'node_modules', 'playwright-core');
    if (fs.existsSync(found)) return require(found);
  }
  return null;
}

// What the page computes, and Node again with the addon: each case's result
// or its error's name and message.
function cases() {
  const list = [];
  for (const testCase of keyCases()) {
    const options = camelOptions(testCase.options);
    list.push({ call: 'convertJson', args: [testCase.input, testCase.style, options] });
    if (!testCase.text_only) list.push({ call: 'convertKeys', args: [JSON.parse(testCase.input), testCase.style, options] });
  }
  for (const { input, style } of styleRows()) list.push({ call: 'convert', args: [input, style] });
  list.push({ call: 'split', args: ['XMLHttpRequest_v2 \u00e9t\u00e9Ok'] });
  list.push({ call: 'camelCase', args: ['user_id'] });
  return list;
}

const runAll = `(api, list) => list.map(({ call, args }) => {
  try {
    const result = api[call](...args);
    return { result: typeof result === 'string' ? result : JSON.stringify(result) };
  } catch (error) {
    return { error: error.name + ': ' + error.message, code: error.code };
  }
})`;

const types = { '.mjs': 'text/javascript', '.js': 'text/javascript', '.wasm': 'application/wasm', '.html': 'text/html' };

test('the WebAssembly build in Chromium gives the addon\'s results', async (t) => {
  const chromium = findChromium();
  const playwright = findPlaywright();
  if (chromium === null || playwright === null) {
    const what = chromium === null ? 'chromium (Debian: chromium)' : 'playwright-core (npm ci in node/)';
    if (process.env.CI === 'true') assert.fail(`${what} is missing`);
    return t.skip(`${what} is missing`);
  }
  const list = cases();
  const page = `<!doctype html><meta charset="utf-8"><title>caseconv</title><script type="module">
    import * as api from '/wasm-web.mjs';
    const list = ${JSON.stringify(list).replace(/</g, '\\u003c')};
    let early;
    try { api.camelCase('a'); } catch (error) { early = error.message; }
    await api.ready;
    window.outcome = { early, engine: api.engine, results: (${runAll})(api, list) };
  </script>`;
  const server = http.createServer((request, response) => {
    const url = new URL(request.url, 'http://localhost');
    if (url.pathname === '/') {
      response.writeHead(200, { 'content-type': 'text/html' }).end(page);
      return;
    }
    // Only files of the package, by their path in it.
    const file = path.resolve(packageDir, '.' + decodeURIComponent(url.pathname));
    if (!file.startsWith(packageDir + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'content-type': types[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(response);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const browser = await playwright.chromium.launch({
    executablePath: chromium,
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync'],
  });
  try {
    const tab = await browser.newPage();
    const logged = [];
    tab.on('pageerror', (error) => logged.push(error.message));
    tab.on('console', (message) => logged.push(message.text()));
    await tab.goto(`http://127.0.0.1:${server.address().port}/`);
    await tab.waitForFunction(() => window.outcome !== undefined, null, { timeout: 60000 }).catch(() => {
      throw new Error(`the page did not finish: ${logged.join('\n')}`);
    });
    const outcome = await tab.evaluate(() => window.outcome);
    assert.equal(outcome.engine, 'wasm');
    assert.equal(outcome.early, 'caseconv: await ready before the first call');
    const [[, native]] = engines();
    const expected = new Function(`return ${runAll}`)()(native, list);
    assert.equal(outcome.results.length, list.length);
    for (let i = 0; i < list.length; ++i) {
      assert.deepEqual(outcome.results[i], expected[i], `${list[i].call}(${JSON.stringify(list[i].args)})`);
    }
  } finally {
    await browser.close();
    server.close();
  }
});
