// Airports through the chart files: written by the fixture tool from their settings form, or as
// independently packed records, then loaded and searched through the chart container.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>

#include "chart/AirportElement.h"
#include "chart/AirportSketch.h"
#include "chart/ExtendedChart.h"
#include "tools/chartfixture/ChartFixture.h"
#include "ChartTestContext.h"
#include "ElementTestKit.h"
#include "TestPaths.h"

namespace {

// Each byte becomes exactly two lowercase digits, zero-padded, so 0x0a gives "0a" and dropping two
// characters drops one byte.
std::string goldenHex(const std::string& name) {
    std::string hex;
    char digits[3];
    // Reading the bytes as unsigned keeps values from 0x80 up at two digits; a negative char would
    // be sign-extended and cut off by the buffer.
    for (unsigned char b : elementkit::golden(name)) {
        std::snprintf(digits, sizeof digits, "%02x", b);
        hex += digits;
    }
    return hex;
}

}  // namespace

TEST(AirportChart, AirportsLoadAndAreFoundByName) {
    const std::string full = goldenHex("airport_full");
    // Also guards the substr below, where size() - 2 would wrap around on an empty string.
    ASSERT_GT(full.size(), 8u);
    // The order of the blocks sets the ids used below: 0 is EDFE, 1 the whole packed record, 2 the
    // shortened one.
    const std::string description =
        "ChartVersion = 1\nVendor = A\nAreaName = a\nLocation = a\n"
        "---\nType = AIRPORT\nIdent = EDFE\nName = Frankfurt-Egelsbach\nLong = 8.645833\nLat = 49.960833\n"
        "Ele = 384\nRunCnt = 1\nFreqCnt = 1\n"
        "[Run0]\nType = SOLID\nLen = 4593\nDir = 86\nName0 = 09\nName1 = 27\nApp1Cnt = 1\n"
        "App1[0].Name = RNP\n"
        "[Freq0]\nName = INFO\nCount = 1\nMHZ0 = 118\nKHZ0 = 405\n"
        "---\nHex = " + full + "\n"
        // The same record without its last byte: the chart hands the reader the payload's length.
        "---\nHex = " + full.substr(0, full.size() - 2) + "\n";
    ChartTestApp app;
    const auto written = chartfixture::writeSubChart(description, app.dir / "ChartData", "a.sci");
    ASSERT_TRUE(written.ok) << written.error;
    ExtendedChart chart(app.context.get(), true, nullptr, 100000, 80);

    auto* edfe = dynamic_cast<AirportElement*>(chart.getChartElement(0));
    ASSERT_NE(edfe, nullptr);
    EXPECT_EQ(edfe->name, "Frankfurt-Egelsbach");
    EXPECT_EQ(edfe->elevation, 384);
    ASSERT_EQ(edfe->runways.size(), 1u);
    EXPECT_EQ(edfe->runways[0].length, 4593);
    // The key joins Name1 "27" with the approach name "RNP" listed under App1.
    EXPECT_EQ(edfe->getNavFrequencies().count("RWY 27 RNP"), 1u);
    EXPECT_EQ(edfe->frequencies.at("INFO")[0].khz, 405);
    ASSERT_NE(edfe->sketch, nullptr);
    EXPECT_EQ(edfe->sketch->getRunwaySketchCount(), 1);

    auto* packed = dynamic_cast<AirportElement*>(chart.getChartElement(1));
    ASSERT_NE(packed, nullptr);
    EXPECT_EQ(packed->identifier, "EDDB");
    EXPECT_EQ(packed->runways.size(), 2u);
    testing::internal::CaptureStdout();
    // EXPECT rather than ASSERT, because an early return here would leave stdout captured.
    EXPECT_EQ(chart.getChartElement(2), nullptr);
    testing::internal::GetCapturedStdout();

    // Upper-case queries against a mixed-case name: the ident and either half of the hyphenated
    // name must match.
    for (const char* query : {"EDFE", "EGELSBACH", "FRANKFURT"}) {
        const std::list<int> found = chart.getMatchingChartElements(query, 10);
        // An empty result would let the loop below pass without checking anything.
        ASSERT_FALSE(found.empty()) << query;
        for (int id : found) EXPECT_EQ(id, 0) << query;  // the raw records are not named
    }
}
