// The NMEA sentence parser: a table of receiver sentences against an independent parser
// (python3-nmea2), then the rules of its own that a reference cannot show: the hook, the interval
// for sentences without a fix, runs of GSA sentences, the talker variants and the length limit.
#include "fusion/NMEA_Parser.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "TempDir.h"
#include "common/timing.h"

namespace {

enum class Sum { Good, Wrong, None };

std::string sentence(const std::string& body, Sum sum = Sum::Good) {
    if (sum == Sum::None) return "$" + body + "\r\n";
    int checksum = calculateNMEAChecksum(body) & 0xFF;
    if (sum == Sum::Wrong) checksum ^= 0x21;
    char hex[4];
    std::snprintf(hex, sizeof hex, "%02X", checksum);
    return "$" + body + "*" + hex + "\r\n";
}

bool feed(NMEA_Parser& parser, const std::string& bytes) {
    bool result = false;
    for (char c : bytes) result = parser.doStep(c) || result;
    return result;
}

// Records the sentences offered, leaving out the empty one that every line end leaves behind
// (unless told to keep it).
struct Recorder : IAdditionalParser {
    bool parse(const std::vector<std::string>& fields, bool checksumOk) override {
        if (!keepEmpty && fields == std::vector<std::string>{""}) return answer;
        seen.push_back(fields);
        verdicts.push_back(checksumOk);
        return answer;
    }
    std::vector<std::vector<std::string>> seen;
    std::vector<bool> verdicts;
    bool answer = false;
    bool keepEmpty = false;
};

// Sentences as receivers send them (several talkers, fractions of seconds, southern and western
// positions, empty fields of a receiver without a fix, the 4.1 GSA with its system id).
struct ReferenceCase {
    const char* body;
    Sum sum;
};
const ReferenceCase referenceCases[] = {
    {"GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,", Sum::Good},
    {"GPGGA,092750.000,5321.6802,N,00630.3372,W,1,8,1.03,61.7,M,55.2,M,,", Sum::Good},
    {"GNGGA,001043.00,3348.83621,S,15112.79445,E,2,12,0.71,47.3,M,21.9,M,,0000", Sum::Good},
    {"GPGGA,235959.5,0000.5000,S,17959.9999,W,1,04,2.5,-12.0,M,0.0,M,,", Sum::Good},
    {"GLGGA,101112.25,6012.3456,N,02458.1234,E,4,10,0.6,12.25,M,17.8,M,1.0,0123", Sum::Good},
    {"GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,", Sum::Wrong},
    {"GPGGA,115739.00,4158.8441367,N,09147.4416929,W,4,13,0.9,255.747,M,-32.00,M,01,0000", Sum::None},
    {"GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1", Sum::Good},
    {"GNGSA,A,3,80,71,73,79,69,,,,,,,,1.83,1.09,1.47", Sum::Good},
    {"GNGSA,A,3,21,5,27,16,10,26,8,,,,,,1.2,0.7,1.0,1", Sum::Good},
    {"GPGSA,A,2,19,28,14,18,27,22,31,39,,,,,1.7,1.0,1.3", Sum::Good},
    {"GPGSA,A,3,01,02,03,04,05,06,07,08,09,10,11,12,1.0,0.6,0.8", Sum::Wrong},
    {"GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W", Sum::Good},
    {"GPRMC,225446.33,A,4916.45,N,12311.12,W,000.5,054.7,191194,020.3,E", Sum::Good},
    {"GNRMC,060512.00,A,3150.788156,S,11711.922383,W,0.0,,311019,,,A", Sum::Good},
    {"GPRMC,081836.9,A,3751.65,S,14507.36,E,000.0,360.0,130998,011.3,E", Sum::Good},
    {"GNRMC,214009.123,A,5107.0017737,N,11402.3291611,W,0.01,273.78,010224,,,D,V", Sum::Good},
    {"GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W", Sum::Wrong},
};

// One line per sentence: "bad" when the reference refuses it, else the values it derives, as
// key=value words (time as h m s ms; empty fields left out).
const char* const referenceProgram = R"(
import sys, pynmea2
for line in open(sys.argv[1], "rb").read().decode("ascii").split("\r\n")[:-1]:
    try:
        m = pynmea2.parse(line, check="*" in line)
    except (pynmea2.ChecksumError, pynmea2.ParseError):
        print("bad"); continue
    out = []
    def put(key, value):
        if value is not None and value != "": out.append("%s=%s" % (key, value))
    kind = m.sentence_type
    if kind in ("GGA", "RMC"):
        t = m.timestamp
        put("time", "%d,%d,%d,%d" % (t.hour, t.minute, t.second, t.microsecond // 1000))
        if m.lat and m.lon: put("lat", repr(m.latitude)); put("lon", repr(m.longitude))
    if kind == "GGA":
        put("qual", m.gps_qual); put("hdop", m.horizontal_dil)
        if m.altitude_units == "M": put("alt", m.altitude)
    if kind == "GSA":
        put("fix", m.mode_fix_type); put("pdop", m.pdop); put("hdop", m.hdop); put("vdop", m.vdop)
        put("sats", sum(1 for i in range(1, 13) if getattr(m, "sv_id%02d" % i)))
    if kind == "RMC":
        put("status", m.status); put("speed", m.spd_over_grnd); put("track", m.true_course)
        d = m.datestamp
        put("date", "%d,%d,%d" % (d.day, d.month, d.year % 100))
    print(kind + " " + " ".join(out))
)";

bool haveReference() {
    return access("/usr/bin/python3", X_OK) == 0 &&
           std::system("/usr/bin/python3 -c 'import pynmea2' >/dev/null 2>&1") == 0;
}

std::vector<std::string> runReference(const std::string& file) {
    TempDir dir;
    const std::string script = dir.write("reference.py", referenceProgram);
    FILE* pipe = popen(("/usr/bin/python3 '" + script + "' '" + file + "' 2>&1").c_str(), "r");
    std::vector<std::string> lines;
    if (!pipe) return lines;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe)) {
        std::string line(buffer);
        if (!line.empty() && line.back() == '\n') line.pop_back();
        lines.push_back(line);
    }
    pclose(pipe);
    return lines;
}

