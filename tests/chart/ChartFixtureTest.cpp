// The chart fixture tool against its committed golden output and against an independent Python
// encoder of the same description.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tools/chartfixture/ChartFixture.h"
#include "TempDir.h"
#include "TestPaths.h"

namespace {
// AreaLeafesAcc.dat is on the list because both encoders are asked for it below, by the last
// argument true and by --acc.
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

    // Both encoders read the same basic.txt but write into separate folders, ours and python, so
    // neither can overwrite the other's output.
    const std::string command = "python3 " + data + "/encode_fixture.py " + data + "/basic.txt " + dir.path() +
                                "/python basic.sci --acc";
    // Needs python3 on the PATH; a non-zero status ends the test here, before files that were
    // never written are compared.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    for (const char* file : dataFiles) {
        const std::string golden = TempDir::read(data + "/basic/" + file);
        // Without this check, an empty golden file would match an equally empty output and the
        // comparison would prove nothing.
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
        // The header stays the same in each case, so the block after --- decides the error.
        const auto r = chartfixture::writeSubChart(std::string("Vendor = V\nLocation = x\n---\n") + c.block,
                                                   dir.path(), "x.sci");
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
    }
    TempDir dir;
    // ../out would lead out of the target folder; only the refusal is checked, not its wording.
    EXPECT_FALSE(chartfixture::writeSubChart("Vendor = V\nLocation = ../out\n", dir.path(), "x.sci").ok);
}
