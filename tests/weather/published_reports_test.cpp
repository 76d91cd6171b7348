// Real METARs and TAFs copied from public documents (tests/data/weather/published/): every report
// reads, and the observation groups our parsers take from each METAR are compared with two public
// decoders of the same text, Geo::METAR (Perl) and the C program "metar -d". Every difference
// must be listed in differences.tsv with its reason; a difference not listed, or a listed one that
// no longer occurs, fails. The same comparison runs over reports made for the groups that were
// once read wrong (tests/data/weather/cases/): identifiers made of weather codes, automatic
// stations' visibility.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ReferenceTool.h"
#include "TempDir.h"
#include "TestPaths.h"
#include "weather/AMetarTafBase.h"
#include "weather/Metar.h"
#include "weather/MetarTafParsers.h"

namespace published_reports_test {

using Fields = std::map<std::string, std::string>;

struct Report {
    std::string source;
    std::string text;
    std::string station() const {
        std::istringstream in(text);
        std::string type, id;
        in >> type >> id;
        return id;
    }
    // Station and issue time: two examples may come from one station.
    std::string key() const {
        std::istringstream in(text);
        std::string type, id, time;
        in >> type >> id >> time;
        return id + " " + time;
    }
};

std::string publishedDir() { return testpaths::sourceDir() + "/tests/data/weather/published/"; }
std::string casesDir() { return testpaths::sourceDir() + "/tests/data/weather/cases/"; }

std::vector<Report> readReports(const std::string& file, const std::string& dir = publishedDir()) {
    std::ifstream in(dir + file);
    std::vector<Report> reports;
    std::string source;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("# source: ", 0) == 0) source = line.substr(10);
        if (line.empty() || line[0] == '#') continue;
        reports.push_back({source, line});
    }
    return reports;
}

std::string whole(double v) { return std::to_string(nearestWhole(v)); }

