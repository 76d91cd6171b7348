// Every program of the named materials, as the drivers that use it would compile it: desktop GLSL
// 1.10 and/or GLSL ES 1.00 (the ES programs run nowhere here: this engine build has no ES
// driver), checked by the reference compiler, with the stages agreeing on what passes between them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GlslCheck.h"
#include "chart/ChartShaders.h"

namespace {

// One vertex and fragment pair with the dialects it must compile in. Both flags set means the same
// two sources are checked twice, once per dialect. A material whose vertex stage differs between
// drivers, such as Terrain2D, takes two rows with one flag each.
struct Program {
    const char* material;
    const char* vertex;
    const char* fragment;
    bool desktop;
    bool es;
};

// The list is built on the first call, not at program start, so it does not depend on the order in
// which other translation units set up their globals.
const std::vector<Program>& programs() {
    static const std::vector<Program> all = {
        {"Solid", OGLES2SimpleVS, OGLES2Solid, false, true},
        {"VertexAlpha", OGLES2SimpleVS, OGLES2VertexAlpha, false, true},
        {"TextureAlpha", OGLES2SimpleVS, OGLES2TransparentAlphaChannel, false, true},
        {"Alpha", OGLES2SimpleVS, OGLES2Alpha, false, true},
        {"AlphaRef", OGLES2SimpleVS, OGLES2AlphaRef, false, true},
        {"Aircraft", OGLES2PlaneVS, OGLES2Plane, false, true},
        {"Terrain", OGLES2TerrainVS, OGLES2Terrain, true, true},
        {"TerrainPerPixelLight", OGLES2TerrainPerPixelVS, OGLES2TerrainPerPixel, true, true},
        {"Terrain2D (ES)", OGLES2Terrain2DVS, GLSLTerrain2D, false, true},
        {"Terrain2D (desktop)", OGLSimpleVS, GLSLTerrain2D, true, false},
        {"Terrain2DForRasterChart (ES)", OGLES2Terrain2DVS, GLSLTerrain2DForRaster, false, true},
        {"Terrain2DForRasterChart (desktop)", OGLSimpleVS, GLSLTerrain2DForRaster, true, false},
        {"VertexAndTextureColor", VertexAndTextureColorVS, VertexAndTextureColorFS, true, true},
        {"Procedure3D", ProcedureVS, ProcedureFS, true, true},
    };
    return all;
}

// All combinations are gathered first and then handed over in one batch, once to compile and once
// to preprocess. The results are matched to their programs by position alone.
TEST(ChartShaderSources, EveryProgramCompilesForItsDrivers) {
    GLSL_REQUIRE_COMPILER();
    std::vector<glslcheck::Shader> shaders;
    std::vector<std::string> names;
    for (const Program& program : programs()) {
        for (bool es : {false, true}) {
            if (!(es ? program.es : program.desktop)) continue;
            // One name goes with exactly two shaders, vertex first. Program i therefore has its
            // vertex stage at 2 * i and its fragment stage at 2 * i + 1; pushing another shader
            // here, or swapping the two, would break the indexing in the loop below.
            names.push_back(std::string(program.material) + (es ? " as GLSL ES 1.00" : " as GLSL 1.10"));
            shaders.push_back({program.vertex, "vert", es});
            shaders.push_back({program.fragment, "frag", es});
        }
    }
    const std::vector<glslcheck::Result> compiled = glslcheck::compileAll(shaders);
    const std::vector<std::string> preprocessed = glslcheck::preprocessAll(shaders);
    for (size_t i = 0; i < names.size(); ++i) {
        // The checks below do not stop the test, so one run reports every failing program, and the
        // trace tells which material and dialect it was.
        SCOPED_TRACE(names[i]);
        EXPECT_TRUE(compiled[2 * i].ok) << compiled[2 * i].output;
        EXPECT_TRUE(compiled[2 * i + 1].ok) << compiled[2 * i + 1].output;
        // Two stages can each compile alone and still disagree on a varying, so the pair is
        // compared as well. It works on preprocessed text, where conditional parts are already
        // settled for the dialect.
        EXPECT_EQ(glslcheck::varyingMismatchesOfPreprocessed(preprocessed[2 * i], preprocessed[2 * i + 1]), "");
    }
}

// The checker itself finds a varying that the vertex stage declares differently or never writes.
TEST(ChartShaderSources, VaryingCheckFindsMismatches) {
    // The fragment stage is the same in all three checks; only the vertex stage changes. These
    // sources hold no directives or macros, so they can go to the check without being
    // preprocessed.
    const std::string fragment = "varying vec3 vNormal;\nvoid main() { gl_FragColor = vec4(vNormal, 1.0); }\n";
    // The matching pair comes first: without it, a checker that reported a mismatch for everything
    // would pass the two checks below.
    EXPECT_EQ(glslcheck::varyingMismatchesOfPreprocessed(
                  "varying vec3 vNormal;\nvoid main() { vNormal = gl_Normal; gl_Position = gl_Vertex; }\n", fragment),
              "");
    EXPECT_NE(glslcheck::varyingMismatchesOfPreprocessed(
                  "varying vec2 vNormal;\nvoid main() { vNormal = gl_Normal.xy; gl_Position = gl_Vertex; }\n",
                  fragment),
              "");
    // The type agrees here, but vNormal is only read, in a comparison. The == must not be taken
    // for an assignment, nor a mere mention for a write.
    EXPECT_NE(glslcheck::varyingMismatchesOfPreprocessed(
                  "varying vec3 vNormal;\nvoid main() { gl_Position = gl_Vertex; if (vNormal == gl_Normal) {} }\n",
                  fragment),
              "");
}

}  // namespace
