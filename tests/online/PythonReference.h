#pragma once
// Runs python3 on a program file with one input file, for values from python's hashlib and zlib.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "TempDir.h"

namespace pyref {

inline bool havePython() {
    return std::system("command -v python3 >/dev/null 2>&1") == 0;
}

// Runs program with the path of a file holding input as its one argument; its standard output in
// output, true when it exited with status 0.
inline bool run(const TempDir& dir, const std::string& program, const std::string& input, std::string& output) {
    const std::string script = dir.write("ref.py", program);
    const std::string in = dir.write("ref.in", input);
    output.clear();
    FILE* pipe = popen(("python3 '" + script + "' '" + in + "'").c_str(), "r");
    if (!pipe) return false;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) output.append(buf, n);
    return pclose(pipe) == 0;
}

}  // namespace pyref
