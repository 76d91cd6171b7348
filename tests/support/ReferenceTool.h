#pragma once
// Runs a public reference tool (python3 with hashlib/zlib) from a test and captures its output.
// Tests skip when the tool is missing.
#include <cstdio>
#include <cstdlib>
#include <string>

namespace reftool {

inline bool havePython() {
    return std::system("command -v python3 >/dev/null 2>&1") == 0;
}

// Runs a shell command; its standard output in output, true when it exited with status 0.
inline bool run(const std::string& command, std::string& output) {
    output.clear();
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return false;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) output.append(buf, n);
    return pclose(pipe) == 0;
}

// A python3 program given on the command line; arguments follow it. The program text must not
// contain single quotes.
inline bool runPython(const std::string& program, const std::string& args, std::string& output) {
    return run("python3 -c '" + program + "' " + args, output);
}

}  // namespace reftool
