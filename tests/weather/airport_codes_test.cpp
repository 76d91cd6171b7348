// The IATA-to-ICAO table: published codes of airports large and small, exact lookups, and the
// converter's rules on a small list.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <filesystem>
#include <string>
#include <vector>

#include "ChartTestContext.h"
#include "TestPaths.h"
#include "chart/ExtendedChart.h"
#include "chart/IChartElement.h"
#include "weather/AirportCodes.h"

namespace airport_codes_test {

// The whole OurAirports set, small airports and heliports too: 8,724 airports with a code and
// Plattsburgh's PLB, whose closed airport the set keeps without codes.
TEST(AirportCodes, KnownCodesAndExactLookups) {
    for (const auto& [iata, icao] : std::vector<std::pair<std::string, std::string>>{
             {"BOS", "KBOS"},
             {"ANC", "PANC"},
             {"YYZ", "CYYZ"},
             {"FRA", "EDDF"},
             {"HKG", "VHHH"},
             {"DLC", "ZYTL"},
             {"UTK", "03N"},   // Utirik: a local identifier, the first pair of the list
             {"HCA", "KBPG"},  // Big Spring: the ICAO code differs from the IATA one
             // Winds-aloft stations at small airports.
             {"GAG", "KGAG"},
             {"ONL", "KONL"},
             {"LKV", "KLKV"},
             {"PLB", "KPLB"}})
        EXPECT_EQ(getICAOForIATACode(iata), icao) << iata;
    EXPECT_EQ(getICAOForIATACode("bos"), "");
    EXPECT_EQ(getICAOForIATACode(""), "");
    EXPECT_EQ(getICAOForIATACode("BOS "), "");
    EXPECT_EQ(iata2icao.size(), 8725u);
}

TEST(AirportCodes, ConverterRules) {
    const std::string command = "python3 " + testpaths::sourceDir() + "/tools/gen/iata/make_iata.py --pairs " +
                                testpaths::sourceDir() + "/tests/weather/data/iata/airports.json";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    ASSERT_NE(pipe, nullptr);
    std::string out;
    std::array<char, 256> buffer;
    while (fgets(buffer.data(), buffer.size(), pipe.get()) != nullptr) out += buffer.data();
    // Ordered by identifier ignoring case; the airport without a code gives nothing; the table
    // keeps the first pair of a code (kbpg for HCA).
    EXPECT_EQ(out, "AAA Aaaa\nAAB aaab\nFRA EDDF\nHCA kbpg\nHCA KHCA\nZYW ZZZW\n");
}

// The chart enters the table's codes into its name search when it loads: on the demo chart (the
// airport list the table is made from) "FRA" finds Frankfurt's EDDF, and "BOS" Boston's KBOS.
TEST(AirportCodes, DemoChartFindsAirportsByIataCode) {
    namespace fs = std::filesystem;
    ChartTestApp app;
    app.dir.write("data/data.ini", "Vendor = Vantora\n");
    const std::string source = testpaths::sourceDir() + "/data/demo/chart";
    fs::copy(source + "/demo.sci", app.dir / "ChartData/demo.sci");
    fs::copy(source + "/demo", app.dir / "ChartData/demo", fs::copy_options::recursive);
    app.context->airportCodeTable = []() -> const std::map<std::string, std::string>& { return iata2icao; };
    ExtendedChart chart(app.context.get(), true, nullptr, 100000, 80);
    for (const auto& [code, ident] : std::vector<std::pair<std::string, std::string>>{{"FRA", "EDDF"}, {"BOS", "KBOS"}}) {
        std::vector<std::string> found;
        for (int index : chart.getMatchingChartElements(code, 10))
            if (IChartElement* element = chart.getChartElement(index)) found.push_back(element->getTrieInsertionName(0));
        EXPECT_NE(std::find(found.begin(), found.end(), ident), found.end()) << code;
    }
}

}  // namespace airport_codes_test
