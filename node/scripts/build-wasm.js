#!/usr/bin/env node
// Builds the WebAssembly module with emscripten's em++ (Debian's package
// has it), into wasm/:
//   caseconv.wasm         the module, shared by both loaders
//   caseconv-node.cjs     its loader for Node, synchronous (the fallback of
//                         require('caseconv') and caseconv/wasm in Node)
//   caseconv-web.mjs      its loader for browsers, Deno and workers: ES
//                         module, asynchronous
//   core.mjs              lib/core.js and lib/wasm-backend.js as one ES
//                         module, for the web loader's page
// Each source is compiled once, into build/wasm/, and again only when it
// changed.
'use strict';
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { sources, headers, root } = require('./sources.js');

const here = path.resolve(__dirname, '..');
const objects = path.join(here, 'build', 'wasm');
const out = path.join(here, 'wasm');
fs.mkdirSync(objects, { recursive: true });
fs.mkdirSync(out, { recursive: true });

// Debian's emscripten runs its JavaScript optimiser with the Node on PATH,
// which finds Debian's acorn only through NODE_PATH.
const env = { ...process.env };
if (fs.existsSync('/usr/share/nodejs/acorn')) {
  env.NODE_PATH = ['/usr/share/nodejs', env.NODE_PATH].filter(Boolean).join(path.delimiter);
}
const emxx = env.EMXX || 'em++';

function run(args) {
  const done = spawnSync(emxx, args, { env, stdio: 'inherit' });
  if (done.error) throw new Error(`${emxx}: ${done.error.message} (install emscripten)`);
  if (done.status !== 0) throw new Error(`${emxx} ${args.join(' ')} failed`);
}

const flags = ['-std=c++20', '-O3', '-msimd128', '-I', root, '-Wall', '-Wextra'];
const inputs = [path.join(here, 'src', 'wasm.cpp'), ...sources()];
const newestHeader = Math.max(0, ...headers().map((h) => fs.statSync(h).mtimeMs));

const compiled = inputs.map((source) => {
  const object = path.join(objects, path.relative(path.dirname(root), source).replace(/[\\/]/g, '_') + '.o');
  const stale = !fs.existsSync(object) ||
    fs.statSync(object).mtimeMs < Math.max(fs.statSync(source).mtimeMs, newestHeader);
  return { source, object, stale };
});

// Compiled a few at a time: em++ is slow to start.
async function compileAll() {
  const jobs = Math.max(1, os.availableParallelism ? os.availableParallelism() : os.cpus().length);
  const queue = compiled.filter((c) => c.stale);
  const { spawn } = require('node:child_process');
  const one = (c) => new Promise((resolve, reject) => {
    const child = spawn(emxx, [...flags, '-c', c.source, '-o', c.object], { env, stdio: 'inherit' });
    child.on('error', (error) => reject(new Error(`${emxx}: ${error.message} (install emscripten)`)));
    child.on('exit', (code) => (code === 0 ? resolve() : reject(new Error(`${emxx} failed on ${c.source}`))));
  });
  const workers = Array.from({ length: jobs }, async () => {
    while (queue.length > 0) await one(queue.shift());
  });
  await Promise.all(workers);
}

function link(name, extra) {
  run([
    ...compiled.map((c) => c.object), '-O2', '-lembind', '-sMODULARIZE=1', '-sALLOW_MEMORY_GROWTH=1',
    '-sMAXIMUM_MEMORY=4GB', '-sFILESYSTEM=0', '-sEXPORT_NAME=createCaseconv',
    '-sEXPORTED_FUNCTIONS=_caseconv_input,_caseconv_convert,_caseconv_json,_caseconv_output', ...extra,
    '-o', path.join(out, name),
  ]);
}

function coreModule() {
  const wrap = (file) => `(function (module) {\n${fs.readFileSync(path.join(here, 'lib', file), 'utf8')}\n})`;
  return [
    '// Made by scripts/build-wasm.js from lib/core.js and lib/wasm-backend.js.',
    `const load = (body) => { const module = { exports: {} }; body(module); return module.exports; };`,
    `export const { makeApi } = load(${wrap('core.js')});`,
    `export const { makeWasmBackend } = load(${wrap('wasm-backend.js')});`,
    '',
  ].join('\n');
}

compileAll().then(() => {
  // A library's loader leaves the process's exception handlers alone.
  link('caseconv-node.cjs', ['-sENVIRONMENT=node', '-sWASM_ASYNC_COMPILATION=0', '-sNODEJS_CATCH_EXIT=0',
    '-sNODEJS_CATCH_REJECTION=0']);
  link('caseconv-web.mjs', ['-sENVIRONMENT=web,worker', '-sEXPORT_ES6=1']);
  // Both loaders name the module the same; the second link wrote it last.
  fs.writeFileSync(path.join(out, 'core.mjs'), coreModule());
  console.log(`caseconv: WebAssembly build in ${path.relative(process.cwd(), out) || '.'}`);
}).catch((error) => {
  console.error(error.message);
  process.exit(1);
});
