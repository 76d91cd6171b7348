// The server's account challenge is a nonce of any bytes: the answer must be the SHA-256 of the
// nonce and the configured suffix as 64 lower-case hexadecimal digits, the same for the same
// nonce, and nothing while no suffix of the right length is configured. Nonces hold any byte,
// a zero byte too: the hash covers every one of them.
// Input: the first byte picks the suffix's length (20 is the only one taken); the rest is the nonce.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/sha2.h"
#include "online/NonceChallenge.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A refused suffix is logged.
    if (!std::freopen("/dev/null", "w", stdout)) return 0;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const size_t suffixLength = data[0] % 2 == 0 ? kChallengeSuffixLength : data[0] % 41;
    const std::string suffix(suffixLength, 'k');
    const std::string nonce(reinterpret_cast<const char*>(data + 1), size - 1);
    configureChallengeSuffix(suffix);
    const std::string answer = solveNonceChallenge(nonce);
    if (suffixLength != kChallengeSuffixLength) {
        if (isChallengeConfigured() || !answer.empty()) std::abort();
        return 0;
    }
    if (!isChallengeConfigured() || answer.size() != 64) std::abort();
    for (char c : answer)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) std::abort();
    if (answer != sha256(nonce + suffix) || solveNonceChallenge(nonce) != answer) std::abort();
    return 0;
}
