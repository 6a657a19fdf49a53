// jsonKeysStream: the keys of JSON texts converted as they pass, for input
// too large to hold. Its output is what convertJson gives for the whole.
'use strict';
const { Transform } = require('node:stream');

function makeJsonKeysStream(api) {
  return function jsonKeysStream(style, options) {
    const converter = api.jsonKeysConverter(style, options);
    let freed = false;
    const free = () => {
      if (!freed) converter.free();
      freed = true;
    };
    return new Transform({
      transform(chunk, encoding, done) {
        try {
          const bytes = typeof chunk === 'string' ? Buffer.from(chunk, encoding) : chunk;
          done(null, converter.feed(bytes));
        } catch (error) {
          free();
          done(error);
        }
      },
      flush(done) {
        try {
          const rest = converter.finish();
          free();
          done(null, rest);
        } catch (error) {
          free();
          done(error);
        }
      },
      destroy(error, done) {
        free();
        done(error);
      },
    });
  };
}

module.exports = { makeJsonKeysStream };
