// Runs a clean flight trace (the CSV that flighttrace writes) through the Madgwick and Mahony
// filters of the npm package ahrs, as an outside check of the trace's sample conventions.
//
//   node run.js <trace.csv> <name> [seconds]
//
// Writes <name>.input.csv (time and the samples as read, the first [seconds], default 90) and
// <name>.output.csv (every half second, the attitude each filter holds, turned back into our
// frames) beside this script.
//
// Our frames: sensor x right, y up, z forward; earth x east, y up, z north; the accelerometer
// and the magnetometer read the negated physical vectors (a level sensor at rest reads
// (0, -9.81, 0)); the gyro is the rotation vector per second in our (algebraic) axes. The
// package's: sensor x forward, y left, z up; earth x (magnetic) north, y west, z up; the
// accelerometer reads the specific force (up at rest), the magnetometer the field, the gyro the
// body rate about its right-handed axes. P takes our axes to theirs for both frames:
// (x, y, z) -> (z, -x, y). It turns handedness, so the gyro changes sign on the way.
'use strict';

const fs = require('fs');
const path = require('path');
const AHRS = require('ahrs');

function usage() {
  console.error('Usage: node run.js <trace.csv> <name> [seconds]');
  process.exit(2);
}

const [tracePath, name, secondsArg] = process.argv.slice(2);
if (!tracePath || !name || !/^[a-z0-9-]+$/.test(name)) usage();
const seconds = secondsArg === undefined ? 90 : Number(secondsArg);
if (!(seconds > 0)) usage();

const lines = fs.readFileSync(tracePath, 'utf8').split('\n').filter((l) => l.length > 0);
const header = lines[0].split(',');
const columns = ['time', 'accel_x', 'accel_y', 'accel_z', 'gyro_x', 'gyro_y', 'gyro_z', 'mag_x', 'mag_y', 'mag_z'];
const index = columns.map((c) => {
  const i = header.indexOf(c);
  if (i < 0) throw new Error(`column ${c} missing in ${tracePath}`);
  return i;
});
const rows = [];
for (const line of lines.slice(1)) {
  const cells = line.split(',');
  const text = index.map((i) => cells[i]);
  if (Number(text[0]) >= seconds) break;
  rows.push(text);
}
if (rows.length < 2) throw new Error('too few samples');
const dt = Number(rows[1][0]) - Number(rows[0][0]);

// Ours to theirs: (x, y, z) -> (z, -x, y).
const toPeer = (x, y, z) => [z, -x, y];
// Theirs to ours, the inverse: (X, Y, Z) -> (-Y, Z, X).
const fromPeer = (X, Y, Z) => [-Y, Z, X];

const filters = {
  madgwick: new AHRS({ algorithm: 'Madgwick', sampleInterval: dt * 1000, doInitialisation: true }),
  mahony: new AHRS({ algorithm: 'Mahony', sampleInterval: dt * 1000, doInitialisation: true }),
};

// Our attitude matrix (columns right, up, forward in east, up, north) of a filter's quaternion,
// whose matrix R(q) turns their sensor vectors into their earth frame: ours = P^T R(q) P.
function ourAttitude(q) {
  const { w, x, y, z } = q;
  const r = [
    [1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y)],
    [2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x)],
    [2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y)],
  ];
  const columns = [];
  for (const e of [[1, 0, 0], [0, 1, 0], [0, 0, 1]]) {
    const p = toPeer(...e);
    const turned = [0, 1, 2].map((i) => r[i][0] * p[0] + r[i][1] * p[1] + r[i][2] * p[2]);
    columns.push(fromPeer(...turned));
  }
  // Row-major m00 .. m22 of the matrix whose columns were just computed.
  const out = [];
  for (let i = 0; i < 3; i++) for (let j = 0; j < 3; j++) out.push(columns[j][i]);
  return out;
}

const output = ['time,' + ['madgwick', 'mahony'].flatMap((f) => [0, 1, 2].flatMap((i) => [0, 1, 2].map((j) => `${f}_r${i}${j}`))).join(',')];
const every = Math.max(1, Math.round(0.5 / dt));
rows.forEach((text, k) => {
  const v = text.map(Number);
  const a = toPeer(-v[1], -v[2], -v[3]);
  const g = toPeer(v[4], v[5], v[6]).map((c) => -c);
  const m = toPeer(-v[7], -v[8], -v[9]);
  for (const f of Object.values(filters)) f.update(g[0], g[1], g[2], a[0], a[1], a[2], m[0], m[1], m[2], dt);
  // After the update the filters describe the end of the sample's interval.
  if ((k + 1) % every === 0) {
    const t = v[0] + dt;
    const values = Object.values(filters).flatMap((f) => ourAttitude(f.getQuaternion()));
    output.push([t.toFixed(3), ...values.map((x) => x.toFixed(7))].join(','));
  }
});

const here = __dirname;
fs.writeFileSync(path.join(here, `${name}.input.csv`), [columns.join(','), ...rows.map((r) => r.join(','))].join('\n') + '\n');
fs.writeFileSync(path.join(here, `${name}.output.csv`), output.join('\n') + '\n');
