/*
 * Checks which regions are offered for a catalogue and how the chooser leads through its
 * questions. A catalogue built for one region goes into offeredRegions, and the offer it returns
 * feeds EasyChooserFlow, whose steps name the packages to tick.
 */
#include "online/EasyDownload.h"

#include <gtest/gtest.h>

namespace easydownload_test {

// The five data packages add up to 1500000000 bytes; terrain and tiles bring the total to
// 2000000000. Unrelated must not be counted, and the order matters because a test removes an entry
// by its index.
std::vector<SubscriptionDataElement> regionCatalogue(const std::string& token, bool terrain, bool tiles) {
    std::vector<SubscriptionDataElement> c = {{"POI-All", 1, 100000000},      {"Data-" + token, 1, 600000000},
                                              {"OSM-" + token, 1, 300000000}, {"Data-Rest", 1, 250000000},
                                              {"OSM-Rest", 1, 250000000},     {"Unrelated", 1, 5}};
    if (terrain) c.push_back({"Terrain-" + token, 1, 400000000});
    if (tiles) c.push_back({"Tiles-" + token, 1, 100000000});
    return c;
}

TEST(EasyDownload, TheTableHoldsTwentyRegionsWithTheirPackages) {
    ASSERT_EQ(easyDefinitions().size(), 20u);
    const EasyDefinition& nz = easyDefinitions()[3];
    EXPECT_EQ(nz.name, L"New Zealand");
    EXPECT_EQ(nz.dataPackages,
              (std::vector<std::string>{"POI-All", "Data-NewZealand", "OSM-NewZealand", "Data-Rest", "OSM-Rest"}));
    EXPECT_EQ(nz.terrainPackages, (std::vector<std::string>{"Terrain-NewZealand"}));
    EXPECT_EQ(nz.tilePackages, (std::vector<std::string>{"Tiles-NewZealand"}));
    EXPECT_EQ(easyDefinitions()[5].name, L"Carribean");
}

TEST(EasyDownload, ARegionIsOfferedOnlyWithAllItsDataPackages) {
    const auto offered = offeredRegions(regionCatalogue("NewZealand", true, true));
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_EQ(offered[0].definitionIndex, 3);
    EXPECT_EQ(offered[0].dataSize, 1500000000u);
    EXPECT_EQ(offered[0].totalSize, 2000000000u);
    EXPECT_EQ(easyButtonLabel(offered[0]), L"New Zealand (1.50GB - 2.00GB)");
    auto noRest = regionCatalogue("NewZealand", true, true);
    // Index 3 is Data-Rest; one missing data package withdraws the whole region.
    noRest.erase(noRest.begin() + 3);
    EXPECT_TRUE(offeredRegions(noRest).empty());
}

TEST(EasyDownload, QuestionsSkipWhatTheCatalogueLacksAndNoToTheFirstGoesBack) {
    const auto withoutTerrain = offeredRegions(regionCatalogue("USA", false, true)).at(0);
    EasyChooserFlow flow;
    EasyChooserFlow::Step s = flow.chooseRegion(withoutTerrain);
    EXPECT_TRUE(s.uncheckAll);
    EXPECT_EQ(s.question, L"Selected Area: USA\nDo you want to download chart data for the selected area now?");
    s = flow.answer(true);
    // With a start position of 0, rfind returns 0 just when the text begins with the phrase.
    EXPECT_EQ(s.question.rfind(L"Do you want to download OpenStreetMap tiles?", 0), 0u) << "no terrain question";
    s = flow.answer(false);
    EXPECT_TRUE(s.finished);
    // Saying no to the last question still finishes with the data packages, which the first answer
    // accepted.
    EXPECT_EQ(s.checkIndexes, withoutTerrain.dataPackageIndexes);
    EXPECT_EQ(flow.getState(), 3);

    const auto full = offeredRegions(regionCatalogue("USA", true, true)).at(0);
    EasyChooserFlow again;
    again.chooseRegion(full);
    s = again.answer(false);
    EXPECT_EQ(again.getState(), 4);
    EXPECT_TRUE(s.question.empty());
    // The same flow object can be started again after going back.
    again.chooseRegion(full);
    s = again.answer(true);
    EXPECT_EQ(s.question.rfind(L"Do you want to download terrain data?", 0), 0u);
    s = again.answer(true);
    EXPECT_EQ(s.checkIndexes, full.terrainPackageIndexes);
    s = again.answer(true);
    // The last answer lists tiles before data, and vectors compare in order. Terrain was handed
    // out with its own answer and is not repeated.
    std::vector<int> expected = full.tilePackageIndexes;
    expected.insert(expected.end(), full.dataPackageIndexes.begin(), full.dataPackageIndexes.end());
    EXPECT_EQ(s.checkIndexes, expected);
    EXPECT_TRUE(s.finished);
}

}  // namespace easydownload_test
