#pragma once
// A temporary folder tree for the file browser tests, with HOME inside it and the time zone and
// locale pinned, so listings, size and date texts and the collation order are the same on every
// machine. Everything is put back when the fixture ends.
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "TempDir.h"

namespace browserkit {

// Sets a variable for the fixture's lifetime and restores (or unsets) it afterwards.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name(name) {
        if (const char* old = std::getenv(name)) {
            had = true;
            previous = old;
        }
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
        tzset();
    }
    ~ScopedEnv() {
        if (had)
            setenv(name.c_str(), previous.c_str(), 1);
        else
            unsetenv(name.c_str());
        tzset();
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name;
    std::string previous;
    bool had = false;
};

inline std::string currentDirectory() {
    char buffer[4096];
    return getcwd(buffer, sizeof(buffer)) ? buffer : "";
}

// A file of exactly size bytes that takes (next to) no disk space.
inline void sparseFile(const std::string& path, long long size) {
    std::ofstream(path, std::ios::binary).close();
    if (truncate(path.c_str(), static_cast<off_t>(size)) != 0) std::abort();
}

inline void setModified(const std::string& path, time_t when) {
    struct timespec times[2];
    times[0].tv_sec = times[1].tv_sec = when;
    times[0].tv_nsec = times[1].tv_nsec = 0;
    utimensat(AT_FDCWD, path.c_str(), times, 0);
}

// Standard output of a shell command (the test's own fixed text, never outside input).
inline std::string run(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        size_t n;
        while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0) out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

struct TreeFixture {
    TreeFixture() : home("HOME", tree.path().c_str()) {}
    TempDir tree;
    // A time zone without daylight saving that needs no zone database.
    ScopedEnv tz{"TZ", "XST-5:30"};
    ScopedEnv lcAll{"LC_ALL", "C.UTF-8"};
    ScopedEnv home;
    const std::string startCwd = currentDirectory();
    std::string mkdir(const std::string& name) const {
        const std::string full = tree / name;
        ::mkdir(full.c_str(), 0755);
        return full;
    }
};

}  // namespace browserkit
