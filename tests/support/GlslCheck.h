#pragma once
// Compiles a shader source with the reference GLSL compiler (glslangValidator), the way the
// engine's drivers would see it: desktop OpenGL sources as GLSL 1.10 (the engine adds no version
// line), OpenGL ES 2 sources as GLSL ES 1.00. Tests skip when the compiler is not installed.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <set>
#include <string>
#include <vector>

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

// Many shaders in one run of the compiler (each run costs a tenth of a second); only when one
// fails is each compiled on its own, for its messages. Results in the order given.
struct Shader {
    std::string source;
    std::string stage;  // "vert" or "frag"
    bool es;
};
inline std::vector<Result> compileAll(const std::vector<Shader>& shaders) {
    TempDir dir;
    std::string files;
    for (size_t i = 0; i < shaders.size(); ++i)
        files += " '" +
                 dir.write(std::to_string(i) + "." + shaders[i].stage,
                           std::string(shaders[i].es ? "#version 100\n" : "#version 110\n") + shaders[i].source) +
                 "'";
    std::vector<Result> results(shaders.size());
    if (run("glslangValidator" + files + " 2>&1").ok) {
        for (Result& r : results) r.ok = true;
        return results;
    }
    for (size_t i = 0; i < shaders.size(); ++i) results[i] = compile(shaders[i].source, shaders[i].stage, shaders[i].es);
    return results;
}

// The sources after the preprocessor, in one run; empty texts when it fails.
inline std::vector<std::string> preprocessAll(const std::vector<Shader>& shaders) {
    TempDir dir;
    std::string files;
    for (size_t i = 0; i < shaders.size(); ++i)
        files += " '" +
                 dir.write(std::to_string(i) + "." + shaders[i].stage,
                           std::string(shaders[i].es ? "#version 100\n" : "#version 110\n") + shaders[i].source) +
                 "'";
    std::vector<std::string> texts(shaders.size());
    const Result result = run("glslangValidator -E" + files + " 2>/dev/null");
    if (!result.ok) return texts;
    // Each file's output starts with its version line.
    size_t at = result.output.find("#version");
    for (size_t i = 0; i < shaders.size() && at != std::string::npos; ++i) {
        const size_t next = result.output.find("#version", at + 1);
        texts[i] = result.output.substr(at, next == std::string::npos ? std::string::npos : next - at);
        at = next;
    }
    return texts;
}

// The source after the preprocessor, as that compiler sees it (GL_ES defined for ES only); empty
// when the preprocessor fails.
inline std::string preprocess(const std::string& source, const std::string& stage, bool es) {
    TempDir dir;
    const std::string file =
        dir.write("shader." + stage, std::string(es ? "#version 100\n" : "#version 110\n") + source);
    const Result result = run("glslangValidator -E '" + file + "' 2>/dev/null");
    return result.ok ? result.output : std::string();
}

// The varying declarations of a preprocessed source, as "type name".
inline std::set<std::string> varyings(const std::string& preprocessed) {
    std::set<std::string> found;
    static const std::regex declaration(R"(\bvarying\s+(?:(?:lowp|mediump|highp)\s+)?(\w+)\s+(\w+)\s*;)");
    for (auto it = std::sregex_iterator(preprocessed.begin(), preprocessed.end(), declaration);
         it != std::sregex_iterator(); ++it)
        found.insert((*it)[1].str() + " " + (*it)[2].str());
    return found;
}

// The reference compiler links stages without matching what passes between them, so the
// interface is checked here: every varying the fragment stage declares is declared alike, and
// written, by the vertex stage. Returns the faults, one per line (empty when they match).
inline std::string varyingMismatchesOfPreprocessed(const std::string& vs, const std::string& fs) {
    if (vs.empty() || fs.empty()) return "preprocessing failed\n";
    const std::set<std::string> written = varyings(vs);
    std::string faults;
    for (const std::string& read : varyings(fs)) {
        if (!written.count(read)) {
            faults += "not declared alike by the vertex stage: " + read + "\n";
            continue;
        }
        const std::string name = read.substr(read.find(' ') + 1);
        if (!std::regex_search(vs, std::regex("\\b" + name + R"(\s*(\.\w+\s*)?=[^=])")))
            faults += "never written by the vertex stage: " + read + "\n";
    }
    return faults;
}
inline std::string varyingMismatches(const std::string& vertex, const std::string& fragment, bool es) {
    return varyingMismatchesOfPreprocessed(preprocess(vertex, "vert", es), preprocess(fragment, "frag", es));
}

}  // namespace glslcheck

// Skips the current test when the reference compiler is missing.
#define GLSL_REQUIRE_COMPILER()                                                          \
    do {                                                                                 \
        if (!glslcheck::compilerAvailable()) GTEST_SKIP() << "glslangValidator missing"; \
    } while (0)
