// Reads an IGC file with igc-parser (strict: any record it does not take is an error) and writes
// what it found, one item a line: the header fields, then each fix as
// fix,<time>,<timestamp ms>,<latitude>,<longitude>,<valid>,<pressure altitude>,<GNSS altitude>.
// Usage: node read.js FILE.igc > FILE.igc.txt
'use strict';
const fs = require('fs');
const IGCParser = require('igc-parser');

const flight = IGCParser.parse(fs.readFileSync(process.argv[2], 'utf8'));
const lines = [
  `date,${flight.date}`,
  `loggerManufacturer,${flight.loggerManufacturer}`,
  `loggerId,${flight.loggerId}`,
  `pilot,${flight.pilot}`,
  `gliderType,${flight.gliderType}`,
  `registration,${flight.registration}`,
  `loggerType,${flight.loggerType}`,
];
for (const f of flight.fixes) {
  lines.push(['fix', f.time, f.timestamp, f.latitude, f.longitude, f.valid, f.pressureAltitude, f.gpsAltitude].join(','));
}
process.stdout.write(lines.join('\n') + '\n');
