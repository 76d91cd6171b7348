// The records of the airway, obstruction, point of interest, VOR, NDB, mark and waypoint against
// records packed independently by tests/chart/record_encoder.py: read back, written byte for
// byte, every cut refused, and the settings form giving the same element again; and the fixture
// tool writing each kind from its settings form.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "chart/IChartElement.h"
#include "common/IniFile.h"
#include "ElementTestKit.h"
#include "TempDir.h"
#include "TestPaths.h"
#include "tools/chartfixture/ChartFixture.h"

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

// The fixture tool writes each of these kinds from its settings form, POI with the "Type" its
// factory adds beside the form's own "type"; the records read back to the same elements.
TEST(GoldenElementRecords, FixtureToolWritesEveryKindFromItsForm) {
    const std::string blocks[] = {
        "Type = AIRWAY_SEGMENT\nstartLong = 7.5\nstartLat = 50\nendLong = 8.25\nendLat = 50.5\nName = Y 180\n"
        "highAltUsage = 1\n",
        "Type = OBSTRUCTION\nLong = 8.1\nLat = 49.9\nMSL = 1234\nAGL = 400\n",
        "Type = POI\ntype = peak\nname = Feldberg\nLong = 8.457\nLat = 50.232\nAlt = 2885\n",
        "Type = VOR\nLong = 8.6334\nLat = 50.0526\nMHZ = 114\nKHZ = 200\nIdent = FFM\nName = Frankfurt\n"
        "VORType = VORTAC\nTacan = 89X\n",
        "Type = NDB\nLong = 9.9882\nLat = 53.6304\nFreq = 350\nIdent = HAM\nName = Hamburg\n",
        "Type = MARK\nLong = 8\nLat = 49\nName = Home\n",
        "Type = WAYPOINT\nLong = 8.2\nLat = 49.5\nIdent = ALPHA\npub = 1\n",
    };
    std::string description = "ChartVersion = 1\nVendor = V\nAreaName = A\nLocation = kinds\n";
    for (const std::string& b : blocks) description += "---\n" + b;
    TempDir dir;
    const chartfixture::Result r = chartfixture::writeSubChart(description, dir.path(), "kinds.sci", true);
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.elementCount, 7);

    const std::string store = TempDir::read(dir / "kinds/Elements.dat");
    const std::string table = TempDir::read(dir / "kinds/ElementOffsets.dat");
    ASSERT_EQ(table.size(), 8u + 4u * 7u);
    for (size_t k = 0; k < 7; ++k) {
        uint32_t from = 0, to = static_cast<uint32_t>(store.size());
        std::memcpy(&from, table.data() + 8 + 4 * k, 4);
        if (k + 1 < 7) std::memcpy(&to, table.data() + 8 + 4 * (k + 1), 4);
        std::unique_ptr<IChartElement> e = elementkit::read(store.substr(from, to - from));
        ASSERT_TRUE(e) << k;
        IniFile ini;
        ini.setFromString(blocks[k].c_str());
        std::unique_ptr<IChartElement> expected = elementkit::create(e->getType());
        expected->setFromIni(&ini);
        EXPECT_EQ(elementkit::written(*e), elementkit::written(*expected)) << k;
    }
}
