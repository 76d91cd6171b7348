// The terrain colour ramp: bands, water, the clearance tint and its alpha, with and without
// terrain shaders. The expected words were worked out by hand from the ramp's rules (a second
// implementation in python3 checked them).
#include <gtest/gtest.h>

#include "chart/TerrainColor.h"

namespace terrain_color_test {

// Each row sets the shader flag, computes one colour and compares the whole packed word, so alpha
// and colour are checked together. Clearance is own minus height: 529 over 500 is 29 m. The rows
// at 30, 183 and 184 m pin both ends of the tint.
TEST(TerrainColor, Table) {
    struct Case {
        const char* what;
        // The span matters as well as the height: 100 gives 0xFF18210B within 0 to 1000 but
        // 0xFF684D04 within 0 to 120.
        float own, height, lowest, highest;
        bool warningColours, warningAlpha, shaders;
        // Alpha is the top byte. 0x0050401E is the untinted land colour 0xFF50401E made fully
        // transparent, not another colour.
        irr::u32 expected;
    } cases[] = {
        {"water at full brightness", 2000, 0, 0, 1000, false, false, true, 0xFF005091},
        {"low: the green end, dark", 2000, 100, 0, 1000, false, false, true, 0xFF18210B},
        {"between brown and grey", 2000, 500, 0, 1000, false, false, true, 0xFF50401E},
        {"high: light grey", 3000, 950, 0, 1000, false, false, true, 0xFFC0C0C0},
        {"range 300: measured over lowest - range .. highest", 2000, 200, 100, 400, false, false, true, 0xFF4A450D},
        {"flat low range: brightness from one half", 2000, 100, 0, 120, false, false, true, 0xFF684D04},
        {"29 m clearance: red", 529, 500, 0, 1000, true, false, true, 0xFFB4150A},
        {"30 m clearance: still red", 530, 500, 0, 1000, true, false, true, 0xFFB4150A},
        {"183 m clearance: yellow", 683, 500, 0, 1000, true, false, true, 0xFFB4AE0A},
        {"184 m clearance: no tint, land hidden", 684, 500, 0, 1000, true, true, true, 0x0050401E},
        {"184 m clearance over water: half", 684, 0, 0, 1000, true, true, true, 0x80005091},
        {"within 183 m with warning alpha", 600, 500, 0, 1000, true, true, true, 0xC0B45B0A},
        {"terrain far above, shaders: red", 100, 500, 0, 1000, true, false, true, 0xFFB4150A},
        {"no shaders, no warnings: the plain tint", 600, 500, 0, 1000, false, false, false, 0xFF894D0A},
        {"no shaders, 200 m above: red", 300, 500, 0, 1000, true, false, false, 0xFFB4150A},
        {"no shaders, 200 m above, no warnings: no tint", 300, 500, 0, 1000, false, false, false, 0xFF50401E},
        {"no shaders, far above: red", 100, 500, 0, 1000, true, false, false, 0xFFB4150A},
    };
    for (const Case& c : cases) {
        // Shader support is state outside the arguments of calcTerrainColor, so it has to be set
        // before each call.
        setTerrainShaderSupported(c.shaders);
        EXPECT_EQ(calcTerrainColor(c.own, c.height, c.lowest, c.highest, c.warningColours, c.warningAlpha).color,
                  c.expected)
            << c.what;
    }
    // The last row leaves the flag false, and it outlives this test; later tests in the same
    // process would otherwise get the colours meant for drivers without shaders.
    setTerrainShaderSupported(true);
}

}  // namespace terrain_color_test