std::map<std::string, std::string> words(const std::string& line) {
    std::map<std::string, std::string> out;
    std::istringstream in(line);
    std::string word;
    in >> word;  // the type
    while (in >> word) {
        const size_t eq = word.find('=');
        if (eq != std::string::npos) out[word.substr(0, eq)] = word.substr(eq + 1);
    }
    return out;
}

std::string joined(int a, int b, int c, int d = -1) {
    std::string s = std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(c);
    return d < 0 ? s : s + "," + std::to_string(d);
}

}  // namespace

TEST(NMEA_Parser, AgreesWithAnIndependentParserOnReceiverSentences) {
    if (!haveReference()) GTEST_SKIP() << "/usr/bin/python3 with pynmea2 not available";
    TempDir dir;
    std::string all;
    for (const ReferenceCase& c : referenceCases) all += sentence(c.body, c.sum);
    const std::vector<std::string> expected = runReference(dir.write("sentences.nmea", all));
    ASSERT_EQ(expected.size(), std::size(referenceCases)) << (expected.empty() ? "" : expected.back());

    ManualClock clock(100 * 1000000ull);
    ScopedClock installed(clock);
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(referenceCases[i].body);
        NMEA_Parser parser(NMEA_Parser::NMEA_ANY_TALKER, 5000);
        // A following sentence closes a run of GSA sentences.
        const bool accepted = feed(parser, sentence(referenceCases[i].body, referenceCases[i].sum));
        feed(parser, sentence("GPTXT,01,01,02,u-blox ag"));
        const GPS_Data r = parser.getGPSData();
        if (expected[i] == "bad") {
            EXPECT_FALSE(accepted);
            EXPECT_FALSE(r.timeAvail || r.positionAvail || r.dopAvail || r.dateAvail);
            EXPECT_EQ(r.fixQuality, 0);
            EXPECT_EQ(r.satellites, -1);
            continue;
        }
        EXPECT_TRUE(accepted);
        std::map<std::string, std::string> want = words(expected[i]);
        const std::string type = expected[i].substr(0, 3);
        if (want.count("time")) {
            EXPECT_TRUE(r.timeAvail);
            EXPECT_EQ(joined(r.hour, r.minute, r.second, r.millisecond), want["time"]);
        }
        if (want.count("lat") && (type != "GGA" || std::stoi(want["qual"]) > 0)) {
            EXPECT_NEAR(r.latitude, std::stod(want["lat"]), 1e-9);
            EXPECT_NEAR(r.longitude, std::stod(want["lon"]), 1e-9);
            EXPECT_TRUE(r.positionAvail);
        }
        if (type == "GGA") {
            EXPECT_EQ(r.fixQuality, std::stoi(want["qual"]));
            EXPECT_DOUBLE_EQ(r.hdop, std::stod(want["hdop"]));
            EXPECT_DOUBLE_EQ(r.altitude, std::stod(want["alt"]));
            EXPECT_TRUE(r.altitudeAvail);
        } else if (type == "GSA") {
            EXPECT_EQ(r.fixType, std::stoi(want["fix"]));
            EXPECT_DOUBLE_EQ(r.pdop, std::stod(want["pdop"]));
            EXPECT_DOUBLE_EQ(r.hdop, std::stod(want["hdop"]));
            EXPECT_DOUBLE_EQ(r.vdop, std::stod(want["vdop"]));
            EXPECT_TRUE(r.dopAvail);
            EXPECT_EQ(r.satellites, std::stoi(want["sats"]));
            EXPECT_FALSE(r.positionAvail || r.altitudeAvail) << "a GSA carries neither";
        } else {
            ASSERT_EQ(type, "RMC");
            EXPECT_EQ(r.status, want["status"] == "A" ? 1 : 0);
            EXPECT_EQ(r.speedAvail, want.count("speed") == 1);
            if (want.count("speed")) {
                EXPECT_DOUBLE_EQ(r.groundSpeed, std::stod(want["speed"]));
            }
            EXPECT_EQ(r.trackAvail, want.count("track") == 1);
            if (want.count("track")) {
                EXPECT_DOUBLE_EQ(r.groundTrack, std::stod(want["track"]));
            }
            EXPECT_TRUE(r.dateAvail);
            EXPECT_EQ(joined(r.day, r.month, r.year), want["date"]);
            EXPECT_FALSE(r.magVarAvail);
        }
    }
}

