// The IATA-to-ICAO table: published codes of large airports, exact lookups, and the converter's
// rules on a small list.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>

#include "TestPaths.h"
#include "weather/AirportCodes.h"

namespace airport_codes_test {

TEST(AirportCodes, KnownCodesAndExactLookups) {
    for (const auto& [iata, icao] : std::vector<std::pair<std::string, std::string>>{
             {"BOS", "KBOS"}, {"ANC", "PANC"}, {"YYZ", "CYYZ"}, {"FRA", "EDDF"}, {"HKG", "VHHH"}, {"DLC", "ZYTL"}})
        EXPECT_EQ(getICAOForIATACode(iata), icao) << iata;
    EXPECT_EQ(getICAOForIATACode("bos"), "");
    EXPECT_EQ(getICAOForIATACode(""), "");
    EXPECT_EQ(getICAOForIATACode("BOS "), "");
    EXPECT_EQ(iata2icao.size(), 4517u);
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

}  // namespace airport_codes_test
