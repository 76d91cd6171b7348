#include "online/NonceChallenge.h"

#include <mutex>

#include "common/sha2.h"
#include "core/Logger.h"

namespace {

std::mutex suffixMutex;
std::string& suffixStore() {
    static std::string suffix;
    return suffix;
}

}  // namespace

void configureChallengeSuffix(const std::string& value) {
    std::lock_guard<std::mutex> lock(suffixMutex);
    if (value.size() == kChallengeSuffixLength) {
        suffixStore() = value;
        return;
    }
    suffixStore().clear();
    if (!value.empty()) logLine("challengeSuffix in data/config.ini must be exactly 20 bytes: not configured");
}

bool isChallengeConfigured() {
    std::lock_guard<std::mutex> lock(suffixMutex);
    return suffixStore().size() == kChallengeSuffixLength;
}

std::string solveNonceChallenge(const std::string& nonce) {
    std::string suffix;
    {
        std::lock_guard<std::mutex> lock(suffixMutex);
        suffix = suffixStore();
    }
    if (suffix.size() != kChallengeSuffixLength) return std::string();
    return sha256(nonce + suffix);
}
