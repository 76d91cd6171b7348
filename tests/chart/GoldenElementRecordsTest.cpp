// The records of the airway, obstruction, point of interest, VOR, NDB, mark and waypoint against
// records packed independently by tests/chart/record_encoder.py: read back, written byte for
// byte, every cut refused, and the settings form giving the same element again.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "chart/ChartElementFactories.h"
#include "chart/IChartElement.h"
#include "common/IniFile.h"
#include "ElementTestKit.h"
#include "TestPaths.h"

namespace {

const char* const kGolden[] = {"airway", "airway_empty", "obstruction", "obstruction_empty", "poi",
                               "poi_empty", "vor", "vor_empty", "ndb", "ndb_empty", "mark", "mark_empty",
                               "waypoint", "waypoint_empty"};

// The same INI text (and so the same doubles, bit for bit: the shortest text names one value).
std::string iniOf(IChartElement& e) {
    IniFile ini;
    e.writeToIni(&ini);
    return ini.toString();
}

}  // namespace

TEST(GoldenElementRecords, OurWritersMatchTheIndependentEncoderAndReadersReadItBack) {
    for (const char* name : kGolden) {
        SCOPED_TRACE(name);
        const std::string bytes = elementkit::golden(name);
        ASSERT_GE(bytes.size(), 4u);
        const std::vector<char> payload(bytes.begin() + 4, bytes.end());  // exact size for the sanitizers
        std::unique_ptr<IChartElement> e = elementkit::create(elementkit::typeTag(bytes));
        ASSERT_TRUE(e);
        unsigned offset = 0;
        ASSERT_TRUE(e->readRecord(payload.data(), offset, static_cast<unsigned>(payload.size())));
        EXPECT_EQ(offset, payload.size());
        EXPECT_EQ(elementkit::written(*e), bytes);

        // The unchecked reader of trusted data reads the same.
        std::unique_ptr<IChartElement> trusted = elementkit::create(e->getType());
        std::vector<char> copy = payload;
        unsigned offset2 = 0;
        trusted->readFromBuffer(copy.data(), offset2);
        EXPECT_EQ(offset2, payload.size());
        EXPECT_EQ(elementkit::written(*trusted), bytes);

        // A longer payload: the fields are read, the rest left alone.
        std::vector<char> longer = payload;
        longer.insert(longer.end(), {'x', 'y', 'z'});
        std::unique_ptr<IChartElement> l = elementkit::create(e->getType());
        offset = 0;
        EXPECT_TRUE(l->readRecord(longer.data(), offset, static_cast<unsigned>(longer.size())));
        EXPECT_EQ(offset, payload.size());

        // Static byte 0 is the type; bits 6 and 7 clear.
        char s[3] = {'\x55', '\x55', '\x55'};
        e->writeStaticData(s);
        EXPECT_EQ(s[0], static_cast<char>(e->getType()));
    }
}

TEST(GoldenElementRecords, EveryCutOfEveryRecordIsRefused) {
    for (const char* name : kGolden) {
        SCOPED_TRACE(name);
        const std::string bytes = elementkit::golden(name);
        const int type = elementkit::typeTag(bytes);
        for (size_t cut = 0; cut + 4 < bytes.size(); ++cut) {
            const std::vector<char> part(bytes.begin() + 4, bytes.begin() + 4 + static_cast<long>(cut));
            std::unique_ptr<IChartElement> e = elementkit::create(type);
            unsigned offset = 0;
            EXPECT_FALSE(e->readRecord(part.data(), offset, static_cast<unsigned>(cut))) << cut;
            EXPECT_LE(offset, cut);
        }
    }
}

// The settings form keeps what the record held: doubles exactly, flags as set or clear.
TEST(GoldenElementRecords, SettingsFormRoundTrips) {
    for (const char* name : kGolden) {
        SCOPED_TRACE(name);
        const std::string bytes = elementkit::golden(name);
        std::unique_ptr<IChartElement> e = elementkit::read(bytes);
        ASSERT_TRUE(e);
        IniFile ini;
        e->writeToIni(&ini);
        std::unique_ptr<IChartElement> back = elementkit::create(e->getType());
        back->setFromIni(&ini);
        // A second round changes nothing more (flag bytes above 1 came back as 1 in the first).
        IniFile again;
        back->writeToIni(&again);
        std::unique_ptr<IChartElement> back2 = elementkit::create(e->getType());
        back2->setFromIni(&again);
        EXPECT_EQ(iniOf(*back2), iniOf(*back));
        EXPECT_EQ(back->getPosition().longitude, e->getPosition().longitude);
        EXPECT_EQ(back->getPosition().latitude, e->getPosition().latitude);
        // Records whose flags are 0 or 1 and whose kinds are named come back byte for byte.
        const std::string n(name);
        if (n.find("_empty") != std::string::npos || n == "mark") {
            EXPECT_EQ(elementkit::written(*back), bytes);
        }
    }
}
