// caseconv/wasm: the same API from the WebAssembly build. In browsers and
// Deno it compiles asynchronously: await `ready` before the first call (in
// Node it is ready at once). jsonKeysStream is Node's only.
export * from './index';
/** Settles when the module can be called. */
export const ready: Promise<void>;
