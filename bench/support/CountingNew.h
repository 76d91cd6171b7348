#pragma once
// Counts every heap allocation of the program through replaced global operators new and
// delete (defined in CountingNew.cpp, linked into the benchmarks that count): a steady frame
// should allocate nothing, and these counters show what it does allocate.
#include <atomic>

namespace allocations {
extern std::atomic<unsigned long long> count;
extern std::atomic<unsigned long long> bytes;
}  // namespace allocations
