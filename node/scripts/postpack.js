#!/usr/bin/env node
// npm pack's last step: the copies prepack.js made for the tarball go.
'use strict';
const fs = require('node:fs');
const path = require('node:path');

const here = path.resolve(__dirname, '..');
fs.rmSync(path.join(here, 'native'), { recursive: true, force: true });
fs.rmSync(path.join(here, 'LICENSE'), { force: true });
