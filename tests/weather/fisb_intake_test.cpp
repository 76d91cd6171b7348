// FIS-B text intake: the committed frame set (written by tools/gen/fisb from the public layouts,
// independently of our decoders) decodes to its manifest; texts become METAR, TAF and winds
// reports of the chart airport they name; recorded or forwarded uplink records reach the cache
// through the default "UAT Uplink" sensor.
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../sensors/FakeSensors.h"
#include "TempDir.h"
#include "TestPaths.h"
#include "WeatherTestKit.h"
#include "common/IniFile.h"
#include "common/JSONParser.h"
#include "common/RPCValues.h"
#include "common/timing.h"
#include "fusion/FISBDecoding.h"
#include "fusion/UATUplink_Data.h"
#include "sensors/ISensorDataFactory.h"
#include "sensors/SensorManager.h"
#include "weather/AirportCodes.h"
#include "weather/FISDataManager.h"
#include "weather/Metar.h"
#include "weather/WindsReport.h"

namespace fisb_intake_test {

using weatherkit::FakeSource;
using weatherkit::TestContext;

const std::string& frameSetDir() {
    static const std::string dir = testpaths::sourceDir() + "/tests/data/weather/fisb/";
    return dir;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// ---- the manifest, read with the program's JSON reader ----

struct Json {
    std::unique_ptr<IRPCValue> root;
    static Json load(const std::string& path) {
        JSONParser parser;
        parser.setMessageSizeLimit(1 << 24);
        Json json;
        if (parser.parse(readFile(path)) == 0) json.root.reset(parser.stealResult());
        return json;
    }
};
const IRPCValue* field(const IRPCValue* object, const std::string& name) {
    if (object == nullptr || object->getType() != IRPCValue::TYPE_OBJECT) return nullptr;
    const auto& fields = static_cast<const ObjectValue*>(object)->fields;
    const auto found = fields.find(name);
    return found == fields.end() ? nullptr : found->second;
}
std::vector<const IRPCValue*> items(const IRPCValue* array) {
    if (array == nullptr || array->getType() != IRPCValue::TYPE_ARRAY) return {};
    const auto& elements = static_cast<const ArrayValue*>(array)->elements;
    return {elements.begin(), elements.end()};
}
std::string text(const IRPCValue* object, const std::string& name) {
    const IRPCValue* v = field(object, name);
    return v != nullptr && v->getType() == IRPCValue::TYPE_STRING ? static_cast<const StringValue*>(v)->value : "";
}
long number(const IRPCValue* object, const std::string& name, long otherwise = -1) {
    const IRPCValue* v = field(object, name);
    return v != nullptr && v->getType() == IRPCValue::TYPE_LONG ? static_cast<const LongValue*>(v)->value : otherwise;
}
bool flag(const IRPCValue* object, const std::string& name) {
    const IRPCValue* v = field(object, name);
    return v != nullptr && v->getType() == IRPCValue::TYPE_BOOL && static_cast<const BoolValue*>(v)->value;
}

UATUplinkPackage packageOf(const std::string& bytes) {
    UATUplinkPackage package;
    package.length = static_cast<uint32_t>(bytes.size());
    package.data.reset(new unsigned char[bytes.size()]);
    std::copy(bytes.begin(), bytes.end(), package.data.get());
    return package;
}

// ---- the frame set ----

TEST(FISBFrameSet, GeneratorWritesTheCommittedBytes) {
    if (std::system("command -v python3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 not available";
    TempDir dir;
    const std::string command =
        "python3 '" + testpaths::sourceDir() + "/tools/gen/fisb/fisb.py' '" + dir.path() + "'";
    ASSERT_EQ(0, std::system(command.c_str())) << command;
    for (const char* name : {"payloads.bin", "gdl90.bin", "record.bin", "manifest.json", "dlac_roundtrip.json"})
        EXPECT_TRUE(readFile(dir / name) == readFile(frameSetDir() + name))
            << name << " differs; regenerate: python3 tools/gen/fisb/fisb.py";
}

// Every DLAC text product our frame walk and APDU reader find is the manifest's, in order, with
// its id, time option, time fields and flags (a segment's file id, count and number too), and its
// text as the layout gives it back (the 28/63 run cut at 1,023 characters; a segment's part). The product behind the zero-length frame is never reached,
// and the frame that claims more than the package holds is refused.
TEST(FISBFrameSet, EveryProductDecodesToItsManifest) {
    const Json manifest = Json::load(frameSetDir() + "manifest.json");
    ASSERT_NE(manifest.root, nullptr);
    const std::string all = readFile(frameSetDir() + "payloads.bin");
    const std::vector<const IRPCValue*> payloads = items(field(manifest.root.get(), "payloads"));
    ASSERT_EQ(all.size(), payloads.size() * 432);
    int products = 0;
    bool longFrameRefused = false;
    for (const IRPCValue* payload : payloads) {
        const long index = number(payload, "index");
        SCOPED_TRACE(text(payload, "description"));
        UATUplinkPackage package = packageOf(all.substr(static_cast<size_t>(index) * 432, 432));
        std::vector<const IRPCValue*> expected;
        for (const IRPCValue* p : items(field(payload, "products")))
            if (!flag(p, "behind_end_of_chain")) expected.push_back(p);
        size_t next = 0;
        for (unsigned offset = 8; offset < package.length; offset = getNextUATIFrameOffset(offset, &package)) {
            if (getUATIFrameType(offset, &package) != 0) continue;
            UATFISBHeader apdu;
            std::ostringstream err;
            if (!readUATFISBHeader(apdu, offset, &package, err)) {
                if (static_cast<long>(offset) == number(payload, "long_frame_offset")) {
                    EXPECT_EQ(err.str(), "IFrame length > remaining uat uplink package length.\n");
                    longFrameRefused = true;
                }
                continue;
            }
            if (getFISBProductFormat(apdu.product_id) != FISB_TEXT_DLAC) continue;
            ASSERT_LT(next, expected.size()) << "an extra product at offset " << offset;
            const IRPCValue* want = expected[next++];
            SCOPED_TRACE(text(want, "name"));
            const long option = number(want, "time_option");
            const IRPCValue* time = field(want, "time");
            EXPECT_EQ(apdu.product_id, number(want, "product_id"));
            EXPECT_EQ(apdu.s_flag, flag(want, "s_flag"));
            const IRPCValue* segment = field(want, "segment");
            EXPECT_EQ(apdu.product_file_id, number(segment, "file_id", 0));
            EXPECT_EQ(apdu.product_file_length, number(segment, "count", 0));
            EXPECT_EQ(apdu.apdu_number, number(segment, "number", 0));
            EXPECT_EQ(apdu.monthday_valid, option >= 2);
            EXPECT_EQ(apdu.seconds_valid, option == 1 || option == 3);
            EXPECT_EQ(apdu.hours, number(time, "hours"));
            EXPECT_EQ(apdu.minutes, number(time, "minutes"));
            if (apdu.monthday_valid) {
                EXPECT_EQ(apdu.month, number(time, "month"));
                EXPECT_EQ(apdu.day, number(time, "day"));
            }
            if (apdu.seconds_valid) {
                EXPECT_EQ(apdu.seconds, number(time, "seconds"));
            }
            EXPECT_EQ(apdu.payload, package.data.get() + offset + 2 + number(want, "header_bytes"));
            char decoded[1024];
            decodeDlac(decoded, sizeof decoded, apdu.payload, apdu.length, dlacAlphabetClean);
            EXPECT_EQ(std::string(decoded), text(want, "decoded"));
            if (flag(want, "cut")) {
                EXPECT_EQ(std::string(decoded).size(), 1023u);
            }
            ++products;
        }
        EXPECT_EQ(next, expected.size());
    }
    EXPECT_EQ(products, 12);
    EXPECT_TRUE(longFrameRefused);
}

// The GDL 90 debug print of the traps' uplink: the plain-text product's header, both NEXRAD forms
// with the block geometry worked out here from the block numbers (arc-minutes), the first
// segment of KLGA's METAR with its part of the text, and nothing of what lies behind the
// zero-length frame.
TEST(FISBFrameSet, DebugPrintOfTheTrapsUplink) {
    const std::string all = readFile(frameSetDir() + "payloads.bin");
    UATUplinkPackage package = packageOf(all.substr(3 * 432, 432));
    std::ostringstream out, err;
    printUATUplinkPackage(&package, out, err);
    const std::string printed = out.str();
    // Run-length block 200,123: row 444, column 323, scale 0; runs 3 x 2, 5 x 0, 120 x 1.
    const std::string runLength = "NEXRAD Regional 12:50 0 1780 15504 4 48 222" + std::string(5, '0') +
                                  std::string(120, '1') + "\n";
    EXPECT_NE(printed.find(runLength), std::string::npos) << printed;
    // Bitmap block 100,000 (row 222, column 100), scale 1: the block and those 2, 4, 5 and 12
    // further east, 20' high and 4 degrees wide.
    std::string bitmap;
    for (int column : {100, 102, 104, 105, 112})
        bitmap += "NEXRAD CONUS 12:50 1 892 " + std::to_string(column * 48) + " 20 240 " + std::string(128, '1') + "\n";
    EXPECT_NE(printed.find(bitmap), std::string::npos) << printed;
    EXPECT_NE(printed.find("product_id: 0 product name: METAR and SPECI format: FISB_TEXT\n"), std::string::npos);
    EXPECT_NE(printed.find("s_flag: 1"), std::string::npos);
    EXPECT_NE(printed.find("product_file_id: 300 product_file_length: 2 apdu_number: 1\nDlac text:\n"
                           "METAR KLGA 121251Z 20010KT\n"),
              std::string::npos)
        << printed;
    EXPECT_EQ(printed.find("KEWR"), std::string::npos);
    EXPECT_EQ(err.str(), "");
}

// Random texts over the whole alphabet, encoded by the generator (runs of spaces as code 28 and
// a count, or as single spaces), come back through our decoder.
TEST(FISBFrameSet, GeneratorsEncodingOfRandomTextsDecodesBack) {
    const Json cases = Json::load(frameSetDir() + "dlac_roundtrip.json");
    const std::vector<const IRPCValue*> list = items(cases.root.get());
    ASSERT_EQ(list.size(), 24u);
    for (const IRPCValue* c : list) {
        const std::string hex = text(c, "hex");
        std::vector<unsigned char> bytes;
        for (size_t i = 0; i + 1 < hex.size(); i += 2)
            bytes.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
        char decoded[1024];
        decodeDlac(decoded, sizeof decoded, bytes.data(), static_cast<unsigned>(bytes.size()), dlacAlphabetClean);
        EXPECT_EQ(std::string(decoded), text(c, "decoded"));
        // Apart from the pad code of a last group of three and the cut, the text itself.
        const std::string source = text(c, "text");
        EXPECT_EQ(std::string(decoded).substr(0, std::min<size_t>(source.size(), 1023)), source.substr(0, 1023));
    }
}

// ---- the intake ----

class FISBIntake : public testing::Test {
protected:
    void SetUp() override {
        device = irr::createDevice(irr::video::EDT_NULL, irr::core::dimension2d<irr::u32>(1280, 720));
        ASSERT_NE(device, nullptr);
        context = std::make_unique<TestContext>(device);
        for (auto [id, name] : std::vector<std::pair<int, std::string>>{{1, "KXYZ"},
                                                                         {2, "KBOS"},
                                                                         {3, "KJFK"},
                                                                         {4, "EDDV"},
                                                                         {5, "KLGA"},
                                                                         {6, "KEWR"},
                                                                         {7, "KBDL"},
                                                                         {8, "KBOSX"},
                                                                         {9, "KGAG"}})
            context->chart.add(id, name);
        manager = std::make_unique<FISDataManager>(context.get(), new FakeSource);
    }
    void TearDown() override {
        manager.reset();
        context.reset();
        if (device != nullptr) device->drop();
    }
    IChartElementReport* report(int id, IChartElementReport::Type type) {
        CachedFISData* entry = manager->getCachedFISData(id);
        return entry != nullptr ? entry->getReport(type) : nullptr;
    }
    std::string intake(const std::string& text) {
        testing::internal::CaptureStdout();
        manager->addTextFISData(text);
        return testing::internal::GetCapturedStdout();
    }

    ManualClock clock{2000000000};
    ScopedClock scoped{clock};
    irr::IrrlichtDevice* device = nullptr;
    std::unique_ptr<TestContext> context;
    std::unique_ptr<FISDataManager> manager;
};

TEST_F(FISBIntake, TextsBecomeReportsOfTheAirportTheyName) {
    struct Case {
        std::string text;
        int id;                         // where it is filed; 0: nowhere
        IChartElementReport::Type type;
        std::vector<size_t> lineSizes;  // METAR and TAF: tokens per line
    };
    using T = IChartElementReport::Type;
    const Case cases[] = {
        {"METAR KXYZ 121253Z 24008KT 9999 FEW030 12/08 Q1015", 1, T::METAR, {8}},
        {"TAF KXYZ 121100Z 1212/1312 24010KT 9999 SCT030 BECMG 1218/1220 30015KT", 1, T::TAF, {7, 3}},
        {"TAF.AMD KJFK 121330Z 1213/1318 19012KT TEMPO 1214/1216 1SM", 3, T::TAF, {5, 3}},
        {"SPECI\nKJFK\t121314Z\r\n19012G22KT  3SM", 3, T::METAR, {5}},
        {"SPECI KBOS 121314Z AUTO", 2, T::METAR, {4}},  // KBOS beside KBOSX among the name answers
        {"METAR", 0, T::METAR, {}},
        {"metar KXYZ 121253Z 24008KT", 0, T::METAR, {}},
        {"PIREP KXYZ UA /OV ABC", 0, T::METAR, {}},
        {"METAR KZZZ 121253Z 24008KT", 0, T::METAR, {}},
        {"METAR KBOSX", 8, T::METAR, {2}},
        {"", 0, T::METAR, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        manager->fisDataCache.clear();
        const std::string out = intake(c.text);
        EXPECT_EQ(out, "addTextFISData: \"" + c.text + "\"\n");
        int filed = 0;
        for (int id = 1; id <= 8; ++id)
            if (manager->getCachedFISData(id) != nullptr) filed = id;
        EXPECT_EQ(filed, c.id);
        if (c.id == 0) continue;
        auto* stored = dynamic_cast<AMetarTafBase*>(report(c.id, c.type));
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(stored->getType(), c.type);
        std::vector<size_t> sizes;
        for (const auto& line : stored->lines) sizes.push_back(line.size());
        EXPECT_EQ(sizes, c.lineSizes);
        std::istringstream words(c.text);
        std::string first;
        words >> first;
        EXPECT_EQ(stored->lines.front().front(), first);
    }
    // Filed at the moment of intake; the intake's own report is gone, the cache holds a copy.
    manager->fisDataCache.clear();
    intake("METAR KXYZ 121253Z 24008KT");
    EXPECT_DOUBLE_EQ(manager->getCachedFISData(1)->receiveTime, getSecs());
}

TEST_F(FISBIntake, WindsGoThroughTheIataTable) {
    const std::string text = "WINDS BOS 121200Z FT 3000 6000 2320 2330+12";
    const std::string out = intake(text);
    EXPECT_EQ(out, "addTextFISData: \"" + text + "\"\nisWinds: 2, BOS, KBOS\n");
    auto* winds = dynamic_cast<WindsReport*>(report(2, IChartElementReport::WINDS));
    ASSERT_NE(winds, nullptr);
    EXPECT_TRUE(winds->valid);
    EXPECT_EQ(winds->windVectors.size(), 2u);
    EXPECT_EQ(winds->reportText, "WINDS BOS 121200Z FT\n3000 6000 \n2320 2330+12 ");

    // A small airport's station (Gage, a winds-aloft station of the forecast) is in the table.
    EXPECT_EQ(intake("WINDS GAG 121200Z FT 3000 6000 2115 2225+10"),
              "addTextFISData: \"WINDS GAG 121200Z FT 3000 6000 2115 2225+10\"\nisWinds: 9, GAG, KGAG\n");
    auto* gage = dynamic_cast<WindsReport*>(report(9, IChartElementReport::WINDS));
    ASSERT_NE(gage, nullptr);
    EXPECT_TRUE(gage->valid);
    EXPECT_EQ(gage->windVectors.at(6000).temperature, 10);

    // A code not in the table looks up the empty identifier, and the log says so once for the
    // station; one the chart lacks is dropped.
    const std::string missing =
        "addTextFISData: \"WINDS QQQ 121200Z FT\"\nisWinds: -2147483648, QQQ, \n";
    EXPECT_EQ(intake("WINDS QQQ 121200Z FT"),
              missing + "FIS-B winds aloft: station QQQ is not in the airport code table; its reports are not shown\n");
    EXPECT_EQ(intake("WINDS QQQ 121200Z FT"), missing);
    EXPECT_EQ(intake("WINDS ABQ 121200Z FT"),
              "addTextFISData: \"WINDS ABQ 121200Z FT\"\nisWinds: -2147483648, ABQ, KABQ\n");
    // An invalid product is filed all the same and shows nothing.
    testing::internal::CaptureStderr();
    intake("WINDS JFK 1212Z FT");
    testing::internal::GetCapturedStderr();
    auto* bad = dynamic_cast<WindsReport*>(report(3, IChartElementReport::WINDS));
    ASSERT_NE(bad, nullptr);
    EXPECT_FALSE(bad->valid);
    EXPECT_EQ(bad->calcAMLTranslation("", false), "");
    // Without a chart nothing is stored.
    context->screenRecord.chart = nullptr;
    manager->fisDataCache.clear();
    intake("METAR KXYZ 121253Z 24008KT");
    EXPECT_EQ(intake("WINDS BOS 121200Z FT"), "addTextFISData: \"WINDS BOS 121200Z FT\"\nisWinds: -2147483648, BOS, KBOS\n");
    EXPECT_EQ(manager->getCacheCount(), 0);
}

// FIS-B is broadcast over the US and its territories, and so are its winds-aloft stations. Some of
// their names are the IATA code of an airport abroad, which the table gives: such a report is
// filed nowhere, even when the chart holds that airport, and the log says so once per station,
// as it does for a station the table lacks. Identifiers of the region are filed as before.
TEST_F(FISBIntake, WindsStationsOutsideTheUplinksRegionAreNotFiledAbroad) {
    struct Case {
        std::string station;
        std::string identifier;  // what the table gives
        bool inChart;            // the chart holds that airport
        bool filed;
    };
    const Case cases[] = {
        {"FOT", "YFST", true, false},  {"EMI", "AYEE", false, false}, {"IMB", "SYIB", true, false},
        {"MBW", "YMMB", false, false}, {"DEN", "KDEN", true, true},   {"ANC", "PANC", true, true},
        {"HNL", "PHNL", true, true},   {"SJU", "TJSJ", true, true},
    };
    int id = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.station);
        ASSERT_EQ(getICAOForIATACode(c.station), c.identifier);
        ++id;
        if (c.inChart) context->chart.add(id, c.identifier);
        manager->fisDataCache.clear();
        const std::string text = "WINDS " + c.station + " 121200Z FT 3000 6000 2320 2330+12";
        const std::string out = intake(text);
        const std::string debug = "addTextFISData: \"" + text + "\"\nisWinds: " +
                                  (c.filed ? std::to_string(id) : std::string("-2147483648")) + ", " + c.station +
                                  ", " + c.identifier + "\n";
        const std::string logged = c.filed ? "" : "FIS-B winds aloft: station " + c.station + " is " + c.identifier +
                                                      " in the airport code table, outside the FIS-B region; its "
                                                      "reports are not shown\n";
        EXPECT_EQ(out, debug + logged);
        EXPECT_EQ(manager->getCacheCount(), c.filed ? 1 : 0);
        EXPECT_EQ(report(id, IChartElementReport::WINDS) != nullptr, c.filed);
        // Once a station.
        EXPECT_EQ(intake(text), debug);
    }
}

// An uplink carrying one APDU per given product id, each with the DLAC text of a METAR of KXYZ.
UATUplinkPackage uplinkWith(const std::vector<uint16_t>& ids, bool emptyFirstFrame = false) {
    std::string bytes(432, '\0');
    size_t at = 8;
    if (!emptyFirstFrame) {
        // "METAR KXYZ": codes 13 5 20 1 18 32 11 24 25 26, packed four to three bytes.
        const unsigned char dlac[] = {0x34, 0x55, 0x01, 0x4A, 0x02, 0xD8, 0x65, 0xA0};
        for (uint16_t id : ids) {
            const unsigned n = 4 + sizeof dlac;
            bytes[at] = static_cast<char>(n >> 1);
            bytes[at + 1] = static_cast<char>((n & 1) << 7);
            bytes[at + 2] = static_cast<char>(id >> 6);
            bytes[at + 3] = static_cast<char>((id & 0x3F) << 2);
            std::copy(std::begin(dlac), std::end(dlac), bytes.begin() + static_cast<long>(at + 6));
            at += 2 + n;
        }
    }
    return packageOf(bytes);
}

TEST_F(FISBIntake, OnlyDlacTextProductsAreDecoded) {
    const struct {
        std::vector<uint16_t> ids;
        bool emptyFirstFrame;
        int texts;
    } cases[] = {{{0}, false, 0},  {{7}, false, 0},  {{20}, false, 1}, {{27}, false, 1},  {{411}, false, 1},
                 {{413}, false, 1}, {{412}, false, 0}, {{63}, false, 0}, {{28}, false, 0}, {{21, 0, 413}, false, 2},
                 {{413}, true, 0}};
    for (const auto& c : cases) {
        UATUplink_Data record;
        record.packages.push_back(uplinkWith(c.ids, c.emptyFirstFrame));
        testing::internal::CaptureStdout();
        manager->addUATUplinkData(record);
        const std::string out = testing::internal::GetCapturedStdout();
        int texts = 0;
        for (size_t at = out.find("addTextFISData: \"METAR KXYZ"); at != std::string::npos;
             at = out.find("addTextFISData: \"METAR KXYZ", at + 1))
            ++texts;
        EXPECT_EQ(texts, c.texts) << c.ids.front() << " " << out;
    }
    EXPECT_NE(report(1, IChartElementReport::METAR), nullptr);
}

// ---- segmented products ----

// DLAC codes of a text (letters, space as 32, '!' to '?'), four to three bytes; a last group of
// one or two codes in one or two bytes.
std::vector<unsigned char> dlacBytes(const std::string& text) {
    std::vector<unsigned> codes;
    for (char c : text) codes.push_back(c >= 'A' && c <= 'Z' ? unsigned(c - 'A' + 1) : c == ' ' ? 32u : unsigned(c - '!' + 33));
    std::vector<unsigned char> out;
    for (size_t g = 0; g < codes.size(); g += 4) {
        const size_t n = std::min<size_t>(4, codes.size() - g);
        unsigned bits = 0;
        for (size_t i = 0; i < 4; ++i) bits = (bits << 6) | (i < n ? codes[g + i] : 0u);
        for (size_t i = 0; i < (n == 4 ? 3 : n); ++i) out.push_back(static_cast<unsigned char>(bits >> (16 - 8 * i)));
    }
    return out;
}

struct Segment {
    unsigned fileId, count, number;
    std::vector<unsigned char> part;
};

// An uplink of the ground station at the latitude given carrying the segments, each an APDU of
// product 413, time option 0, S flag, with the segmentation fields behind the time fields (file id
// 10 bits, count 9, number 9: seven header bytes in all).
UATUplinkPackage uplinkOfSegments(const std::vector<Segment>& segments, unsigned char stationLatitude = 0x20) {
    std::string bytes(432, '\0');
    bytes[0] = static_cast<char>(stationLatitude);
    size_t at = 8;
    for (const Segment& s : segments) {
        const unsigned n = 7 + static_cast<unsigned>(s.part.size());
        const unsigned char frame[] = {
            static_cast<unsigned char>(n >> 1), static_cast<unsigned char>((n & 1) << 7),
            413 >> 6, ((413 & 0x3F) << 2) | 0x02,  // S flag, time option 0
            (12 << 2) | (53 >> 4), static_cast<unsigned char>(((53 & 0x0F) << 4) | (s.fileId >> 6)),
            static_cast<unsigned char>(((s.fileId & 0x3F) << 2) | (s.count >> 7)),
            static_cast<unsigned char>(((s.count & 0x7F) << 1) | (s.number >> 8)), static_cast<unsigned char>(s.number)};
        std::copy(std::begin(frame), std::end(frame), bytes.begin() + static_cast<long>(at));
        std::copy(s.part.begin(), s.part.end(), bytes.begin() + static_cast<long>(at + sizeof frame));
        at += 2 + n;
    }
    return packageOf(bytes);
}

// A METAR cut into segments at byte offsets that fall inside 6-bit codes, sent over several
// uplinks in the order given: filed once and whole when the last of its segments arrives, never
// before and never in part; nothing at all when a segment is lost.
TEST_F(FISBIntake, SegmentsOfAProductFileAreJoinedBeforeTheIntake) {
    const std::string text = "METAR KXYZ 121253Z 24008KT 9999 FEW030 12/08 Q1015";
    const std::vector<unsigned char> file = dlacBytes(text);
    ASSERT_EQ(file.size(), 38u);
    auto parts = [&](std::vector<size_t> cuts) {
        cuts.insert(cuts.begin(), 0);
        cuts.push_back(file.size());
        std::vector<std::vector<unsigned char>> list;
        for (size_t i = 1; i < cuts.size(); ++i)
            list.emplace_back(file.begin() + static_cast<long>(cuts[i - 1]), file.begin() + static_cast<long>(cuts[i]));
        return list;
    };
    const struct {
        const char* name;
        std::vector<size_t> cuts;
        std::vector<std::vector<unsigned>> uplinks;  // segment numbers per uplink, in arrival order
        bool filed;
    } cases[] = {
        {"two uplinks, in order", {20}, {{1}, {2}}, true},
        {"two uplinks, out of order", {20}, {{2}, {1}}, true},
        {"three uplinks, in order", {10, 25}, {{1}, {2}, {3}}, true},
        {"three uplinks, out of order", {10, 25}, {{3}, {1}, {2}}, true},
        {"two segments in one uplink, out of order", {10, 25}, {{3, 1}, {2}}, true},
        {"one of three lost", {10, 25}, {{1}, {3}}, false},
        {"one of two repeated, the other lost", {20}, {{1}, {1}}, false},
    };
    unsigned fileId = 100;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        manager->fisDataCache.clear();
        const auto list = parts(c.cuts);
        ++fileId;
        std::string out;
        for (size_t u = 0; u < c.uplinks.size(); ++u) {
            std::vector<Segment> segments;
            for (unsigned number : c.uplinks[u])
                segments.push_back({fileId, static_cast<unsigned>(list.size()), number, list[number - 1]});
            UATUplink_Data record;
            record.packages.push_back(uplinkOfSegments(segments));
            testing::internal::CaptureStdout();
            manager->addUATUplinkData(record);
            out = testing::internal::GetCapturedStdout();
            if (u + 1 < c.uplinks.size()) {
                EXPECT_EQ(out, "") << "after uplink " << u + 1;
            }
        }
        auto* metar = dynamic_cast<AMetarTafBase*>(report(1, IChartElementReport::METAR));
        if (!c.filed) {
            EXPECT_EQ(out, "");
            EXPECT_EQ(metar, nullptr);
            continue;
        }
        EXPECT_EQ(out, "addTextFISData: \"" + text + "\"\n");
        ASSERT_NE(metar, nullptr);
        EXPECT_EQ(metar->tokenToString(), text);
    }
}

// An incomplete set is dropped after a minute, with a log line: a late segment completes nothing
// and starts a set of its own, which the next broadcast of the file completes. The same file id
// from another ground station is another file.
TEST_F(FISBIntake, IncompleteSegmentSetsAreDroppedAfterAMinute) {
    const std::vector<unsigned char> file = dlacBytes("METAR KXYZ 121253Z 24008KT 9999 FEW030 12/08 Q1015");
    const std::vector<unsigned char> a(file.begin(), file.begin() + 10), b(file.begin() + 10, file.begin() + 25),
        c(file.begin() + 25, file.end());
    auto send = [&](const std::vector<Segment>& segments, unsigned char station = 0x20) {
        UATUplink_Data record;
        record.packages.push_back(uplinkOfSegments(segments, station));
        testing::internal::CaptureStdout();
        manager->addUATUplinkData(record);
        return testing::internal::GetCapturedStdout();
    };
    EXPECT_EQ(send({{7, 3, 1, a}, {7, 3, 3, c}}), "");
    clock.advanceSecs(59);
    EXPECT_EQ(send({}), "");
    clock.advanceSecs(2);
    EXPECT_EQ(send({}), "FIS-B: product 413, file 7, 2 of 3 segments, still incomplete after 60 s: dropped\n");
    EXPECT_EQ(send({{7, 3, 2, b}}), "");
    EXPECT_EQ(report(1, IChartElementReport::METAR), nullptr);
    // Another station's segments of a file with the same id do not complete it.
    EXPECT_EQ(send({{7, 3, 1, a}, {7, 3, 3, c}}, 0x30), "");
    EXPECT_EQ(report(1, IChartElementReport::METAR), nullptr);
    EXPECT_EQ(send({{7, 3, 1, a}, {7, 3, 3, c}}), "addTextFISData: \"METAR KXYZ 121253Z 24008KT 9999 FEW030 12/08 Q1015\"\n");
    EXPECT_NE(report(1, IChartElementReport::METAR), nullptr);
    // A segment numbered 0 or above its count is no segment; a file of one segment is whole.
    manager->fisDataCache.clear();
    EXPECT_EQ(send({{8, 2, 0, file}, {8, 2, 3, file}}), "");
    EXPECT_EQ(send({{9, 1, 1, file}}), "addTextFISData: \"METAR KXYZ 121253Z 24008KT 9999 FEW030 12/08 Q1015\"\n");
}

// The frame set's record, as recordings and forwarding carry it (serialized, rebuilt with
// deserialize), held by the default "UAT Uplink" sensor: one sensor step files every text of the
// set under its airport, and nothing of the traps.
TEST_F(FISBIntake, RecordedFrameSetReachesTheCacheThroughTheDefaultSensor) {
    TempDir scratch;
    SensorManager sensors(nullptr, scratch / "no-battery/");
    registerSensorDataFactories(&sensors);
    auto* factory = new ScriptedSensorFactory();
    sensors.addSensorFactory(factory);
    auto* receiver = new FakeSensor("GDL90");
    UATUplink_Data* record = receiver->add(new UATUplink_Data());
    factory->pending.push_back(receiver);
    IniFile ini;
    ini.setFromString("SensorCount = 2\nD18 = 1\n[S1]\nFactoryIndex = 0\n");
    sensors.loadSensorSettingsFromIni(&ini, false);
    ASSERT_EQ(sensors.getDefaultSensor(ISensorData::UAT_UPLINK), receiver);

    const std::string form = readFile(frameSetDir() + "record.bin");
    record->deserialize(form.data(), static_cast<int>(form.size()));
    ASSERT_EQ(record->packages.size(), 8u);
    EXPECT_EQ(record->packages.back().length, 6u);  // shorter than its header: skipped

    sensors.registerSensorDataReceiver(manager.get());
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    sensors.Update();
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    sensors.unregisterSensorDataReceiver(manager.get());
    EXPECT_NE(out.find("isWinds: 2, BOS, KBOS\n"), std::string::npos) << out;
    EXPECT_NE(out.find("isWinds: 3, JFK, KJFK\n"), std::string::npos) << out;
    EXPECT_NE(err.find("IFrame length > remaining uat uplink package length."), std::string::npos) << err;

    using T = IChartElementReport::Type;
    const struct {
        int id;
        bool metar, taf, winds;
    } expected[] = {{2, true, true, true}, {3, true, true, true}, {4, true, true, false},
                    {5, true, false, false}, {6, false, false, false}, {7, true, false, false}};
    for (const auto& e : expected) {
        SCOPED_TRACE(e.id);
        EXPECT_EQ(report(e.id, T::METAR) != nullptr, e.metar);
        EXPECT_EQ(report(e.id, T::TAF) != nullptr, e.taf);
        EXPECT_EQ(report(e.id, T::WINDS) != nullptr, e.winds);
    }
    auto* metar = dynamic_cast<AMetarTafBase*>(report(2, T::METAR));
    ASSERT_NE(metar, nullptr);
    EXPECT_EQ(metar->tokenToString(), "METAR KBOS 121254Z 24008KT 10SM FEW050 SCT250 22/14 A3002 RMK AO2 SLP166");
    auto* winds = dynamic_cast<WindsReport*>(report(2, T::WINDS));
    ASSERT_NE(winds, nullptr);
    EXPECT_TRUE(winds->valid);
    EXPECT_EQ(winds->windVectors.size(), 9u);
    EXPECT_EQ(winds->windVectors.at(39000).direction, 250);
    EXPECT_EQ(winds->windVectors.at(39000).speed, 119);
    EXPECT_EQ(winds->windVectors.at(39000).temperature, -59);
    // La Guardia's METAR came as two segments, the second in an earlier uplink: filed whole.
    auto* joined = dynamic_cast<AMetarTafBase*>(report(5, T::METAR));
    ASSERT_NE(joined, nullptr);
    EXPECT_EQ(joined->tokenToString(), "METAR KLGA 121251Z 20010KT 10SM BKN040 21/14 A3001");
    EXPECT_EQ(out.find("addTextFISData: \"METAR KLGA 121251Z 20010KT\""), std::string::npos) << out;
    auto* cut = dynamic_cast<AMetarTafBase*>(report(7, T::METAR));
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->tokenToString(), "METAR KBDL");  // RUNEND lay behind the cut

    // The panels hear of it in the next update.
    manager->update();
    EXPECT_EQ(context->screenRecord.notices.size(), 1u);

    // The record emptied by its producer: nothing more happens.
    record->deletePackages();
    testing::internal::CaptureStdout();
    manager->OnSensorUpdate(&sensors);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    sensors.unload();
}

}  // namespace fisb_intake_test
