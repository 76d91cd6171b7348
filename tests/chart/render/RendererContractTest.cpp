// The renderer contract: the one table lookup every caller uses, and what a renderer that
// overrides only the required operations answers.
#include <gtest/gtest.h>

#include <cmath>

#include "TestShapeElement.h"
#include "chart/IChartElementRenderer.h"
#include "chart/render/ChartElementRenderers.h"

namespace {

// Overrides only what every renderer must.
class BareRenderer : public IChartElementRenderer {
public:
    void render3D(IChartElement*, Map3D*, int) override {}
    void render2D(IChartElement*, Map2D*, int, bool, bool) override {}
    bool isMouseOver2D(Map2D*, IChartElement*, int, const irr::core::vector2d<int>&) override { return false; }
    bool isPotentiallyRenderable(int, Map2D*, char*) override { return true; }
    bool isPotentiallyRenderable3D(int, Map3D*, char*) override { return true; }
};

}  // namespace

TEST(RendererLookup, TypesOutsideTheTableFindNoRenderer) {
    BareRenderer renderers[10];
    IChartElementRenderer* table[10];
    for (int i = 0; i < 10; ++i) table[i] = &renderers[i];
    table[4] = nullptr;  // an empty slot
    struct Case {
        unsigned char byte0;
        int type;
        IChartElementRenderer* found;
    };
    // The type is the low six bits of static byte 0, so it reaches 63; the upper two bits are
    // the element's own.
    const Case cases[] = {{0x00, 0, table[0]}, {0x09, 9, table[9]}, {0xC7, 7, table[7]}, {0x04, 4, nullptr},
                          {0x0A, 10, nullptr}, {0x3F, 63, nullptr}, {0xFF, 63, nullptr}, {0x4B, 11, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.byte0));
        const char staticData[3] = {static_cast<char>(c.byte0), 0, 0};
        EXPECT_EQ(staticDataType(staticData), c.type);
        EXPECT_EQ(findChartElementRenderer(table, staticDataType(staticData)), c.found);
    }
    EXPECT_EQ(findChartElementRenderer(table, -1), nullptr);
    EXPECT_EQ(findChartElementRenderer(nullptr, 3), nullptr);
}

TEST(RendererContract, BaseAnswersOfARendererWithoutHooks) {
    BareRenderer renderer;
    TestShapeElement element(IChartElement::WAYPOINT, {{9.0, 48.0}}, "EDXY Ümlaut");
    EXPECT_TRUE(std::isnan(renderer.renderSketch(&element, irr::core::rect<int>(0, 0, 100, 100))));
    EXPECT_EQ(renderer.getPriority(&element), 0);
    EXPECT_EQ(renderer.getSelectPriority(&element), 0);
    EXPECT_FALSE(renderer.will2DMapChange(nullptr, &element, 100.0, 500.0));
    char staticData[3] = {3, 0, 0};
    EXPECT_FALSE(renderer.may2DMapPotentiallyChange(nullptr, staticData, 100.0, 500.0));
    EXPECT_EQ(renderer.getSelectionListLabel(&element, nullptr), "EDXY Ümlaut");
    EXPECT_TRUE(renderer.getSelectionListDetails(&element, nullptr, true).empty());
    std::wstring title = L"old", subtitle = L"old";
    renderer.getTitles(title, subtitle, &element, nullptr);
    EXPECT_EQ(title, L"EDXY \u00dcmlaut");
    EXPECT_EQ(subtitle, L"");
    // The hooks do nothing and may simply be called.
    renderer.OnPreRTTRender2D();
    renderer.OnPreRender2D();
    renderer.render2DText(&element, nullptr, 1, false, false);
    renderer.OnPostPriority2D(nullptr, 0);
    renderer.OnPostRender2D();
}
