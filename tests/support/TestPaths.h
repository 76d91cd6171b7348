#pragma once
// Where tests and benchmarks find committed files. The clone's absolute paths are compiled into
// one generated source file only (TestPaths.cpp in the build folder), so every other object file
// is the same in any clone and a compiler cache serves a fresh clone from an earlier one's build.
#include <string>

namespace testpaths {

// The root of the source tree, without a trailing separator.
const std::string& sourceDir();
// tests/data below it.
const std::string& testDataDir();

}  // namespace testpaths
