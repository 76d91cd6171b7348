// Tracks out of recordings: the exchange program's track command read back by outside readers
// (GDAL's ogrinfo for GPX and KML, python's XML parser for the KML times, the npm igc-parser for
// IGC through its committed reading), its refusals, the dating of fixes without a GNSS date, and
// the running program's export of a logbook flight.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "EngineInput.h"
#include "FolderContext.h"
#include "BuiltProgram.h"
#include "SkipOrFailInCi.h"
#include "TempDir.h"
#include "TestPaths.h"
#include "TrackFixture.h"
#include "exchange/TrackExport.h"
#include "exchange/TrackExportService.h"
#include "exchange/TrackFormats.h"
#include "exchange/TrackReader.h"

namespace trackexport_test {

namespace fs = std::filesystem;
using trackfixture::Expected;

std::string quote(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// A shell command's standard output (with its error output when asked) and exit status.
std::pair<std::string, int> run(const std::string& command, bool withErrors = false) {
    FILE* pipe = ::popen((command + (withErrors ? " 2>&1" : " 2>/dev/null")).c_str(), "r");
    std::string out;
    if (pipe) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    }
    const int status = pipe ? ::pclose(pipe) : -1;
    return {out, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

std::vector<std::vector<Expected>> byStretch(const std::vector<Expected>& fixes) {
    std::vector<std::vector<Expected>> out;
    for (const Expected& e : fixes) {
        if (static_cast<int>(out.size()) <= e.stretch) out.resize(static_cast<size_t>(e.stretch) + 1);
        out[static_cast<size_t>(e.stretch)].push_back(e);
    }
    return out;
}

// The features ogrinfo lists, each as its "name (Type) = value" fields and its geometry line.
struct Feature {
    std::map<std::string, std::string> fields;
    std::string geometry;
};
std::vector<Feature> ogrFeatures(const std::string& file, const std::string& layer) {
    std::vector<Feature> features;
    std::istringstream lines(run("ogrinfo -ro -q -al " + quote(file) + " " + quote(layer)).first);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("OGRFeature(", 0) == 0) {
            features.emplace_back();
            continue;
        }
        if (features.empty() || line.size() < 3 || line.compare(0, 2, "  ") != 0) continue;
        const std::string body = line.substr(2);
        const size_t type = body.find(" (");
        const size_t equals = body.find(") = ");
        if (type != std::string::npos && equals != std::string::npos && type < equals)
            features.back().fields[body.substr(0, type)] = body.substr(equals + 4);
        else
            features.back().geometry = body;
    }
    return features;
}

// The numbers of a WKT geometry in order.
std::vector<double> wktNumbers(const std::string& wkt) {
    std::vector<double> out;
    const char* p = wkt.c_str();
    while (*p) {
        if ((*p >= '0' && *p <= '9') || *p == '-') {
            char* end = nullptr;
            out.push_back(std::strtod(p, &end));
            p = end;
        } else {
            ++p;
        }
    }
    return out;
}

// ogrinfo's date and time: 2026/06/20 10:00:01.500+00.
std::string ogrTime(int64_t utcMs) {
    std::string iso = exchange::isoUtcText(utcMs);  // 2026-06-20T10:00:01.500Z
    iso[4] = iso[7] = '/';
    iso[10] = ' ';
    iso.pop_back();
    return iso + "+00";
}

class TrackOut : public testing::Test {
protected:
    void SetUp() override {
        program = builtProgram("exchange");
        if (program.empty()) SKIP_OR_FAIL_IN_CI() << "the exchange program is not built";
        recording = dir / "flight one.dat";
        expected = trackfixture::writeRecording(recording);
        ASSERT_EQ(expected.size(), 19u);
    }
    std::pair<std::string, int> exchange(const std::vector<std::string>& arguments) {
        std::string command = quote(program) + " track";
        for (const std::string& a : arguments) command += " " + quote(a);
        return run(command, true);
    }
    TempDir dir;
    std::string program;
    std::string recording;
    std::vector<Expected> expected;
};

TEST_F(TrackOut, GpxAsGdalReadsIt) {
    if (run("command -v ogrinfo").second != 0) GTEST_SKIP() << "GDAL's ogrinfo is not installed";
    const std::string gpx = dir / "out.gpx";
    const auto done = exchange({recording, gpx});
    ASSERT_EQ(done.second, 0) << done.first;
    EXPECT_EQ(done.first, "exchange: \"" + gpx + "\": 19 points in 3 stretches\n");

    const std::vector<Feature> points = ogrFeatures(gpx, "track_points");
    ASSERT_EQ(points.size(), expected.size());
    const auto stretches = byStretch(expected);
    size_t k = 0;
    for (size_t s = 0; s < stretches.size(); ++s) {
        for (size_t i = 0; i < stretches[s].size(); ++i, ++k) {
            SCOPED_TRACE("point " + std::to_string(k));
            const Expected& e = stretches[s][i];
            const Feature& f = points[k];
            EXPECT_EQ(f.fields.at("track_fid"), "0");
            EXPECT_EQ(f.fields.at("track_seg_id"), std::to_string(s));
            EXPECT_EQ(f.fields.at("track_seg_point_id"), std::to_string(i));
            EXPECT_EQ(f.fields.at("time"), ogrTime(e.utcMs));
            if (e.hasAltitude)
                EXPECT_NEAR(std::stod(f.fields.at("ele")), e.altitude, 1e-9);
            else
                EXPECT_EQ(f.fields.count("ele"), 0u) << "no altitude, no ele";
            const std::vector<double> lonLat = wktNumbers(f.geometry);
            ASSERT_EQ(lonLat.size(), 2u) << f.geometry;
            // ogrinfo prints 15 digits.
            EXPECT_NEAR(lonLat[0], e.longitude, 1e-12);
            EXPECT_NEAR(lonLat[1], e.latitude, 1e-12);
        }
    }
    // The file itself holds every coordinate as it reads back exactly.
    const std::string text = TempDir::read(gpx);
    size_t at = 0;
    for (const Expected& e : expected) {
        at = text.find("<trkpt lat=\"", at);
        ASSERT_NE(at, std::string::npos);
        at += 12;
        EXPECT_EQ(std::strtod(text.c_str() + at, nullptr), e.latitude);
        EXPECT_EQ(std::strtod(text.c_str() + text.find("lon=\"", at) + 5, nullptr), e.longitude);
    }
}

TEST_F(TrackOut, KmlAsGdalAndAnXmlReaderReadIt) {
    if (run("command -v ogrinfo").second != 0) GTEST_SKIP() << "GDAL's ogrinfo is not installed";
    const std::string kml = dir / "out.KML";
    const auto done = exchange({recording, kml});
    ASSERT_EQ(done.second, 0) << done.first;

    const std::vector<Feature> placemarks = ogrFeatures(kml, "flight one");
    ASSERT_EQ(placemarks.size(), 1u);
    const Feature& track = placemarks[0];
    EXPECT_EQ(track.fields.at("Name"), "flight one");
    EXPECT_EQ(track.fields.at("begin"), ogrTime(expected.front().utcMs));
    EXPECT_EQ(track.fields.at("end"), ogrTime(expected.back().utcMs));
    ASSERT_EQ(track.geometry.rfind("MULTILINESTRING Z ((", 0), 0u) << track.geometry;
    // One line per stretch, not joined across the gaps.
    std::string lines;
    for (char c : track.geometry)
        if (c == '(' || c == ')') lines += c;
    EXPECT_EQ(lines, "(()()())");
    // A fix without an altitude is left out of the absolute-altitude track (a reader would put it at
    // sea level); each stretch of the fixture has altitudes.
    std::vector<Expected> measured;
    for (const Expected& e : expected)
        if (e.hasAltitude) measured.push_back(e);
    ASSERT_LT(measured.size(), expected.size()) << "the fixture has a fix without an altitude";
    const std::vector<double> coords = wktNumbers(track.geometry);
    ASSERT_EQ(coords.size(), 3 * measured.size());
    for (size_t k = 0; k < measured.size(); ++k) {
        SCOPED_TRACE("point " + std::to_string(k));
        EXPECT_NEAR(coords[3 * k], measured[k].longitude, 1e-12);
        EXPECT_NEAR(coords[3 * k + 1], measured[k].latitude, 1e-12);
        EXPECT_NEAR(coords[3 * k + 2], measured[k].altitude, 1e-9);
    }

    // Each point's time, in the order of its coordinate, as an XML parser finds them.
    const std::string reader =
        "import sys, xml.etree.ElementTree as E\n"
        "gx = \"{http://www.google.com/kml/ext/2.2}\"\n"
        "k = \"{http://www.opengis.net/kml/2.2}\"\n"
        "for t in E.parse(sys.argv[1]).iter(gx + \"Track\"):\n"
        "    print(\"track\", t.find(k + \"altitudeMode\").text)\n"
        "    whens, coords = t.findall(k + \"when\"), t.findall(gx + \"coord\")\n"
        "    if len(whens) != len(coords): print(\"unequal\", len(whens), len(coords))\n"
        "    for w, c in zip(whens, coords):\n"
        "        print(w.text, c.text)\n";
    const auto parsed = run("python3 -c " + quote(reader) + " " + quote(kml));
    ASSERT_EQ(parsed.second, 0) << parsed.first;
    std::ostringstream want;
    want.precision(17);
    int stretch = -1;
    for (const Expected& e : measured) {
        if (e.stretch != stretch) want << "track absolute\n";
        stretch = e.stretch;
        want << exchange::isoUtcText(e.utcMs) << " " << e.longitude << " " << e.latitude << " " << e.altitude << "\n";
    }
    // The reader prints the file's own numbers, which read back exactly as ours here do.
    std::istringstream got(parsed.first), wanted(want.str());
    std::string g, w;
    while (std::getline(wanted, w)) {
        ASSERT_TRUE(std::getline(got, g)) << "missing: " << w;
        std::istringstream gs(g), ws(w);
        std::string gt, wt;
        gs >> gt;
        ws >> wt;
        EXPECT_EQ(gt, wt);
        double gv, wv;
        while (ws >> wv) {
            ASSERT_TRUE(gs >> gv) << g;
            EXPECT_EQ(gv, wv) << g;
        }
    }
    EXPECT_FALSE(std::getline(got, g)) << "more than expected: " << g;
}

// The committed recording is the fixture's; the program writes its IGC (with the aircraft file's
// current profile) byte for byte as committed; and the npm package igc-parser read that file as
// the fixes are (tests/data/exchange/igc-peer/README.md says how its reading was made).
TEST_F(TrackOut, IgcAsTheIgcParserPackageReadsIt) {
    const std::string data = testpaths::testDataDir() + "/exchange/";
    const std::string committedRecording = TempDir::read(data + "track.dat");
    const bool sameRecording = committedRecording == TempDir::read(recording);
    std::string aircraft = dir / "aircrafts.ini";
    std::ofstream(aircraft) << "aircraftCount = 2\ncurrentAircraft = 1\n\n[A0]\nName = Default\ncallsign = D-EAAA\n\n"
                               "[A1]\nName = C172 Skyhawk\ncallsign = D-EXYZ\n";
    const std::string igc = dir / "out.igc";
    const bool written = sameRecording && exchange({data + "track.dat", igc, "--aircraft", aircraft}).second == 0;
    if (!written || TempDir::read(igc) != TempDir::read(data + "track.igc")) {
        const std::string fresh = (fs::temp_directory_path() / "vantora-track-fixture").string();
        fs::create_directories(fresh);
        fs::copy_file(recording, fresh + "/track.dat", fs::copy_options::overwrite_existing);
        exchange({fresh + "/track.dat", fresh + "/track.igc", "--aircraft", aircraft});
        FAIL() << "the fixture or the IGC writer changed: new files are in " << fresh
               << "; have the peer read them (tests/data/exchange/igc-peer/README.md)";
    }
    std::istringstream reading(TempDir::read(data + "track.igc.txt"));
    std::map<std::string, std::string> header;
    std::vector<std::vector<std::string>> fixes;
    std::string line;
    while (std::getline(reading, line)) {
        std::vector<std::string> cells;
        std::stringstream cellStream(line);
        std::string cell;
        while (std::getline(cellStream, cell, ',')) cells.push_back(cell);
        if (!line.empty() && line.back() == ',') cells.emplace_back();
        if (cells.empty()) continue;
        if (cells[0] == "fix")
            fixes.push_back(cells);
        else
            header[cells[0]] = line.substr(cells[0].size() + 1);
    }
    EXPECT_EQ(header["date"], "2026-06-20");
    EXPECT_EQ(header["loggerManufacturer"], "XVT");
    EXPECT_EQ(header["pilot"], "null") << "a profile names no pilot";
    EXPECT_EQ(header["gliderType"], "C172 Skyhawk");
    EXPECT_EQ(header["registration"], "D-EXYZ");

    // One fix a second: of the third stretch's two a second, the first.
    std::vector<Expected> perSecond;
    for (const Expected& e : expected)
        if (e.utcMs % 1000 == 0) perSecond.push_back(e);
    ASSERT_EQ(fixes.size(), perSecond.size());
    for (size_t k = 0; k < fixes.size(); ++k) {
        SCOPED_TRACE("fix " + std::to_string(k));
        const Expected& e = perSecond[k];
        const std::vector<std::string>& f = fixes[k];
        ASSERT_EQ(f.size(), 8u);
        EXPECT_EQ(std::stoll(f[2]), e.utcMs);
        // Thousandths of a minute.
        EXPECT_NEAR(std::stod(f[3]), e.latitude, 0.5 / 60000 + 1e-12);
        EXPECT_NEAR(std::stod(f[4]), e.longitude, 0.5 / 60000 + 1e-12);
        EXPECT_EQ(f[5], e.hasAltitude ? "true" : "false");
        // The reader takes 00000 for "none".
        EXPECT_EQ(f[6], e.hasPressureAltitude ? std::to_string(std::lround(e.pressureAltitude)) : "");
        EXPECT_EQ(f[7], e.hasAltitude ? std::to_string(std::lround(e.altitude)) : "");
    }
}

TEST_F(TrackOut, BadInputsSayWhyAndWriteNothing) {
    const std::string empty = dir.write("empty.dat", "");
    const std::string text = dir.write("notes.dat", "Not a recording, just some words of text.\n");
    const std::string pipe = dir / "pipe.dat";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // A recording whose receiver never had a fix.
    const std::string noFix = dir / "nofix.dat";
    {
        ManualClock clock(1000000);
        ScopedClock scoped(clock);
        trackfixture::ScriptSensor sensor;
        SensorForwarderBase::TypeMapping mapping{{ISensorData::GPS, &sensor}, {ISensorData::ATTITUDE, &sensor}};
        LogFileForwarder recorder(noFix, mapping);
        for (int i = 0; i < 30; ++i) {
            clock.advanceMilliSecs(100);
            sensor.fresh = {{ISensorData::GPS, i % 10 == 0}, {ISensorData::ATTITUDE, true}};
            recorder.forward(&sensor);
        }
    }
    struct Case {
        const char* what;
        std::string in, out;
        std::string says;
    };
    const std::vector<Case> cases = {
        {"missing", dir / "none.dat", dir / "a.gpx", "\"" + (dir / "none.dat") + "\": cannot be opened (No such file or directory)"},
        {"a folder", dir.path(), dir / "b.gpx", "\"" + dir.path() + "\": is a folder, not a recording"},
        {"empty", empty, dir / "c.kml", "\"" + empty + "\": is empty"},
        {"not a recording", text, dir / "d.igc", "\"" + text + "\": holds no recorded data"},
        {"no fix", noFix, dir / "e.gpx", "\"" + noFix + "\": holds no current GNSS fix"},
        {"wrong extension", recording, dir / "f.txt", "\"" + (dir / "f.txt") + "\": the extension names no track format"},
        {"no extension", recording, dir / "gpx", "\"" + (dir / "gpx") + "\": the extension names no track format"},
        {"folder missing", recording, dir / "no/such/g.gpx", "\"" + (dir / "no/such/g.gpx") + "\": cannot be written (No such file or directory)"},
        {"a pipe, which would never end", pipe, dir / "p.gpx", "\"" + pipe + "\": is no regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto result = exchange({c.in, c.out});
        EXPECT_EQ(result.second, 1);
        EXPECT_EQ(result.first.rfind("exchange: " + c.says, 0), 0u) << result.first;
        EXPECT_EQ(std::count(result.first.begin(), result.first.end(), '\n'), 1) << result.first;
        EXPECT_FALSE(fs::exists(c.out));
    }
    for (const auto& entry : fs::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << entry.path();
    // A failed export leaves a file from before as it was.
    const std::string kept = dir.write("kept.gpx", "before");
    EXPECT_EQ(exchange({noFix, kept}).second, 1);
    EXPECT_EQ(TempDir::read(kept), "before");
    // An aircraft file that is not there.
    const auto noAircraft = exchange({recording, dir / "i.igc", "--aircraft", dir / "none.ini"});
    EXPECT_EQ(noAircraft.second, 1);
    EXPECT_EQ(noAircraft.first, "exchange: \"" + (dir / "none.ini") +
                                    "\": the aircraft file cannot be read (No such file or directory)\n");
    EXPECT_FALSE(fs::exists(dir / "i.igc"));
    // Arguments the command does not take.
    EXPECT_EQ(exchange({recording}).second, 2);
    EXPECT_EQ(exchange({recording, dir / "h.gpx", "--pilot", "x"}).second, 2);
    EXPECT_FALSE(fs::exists(dir / "h.gpx"));
}

// A receiver without a date: each fix falls on the day nearest the recording file's time, so a
// flight over midnight UTC goes on into the next day.
TEST(TrackDating, WithoutAGnssDateTheFileTimeDatesTheFixes) {
    TempDir dir;
    const std::string path = dir / "night.dat";
    // The first fix at 23:59:50 on 2026-06-20.
    const int64_t startOfDay = 23 * 3600000 + 59 * 60000 + 50000;
    const std::vector<Expected> expected = trackfixture::writeRecording(path, false, startOfDay);
    // The recorder closed the file a few minutes after its last record, on the next day.
    const int64_t closed = (expected.back().utcMs + 300000) / 1000;
    const struct timespec times[2] = {{closed, 0}, {closed, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    exchange::Track track;
    std::string error;
    ASSERT_TRUE(exchange::readRecordingTrack(path, track, error)) << error;
    EXPECT_TRUE(track.datedByFileTime);
    ASSERT_EQ(track.pointCount(), expected.size());
    size_t k = 0;
    for (const auto& stretch : track.stretches)
        for (const exchange::TrackPoint& p : stretch) EXPECT_EQ(p.utcMs, expected[k++].utcMs) << k;
    EXPECT_EQ(exchange::isoUtcText(track.stretches.front().front().utcMs), "2026-06-20T23:59:50Z");
    EXPECT_EQ(exchange::isoUtcText(track.stretches.back().back().utcMs), "2026-06-21T00:00:22Z");
    EXPECT_NE(exchange::trackSummary(track).find("dated by the recording file's time"), std::string::npos);
}

// The running program's export of a logbook flight: the fixes of the recordings that fall into
// its times, into the exports folder.
TEST(TrackOfAFlight, TheRecordingsCoveringItsTimes) {
    TempDir dir;
    fs::create_directories(dir / "Logs");
    trackfixture::writeRecording(dir / "Logs/flight.dat");
    // A recording of the afternoon, and a file that is no recording.
    trackfixture::writeRecording(dir / "Logs/other.DAT", true, 14 * 3600000LL);
    dir.write("Logs/log.txt", "not a recording");
    NullDevice null;
    FolderContext context(null.device, dir.path());
    exchange::TrackExportService service(&context);

    LoggedFlight flight;
    flight.date = "2026-06-20";
    flight.departure = "10:00:03";
    flight.arrival = "10:00:16";
    flight.aircraftModel = "C172";
    flight.registration = "D-EXYZ";
    const TrackExportOutcome gpx = service.exportFlight(flight, TrackFormat::Gpx);
    ASSERT_TRUE(gpx.written) << gpx.message;
    EXPECT_EQ(gpx.path, dir / "Exports/flight-20260620-100003.gpx");
    EXPECT_EQ(gpx.message, "Track of the flight of 2026-06-20 from 10:00:03 to 10:00:16 exported to:\n\n" + gpx.path +
                               "\n\n9 points in 2 stretches");
    const std::string text = TempDir::read(gpx.path);
    EXPECT_NE(text.find("<time>2026-06-20T10:00:03Z</time>"), std::string::npos);
    EXPECT_NE(text.find("<time>2026-06-20T10:00:16Z</time>"), std::string::npos);
    EXPECT_EQ(text.find("<time>2026-06-20T10:00:17Z</time>"), std::string::npos);

    // The IGC header names the flight's aircraft; without an arrival the total time ends it.
    flight.arrival.clear();
    flight.totalTime = "00:00:13";
    const TrackExportOutcome igc = service.exportFlight(flight, TrackFormat::Igc);
    ASSERT_TRUE(igc.written) << igc.message;
    const std::string log = TempDir::read(igc.path);
    EXPECT_NE(log.find("\r\nHFGTYGLIDERTYPE:C172\r\nHFGIDGLIDERID:D-EXYZ\r\n"), std::string::npos) << log;
    size_t records = 0;
    for (size_t at = log.find("\nB"); at != std::string::npos; at = log.find("\nB", at + 1)) ++records;
    EXPECT_EQ(records, 9u);

    flight.date = "2026-06-21";
    const TrackExportOutcome none = service.exportFlight(flight, TrackFormat::Kml);
    EXPECT_FALSE(none.written);
    EXPECT_EQ(none.message.rfind("The track could not be exported:\n\nNo recording covers the flight of 2026-06-21 from "
                                 "10:00:03.",
                                 0),
              0u)
        << none.message;
    EXPECT_FALSE(fs::exists(dir / "Exports/flight-20260621-100003.kml"));
}

// The recording's bytes without its index, as a recording the program could not end leaves it.
std::string withoutIndex(const std::string& recording) {
    std::string bytes = TempDir::read(recording);
    uint32_t indexOffset = 0;
    std::memcpy(&indexOffset, bytes.data() + 4, 4);
    if (indexOffset != 0) bytes.resize(indexOffset);
    std::memset(&bytes[4], 0, 4);
    return bytes;
}

// The offset of the header of the first GPS record at or after from.
size_t gpsRecordAfter(const std::string& bytes, size_t from) {
    size_t at = 12 + 4 * ISensorData::TYPE_COUNT;
    while (at + 12 <= bytes.size()) {
        int32_t type = 0, length = 0;
        std::memcpy(&type, bytes.data() + at + 4, 4);
        std::memcpy(&length, bytes.data() + at + 8, 4);
        if (at >= from && type == ISensorData::GPS) return at;
        at += 12 + static_cast<size_t>(length);
    }
    return std::string::npos;
}

// Damage in the middle of a recording without its index: the reading takes up again where whole
// records follow, the fixes behind the damage are written, and the command says what it could
// not read (exit 3) while the running program's message says it too.
TEST_F(TrackOut, ADamagedRecordingIsReadOnPastTheDamage) {
    const std::string sound = withoutIndex(recording);
    // The GPS record of the fourth second, well inside the first stretch.
    const size_t hit = gpsRecordAfter(sound, sound.size() / 6);
    ASSERT_NE(hit, std::string::npos);
    struct Case {
        const char* what;
        std::function<void(std::string&)> damage;
    };
    const std::vector<Case> cases = {
        {"bytes overwritten", [&](std::string& b) { std::memset(&b[hit - 40], 0xA5, 200); }},
        {"bytes zeroed", [&](std::string& b) { std::memset(&b[hit - 40], 0, 200); }},
        {"a length made longer", [&](std::string& b) { const int32_t l = 5000; std::memcpy(&b[hit + 8], &l, 4); }},
        {"a length made negative", [&](std::string& b) { const int32_t l = -7; std::memcpy(&b[hit + 8], &l, 4); }},
        // Not a multiple of four, the size of every field: what follows cannot line up by chance.
        {"bytes lost", [&](std::string& b) { b.erase(hit + 20, 301); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = sound;
        c.damage(bytes);
        const std::string damaged = dir.write("damaged.dat", bytes);
        exchange::Track track;
        std::string error;
        ASSERT_TRUE(exchange::readRecordingTrack(damaged, track, error)) << error;
        ASSERT_EQ(track.unreadable.size(), 1u);
        EXPECT_LE(track.unreadable[0].offset, hit + 20);
        EXPECT_GE(track.unreadable[0].offset + track.unreadable[0].bytes, hit + 12);
        // Every fix but those in the damaged bytes, and none that was not recorded.
        EXPECT_GE(track.pointCount() + 2, expected.size());
        EXPECT_LE(track.pointCount(), expected.size());
        ASSERT_FALSE(track.stretches.empty());
        EXPECT_EQ(track.stretches.back().back().utcMs, expected.back().utcMs);
        for (const auto& stretch : track.stretches)
            for (const exchange::TrackPoint& p : stretch) {
                const bool recorded = std::any_of(expected.begin(), expected.end(), [&](const Expected& e) {
                    return e.utcMs == p.utcMs && e.latitude == p.latitude && e.longitude == p.longitude;
                });
                EXPECT_TRUE(recorded) << exchange::isoUtcText(p.utcMs);
            }

        const auto done = exchange({damaged, dir / "damaged.gpx"});
        EXPECT_EQ(done.second, 3) << done.first;
        EXPECT_NE(done.first.find("exchange: \"" + damaged + "\": "), std::string::npos) << done.first;
        EXPECT_NE(done.first.find(" could not be read; the track leaves out the fixes they held\n"), std::string::npos)
            << done.first;
        EXPECT_EQ(done.first.find("Error"), std::string::npos) << done.first;
        EXPECT_TRUE(fs::exists(dir / "damaged.gpx"));
    }
    // Cut short at its end (the index lost with it): what was recorded whole is written, and the
    // record cut short is named.
    std::string cut = TempDir::read(recording);
    cut.resize(hit + 30);
    const std::string shortened = dir.write("cut.dat", cut);
    const auto done = exchange({shortened, dir / "cut.kml"});
    EXPECT_EQ(done.second, 3) << done.first;
    EXPECT_NE(done.first.find("30 bytes from byte " + std::to_string(hit) + " on could not be read"),
              std::string::npos)
        << done.first;
    EXPECT_EQ(std::count(done.first.begin(), done.first.end(), '\n'), 2) << done.first;

    // The running program's export says it in its message.
    NullDevice null;
    FolderContext context(null.device, dir.path());
    exchange::TrackExportService service(&context);
    const TrackExportOutcome out = service.exportRecording(shortened, TrackFormat::Gpx);
    ASSERT_TRUE(out.written) << out.message;
    EXPECT_NE(out.message.find("\n\nThe recording is damaged: 30 bytes from byte "), std::string::npos) << out.message;
}

// The first GGA of a second brings no date, the RMC of the same second does: one fix, written
// once, with the altitude of the one and the date of the other.
TEST(TrackRepeats, ASentenceWithoutTheDateAndOneWithItAreOneFix) {
    TempDir dir;
    const std::string path = dir / "repeat.dat";
    {
        ManualClock clock(5000000);
        ScopedClock scoped(clock);
        trackfixture::ScriptSensor sensor;
        SensorForwarderBase::TypeMapping mapping{{ISensorData::GPS, &sensor}};
        LogFileForwarder recorder(path, mapping);
        for (int second = 0; second < 3; ++second) {
            GPS_Data& g = sensor.gps;
            g.hour = 12;
            g.minute = 0;
            g.second = second;
            g.millisecond = 0;
            g.timeAvail = true;
            g.positionAvail = true;
            g.latitude = 47.0 + second * 0.001;
            g.longitude = 8.0;
            g.day = 1;
            g.month = 7;
            g.year = 26;
            // GGA: the altitude, no date.
            g.dateAvail = false;
            g.altitudeAvail = true;
            g.altitude = 700.0 + second;
            sensor.fresh = {{ISensorData::GPS, true}};
            clock.advanceMilliSecs(100);
            recorder.forward(&sensor);
            // RMC: the date; its record does not carry the altitude as measured.
            g.dateAvail = true;
            g.altitudeAvail = false;
            clock.advanceMilliSecs(100);
            recorder.forward(&sensor);
            clock.advanceMilliSecs(800);
        }
    }
    exchange::Track track;
    std::string error;
    ASSERT_TRUE(exchange::readRecordingTrack(path, track, error)) << error;
    ASSERT_EQ(track.pointCount(), 3u);
    for (int second = 0; second < 3; ++second) {
        const exchange::TrackPoint& p = track.stretches[0][static_cast<size_t>(second)];
        EXPECT_EQ(exchange::isoUtcText(p.utcMs), "2026-07-01T12:00:0" + std::to_string(second) + "Z");
        EXPECT_TRUE(p.hasAltitude);
        EXPECT_EQ(p.altitude, 700.0 + second);
    }
    EXPECT_FALSE(track.datedByFileTime);
}

// A fix without an altitude in each format: GPX leaves out its ele, IGC writes 00000 and V, KML
// leaves it out of an absolute-altitude track and lays a stretch without any altitude on the
// ground, never at sea level.
TEST(TrackFormatsWithoutAltitude, NoFormatWritesAnAltitudeThatWasNotMeasured) {
    exchange::Track track;
    auto point = [](int64_t ms, bool altitude) {
        exchange::TrackPoint p;
        p.utcMs = trackfixture::kDayStartUtcMs + ms;
        p.latitude = 47.5;
        p.longitude = 8.25;
        p.hasAltitude = altitude;
        p.altitude = altitude ? 512.5 : 0.0;
        p.threeDimensional = altitude;
        return p;
    };
    track.stretches = {{point(0, true), point(1000, false), point(2000, true)}, {point(9000, false), point(10000, false)}};
    const std::string gpx = exchange::trackText(track, TrackFormat::Gpx, "t", {});
    EXPECT_NE(gpx.find("<trkpt lat=\"47.5\" lon=\"8.25\"><time>2026-06-20T00:00:01Z</time></trkpt>"), std::string::npos) << gpx;
    const std::string igc = exchange::trackText(track, TrackFormat::Igc, "t", {});
    EXPECT_NE(igc.find("\r\nB0000014730000N00815000EV0000000000\r\n"), std::string::npos) << igc;
    EXPECT_NE(igc.find("\r\nB0000004730000N00815000EA0000000513\r\n"), std::string::npos) << igc;
    const std::string kml = exchange::trackText(track, TrackFormat::Kml, "t", {});
    EXPECT_EQ(kml.find("<when>2026-06-20T00:00:01Z</when>"), std::string::npos) << kml;
    const size_t ground = kml.find("<altitudeMode>clampToGround</altitudeMode>");
    ASSERT_NE(ground, std::string::npos) << kml;
    EXPECT_LT(kml.find("<when>2026-06-20T00:00:09Z</when>"), kml.find("<when>2026-06-20T00:00:10Z</when>"));
    EXPECT_GT(kml.find("<when>2026-06-20T00:00:09Z</when>"), ground);
    // The absolute track has one coordinate per time, each with its altitude.
    const std::string absolute = kml.substr(0, ground);
    size_t whens = 0, withAltitude = 0;
    for (size_t at = absolute.find("<when>"); at != std::string::npos; at = absolute.find("<when>", at + 1)) ++whens;
    for (size_t at = absolute.find(" 512.5</gx:coord>"); at != std::string::npos; at = absolute.find(" 512.5</gx:coord>", at + 1))
        ++withAltitude;
    EXPECT_EQ(whens, 2u);
    EXPECT_EQ(withAltitude, 2u);
    EXPECT_EQ(kml.substr(ground).find(" 0</gx:coord>"), std::string::npos);
}

}  // namespace trackexport_test
