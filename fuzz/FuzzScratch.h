#pragma once
// A fuzz target's scratch files, removed when the run ends: every replay of a corpus in the test
// suite would otherwise leave its own behind in /tmp.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace fuzzscratch {

inline std::vector<std::string>& registered() {
    // Never freed: read by the exit handler, after static objects may be gone.
    static auto* paths = new std::vector<std::string>();
    return *paths;
}

inline void removeRegistered() {
    std::error_code ignored;
    for (const std::string& path : registered()) std::filesystem::remove_all(path, ignored);
}

// Registers a file or folder of this run's own for removal at exit; answers the path.
inline std::string removedAtExit(const std::string& path) {
    if (registered().empty()) std::atexit(removeRegistered);
    registered().push_back(path);
    return path;
}

}  // namespace fuzzscratch
