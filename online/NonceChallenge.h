#pragma once
// The answer to the server's account challenge: SHA-256 of the nonce followed by a secret suffix
// shared with the server, as 64 lower-case hexadecimal digits. The suffix is the setting
// "challengeSuffix" of "data/config.ini"; it has no built-in value and is never logged.
#include <string>

// The setting's exact length in bytes.
constexpr size_t kChallengeSuffixLength = 20;

// Takes the suffix from the settings (once at start; later calls replace it). A value that is
// not exactly 20 bytes leaves the challenge not configured; a non-empty wrong one is logged by
// its setting's name only.
void configureChallengeSuffix(const std::string& value);
bool isChallengeConfigured();
// The answer to nonce (its bytes exactly as received); empty while not configured.
std::string solveNonceChallenge(const std::string& nonce);
