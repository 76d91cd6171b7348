#pragma once
// NMEA 0183 text helpers. (The sentence parser itself joins this file with the GNSS receivers.)
#include <string>

// The standard checksum: the exclusive-or of every character of the text, each taken as a
// signed char, leaving out a "$" at the first and a "*" at the last position; 0 for an empty
// text. Writers append its low eight bits as two upper-case hexadecimal digits.
int calculateNMEAChecksum(const std::string& sentence);
