/*
 * Integer division and powers worked out bit by bit from the highest bit down; the signed division
 * runs on the unsigned one.
 */
#include "common/DivWorkaround.h"

uint64_t divMod(uint64_t a, uint64_t b, uint64_t* remainder) {
    if (b == 0) return 0;
    uint64_t bit = 1;
    const uint64_t top = uint64_t(1) << 63;
    // Needs a non-zero b to end. For 100 / 7 the second loop then subtracts 56, 28 and 14, giving
    // 8 + 4 + 2 = 14, remainder 2.
    while ((b & top) == 0) {
        b <<= 1;
        bit <<= 1;
    }
    uint64_t quotient = 0;
    while (bit != 0) {
        if (b <= a) {
            a -= b;
            quotient += bit;
        }
        b >>= 1;
        bit >>= 1;
    }
    if (remainder) *remainder = a;
    return quotient;
}

int64_t divMod(int64_t a, int64_t b, int64_t* remainder) {
    if (b == 0) return 0;
    // Negated as unsigned because -a would overflow for the smallest int64_t.
    const uint64_t ua = a < 0 ? uint64_t(0) - static_cast<uint64_t>(a) : static_cast<uint64_t>(a);
    const uint64_t ub = b < 0 ? uint64_t(0) - static_cast<uint64_t>(b) : static_cast<uint64_t>(b);
    uint64_t r = 0;
    const uint64_t q = divMod(ua, ub, &r);
    if (remainder) *remainder = static_cast<int64_t>(r);
    const bool negative = (a < 0) != (b < 0);
    return negative ? static_cast<int64_t>(uint64_t(0) - q) : static_cast<int64_t>(q);
}

double powSAM(double x, unsigned int n) {
    if (n == 0) return 1.0;
    int top = 31;
    while (((n >> top) & 1u) == 0) --top;
    double result = 1.0;
    // For n = 10 (binary 1010) result runs x, x^2, x^5, x^10.
    for (int bit = top; bit >= 0; --bit) {
        result *= result;
        if ((n >> bit) & 1u) result *= x;
    }
    return result;
}
