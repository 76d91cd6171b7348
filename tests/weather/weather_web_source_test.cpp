// The METAR/TAF web source against a loopback HTTPS server of the tests' throwaway CA: request
// addresses, both stages, the reply's reports, and every way a download can fail.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <thread>

#include "PythonServerProcess.h"
#include "TempDir.h"
#include "TestCertificates.h"
#include "TestPaths.h"
#include "ThreadTestKit.h"
#include "common/timing.h"
#include "net/URLRetriever.h"
#include "weather/FISWebSource.h"
#include "weather/Metar.h"

namespace weather_web_source_test {

// The expected addresses are spelled out here and compared as whole strings, so a change in the
// order of the parameters fails the tests too.
const std::string path = "/adds/dataserver_current/httpparam?";
const std::string metarQuery =
    "dataSource=metars&requestType=retrieve&hoursBeforeNow=24&mostRecentForEachStation=postfilter&format=xml&"
    "stationString=";
// Here format=xml stands before hoursBeforeNow, while the METAR query has it at the end. The two
// strings cannot be derived from each other by changing the data source.
const std::string tafQuery =
    "dataSource=tafs&requestType=retrieve&format=xml&hoursBeforeNow=24&mostRecentForEachStation=postfilter&"
    "stationString=";

// A reply in the server's METAR/TAF XML form, with decoded fields beside each raw text.
std::string reply(const std::string& kind, const std::vector<std::string>& raws) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<response version=\"1.2\">\n<request_index>1"
                      "</request_index>\n<data_source name=\"" + kind + "s\" />\n<errors />\n<warnings />\n"
                      "<time_taken_ms>4</time_taken_ms>\n<data num_results=\"" + std::to_string(raws.size()) + "\">\n";
    for (const std::string& raw : raws) {
        // A TAF's raw text starts with "TAF ", so its station begins at position 4: "TAF EDDF
        // 121700Z" gives EDDF. A METAR's station is its first four characters.
        const std::string station = raw.substr(raw.rfind("TAF ", 0) == 0 ? 4 : 0, 4);
        xml += "<" + kind + ">\n<raw_text>" + raw + "</raw_text>\n<station_id>" + station +
               "</station_id>\n<latitude>50.05</latitude>\n<sky_condition sky_cover=\"FEW\" cloud_base_ft_agl=\"4000\" />\n"
               "</" + kind + ">\n";
    }
    return xml + "</data>\n</response>\n";
}

// Runs the Python server as a child process and talks to it through two files in a temporary
// folder: rules.json carries the answers to it, and the log brings back the addresses requested.
// One instance serves the whole suite, so a test must call answer() before its first request.
class Server {
public:
    Server() {
        const testcerts::Certificates& certs = testcerts::certificates();
        // Without certificates no process is started and the port stays 0. ok() then returns
        // false, and the fixture stops the test before it connects.
        if (!certs.ok) return;
        // Both files have to exist before the process starts, since their paths are passed on its
        // command line.
        answer({});
        std::ofstream(dir / "log").flush();
        process = std::make_unique<PythonServerProcess>(
            testpaths::sourceDir() + "/tests/weather/weather_server.py",
            std::vector<std::string>{certs.certFile(), certs.keyFile(), dir / "rules.json", dir / "log"});
        port = process->getPort();
    }
    // The answers of the next requests, in order, as [kind, body] JSON pairs.
    void answer(const std::vector<std::pair<std::string, std::string>>& answers) {
        // The number rises with each call, so two sets of answers differ in the file even when
        // their contents are equal.
        std::string json = "{\"generation\": " + std::to_string(++generation) + ", \"answers\": [";
        for (size_t i = 0; i < answers.size(); ++i) {
            std::string body;
            // Escapes quotes, backslashes and line breaks for JSON: a quote becomes \" and a line
            // break the two characters \n. Other control characters go through unchanged, so
            // bodies must not contain them.
            for (char c : answers[i].second) {
                if (c == '"' || c == '\\') body += '\\';
                if (c == '\n') {
                    body += "\\n";
                    continue;
                }
                body += c;
            }
            json += (i ? ", " : "") + std::string("[\"") + answers[i].first + "\", \"" + body + "\"]";
        }
        std::ofstream(dir / "rules.json") << json << "]}";
        // Empties the log, so log() returns only the requests made since the latest answer() call.
        std::ofstream(dir / "log", std::ios::trunc).flush();
    }
    std::vector<std::string> log() const {
        std::vector<std::string> lines;
        std::ifstream in(dir / "log");
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        return lines;
    }
    std::string base() const { return "https://127.0.0.1:" + std::to_string(port); }
    bool ok() const { return port > 0; }

private:
    // Declared before the process, so it is destroyed after it: the server is gone before its
    // files are removed.
    TempDir dir;
    std::unique_ptr<PythonServerProcess> process;
    int port = 0;
    int generation = 0;
};

