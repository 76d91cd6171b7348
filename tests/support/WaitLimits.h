#pragma once
// How long the tests that start the built program (or a server, a seeding tool, a window) wait for
// the state they check. Every wait ends as soon as its state holds, so these limits only bound a
// hang: they are generous enough for a cold sanitizer build on two cores while the machine's other
// cores are busy, where a start that takes 3 s on a quiet machine has taken over 40 s.
#include <chrono>

namespace waitlimits {

// From starting a program to its window drawing frames, its first output lines, its end or the
// first picture it is asked for.
inline constexpr std::chrono::seconds kStart{120};
// For a running program to answer: a screenshot written, a key's effect shown, values it was sent
// on screen, its end after a close request.
inline constexpr std::chrono::seconds kAnswer{60};

}  // namespace waitlimits
