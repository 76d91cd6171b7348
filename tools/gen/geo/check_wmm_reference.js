// Cross-checks the WMM2025 test values committed in tests/fusion/MagneticModel_test.cpp against an
// independent implementation, the npm package `geomagnetism` (0.2.0), which carries the same table
// in its test/values.csv.
//
// Usage: node check_wmm_reference.js <extracted geomagnetism package folder>
// Prints the largest differences in nanotesla and degrees over the rows of 2025.0 to 2029.5.
'use strict';
const fs = require('fs');
const path = require('path');

const pkg = process.argv[2];
if (!pkg) {
  console.error('usage: node check_wmm_reference.js <geomagnetism package folder>');
  process.exit(1);
}
const Model = require(path.join(pkg, 'lib/model.js'));
const model = new Model(require(path.join(pkg, 'data/wmm-2025.json')));
const rows = fs.readFileSync(path.join(pkg, 'test/values.csv'), 'utf8').trim().split(/\r?\n/).slice(1)
  .map((l) => l.split(',').map(Number)).filter((r) => r[0] >= 2025);

let dxyz = 0, dangle = 0;
for (const [date, alt, lat, lon, x, y, z, , , incl, decl] of rows) {
  const year = Math.floor(date);
  const when = new Date(Date.UTC(year) + (date - year) * 365 * 86400 * 1000);
  const p = model.getTimedModel(when, true).point([lat, lon, alt]);
  dxyz = Math.max(dxyz, Math.abs(p.x - x), Math.abs(p.y - y), Math.abs(p.z - z));
  dangle = Math.max(dangle, Math.abs(p.incl - incl), Math.abs(p.decl - decl));
}
console.log(`${rows.length} rows; largest difference ${dxyz.toFixed(6)} nT, ${dangle.toFixed(4)} deg`);
