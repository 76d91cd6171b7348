// The chart fixture tool against its committed golden output and against an independent Python
// encoder of the same description.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "chart/ExtendedChart.h"
#include "chart/IChartElement.h"
#include "chart/IChartElementFactory.h"
#include "common/IniFile.h"
#include "tools/chartfixture/ChartFixture.h"
#include "ChartTestContext.h"
#include "TempDir.h"
#include "TestPaths.h"

namespace {
const char* const dataFiles[] = {"ElementOffsets.dat", "Elements.dat", "AreaLeafes.dat", "Names.dat",
                                 "AreaLeafesAcc.dat"};
}

TEST(ChartFixture, WritesTheGoldenBytesAndMatchesThePythonEncoder) {
    const std::string data = testpaths::testDataDir() + "/chart";
    const std::string description = TempDir::read(data + "/basic.txt");
    TempDir dir;
    const chartfixture::Result r = chartfixture::writeSubChart(description, dir.path() + "/ours", "basic.sci", true);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.elementCount, 5);

    const std::string command = "python3 " + data + "/encode_fixture.py " + data + "/basic.txt " + dir.path() +
                                "/python basic.sci --acc";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    for (const char* file : dataFiles) {
        const std::string golden = TempDir::read(data + "/basic/" + file);
        ASSERT_FALSE(golden.empty()) << file;
        EXPECT_EQ(TempDir::read(dir / "ours/basic/" + file), golden) << file;
        EXPECT_EQ(TempDir::read(dir / "python/basic/" + file), golden) << file;
    }
    EXPECT_EQ(TempDir::read(dir / "ours/basic.sci"), TempDir::read(data + "/basic.sci"));
    EXPECT_EQ(TempDir::read(dir / "python/basic.sci"), TempDir::read(data + "/basic.sci"));
}

TEST(ChartFixture, RefusesWhatItCannotWrite) {
    struct Case {
        const char* block;
        const char* error;
    } cases[] = {
        {"Type = NOTHING\n", "kind \"NOTHING\" cannot be written"},
        {"Hex = 0a0\n", "Hex is not a string of byte pairs"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const auto r = chartfixture::writeSubChart(std::string("Vendor = V\nLocation = x\n---\n") + c.block,
                                                   dir.path(), "x.sci");
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
    }
    TempDir dir;
    EXPECT_FALSE(chartfixture::writeSubChart("Vendor = V\nLocation = ../out\n", dir.path(), "x.sci").ok);
}

// The committed fixture with every element kind: still what the writers make of its description,
// and every element reads back from the chart as its settings form describes it.
TEST(ChartFixture, AllKindsFixtureIsCurrentAndReadsBack) {
    const std::string data = testpaths::testDataDir() + "/chart";
    const std::string description = TempDir::read(data + "/all-kinds.txt");
    ChartTestApp app;
    const chartfixture::Result r = chartfixture::writeSubChart(description, app.dir / "ChartData", "all-kinds.sci", true);
    ASSERT_TRUE(r.ok) << r.error;
    for (const char* file : dataFiles)
        EXPECT_EQ(TempDir::read(app.dir / "ChartData/all-kinds/" + file), TempDir::read(data + "/all-kinds/" + file))
            << file << ": regenerate with chartfixture --acc all-kinds.txt . all-kinds.sci";

    ExtendedChart chart(app.context.get(), true, nullptr, 100000, 80);
    std::map<int, int> kinds;
    size_t block = description.find("\n---\n");
    for (int id = 0; id < r.elementCount; ++id) {
        ASSERT_NE(block, std::string::npos);
        const size_t next = description.find("\n---\n", block + 5);
        IniFile form;
        form.setFromString(
            description.substr(block + 5, next == std::string::npos ? std::string::npos : next - block - 5).c_str());
        block = next;

        IChartElement* loaded = chart.getChartElement(id);
        ASSERT_NE(loaded, nullptr) << id;
        ++kinds[loaded->getType()];
        std::unique_ptr<IChartElement> fromForm(chart.getChartElementFactory(loaded->getType())->Create(nullptr));
        fromForm->setFromIni(&form);
        IniFile a, b;
        loaded->writeToIni(&a);
        fromForm->writeToIni(&b);
        EXPECT_EQ(a.toString(), b.toString()) << "element " << id;
    }
    for (int type = 0; type < 10; ++type) EXPECT_GE(kinds[type], 1) << elementTypeName[type];
}
