// Converts the keys of each NDJSON record of a file with a peer, as its
// users do: parse, convert deeply, stringify, one record a line.
//
//   node convert.mjs camelcase-keys|humps FILE > out.ndjson

import { createReadStream } from "node:fs";
import { createInterface } from "node:readline";
import camelcaseKeys from "camelcase-keys";
import humps from "humps";

const [peer, file] = process.argv.slice(2);
const convert =
  peer === "camelcase-keys"
    ? (value) => camelcaseKeys(value, { deep: true })
    : peer === "humps"
      ? (value) => humps.decamelizeKeys(value)
      : null;
if (convert === null) {
  console.error("usage: node convert.mjs camelcase-keys|humps FILE");
  process.exit(2);
}

const lines = createInterface({ input: createReadStream(file), crlfDelay: Infinity });
const out = [];
let size = 0;
for await (const line of lines) {
  if (line.length === 0) continue;
  const text = JSON.stringify(convert(JSON.parse(line)));
  out.push(text);
  size += text.length;
  if (size > 1 << 20) {
    process.stdout.write(out.join("\n") + "\n");
    out.length = 0;
    size = 0;
  }
}
if (out.length > 0) process.stdout.write(out.join("\n") + "\n");