class WebSource : public testing::Test {
protected:
    // Runs even on machines where the tools are missing, because the skip happens later, in
    // SetUp(). The Server constructor has to cope with that.
    static void SetUpTestSuite() { server = new Server; }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    void SetUp() override {
        if (!testcerts::haveTools()) GTEST_SKIP() << "python3 or openssl not available";
        ASSERT_TRUE(testcerts::certificates().ok);
        ASSERT_TRUE(server->ok());
    }
    // Limits a busy machine's loopback server meets with room to spare; `limit` short only where
    // a test waits for the limit itself.
    static TransferPolicy policy(const std::string& ca = testcerts::certificates().caFile(), long limit = 15) {
        TransferPolicy p;
        p.caBundleFile = ca;
        p.connectTimeoutSeconds = limit;
        p.transferTimeoutSeconds = limit;
        p.lowSpeedBytesPerSecond = 1;
        p.lowSpeedSeconds = limit;
        // Small enough for the 30000-byte answer in the failure test to exceed it, while the XML
        // replies built here stay well below.
        p.maxBodyBytes = 20000;
        return p;
    }
    // Polls until the source answers something other than 0 (at most about 40 s).
    static int finish(FISWebSource& source) {
        // 8000 polls of 5 ms make 40 s, which covers two stages of 15 s each. If the source never
        // finishes, 0 is returned, and that matches neither the expected 1 nor 2.
        for (int i = 0; i < 8000; ++i) {
            const int result = source.update();
            if (result != 0) return result;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return 0;
    }
    static std::vector<std::string> identifiers(FISWebSource& source) {
        std::vector<std::string> ids;
        // Keeps the order of the source's reports and marks each with its kind, so "M:EDDF" and
        // "T:EDDF" can be told apart in one list.
        for (AMetarTafBase* report : source.getLastMetarTafs())
            ids.push_back((report->getType() == IChartElementReport::METAR ? "M:" : "T:") + report->getIdentifier());
        return ids;
    }
    static Server* server;
};
Server* WebSource::server = nullptr;

TEST(WebSourceAddress, StationListsAndQueries) {
    FISWebSource source("https://wx.example", TransferPolicy());
    struct Row {
        std::map<std::string, int> stations;
        std::string list;
    };
    // The stations are sorted as typed and raised to upper case afterwards. Capitals sort before
    // small letters, so "eddf" comes after "EDDM", and "eddf" with "EDDF" gives the same station
    // twice. Hyphen, dot, underscore and tilde stay as they are, while a space becomes %20 and a
    // slash %2F.
    for (const Row& row : {Row{{{"EDDF", 1}, {"KDEN", 2}}, "EDDF%20KDEN"}, Row{{{"EDDF", 1}}, "EDDF"},
                           Row{{{"eddf", 1}, {"EDDM", 2}}, "EDDM%20EDDF"}, Row{{{"eddf", 1}, {"EDDF", 2}}, "EDDF%20EDDF"},
                           Row{{{"Frankfurt Main/x?a=b&c", 1}}, "FRANKFURT%20MAIN%2FX%3FA%3DB%26C"},
                           Row{{{"a-b.c_d~", 1}}, "A-B.C_D~"}}) {
        // Set directly, as only the address is wanted: no request is started and no server is
        // needed.
        source.requestedStations = row.stations;
        EXPECT_EQ(source.makeURL(true), "https://wx.example" + path + metarQuery + row.list);
        EXPECT_EQ(source.makeURL(false), "https://wx.example" + path + tafQuery + row.list);
    }
}

TEST(WebSourceAddress, NotConfiguredSendsNothing) {
    // Only an https address with a host counts as configured. An empty request still succeeds, as
    // there is nothing to send, but one with a station is refused and leaves the source idle.
    for (const char* address : {"", "http://127.0.0.1:1", "ftp://127.0.0.1", "https://"}) {
        FISWebSource source(address, TransferPolicy());
        EXPECT_FALSE(source.isConfigured()) << address;
        EXPECT_TRUE(source.requestFISData({}));
        EXPECT_FALSE(source.requestFISData({{"EDDF", 1}}));
        EXPECT_STREQ(source.getLastErrorMessage(),
                     "Weather server not configured: set weatherServerAddress in data/config.ini.");
        EXPECT_EQ(source.state, 0);
        EXPECT_EQ(source.update(), 0);
    }
}

TEST_F(WebSource, BothStagesInOrder) {
    server->answer({{"200", reply("METAR", {"EDDF 121850Z 24015KT 9999 FEW040 TEMPO 4000 BR",
                                            "KDEN 121853Z 27010KT 10SM SCT080 M02/M10 A3004 RMK AO2"})},
                    {"200", reply("TAF", {"TAF EDDF 121700Z 1218/1324 24010KT 9999 FM121800 27012KT BECMG 1302/1304 "
                                          "VRB03KT"})}});
    FISWebSource source(server->base(), policy());
    // The list sent is EDDF before KDEN, whatever the order given here, because the map sorts its
    // keys.
    ASSERT_TRUE(source.requestFISData({{"kden", 2}, {"EDDF", 1}}));
    EXPECT_STREQ(source.getLastErrorMessage(), "No error");
    EXPECT_EQ(finish(source), 2);
    // All METARs come before the TAFs, in the order of the stages. KDEN has no TAF in the reply,
    // and that is not an error.
    EXPECT_EQ(identifiers(source), (std::vector<std::string>{"M:EDDF", "M:KDEN", "T:EDDF"}));
    // Reading the reports does not use them up: two calls give the same list.
    EXPECT_EQ(identifiers(source), identifiers(source));
    EXPECT_EQ(server->log(), (std::vector<std::string>{path + metarQuery + "EDDF%20KDEN", path + tafQuery + "EDDF%20KDEN"}));
    const auto reports = source.getLastMetarTafs();
    // Each change group opens a line of its own. The METAR has its main part and TEMPO, which
    // makes 2; the TAF has its main part, FM121800 and BECMG, which makes 3.
    EXPECT_EQ(reports.front()->lines.size(), 2u);
    EXPECT_EQ(reports.front()->lines.back().front(), "TEMPO");
    EXPECT_EQ(reports.back()->lines.size(), 3u);
    source.clear();
    EXPECT_TRUE(source.getLastMetarTafs().empty());
    EXPECT_TRUE(source.requestedStations.empty());
    EXPECT_EQ(source.state, 0);
}

TEST_F(WebSource, OddRepliesGiveWhatTheyHold) {
    struct Row {
        std::string metarBody;
        std::vector<std::string> ids;
        size_t firstLines;
    };
    // An empty or broken body with status 200 still ends as success, with the reports that could
    // be read. ZZZZ was not requested and is passed on all the same, so the caller has to sort out
    // strange stations. The cut at 350 characters falls behind the first raw text and before the
    // second, so EDDF survives and EDDM does not.
    for (const Row& row : {
             Row{"", {}, 0},
             Row{reply("METAR", {"ZZZZ 121850Z 24015KT"}), {"M:ZZZZ"}, 1},
             Row{reply("METAR", {"   "}), {"M:"}, 0},
             Row{reply("METAR", {"EDDF 121850Z 24015KT", "EDDM 121850Z"}).substr(0, 350), {"M:EDDF"}, 1},
             Row{"<response><raw_text>EDDF 121850Z</raw_te", {}, 0},
         }) {
        server->answer({{"200", row.metarBody}, {"200", ""}});
        FISWebSource source(server->base(), policy());
        ASSERT_TRUE(source.requestFISData({{"EDDF", 1}}));
        EXPECT_EQ(finish(source), 2) << row.metarBody;
        EXPECT_EQ(identifiers(source), row.ids) << row.metarBody;
        if (!row.ids.empty()) {
            EXPECT_EQ(source.getLastMetarTafs().front()->lines.size(), row.firstLines);
        }
    }
}

TEST_F(WebSource, FailuresEndTheRequestWithTheirError) {
    const char* connection = FISWebSource::errorMessages[1];
    const char* timeout = FISWebSource::errorMessages[2];
    struct Row {
        std::vector<std::pair<std::string, std::string>> answers;
        const char* error;
        std::vector<std::string> kept;  // reports of the stage before the failure
        long limit = 15;
    };
    const std::string metars = reply("METAR", {"EDDF 121850Z 24015KT"});
    // Any failure ends the request with 1, and the message tells a timeout from the rest. The body
    // of a 500 answer is ignored even if it holds a valid METAR. When the TAF stage fails, the
    // METARs of the first stage stay available, which lets the manager file them.
    for (const Row& row : {
             Row{{{"500", metars}}, connection, {}},
             Row{{{"404", ""}}, connection, {}},
             Row{{{"big:30000", ""}}, connection, {}},
             Row{{{"200", metars}, {"500", "oops"}}, connection, {"M:EDDF"}},
             Row{{{"hang", ""}}, timeout, {}, 2},
             Row{{{"200", metars}, {"trickle", ""}}, timeout, {"M:EDDF"}, 2},
         }) {
        server->answer(row.answers);
        FISWebSource source(server->base(), policy(testcerts::certificates().caFile(), row.limit));
        ASSERT_TRUE(source.requestFISData({{"EDDF", 1}}));
        EXPECT_EQ(finish(source), 1) << row.answers.front().first;
        EXPECT_STREQ(source.getLastErrorMessage(), row.error) << row.answers.front().first;
        EXPECT_EQ(identifiers(source), row.kept) << row.answers.front().first;
        // Back to idle, so a failed request does not block the next one.
        EXPECT_EQ(source.state, 0);
    }
    // A server whose certificate another CA signed is refused.
    server->answer({{"200", metars}});
    // Same server and same answer, only another CA to check against. The refused certificate is
    // reported with the ordinary connection message.
    FISWebSource foreign(server->base(), policy(testcerts::certificates().foreignCaFile()));
    ASSERT_TRUE(foreign.requestFISData({{"EDDF", 1}}));
    EXPECT_EQ(finish(foreign), 1);
    EXPECT_STREQ(foreign.getLastErrorMessage(), connection);
}

TEST_F(WebSource, OneRequestAtATimeAndQuickDestruction) {
    server->answer({{"hang", ""}});
    // Taken before the source exists, so the count at the end shows whether its download thread
    // has gone.
    const int threadsBefore = countThreads();
    auto source = std::make_unique<FISWebSource>(server->base(), policy());
    ASSERT_TRUE(source->requestFISData({{"EDDF", 1}}));
    EXPECT_FALSE(source->requestFISData({{"KDEN", 2}}));
    EXPECT_STREQ(source->getLastErrorMessage(), "Weather receiving already in progress. Please wait...");
    EXPECT_EQ(source->state, 1);
    // The refused second request must not overwrite the stations of the one under way.
    EXPECT_EQ(source->requestedStations, (std::map<std::string, int>{{"EDDF", 1}}));
    // Destroyed during the hanging download (a dialog closed, the program ending): the download
    // is stopped, not left to run to its limits (15 s here) holding its connection and the TLS
    // library's memory. The server keeps hanging; only the program ends the transfer.
    for (int i = 0; i < 2000 && server->log().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(server->log().size(), 1u) << "the request did not reach the server";
    const auto before = std::chrono::steady_clock::now();
    source.reset();
    // Well under the 15 s limit of the transfer, so a download that merely ran into its timeout
    // could not pass.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(8));
    EXPECT_TRUE(URLRetriever::waitForAllFetches(10)) << "the stopped download did not end";
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(10));
    // A thread may take a moment to vanish from the count after its download has ended, so the
    // number is polled for up to 10 s before it is judged.
    for (int i = 0; i < 2000 && countThreads() > threadsBefore; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_LE(countThreads(), threadsBefore) << "the download's thread did not end";
}

}  // namespace weather_web_source_test