std::string tenths(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

// The observation as our parsers read it: the report's first line up to its remarks but for the
// station identifier, each token tried in the order the station summary tries them; the first
// wind and visibility groups, every cloud layer and phenomena group.
Fields ours(const std::string& text) {
    Fields f{{"wind_dir", ""}, {"wind_kt", ""}, {"gust_kt", ""}, {"temp", ""}, {"dew", ""},
             {"qnh", ""},      {"clouds", ""},  {"weather", ""}, {"vis_m", ""}};
    const std::list<std::list<std::string>> lines = splitReportText(text);
    if (lines.empty()) return f;
    const Metar metar(lines);
    const std::list<std::string>& tokens = metar.lines.front();
    const std::string* station = stationToken(metar.lines);
    bool haveWind = false;
    int visibility = -1;
    for (auto it = tokens.begin(); it != tokens.end() && *it != "RMK"; ++it) {
        const std::string& token = *it;
        if (&token == station) continue;
        int a = 0, b = 0;
        double speed = 0, gust = -1, setting = 0;
        Ceiling::Type cover = Ceiling::INVALID;
        int height = 0;
        bool cb = false;
        std::list<Phenomena::Data> phenomena;
        if (parseWind(a, speed, gust, token)) {
            if (haveWind) continue;
            haveWind = true;
            f["wind_dir"] = a < 0 ? "VRB" : std::to_string(a);
            f["wind_kt"] = whole(speed);
            f["gust_kt"] = gust < 0 ? "" : whole(gust);
        } else if (parseVariableWind(a, b, token)) {
        } else if (parseClouds(cover, height, cb, token)) {
            static const char* const covers[] = {"SKC", "FEW", "SCT", "BKN", "OVC"};
            if (height < 0) continue;
            f["clouds"] += (f["clouds"].empty() ? "" : " ") + std::string(covers[cover]) + std::to_string(height) +
                           (cb ? "CB" : "");
        } else if (parseTempAndDewpoint(a, b, token)) {
            f["temp"] = std::to_string(a);
            f["dew"] = std::to_string(b);
        } else if (parseAltimeterSetting(setting, token)) {
            f["qnh"] = tenths(setting);
        } else if (parsePhenomena(phenomena, token)) {
            std::string words;
            for (const Phenomena::Data& d : phenomena) words += (words.empty() ? "" : " ") + std::string(d.getTranslation());
            f["weather"] += (f["weather"].empty() ? "" : "|") + words;
        } else if (std::next(it) != tokens.end() && visibility < 0) {
            parseVisibility(visibility, token, *std::next(it));
        }
    }
    // Miles are compared only where a peer gives metres.
    const bool miles = text.find("SM ") != std::string::npos;
    if (visibility >= 0 && !miles) f["vis_m"] = std::to_string(visibility);
    return f;
}

Fields parseFieldLine(const std::string& line) {
    Fields f;
    std::istringstream in(line);
    for (std::string pair; std::getline(in, pair, '\t');) {
        const size_t eq = pair.find('=');
        if (eq != std::string::npos) f[pair.substr(0, eq)] = pair.substr(eq + 1);
    }
    return f;
}

// "metar -d" on one report, read from a scratch folder through METARURL (no network): its decoded
// lines in the comparison's units. The file holds the report without its type word, as the
// program's own source serves them.
Fields cMetar(const Report& report, const TempDir& scratch) {
    const std::string station = report.station();
    std::string body = report.text.substr(report.text.find(' ') + 1);
    scratch.write(station + ".TXT", "2026/01/01 00:00\n" + body + "\n");
    std::string out;
    if (!reftool::run("METARURL=file://" + scratch.path() + "/ metar -d " + station, out)) return {};
    Fields f{{"wind_dir", ""}, {"wind_kt", ""}, {"gust_kt", ""}, {"temp", ""}, {"dew", ""},
             {"qnh", ""},      {"clouds", ""},  {"weather", ""}, {"vis_m", ""}};
    std::istringstream in(out);
    std::string key;
    double toKnots = 1.0;
    for (std::string line; std::getline(in, line);) {
        const size_t colon = line.find(':');
        if (colon != std::string::npos && line.compare(0, 1, " ") != 0) {
            key = line.substr(0, line.find_last_not_of(' ', colon - 1) + 1);
        }
        // A value's further lines are indented and carry no key.
        std::string value = line.compare(0, 1, " ") == 0 ? line : colon != std::string::npos ? line.substr(colon + 1) : "";
        value.erase(0, value.find_first_not_of(' '));
        value.erase(value.find_last_not_of(' ') + 1);
        if (value.empty()) continue;
        std::istringstream v(value);
        double number = 0;
        std::string unit;
        v >> number >> unit;
        if (key == "Wind direction") f["wind_dir"] = whole(number);
        if (key == "Wind speed" || key == "Wind gust") {
            toKnots = unit == "MPS" ? 3600.0 / 1852.0 : 1.0;
            f[key == "Wind speed" ? "wind_kt" : "gust_kt"] = whole(number * toKnots);
        }
        if (key == "Visibility" && unit == "M") f["vis_m"] = whole(number);
        if (key == "Temperature") f["temp"] = whole(number);
        if (key == "Dewpoint") f["dew"] = whole(number);
        if (key == "Pressure") f["qnh"] = tenths(unit == "hPa" ? number : number * 33.86383613011467);
        if (key == "Clouds") {
            // "BKN at 1500 ft"
            std::istringstream c(value);
            std::string cover, at;
            int feet = 0;
            c >> cover >> at >> feet;
            f["clouds"] += (f["clouds"].empty() ? "" : " ") + cover + std::to_string(feet);
        }
        if (key == "Phenomena") {
            std::string lower;
            for (char ch : value) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            f["weather"] += (f["weather"].empty() ? "" : "|") + lower;
        }
    }
    return f;
}

struct Difference {
    std::string station, peer, field, ours, theirs;
    bool operator<(const Difference& o) const {
        return std::tie(station, peer, field, ours, theirs) < std::tie(o.station, o.peer, o.field, o.ours, o.theirs);
    }
};

TEST(PublishedReports, EveryReportReadsAsItsKind) {
    const std::vector<Report> metars = readReports("metars.txt");
    const std::vector<Report> tafs = readReports("tafs.txt");
    ASSERT_GE(metars.size(), 5u);
    ASSERT_GE(tafs.size(), 2u);
    for (const Report& r : metars) {
        SCOPED_TRACE(r.source);
        ASSERT_FALSE(r.source.empty()) << r.text;
        Metar metar(splitReportText(r.text));
        EXPECT_EQ(metar.getIdentifier(), r.text.substr(0, r.text.find(' '))) << "the type word leads";
        const std::string hti = metar.calcHTITranslation(false);
        EXPECT_FALSE(hti.empty());
        EXPECT_EQ(hti.find("nan"), std::string::npos) << hti;
        // One observation: one temperature, one altimeter setting (remarks are not read as groups).
        auto count = [&](const std::string& what) {
            size_t n = 0;
            for (size_t at = hti.find(what); at != std::string::npos; at = hti.find(what, at + 1)) ++n;
            return n;
        };
        EXPECT_EQ(count("Temperature: "), 1u) << hti;
        EXPECT_EQ(count("QNH/Altimeter Setting: "), 1u) << hti;
    }
    for (const Report& r : tafs) {
        SCOPED_TRACE(r.source);
        Taf taf(splitReportText(r.text));
        EXPECT_EQ(taf.getIdentifier(), r.station());
        EXPECT_GE(taf.lines.size(), 3u) << "change groups start lines";
        EXPECT_FALSE(taf.calcHTITranslation(false).empty());
    }
}

// Compares our reading of the METARs of dir/metars.txt with both peers' and the differences found
// with the ones listed in dir/differences.tsv.
void compareWithPeers(const std::string& dir) {
    std::string probe;
    if (!reftool::run("perl -MGeo::METAR -e 1 2>&1", probe))
        GTEST_SKIP() << "Geo::METAR (libgeo-metar-perl) is not installed";
    // Debian's metar cannot be installed beside the flight simulator (both ship a "metar"
    // command), so where it is missing the Perl decoder is the one peer.
    const bool withMetar = reftool::run("command -v metar", probe);
    if (!withMetar) std::cout << "metar is not installed: comparing with Geo::METAR only\n";
    const std::vector<Report> metars = readReports("metars.txt", dir);
    ASSERT_FALSE(metars.empty()) << dir;
    TempDir scratch;
    std::string input;
    for (const Report& r : metars) input += r.text + "\n";
    scratch.write("reports.txt", input);
    std::string perlOut;
    ASSERT_TRUE(reftool::run("perl " + testpaths::sourceDir() + "/tests/weather/geo_metar_peer.pl < " +
                                 scratch.path() + "/reports.txt",
                             perlOut));
    std::istringstream perlLines(perlOut);
    std::set<Difference> found;
    for (const Report& r : metars) {
        std::string line;
        ASSERT_TRUE(std::getline(perlLines, line)) << r.text;
        const Fields mine = ours(r.text);
        std::vector<std::pair<const char*, Fields>> peers = {{"Geo::METAR", parseFieldLine(line)}};
        if (withMetar) peers.emplace_back("metar", cMetar(r, scratch));
        for (const auto& [peer, theirs] : peers) {
            ASSERT_FALSE(theirs.empty()) << peer << " decoded nothing of " << r.text;
            for (const auto& [field, value] : mine) {
                const auto other = theirs.find(field);
                const std::string peerValue = other == theirs.end() ? "" : other->second;
                if (field == "vis_m" && peerValue.empty()) continue;  // the peer gives no metres
                if (peerValue != value) found.insert({r.key(), peer, field, value, peerValue});
            }
        }
    }
    // The committed table: station, peer, field, ours, theirs, reason.
    std::ifstream table(dir + "differences.tsv");
    std::set<Difference> listed;
    for (std::string line; std::getline(table, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> cells;
        std::istringstream in(line);
        for (std::string cell; std::getline(in, cell, '\t');) cells.push_back(cell);
        while (cells.size() < 6) cells.emplace_back();
        EXPECT_FALSE(cells[5].empty()) << "a listed difference needs its reason: " << line;
        if (withMetar || cells[1] != "metar") listed.insert({cells[0], cells[1], cells[2], cells[3], cells[4]});
    }
    for (const Difference& d : found)
        EXPECT_TRUE(listed.count(d)) << "not listed:\n"
                                     << d.station << '\t' << d.peer << '\t' << d.field << '\t' << d.ours << '\t' << d.theirs;
    for (const Difference& d : listed)
        EXPECT_TRUE(found.count(d)) << "listed but no longer found:\n"
                                    << d.station << '\t' << d.peer << '\t' << d.field << '\t' << d.ours << '\t'
                                    << d.theirs;
}

TEST(PublishedReports, DifferencesFromTwoPublicDecodersAreTheListedOnes) {
    compareWithPeers(publishedDir());
}

// Stations whose identifiers read as weather codes (WSSS: wind shear, sandstorm) and the NDV and
// M1/4SM visibilities: both peers read them as station and visibility.
TEST(PublishedReports, ReportCasesReadAsThePeersReadThem) {
    compareWithPeers(casesDir());
}

}  // namespace published_reports_test
