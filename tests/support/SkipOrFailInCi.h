#pragma once
// Tests that need a display (Xvfb with Mesa) or the built program skip without it on a
// developer's machine. Under CI (the environment variable CI is "true") a missing display or
// program fails the test instead: a broken display must never pass as a run of skipped tests.
// Tests that skip for other reasons (no IPv6, run as root, a reference tool missing) keep
// GTEST_SKIP.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace testenv {

inline bool underCi() {
    const char* ci = std::getenv("CI");
    return ci && std::strcmp(ci, "true") == 0;
}

}  // namespace testenv

// Used as GTEST_SKIP: `if (!win.ok()) SKIP_OR_FAIL_IN_CI() << GLTestWindow::skipReason();`
#define SKIP_OR_FAIL_IN_CI()                                                      \
    return GTEST_MESSAGE_(                                                        \
        testenv::underCi() ? "CI=true, so this fails instead of skipping: " : "", \
        testenv::underCi() ? ::testing::TestPartResult::kFatalFailure : ::testing::TestPartResult::kSkip)