TEST(NMEA_Parser, ReadsTimeFieldsToTheMillisecond) {
    struct Case {
        const char* time;
        bool avail;
        int ms;
    };
    const Case cases[] = {{"123519", true, 0},   {"123519.5", true, 500},  {"123519.25", true, 250},
                          {"123519.125", true, 125}, {"123519.98765", true, 987}, {"123519.", true, 0},
                          {"12351", false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        NMEA_Parser parser(NMEA_Parser::NMEA_ANY_TALKER, 5000);
        feed(parser, sentence(std::string("GPRMC,") + c.time + ",A,4807.038,N,01131.000,E,1.0,2.0,230394,,"));
        const GPS_Data r = parser.getGPSData();
        ASSERT_EQ(r.timeAvail, c.avail);
        if (!c.avail) continue;
        EXPECT_EQ(r.millisecond, c.ms);
        EXPECT_EQ(r.timeStamp, static_cast<uint32_t>(c.ms + 19 * 1000 + 35 * 60000 + 12 * 3600000));
    }
}

TEST(NMEA_Parser, AWrongChecksumReachesOnlyTheHook) {
    Recorder hook;
    hook.answer = true;
    hook.keepEmpty = true;
    NMEA_Parser parser(NMEA_Parser::NMEA_ANY_TALKER, 5000);
    parser.setAdditionalParser(&hook);
    const std::string gga = "GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,";
    EXPECT_TRUE(feed(parser, sentence(gga, Sum::Wrong)));  // the hook's answer
    EXPECT_FALSE(parser.getGPSData().timeAvail);
    ASSERT_EQ(hook.seen.size(), 1u);
    EXPECT_FALSE(hook.verdicts[0]);
    EXPECT_EQ(hook.seen[0][0], "GPGGA");
    EXPECT_EQ(hook.seen[0].size(), 15u);

    // After the line end one empty field is collected; the next "$" offers it to the hook, as
    // no sentence (it did not begin with "$").
    feed(parser, "$");
    ASSERT_EQ(hook.seen.size(), 2u);
    EXPECT_EQ(hook.seen[1], std::vector<std::string>{""});
    EXPECT_FALSE(hook.verdicts[1]);
}

TEST(NMEA_Parser, ASentenceWithoutChecksumIsTakenUnchecked) {
    Recorder hook;
    NMEA_Parser parser(NMEA_Parser::NMEA_ANY_TALKER, 5000);
    parser.setAdditionalParser(&hook);
    // The checksum of an earlier sentence does not carry over to one that has none.
    feed(parser, sentence("GPTXT,01,01,02,ANTENNA OK"));
    EXPECT_TRUE(feed(parser, "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,\r\n"));
    EXPECT_EQ(parser.getGPSData().fixQuality, 1);
    ASSERT_EQ(hook.verdicts.size(), 2u);
    EXPECT_TRUE(hook.verdicts[1]);
}

TEST(NMEA_Parser, ASentenceWithoutFixWaitsForTheInterval) {
    ManualClock clock(10 * 1000000ull);
    ScopedClock installed(clock);
    NMEA_Parser parser(NMEA_Parser::NMEA_ANY_TALKER, 5000);
    EXPECT_TRUE(feed(parser, sentence("GPGGA,120000,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,")));
    clock.advanceSecs(1.0);
    // No fix within the interval: refused, but its time is read either way.
    EXPECT_FALSE(feed(parser, sentence("GPGGA,120001,,,,,0,00,99.9,,,,,,")));
    EXPECT_EQ(parser.getGPSData().fixQuality, 1);
    EXPECT_EQ(parser.getGPSData().second, 1);
    // An RMC with status V within the interval leaves time, speed and date alone.
    EXPECT_FALSE(feed(parser, sentence("GPRMC,120002,V,,,,,,,240394,,")));
    EXPECT_EQ(parser.getGPSData().second, 1);
    EXPECT_FALSE(parser.getGPSData().dateAvail);
    clock.advanceSecs(4.0);
    EXPECT_TRUE(feed(parser, sentence("GPGGA,120005,,,,,0,00,99.9,,,,,,")));
    const GPS_Data r = parser.getGPSData();
    EXPECT_EQ(r.fixQuality, 0);
    EXPECT_DOUBLE_EQ(r.latitude, 48.1173);  // kept from the fix
    EXPECT_FALSE(r.altitudeAvail);
    clock.advanceSecs(5.0);
    EXPECT_TRUE(feed(parser, sentence("GPRMC,120010,V,,,,,,,240394,,")));
    EXPECT_EQ(parser.getGPSData().status, 0);
    EXPECT_FALSE(parser.getGPSData().speedAvail);
    EXPECT_FALSE(parser.getGPSData().trackAvail);
    EXPECT_TRUE(parser.getGPSData().dateAvail);
}

// A receiver that has lost its fix may go on sending the last position and altitude: once a
// sentence that says so is taken, nothing of the fix is available until a fix brings it again
// (the values stay as the last known ones), and a GSA alone brings nothing back.
TEST(NMEA_Parser, ASentenceWithoutFixLeavesNothingOfTheFixAvailable) {
    const char* const noFix[] = {"GPGGA,120010,4807.038,N,01131.000,E,0,00,99.9,545.4,M,46.9,M,,",
                                 "GPRMC,120010,V,4807.038,N,01131.000,E,022.4,084.4,230394,,",
                                 "GPGSA,A,1,,,,,,,,,,,,,99.9,99.9,99.9"};
    for (const char* body : noFix) {
        SCOPED_TRACE(body);
        ManualClock clock(10 * 1000000ull);
        ScopedClock installed(clock);
        NMEA_Parser parser(NMEA_Parser::NMEA_ANY_TALKER, 5000);
        feed(parser, sentence("GPGGA,120000,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"));
        feed(parser, sentence("GPGSA,A,3,04,05,09,12,24,,,,,,,,1.8,0.9,1.5"));
        feed(parser, sentence("GPRMC,120000,A,4807.038,N,01131.000,E,022.4,084.4,230394,,"));
        GPS_Data r = parser.getGPSData();
        ASSERT_TRUE(r.positionAvail && r.altitudeAvail && r.speedAvail && r.trackAvail);
        clock.advanceSecs(5.0);
        EXPECT_TRUE(feed(parser, sentence(body)));
        r = parser.getGPSData();
        EXPECT_FALSE(r.positionAvail || r.altitudeAvail || r.speedAvail || r.trackAvail)
            << r.positionAvail << r.altitudeAvail << r.speedAvail << r.trackAvail;
        EXPECT_DOUBLE_EQ(r.latitude, 48.1173);
        EXPECT_DOUBLE_EQ(r.altitude, 545.4);
        EXPECT_DOUBLE_EQ(r.groundSpeed, 22.4);
        EXPECT_TRUE(feed(parser, sentence("GPGSA,A,3,04,05,09,12,24,,,,,,,,1.8,0.9,1.5")));
        r = parser.getGPSData();
        EXPECT_FALSE(r.positionAvail || r.altitudeAvail);
        EXPECT_TRUE(feed(parser, sentence("GPGGA,120011,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,")));
        r = parser.getGPSData();
        EXPECT_TRUE(r.positionAvail && r.altitudeAvail);
        EXPECT_FALSE(r.speedAvail || r.trackAvail) << "only an RMC brings them";
    }
}

// A GGA carries the position and altitude, an RMC the position, speed and track: the flags keep
// what earlier sentences brought, and the brought set says what the last sentence carried
// itself, so that a GGA does not offer the last RMC's speed and track again at its own time,
// nor an RMC the last GGA's altitude. In one stream, each line after the ones before it.
TEST(NMEA_Parser, TellsWhatTheLastSentenceBroughtItself) {
    ManualClock clock(10 * 1000000ull);
    ScopedClock installed(clock);
    NMEA_Parser parser(NMEA_Parser::NMEA_ANY_TALKER, 0);
    // p position, a altitude, s speed, t track; upper case: brought, lower case: only available.
    auto state = [](const GPS_Data& r) {
        std::string text;
        const std::pair<bool, bool> groups[] = {{r.brought.position, r.positionAvail},
                                                {r.brought.altitude, r.altitudeAvail},
                                                {r.brought.speed, r.speedAvail},
                                                {r.brought.track, r.trackAvail}};
        for (int i = 0; i < 4; ++i) {
            if (groups[i].first && !groups[i].second) return std::string("brought but not available");
            if (groups[i].second) text += groups[i].first ? "PAST"[i] : "past"[i];
        }
        return text;
    };
    struct Step {
        std::string bytes;
        const char* expected;
    };
    const Step steps[] = {
        {sentence("GPGGA,120000,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"), "PA"},
        {sentence("GPRMC,120000,A,4807.038,N,01131.000,E,022.4,084.4,230394,,"), "PaST"},
        {sentence("GPGSA,A,3,04,05,09,12,24,,,,,,,,1.8,0.9,1.5"), "past"},
        {sentence("GPGGA,120001,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"), "PAst"},
        // A fix without a position in it: the altitude alone.
        {sentence("GPGGA,120002,,,,,1,08,0.9,546.0,M,46.9,M,,"), "pAst"},
        // An RMC whose speed does not read: no speed at all, the track brought.
        {sentence("GPRMC,120002,A,4807.038,N,01131.000,E,,084.4,230394,,"), "PaT"},
        // Sentences that are not taken bring nothing and change nothing.
        {sentence("GPGGA,120003,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,", Sum::Wrong), "pat"},
        {sentence("GPTXT,01,01,02,ANTENNA OK"), "pat"},
        {sentence("GPRMC,120004,V,4807.038,N,01131.000,E,022.4,084.4,230394,,"), ""},
        {sentence("GPGGA,120005,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"), "PA"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.bytes);
        feed(parser, step.bytes);
        const GPS_Data r = parser.getGPSData();
        EXPECT_TRUE(r.brought.known);
        EXPECT_EQ(state(r), step.expected);
    }
}

// A flag belongs to the sentences that bring its value: once none of them came for the interval,
// the sentences of the other kind going on do not keep it. GGA stops with RMC going on (once,
// every record of the exported track after that carried the last GGA's altitude), and the
// other way round.
TEST(NMEA_Parser, AFlagLastsOnlyWhileItsSentencesComeAndNotThroughTheOthers) {
    const std::string gga = ",4807.038,N,01131.000,E,1,08,0.9,630.0,M,46.9,M,,";
    const std::string rmc = ",A,4807.038,N,01131.000,E,022.4,084.4,230394,,";
    auto at = [&](const std::string& rest, int second) {
        const std::string time = "1200" + std::string(second < 10 ? "0" : "") + std::to_string(second);
        return sentence((&rest == &gga ? "GPGGA," : "GPRMC,") + time + rest);
    };
    for (bool ggaStops : {true, false}) {
        SCOPED_TRACE(ggaStops ? "the GGA stops" : "the RMC stops");
        ManualClock clock(10 * 1000000ull);
        ScopedClock installed(clock);
        NMEA_Parser parser(NMEA_Parser::NMEA_ANY_TALKER, 5000);
        feed(parser, at(gga, 0));
        feed(parser, at(rmc, 0));
        ASSERT_TRUE(parser.getGPSData().altitudeAvail && parser.getGPSData().speedAvail);
        for (int second = 1; second <= 8; ++second) {
            clock.advanceSecs(1.0);
            EXPECT_TRUE(feed(parser, at(ggaStops ? rmc : gga, second)));
            const GPS_Data r = parser.getGPSData();
            const bool within = second <= 5;  // the interval: 5 s since the last that brought it
            EXPECT_TRUE(r.positionAvail) << second;
            if (ggaStops) {
                EXPECT_EQ(r.altitudeAvail, within) << second;
                EXPECT_TRUE(r.speedAvail && r.trackAvail) << second;
            } else {
                EXPECT_EQ(r.speedAvail, within) << second;
                EXPECT_EQ(r.trackAvail, within) << second;
                EXPECT_TRUE(r.altitudeAvail) << second;
            }
        }
        // The sentence comes again: so does its flag.
        clock.advanceSecs(1.0);
        feed(parser, at(ggaStops ? gga : rmc, 9));
        EXPECT_TRUE(parser.getGPSData().altitudeAvail && parser.getGPSData().speedAvail);
    }
}

TEST(NMEA_Parser, AGsaRunPerConstellationAddsUp) {
    NMEA_Parser parser(NMEA_Parser::NMEA_ANY_TALKER, 5000);
    feed(parser, sentence("GNGSA,A,3,04,05,09,12,,,,,,,,,2.5,1.3,2.1"));
    feed(parser, sentence("GNGSA,A,3,70,71,72,,,,,,,,,,2.5,1.3,2.1"));
    EXPECT_EQ(parser.getGPSData().satellites, -1);  // the run is still open
    feed(parser, sentence("GNRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W"));
    EXPECT_EQ(parser.getGPSData().satellites, 7);
    // The next run starts from 0.
    feed(parser, sentence("GNGSA,A,3,04,x,,,,,,,,,,,2.5,1.3,2.1"));
    feed(parser, sentence("GNVTG,084.4,T,,M,022.4,N,041.5,K,A"));
    EXPECT_EQ(parser.getGPSData().satellites, 1);
}

TEST(NMEA_Parser, AZeroPositionLeavesThePositionFlag) {
    NMEA_Parser parser(NMEA_Parser::NMEA_ANY_TALKER, 5000);
    feed(parser, sentence("GPRMC,123519,A,0000.000,N,01131.000,E,022.4,084.4,230394,003.1,W"));
    EXPECT_DOUBLE_EQ(parser.getGPSData().latitude, 0.0);
    EXPECT_FALSE(parser.getGPSData().positionAvail);
    feed(parser, sentence("GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W"));
    EXPECT_TRUE(parser.getGPSData().positionAvail);
    feed(parser, sentence("GPRMC,123519,A,0000.000,N,01131.000,E,022.4,084.4,230394,003.1,W"));
    EXPECT_TRUE(parser.getGPSData().positionAvail);
    // A hemisphere that is neither N nor S clears it.
    feed(parser, sentence("GPRMC,123519,A,4807.038,X,01131.000,E,022.4,084.4,230394,003.1,W"));
    EXPECT_FALSE(parser.getGPSData().positionAvail);
}

// A field that does not read as a number in its range is absent: its flag is clear and the last
// good value stays. Read as 0 (the C conversions), "nan" in the speed once pitched the attitude
// by 18 degrees.
TEST(NMEA_Parser, AFieldThatIsNoNumberIsAbsent) {
    const char* const bad[] = {"nan", "inf", "-inf", "1e999", "", "12.3.4", "NAN", "0x10", "1e2", " 5", "-3"};
    const std::string gga = "GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,";
    const std::string rmcHead = "GPRMC,123520,A,4807.038,N,01131.000,E,";
    for (const char* field : bad) {
        SCOPED_TRACE(std::string("\"") + field + "\"");
        NMEA_Parser parser(NMEA_Parser::NMEA_ANY_TALKER, 5000);
        ASSERT_TRUE(feed(parser, sentence(gga + "545.4,M,46.9,M,,")));
        ASSERT_TRUE(feed(parser, sentence(rmcHead + "022.4,084.4,230394,003.1,W")));
        GPS_Data r = parser.getGPSData();
        ASSERT_TRUE(r.altitudeAvail && r.speedAvail && r.trackAvail);

        // Speed and track of an RMC ("-3" is a number, outside the range of both).
        EXPECT_TRUE(feed(parser, sentence(rmcHead + field + ",084.4,230394,003.1,W")));
        r = parser.getGPSData();
        EXPECT_FALSE(r.speedAvail);
        EXPECT_DOUBLE_EQ(r.groundSpeed, 22.4);
        EXPECT_TRUE(r.trackAvail);
        EXPECT_TRUE(feed(parser, sentence(rmcHead + "022.4," + field + ",230394,003.1,W")));
        r = parser.getGPSData();
        EXPECT_TRUE(r.speedAvail);
        EXPECT_FALSE(r.trackAvail);
        EXPECT_DOUBLE_EQ(r.groundTrack, 84.4);
        // The altitude of a GGA ("-3" m is a real altitude).
        EXPECT_TRUE(feed(parser, sentence(gga + field + ",M,46.9,M,,")));
        r = parser.getGPSData();
        if (std::string(field) == "-3") {
            EXPECT_DOUBLE_EQ(r.altitude, -3.0);
            continue;
        }
        EXPECT_FALSE(r.altitudeAvail);
        EXPECT_DOUBLE_EQ(r.altitude, 545.4);
        // A good sentence brings them back.
        feed(parser, sentence(gga + "545.5,M,46.9,M,,"));
        EXPECT_TRUE(parser.getGPSData().altitudeAvail);
        EXPECT_DOUBLE_EQ(parser.getGPSData().altitude, 545.5);
    }
}

// The other fields: a time, position, date or dilution that does not read leaves the values of
// the last good sentence, and its flag clear; a quality or fix type that does not read claims no
// fix.
TEST(NMEA_Parser, TimePositionDateAndDilutionsThatDoNotReadAreAbsent) {
    ManualClock clock(100 * 1000000ull);
    ScopedClock installed(clock);
    const std::string good = "GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W";
    struct Case {
        const char* name;
        std::string rmc;
        bool timeAvail, positionAvail, dateAvail;
    };
    const Case cases[] = {
        {"hour 25", "GPRMC,253519,A,4807.038,N,01131.000,E,022.4,084.4,230394,,", false, true, true},
        {"time with a letter", "GPRMC,12a519,A,4807.038,N,01131.000,E,022.4,084.4,230394,,", false, true, true},
        {"fraction not digits", "GPRMC,123519.5x,A,4807.038,N,01131.000,E,022.4,084.4,230394,,", false, true, true},
        {"minutes 60", "GPRMC,123520,A,4860.000,N,01131.000,E,022.4,084.4,230394,,", true, false, true},
        {"latitude nan", "GPRMC,123520,A,48nan,N,01131.000,E,022.4,084.4,230394,,", true, false, true},
        {"longitude beyond 180", "GPRMC,123520,A,4807.038,N,18131.000,E,022.4,084.4,230394,,", true, false, true},
        {"longitude with a sign", "GPRMC,123520,A,4807.038,N,-1131.000,E,022.4,084.4,230394,,", true, false, true},
        {"month 13", "GPRMC,123520,A,4807.038,N,01131.000,E,022.4,084.4,231394,,", true, true, false},
        {"date with a letter", "GPRMC,123520,A,4807.038,N,01131.000,E,022.4,084.4,2303x4,,", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NMEA_Parser parser(NMEA_Parser::NMEA_ANY_TALKER, 5000);
        feed(parser, sentence(good));
        EXPECT_TRUE(feed(parser, sentence(c.rmc)));
        const GPS_Data r = parser.getGPSData();
        EXPECT_EQ(r.timeAvail, c.timeAvail);
        EXPECT_EQ(r.positionAvail, c.positionAvail);
        EXPECT_EQ(r.dateAvail, c.dateAvail);
        // Whatever did not read kept its last good value.
        EXPECT_EQ(joined(r.hour, r.minute, r.second), c.timeAvail ? "12,35,20" : "12,35,19");
        EXPECT_DOUBLE_EQ(r.latitude, 48.1173);
        EXPECT_NEAR(r.longitude, 11.516666666666667, 1e-12);
        EXPECT_EQ(joined(r.day, r.month, r.year), "23,3,94");
    }

    // Dilutions: each that reads replaces its value, the flag needs all three.
    NMEA_Parser parser(NMEA_Parser::NMEA_ANY_TALKER, 5000);
    feed(parser, sentence("GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1"));
    feed(parser, sentence("GPGSA,A,3,04,05,,09,12,,,24,,,,,nan,1.4,-inf"));
    GPS_Data r = parser.getGPSData();
    EXPECT_FALSE(r.dopAvail);
    EXPECT_DOUBLE_EQ(r.pdop, 2.5);
    EXPECT_DOUBLE_EQ(r.hdop, 1.4);
    EXPECT_DOUBLE_EQ(r.vdop, 2.1);
    // A GGA whose HDOP does not read leaves it.
    feed(parser, sentence("GPGGA,123519,4807.038,N,01131.000,E,1,08,inf,545.4,M,46.9,M,,"));
    EXPECT_DOUBLE_EQ(parser.getGPSData().hdop, 1.4);

    // A quality or fix type that does not read claims no fix: within the interval the sentence
    // is not taken, after it the record says no fix.
    feed(parser, sentence("GPGGA,123520,4807.038,N,01131.000,E,nan,08,0.9,545.4,M,46.9,M,,"));
    EXPECT_EQ(parser.getGPSData().fixQuality, 1);
    feed(parser, sentence("GPGSA,A,3x,04,05,,09,12,,,24,,,,,2.5,1.3,2.1"));
    EXPECT_EQ(parser.getGPSData().fixType, 3);
    clock.advanceSecs(6.0);
    EXPECT_TRUE(feed(parser, sentence("GPGGA,123526,4807.038,N,01131.000,E,1x,08,0.9,545.4,M,46.9,M,,")));
    EXPECT_EQ(parser.getGPSData().fixQuality, 0);
    clock.advanceSecs(6.0);
    EXPECT_TRUE(feed(parser, sentence("GPGSA,A,inf,04,05,,09,12,,,24,,,,,2.5,1.3,2.1")));
    EXPECT_EQ(parser.getGPSData().fixType, 1);
}

TEST(NMEA_Parser, VariantsTakeTheirTalkersAndFieldCounts) {
    const std::string gsa18 = "GSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1";
    const std::string rmc14 = "RMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W,A,V";
    struct Case {
        NMEA_Parser::NMEA_VERSION variant;
        std::string body;
        bool accepted;
    };
    const Case cases[] = {
        {NMEA_Parser::NMEA_GP, "GP" + gsa18, true},         {NMEA_Parser::NMEA_GP, "GN" + gsa18, false},
        {NMEA_Parser::NMEA_GN, "GN" + gsa18, true},         {NMEA_Parser::NMEA_GN_41, "GN" + gsa18, false},
        {NMEA_Parser::NMEA_GN_41, "GN" + gsa18 + ",1", true}, {NMEA_Parser::NMEA_GN, "GN" + gsa18 + ",1", false},
        {NMEA_Parser::NMEA_GN, "GN" + rmc14, false},        {NMEA_Parser::NMEA_GN_41, "GN" + rmc14, true},
        {NMEA_Parser::NMEA_ANY_TALKER, "BD" + gsa18 + ",4", true}, {NMEA_Parser::NMEA_ANY_TALKER, "GPGS", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        NMEA_Parser parser(c.variant, 0);
        EXPECT_EQ(feed(parser, sentence(c.body)), c.accepted);
    }
}

TEST(NMEA_Parser, AnOverlongSentenceIsDropped) {
    Recorder hook;
    NMEA_Parser parser(NMEA_Parser::NMEA_ANY_TALKER, 5000);
    parser.setAdditionalParser(&hook);
    const std::string base = "GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,";
    // Exactly at the limit (the checksum part and the carriage return counted) it is read.
    const std::string atLimit = base + std::string(NMEA_Parser::maxSentenceBytes - base.size() - 4, 'x');
    EXPECT_TRUE(feed(parser, sentence(atLimit)));
    EXPECT_EQ(hook.seen.size(), 1u);
    EXPECT_FALSE(feed(parser, sentence(atLimit + "x")));
    EXPECT_EQ(hook.seen.size(), 1u);
    // A stream without line ends stays bounded and the link recovers with the next sentence.
    feed(parser, "$GPTXT," + std::string(1 << 20, ','));
    EXPECT_TRUE(feed(parser, sentence(base)));
    EXPECT_EQ(hook.seen.size(), 2u);
}
