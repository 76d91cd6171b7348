#pragma once
// The World Magnetic Model coefficients built into the program (WMM2025, epoch 2025.0, degree 12),
// one string per line of the published coefficient file: the header line, 90 coefficient lines
// "n m g h g-dot h-dot" and two closing lines of nines. Every line but the last ends in a line
// feed; a null pointer ends the array.
extern const char* const wmmCofFile[];
