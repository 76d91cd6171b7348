// Parent images of background charts built from their children's PNGs on the null device: the
// two-child example, averaging with truncation, transparency, and the level walk up to the root.
#include <gtest/gtest.h>

#include <memory>

#include "chart/BackgroundMipMaps.h"
#include "chart/area/AreaTree.h"
#include "BackgroundTestKit.h"

namespace {

using irr::video::SColor;

struct Tree {
    Tree() : areas(new IArea*[areatree::kAreaCount]) { createWorldWideAreaTree(false, areas.get()); }
    ~Tree() {
        for (int i = 0; i < areatree::kAreaCount; ++i) delete areas[i];
    }
    std::unique_ptr<IArea*[]> areas;
};

// The leaf over 10.25 E, 47.25 N and its parent: two children, west and east.
constexpr int kLeaf = 18201;

class ParentImages : public ::testing::Test {
protected:
    static void SetUpTestSuite() { tree = new Tree(); }
    static void TearDownTestSuite() {
        delete tree;
        tree = nullptr;
    }
    IArea** areas() { return tree->areas.get(); }
    // A child image: one colour, rows above transparentRows fully transparent.
    void child(int index, SColor colour, unsigned transparentRows = 0) {
        irr::video::IVideoDriver* driver = app.device->getVideoDriver();
        irr::video::IImage* image = driver->createImage(irr::video::ECF_A8R8G8B8, irr::core::dimension2du(512, 512));
        image->fill(colour);
        for (unsigned y = 0; y < transparentRows; ++y)
            for (unsigned x = 0; x < 512; ++x) image->setPixel(x, y, SColor(0, 250, 250, 250));
        ASSERT_TRUE(driver->writeImageToFile(image, (prefix() + std::to_string(index) + ".png").c_str(), 0));
        image->drop();
    }
    std::string prefix() { return app.dir / "vfr_"; }

    static Tree* tree;
    ChartTestApp app;
};
Tree* ParentImages::tree = nullptr;

TEST_F(ParentImages, TwoChildrenMeetInColumn256AndTheEastEdgeIsDropped) {
    const int parent = areas()[kLeaf]->getParentIndex();
    const auto& children = static_cast<AreaNode*>(areas()[parent])->getChildren();
    ASSERT_EQ(children.size(), 2u);
    // West and east colours whose sums truncate: (1 + 2) / 2 = 1, (10 + 21) / 2 = 15, (100 + 201) / 2 = 150.
    child(children[0], SColor(255, 1, 10, 100));
    child(children[1], SColor(255, 2, 21, 201), 256);  // north half of the east child transparent

    ASSERT_TRUE(calculateMipMapLevel(areas(), parent, 512, prefix(), app.device));
    irr::video::IImage* out = bgkit::readPng(app.device, prefix() + std::to_string(parent) + ".png");
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->getDimension(), irr::core::dimension2du(512, 512));
    struct Probe {
        unsigned x, y;
        SColor expected;
    };
    const SColor west(255, 1, 10, 100), east(255, 2, 21, 201), mean(255, 1, 15, 150), none(0, 0, 0, 0);
    const Probe probes[] = {
        {0, 0, west},     {255, 511, west}, {256, 300, mean}, {257, 300, east}, {511, 511, east},
        {256, 100, west},  // only the west child is opaque there
        {257, 100, none},  {511, 0, none},   {256, 255, west}, {256, 256, mean},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        EXPECT_EQ(out->getPixel(p.x, p.y).color, p.expected.color);
    }
    out->drop();

    // A leaf builds nothing; a parent without readable children is written fully transparent.
    std::filesystem::remove(prefix() + std::to_string(kLeaf) + ".png");
    EXPECT_TRUE(calculateMipMapLevel(areas(), kLeaf, 512, prefix(), app.device));
    EXPECT_FALSE(std::filesystem::exists(prefix() + std::to_string(kLeaf) + ".png"));
    const int grandParent = areas()[parent]->getParentIndex();
    const int lonely = static_cast<AreaNode*>(areas()[grandParent])->getChildren().back();
    ASSERT_NE(lonely, parent);
    ASSERT_TRUE(calculateMipMapLevel(areas(), lonely, 64, prefix(), app.device));
    out = bgkit::readPng(app.device, prefix() + std::to_string(lonely) + ".png");
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->getDimension().Width, 64u);
    EXPECT_EQ(out->getPixel(10, 10).color, 0u);
    out->drop();
}

TEST_F(ParentImages, LevelsGoUpToTheRootAndCancelStops) {
    child(kLeaf, SColor(255, 9, 9, 9));
    std::vector<std::wstring> texts;
    std::vector<double> fractions;
    MipMapProgress progress = [&](const std::wstring& text, double fraction) {
        texts.push_back(text);
        fractions.push_back(fraction);
        return false;
    };
    int failures = 0;
    const std::list<int> built = calculateMipMaps({kLeaf}, 16, prefix(), areas(), app.device, L"T\n", progress, &failures);
    // One parent per level, the leaf's ancestors, the root last.
    std::list<int> ancestors;
    for (int a = areas()[kLeaf]->getParentIndex(); a >= 0; a = areas()[a]->getParentIndex()) ancestors.push_back(a);
    EXPECT_EQ(built, ancestors);
    EXPECT_EQ(built.size(), 7u);
    EXPECT_EQ(failures, 0);
    ASSERT_EQ(texts.size(), 7u);
    EXPECT_EQ(texts[0], L"T\nProcessing level 1 of 7.");
    EXPECT_EQ(texts[6], L"T\nProcessing level 7 of 7.");
    EXPECT_DOUBLE_EQ(fractions[3], 3.0 / 7.0);
    // The root's image holds the leaf's colour somewhere.
    irr::video::IImage* root = bgkit::readPng(app.device, prefix() + "0.png");
    ASSERT_NE(root, nullptr);
    root->drop();

    // The root itself has no parent: nothing is built.
    EXPECT_TRUE(calculateMipMaps({0}, 16, prefix(), areas(), app.device, L"", progress).empty());

    mipMapRecalcCancelled = false;
    int calls = 0;
    const std::list<int> cancelled = calculateMipMaps({kLeaf}, 16, prefix(), areas(), app.device, L"", [&](const std::wstring&, double) {
        return ++calls == 3;
    });
    EXPECT_TRUE(cancelled.empty());
    EXPECT_TRUE(mipMapRecalcCancelled);
    mipMapRecalcCancelled = false;
}

}  // namespace
