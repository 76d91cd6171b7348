// The distance-field text shaders compile as desktop GLSL 1.10 and as GLSL ES 1.00, plain and
// with the shadow, checked by the reference compiler.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "FontShaders.h"
#include "GlslCheck.h"

namespace {

struct ShaderCase {
    const char* name;
    std::string source;
    const char* stage;
    bool es;
};

class FontShaderCompiles : public testing::TestWithParam<ShaderCase> {};

TEST_P(FontShaderCompiles, WithTheReferenceCompiler) {
    GLSL_REQUIRE_COMPILER();
    const ShaderCase& c = GetParam();
    const glslcheck::Result result = glslcheck::compile(c.source, c.stage, c.es);
    EXPECT_TRUE(result.ok) << result.output;
}

INSTANTIATE_TEST_SUITE_P(Variants, FontShaderCompiles,
                         testing::Values(ShaderCase{"VertexDesktop", OGLFontVS, "vert", false},
                                         ShaderCase{"VertexES", OGLFontVS, "vert", true},
                                         ShaderCase{"FragmentDesktop", OGLFontFS, "frag", false},
                                         ShaderCase{"FragmentES", OGLFontFS, "frag", true},
                                         ShaderCase{"ShadowFragmentDesktop", makeShadowFontFragmentSource(), "frag",
                                                    false},
                                         ShaderCase{"ShadowFragmentES", makeShadowFontFragmentSource(), "frag", true}),
                         [](const testing::TestParamInfo<ShaderCase>& param) { return std::string(param.param.name); });

// Both stages must agree on what passes between them: the reference compiler links them, in
// either language.
TEST(FontShaderSources, StagesLinkTogether) {
    GLSL_REQUIRE_COMPILER();
    for (bool es : {false, true}) {
        for (const std::string& fragment : {std::string(OGLFontFS), makeShadowFontFragmentSource()}) {
            TempDir dir;
            const std::string version = es ? "#version 100\n" : "#version 110\n";
            const std::string vert = dir.write("font.vert", version + OGLFontVS);
            const std::string frag = dir.write("font.frag", version + fragment);
            const std::string command = "glslangValidator -l '" + vert + "' '" + frag + "' >/dev/null 2>&1";
            EXPECT_EQ(std::system(command.c_str()), 0) << (es ? "ES" : "desktop");
        }
    }
    // The linker accepts a varying that only one side declares: the names must match too.
    for (const char* varying : {"varying vec2 vTextureCoord0;", "varying vec4 vVertexColor;"}) {
        EXPECT_NE(std::string(OGLFontVS).find(varying), std::string::npos) << varying;
        EXPECT_NE(std::string(OGLFontFS).find(varying), std::string::npos) << varying;
    }
}

}  // namespace
