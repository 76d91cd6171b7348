// Replays samples already turned into the package's axes through one filter of the npm package
// ahrs and writes the quaternion it holds after every sample. bench_fusion_accuracy writes the
// samples (the ones its own filters get) and scores the quaternions with its own error measure.
//
//   node replay.js <samples.csv> <out.csv> Madgwick|Mahony [<option>=<number> ...]
//
// samples.csv: one line per sample, "gx,gy,gz,ax,ay,az,mx,my,mz,dt" (rad/s, any units, s), no
// header. out.csv: "w,x,y,z" per sample. Options go to the filter as given (beta, kp, ki);
// without any the filter runs at the package's defaults.
'use strict';

const fs = require('fs');
const AHRS = require('ahrs');

function usage() {
  console.error('Usage: node replay.js <samples.csv> <out.csv> Madgwick|Mahony [<option>=<number> ...]');
  process.exit(2);
}

const [samplesPath, outPath, algorithm, ...optionArgs] = process.argv.slice(2);
if (!samplesPath || !outPath || (algorithm !== 'Madgwick' && algorithm !== 'Mahony')) usage();
const options = { algorithm };
for (const arg of optionArgs) {
  const match = /^(beta|kp|ki)=([0-9.]+)$/.exec(arg);
  if (!match) usage();
  options[match[1]] = Number(match[2]);
}

const lines = fs.readFileSync(samplesPath, 'utf8').split('\n').filter((l) => l.length > 0);
if (lines.length === 0) throw new Error('no samples');
const first = lines[0].split(',').map(Number);
options.sampleInterval = first[9] * 1000;
const filter = new AHRS(options);
const out = [];
for (const line of lines) {
  const v = line.split(',').map(Number);
  if (v.length !== 10 || v.some((x) => !Number.isFinite(x))) throw new Error(`bad sample line: ${line}`);
  filter.update(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]);
  const q = filter.getQuaternion();
  out.push(`${q.w},${q.x},${q.y},${q.z}`);
}
fs.writeFileSync(outPath, out.join('\n') + '\n');
