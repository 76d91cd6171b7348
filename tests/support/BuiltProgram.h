#pragma once
// A program of the build, found from the running test or benchmark program: those live one
// folder below the build folder (<build>/tests/, <build>/bench/), the programs in <build>/.
#include <filesystem>
#include <string>
#include <system_error>

// The program's path; empty when it is not there.
inline std::string builtProgram(const std::string& name) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return "";
    const fs::path program = self.parent_path().parent_path() / name;
    return fs::exists(program) ? program.string() : "";
}
