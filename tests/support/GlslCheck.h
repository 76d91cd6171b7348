#pragma once
// Compiles a shader source with the reference GLSL compiler (glslangValidator), the way the
// engine's drivers would see it: desktop OpenGL sources as GLSL 1.10 (the engine adds no version
// line), OpenGL ES 2 sources as GLSL ES 1.00. Tests skip when the compiler is not installed.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "TempDir.h"

namespace glslcheck {

inline bool compilerAvailable() {
    return std::system("command -v glslangValidator >/dev/null 2>&1") == 0;
}

struct Result {
    bool ok = false;
    std::string output;  // the compiler's messages
};

// Runs the compiler's command line and keeps its messages.
inline Result run(const std::string& command) {
    Result result;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    std::array<char, 512> buffer{};
    size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) result.output.append(buffer.data(), n);
    result.ok = pclose(pipe) == 0;
    return result;
}

// stage: "vert" or "frag". es: compile as GLSL ES 1.00 (GL_ES is then predefined), else as
// desktop GLSL 1.10.
inline Result compile(const std::string& source, const std::string& stage, bool es) {
    TempDir dir;
    const std::string file =
        dir.write("shader." + stage, std::string(es ? "#version 100\n" : "#version 110\n") + source);
    return run("glslangValidator '" + file + "' 2>&1");
}

}  // namespace glslcheck

// Skips the current test when the reference compiler is missing.
#define GLSL_REQUIRE_COMPILER()                                                          \
    do {                                                                                 \
        if (!glslcheck::compilerAvailable()) GTEST_SKIP() << "glslangValidator missing"; \
    } while (0)
