// Every shader program of the GUI library, as desktop GLSL 1.10 and as GLSL ES 1.00 (the ES
// variants run nowhere here: this engine build has no ES driver), checked by the reference
// compiler, and the stages agree on what passes between them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gui/FontShaders.h"
#include "GlslCheck.h"
#include "gui/PolygonShaders.h"

namespace {

struct Program {
    const char* name;
    std::string vertex;
    std::vector<std::string> fragments;  // the variants built on the one vertex stage
};

std::vector<Program> programs() {
    return {
        {"stroke",
         polyshaders::vertexSource(),
         {polyshaders::fragmentSource(), std::string(polyshaders::noTextureDefine()) + polyshaders::fragmentSource()}},
        {"text", OGLFontVS, {OGLFontFS, makeShadowFontFragmentSource()}},
    };
}

TEST(ShaderSources, CompileAndLinkAsDesktopAndES) {
    GLSL_REQUIRE_COMPILER();
    for (const Program& program : programs()) {
        for (bool es : {false, true}) {
            SCOPED_TRACE(std::string(program.name) + (es ? " (ES)" : " (desktop)"));
            const glslcheck::Result vertex = glslcheck::compile(program.vertex, "vert", es);
            EXPECT_TRUE(vertex.ok) << vertex.output;
            for (size_t i = 0; i < program.fragments.size(); ++i) {
                SCOPED_TRACE("fragment variant " + std::to_string(i));
                const glslcheck::Result fragment = glslcheck::compile(program.fragments[i], "frag", es);
                EXPECT_TRUE(fragment.ok) << fragment.output;
            }
        }
    }
}

// The reference compiler links stages without matching what passes between them, so the
// interface is checked here: every varying a fragment stage reads is declared alike by the
// vertex stage.
std::vector<std::string> varyings(const std::string& source) {
    std::vector<std::string> found;
    size_t at = 0;
    while ((at = source.find("varying ", at)) != std::string::npos) {
        const size_t end = source.find(';', at);
        found.push_back(source.substr(at, end - at));
        at = end;
    }
    return found;
}

TEST(ShaderSources, FragmentStagesReadOnlyWhatTheVertexStageWrites) {
    for (const Program& program : programs()) {
        const std::vector<std::string> written = varyings(program.vertex);
        for (const std::string& fragment : program.fragments) {
            for (const std::string& read : varyings(fragment)) {
                EXPECT_NE(std::find(written.begin(), written.end(), read), written.end())
                    << program.name << ": " << read;
            }
        }
    }
}

}  // namespace
