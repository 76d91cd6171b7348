#pragma once
#include <cstdint>

// 64-bit division by shift and subtract; b = 0 returns 0 and leaves the remainder unwritten.
uint64_t divMod(uint64_t a, uint64_t b, uint64_t* remainder);
// Truncates towards zero; the remainder is |a| mod |b| whatever the signs.
int64_t divMod(int64_t a, int64_t b, int64_t* remainder);
// x to the power n by square and multiply; n = 0 gives 1.
double powSAM(double x, unsigned int n);
