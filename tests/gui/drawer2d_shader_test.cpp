// The stroke shaders compile as desktop GLSL 1.10 and as GLSL ES 1.00, textured and untextured,
// and each fragment stage links with the vertex stage, checked by the reference compiler.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "GlslCheck.h"
#include "PolygonShaders.h"

namespace {

// Runs each shader source from polyshaders through the compiler as its own named case, then links
// both fragment variants with the shared vertex source in both language versions. The untextured
// variant is the same fragment source with a define put in front, so an edit to that source
// affects both variants. Both tests begin with GLSL_REQUIRE_COMPILER because they depend on an
// external tool.
std::string untextured() {
    return std::string(polyshaders::noTextureDefine()) + polyshaders::fragmentSource();
}

struct ShaderCase {
    const char* name;
    std::string source;
    const char* stage;
    bool es;
};

class StrokeShaderCompiles : public testing::TestWithParam<ShaderCase> {};

TEST_P(StrokeShaderCompiles, WithTheReferenceCompiler) {
    GLSL_REQUIRE_COMPILER();
    const ShaderCase& c = GetParam();
    const glslcheck::Result result = glslcheck::compile(c.source, c.stage, c.es);
    EXPECT_TRUE(result.ok) << result.output;
}

INSTANTIATE_TEST_SUITE_P(Variants, StrokeShaderCompiles,
                         testing::Values(ShaderCase{"VertexDesktop", polyshaders::vertexSource(), "vert", false},
                                         ShaderCase{"VertexES", polyshaders::vertexSource(), "vert", true},
                                         ShaderCase{"FragmentDesktop", polyshaders::fragmentSource(), "frag", false},
                                         ShaderCase{"FragmentES", polyshaders::fragmentSource(), "frag", true},
                                         ShaderCase{"UntexturedFragmentDesktop", untextured(), "frag", false},
                                         ShaderCase{"UntexturedFragmentES", untextured(), "frag", true}),
                         [](const testing::TestParamInfo<ShaderCase>& param) { return std::string(param.param.name); });

TEST(StrokeShaderSources, StagesLinkTogether) {
    GLSL_REQUIRE_COMPILER();
    for (bool es : {false, true}) {
        for (const std::string& fragment : {std::string(polyshaders::fragmentSource()), untextured()}) {
            TempDir dir;
            // GLSL lets only white space and comments stand before #version, so this line has to
            // precede the define of the untextured variant as well.
            const std::string version = es ? "#version 100\n" : "#version 110\n";
            const std::string vert = dir.write("stroke.vert", version + polyshaders::vertexSource());
            const std::string frag = dir.write("stroke.frag", version + fragment);
            // The -l option links the two stages, which finds mismatched varyings that compiling
            // each file alone cannot. The tool's output is discarded, so only the exit status
            // decides.
            const std::string command = "glslangValidator -l '" + vert + "' '" + frag + "' >/dev/null 2>&1";
            EXPECT_EQ(std::system(command.c_str()), 0) << (es ? "ES" : "desktop");
        }
    }
}

}  // namespace
