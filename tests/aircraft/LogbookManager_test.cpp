// The logbook: CSV against python3's csv module, times, merging, the running flight and the
// automatic rules.
#include "aircraft/LogbookManager.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>

#include "AircraftTestContext.h"
#include "EngineInput.h"
#include "TempDir.h"
#include "common/IniFile.h"
#include "common/timing.h"
#include "core/IChartElementLookup.h"
#include "fusion/Altitude_Data.h"
#include "fusion/GPS_Data.h"
#include "fusion/GroundSpeed_Data.h"
#include "fusion/Position_Data.h"
#include "sensors/ISensorDataFactory.h"
#include "sensors/SensorManager.h"
#include "../sensors/FakeSensors.h"

namespace logbook_test {

// Writes two lowercase digits per byte, high half first, so 0xC3 becomes "c3". The loop variable
// is unsigned on purpose: a signed char above 0x7F would shift to a negative index into digits.
std::string hex(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Reverses hex() for an even number of digits: "c3" is read in base 16 as 195 and stored as one
// byte. The bound i + 1 drops a lone last digit, and std::stoi throws on a pair that does not
// begin like a number.
std::string unhex(const std::string& text) {
    std::string out;
    for (size_t i = 0; i + 1 < text.size(); i += 2) out += static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16));
    return out;
}

// Runs a script through the shell and returns its standard output. Failures come back as text too,
// so a comparison with the expected output fails and shows the reason. The script path is quoted
// here, but args goes to the shell as it is, so callers quote their own paths.
std::string runPython(const std::string& script, const std::string& args) {
    FILE* pipe = popen(("python3 '" + script + "' " + args).c_str(), "r");
    if (pipe == nullptr) return "popen failed";
    std::string output;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), pipe)) > 0) output.append(buf, n);
    // pclose waits for the child and gives its exit status, so it comes after the pipe has been
    // read to its end. What the script printed before failing is kept behind the prefix.
    if (pclose(pipe) != 0) output = "python failed: " + output;
    return output;
}

// Each test gets its own temporary folder with an empty data folder in it, where the manager keeps
// its CSV and its settings. The members are built in the order written, and context needs both dir
// and null, so it stays last.
struct LogbookTest : ::testing::Test {
    TempDir dir;
    NullDevice null;
    AircraftTestContext context{null.device, dir.path()};
    void SetUp() override { std::filesystem::create_directories(dir / "data"); }
    // Fills the columns from the left and leaves the others empty. The order is date, model,
    // registration, departure place, departure time, arrival place, arrival time, total time,
    // decimal total, landings, remarks. The index is not checked, so a list must not be longer
    // than an entry.
    static LogbookEntry entry(std::initializer_list<std::string> values) {
        LogbookEntry e;
        size_t i = 0;
        for (const std::string& v : values) e[i++] = v;
        return e;
    }
};

// Python gets the same field values by a second route, hex in rows.txt, and writes its own CSV
// from them. Our export must equal that file byte for byte, and Python's reader must also get the
// header and the rows back from our text.
TEST_F(LogbookTest, ExportEqualsPythonsWriterAndReadsBack) {
    if (std::system("command -v python3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 not available";
    LogbookManager logbook(&context);
    const std::vector<std::string> values = {"a,b",       "say \"hi\"", "line1\nline2", "cr\r\nlf", "\xC3\xA4\xE2\x82\xAC",
                                             "\"\"",      "",           " spaced ",    "x\ry",     ",\"\n"};
    // Three flights on different days so that every value sits in every column somewhere.
    for (int row = 0; row < 3; ++row) {
        LogbookEntry e;
        // There are ten values and eleven columns, so the index wraps: row 0 puts values[0] in
        // column 0 and again in column 10, and row 1 starts one value further on.
        for (int c = 0; c < LogbookManager::columnCount; ++c) e[c] = values[(row + c) % values.size()];
        // Date and departure time together form the key of an entry, so these two columns get
        // plain values. Three different dates keep the rows from falling onto one key and fix
        // their order in the logbook.
        e[0] = "2024-01-0" + std::to_string(row + 1);
        e[4] = "10:00:00";
        ASSERT_TRUE(logbook.replaceEntry("", e));
    }
    std::string table;
    for (const auto& [key, e] : logbook.getEntries()) {
        // An empty field is written as "-", because Python's split() would swallow it and shift
        // the columns after it. Hex digits contain no "-", and they hide the spaces and line
        // breaks inside the values from split() and from the line loop.
        for (const std::string& v : e) table += (v.empty() ? "-" : hex(v)) + " ";
        table += "\n";
    }
    dir.write("rows.txt", table);
    dir.write("ours.csv", logbook.exportCSV());
    // The script opens its string buffers with newline='' so that Python leaves "\r\n" and a lone
    // "\r" inside fields alone. With newline translation the two sides could differ for reasons
    // that have nothing to do with the CSV.
    const std::string script = dir.write("check.py", R"PY(
import csv, io, sys
folder = sys.argv[1]
header = ["Date", "Aircraft Model", "Registration", "Departure Place", "Departure Time\n(UTC)", "Arrival Place",
          "Arrival Time\n(UTC)", "Total Time", "Total Time\n(decimal)", "#Landings", "Remarks"]
rows = [['' if f == '-' else bytes.fromhex(f).decode('utf-8') for f in line.split()] for line in open(folder + '/rows.txt')]
out = io.StringIO(newline='')
w = csv.writer(out, quoting=csv.QUOTE_ALL, lineterminator="\r\n")
w.writerow(header)
for r in rows:
    w.writerow(r)
open(folder + '/python.csv', 'wb').write(out.getvalue().encode('utf-8'))
back = list(csv.reader(io.StringIO(open(folder + '/ours.csv', 'rb').read().decode('utf-8'), newline='')))
print('same' if back == [header] + rows else 'differs')
)PY");
    // The script also writes python.csv, so it has to run before the two files are compared below.
    // The expected text ends in the line feed that print adds.
    EXPECT_EQ(runPython(script, "'" + dir.path() + "'"), "same\n");
    EXPECT_EQ(TempDir::read(dir / "ours.csv"), TempDir::read(dir / "python.csv"));

    // And our reader takes our text back unchanged.
    LogbookManager again(&context);
    // false makes the import replace what the manager holds, so the comparison covers the imported
    // text and nothing else.
    again.importCSV(logbook.exportCSV(), false);
    EXPECT_EQ(again.getEntries(), logbook.getEntries());
}

// The opposite direction: Python writes the files and also says, through its own reader, what they
// contain. Our import has to agree on quoted and unquoted fields, both line endings, a last row
// without a line feed, and rows with too few or too many fields.
TEST_F(LogbookTest, PythonWrittenFilesImportAsPythonReadsThem) {
    if (std::system("command -v python3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 not available";
    // Each printed line is a case name and eleven hex fields, "-" for an empty one. Rows are
    // padded or cut to eleven first: the two fields of "short" gain nine empty ones, and the
    // thirteen of "long" lose "extra" and "more". That is the rule our import is held to.
    const std::string script = dir.write("fixtures.py", R"PY(
import csv, io, sys
folder = sys.argv[1]
header = ["Date", "Aircraft Model", "Registration", "Departure Place", "Departure Time\n(UTC)", "Arrival Place",
          "Arrival Time\n(UTC)", "Total Time", "Total Time\n(decimal)", "#Landings", "Remarks"]
cases = {
    'crlf': (csv.QUOTE_MINIMAL, "\r\n", [["2024-02-01", "C172", "D-EABC", "EDDF\nFrankfurt", "10:00:00", "x", "11:00:00",
                                           "01:00:00", "1.0", "1", "a, \"b\""]]),
    'lf_no_final_newline': (csv.QUOTE_ALL, "\n", [["2024-02-02", "PA28"] + [""] * 2 + ["09:00:00"] + ["r"] * 6,
                                                   ["2024-02-03", "last"] + [""] * 2 + ["09:30:00"] + [""] * 6]),
    'short_and_long': (csv.QUOTE_MINIMAL, "\r\n", [["2024-02-04", "short"],
                                                   ["2024-02-05", "long", "", "", "08:00:00", "", "", "", "", "",
                                                    "remark", "extra", "more"]]),
}
for name, (quoting, end, rows) in cases.items():
    out = io.StringIO(newline='')
    csv.writer(out, quoting=quoting, lineterminator=end).writerow(header)
    w = csv.writer(out, quoting=quoting, lineterminator=end)
    for r in rows:
        w.writerow(r)
    text = out.getvalue()
    if name == 'lf_no_final_newline':
        text = text[:-1]
    open(folder + '/' + name + '.csv', 'wb').write(text.encode('utf-8'))
    back = list(csv.reader(io.StringIO(text, newline='')))[1:]
    for r in back:
        r = (r + [''] * 11)[:11]
        print(name, ' '.join(f.encode('utf-8').hex() or '-' for f in r))
)PY");
    const std::string output = runPython(script, "'" + dir.path() + "'");
    std::map<std::string, std::vector<LogbookEntry>> expected;
    std::istringstream lines(output);
    std::string line;
    // Lines with the same first word collect under one case, in the order in which the file holds
    // the rows.
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string name, f;
        fields >> name;
        LogbookEntry e;
        // The index is tested before the next word is read, so a line with more words than columns
        // cannot write past the entry.
        for (size_t i = 0; i < e.size() && fields >> f; ++i) e[i] = f == "-" ? "" : unhex(f);
        expected[name].push_back(e);
    }
    // A script that failed gives lines that do not form the three cases, so the test stops here
    // and prints what Python said instead of comparing nonsense.
    ASSERT_EQ(expected.size(), 3u) << output;
    for (const auto& [name, rows] : expected) {
        LogbookManager logbook(&context);
        ASSERT_TRUE(logbook.importCSVFromFile(dir / (name + ".csv"), false));
        // The entries come out in key order while the expected rows are in file order. They can be
        // compared directly because the dates in each fixture rise from row to row; a new fixture
        // has to keep to that.
        std::vector<LogbookEntry> ours;
        for (const auto& [key, e] : logbook.getEntries()) ours.push_back(e);
        EXPECT_EQ(ours, rows) << name;
    }
}

// The second line opens a quote that is never closed, which makes the file damaged. Loading it
// says nothing; the first save copies or moves the old bytes to a file of their own before
// writing, and reports that once.
TEST_F(LogbookTest, DamagedFileIsKeptAsideBeforeTheNextWrite) {
    const std::string damaged = "\"Date\",\"x\"\r\n\"2024-03-01\",\"unterminated\r\n";
    dir.write("data/logbook.csv", damaged);
    LogbookManager logbook(&context);
    EXPECT_TRUE(context.screenRecord.messages.empty());
    ASSERT_TRUE(logbook.save());
    // The name is searched by its beginning because what follows "damaged-" is not fixed. An empty
    // result means that no such file was made.
    std::string aside;
    for (const auto& f : std::filesystem::directory_iterator(dir / "data"))
        if (f.path().filename().string().rfind("logbook.csv.damaged-", 0) == 0) aside = f.path().string();
    ASSERT_FALSE(aside.empty());
    EXPECT_EQ(TempDir::read(aside), damaged);
    ASSERT_EQ(context.screenRecord.messages.size(), 1u);
    EXPECT_NE(context.screenRecord.messages[0].find("damaged"), std::string::npos);
    // Only once.
    ASSERT_TRUE(logbook.save());
    EXPECT_EQ(context.screenRecord.messages.size(), 1u);
}

// A folder with the file's name makes the write fail. It is created after the manager, so the load
// is not touched by it. The save must return false, show one red message naming the path, and
// leave the flight in memory.
TEST_F(LogbookTest, FailedSaveSaysSoAndKeepsTheFlights) {
    LogbookManager logbook(&context);
    logbook.replaceEntry("", entry({"2024-01-01", "", "", "", "10:00:00"}));
    std::filesystem::create_directories(dir / "data/logbook.csv");
    EXPECT_FALSE(logbook.save());
    ASSERT_EQ(context.screenRecord.messages.size(), 1u);
    EXPECT_NE(context.screenRecord.messages[0].find("data/logbook.csv"), std::string::npos);
    EXPECT_EQ(context.screenRecord.colours[0], IScreenServices::RED);
    EXPECT_EQ(logbook.getEntries().size(), 1u);
}

// A folder where the file goes is no logbook: the start goes on with none, and an import of it fails.
TEST_F(LogbookTest, AFolderInsteadOfTheFileIsNoLogbook) {
    // Here the folder exists before the manager does, so its constructor meets it during the load.
    std::filesystem::create_directories(dir / "data/logbook.csv");
    LogbookManager logbook(&context);
    EXPECT_TRUE(logbook.getEntries().empty());
    EXPECT_FALSE(logbook.importCSVFromFile(dir / "data/logbook.csv", true));
    EXPECT_FALSE(logbook.save());
}

TEST_F(LogbookTest, TimesAsPythonsDatetimeComputesThem) {
    // Expected values: datetime.timedelta of the two times (a day added when the arrival is
    // earlier), formatted "%02d:%02d:%02d" and "%.1f" % hours.
    struct Case {
        const char* departure;
        const char* arrival;
        const char* total;
        const char* decimal;
    };
    // 23:30 to 00:48 passes midnight, so a day is added: 24:48 less 23:30 is 01:18, or 1.3 hours.
    // Equal times give zero and not a full day. An empty departure counts as midnight, and
    // 23:59:58 rounds up to 24.0 hours.
    for (const Case& c : {Case{"23:30:00", "00:48:00", "01:18:00", "1.3"}, Case{"10:00:00", "12:30:00", "02:30:00", "2.5"},
                          Case{"08:00:00", "08:00:00", "00:00:00", "0.0"}, Case{"00:00:01", "23:59:59", "23:59:58", "24.0"},
                          Case{"", "01:03:00", "01:03:00", "1.1"}, Case{"10:00", "11:00:00", "01:00:00", "1.0"}}) {
        LogbookEntry e;
        e[4] = c.departure;
        e[6] = c.arrival;
        // Works on the entry in place: it reads columns 4 and 6 and writes the total to column 7
        // and its decimal form to column 8.
        LogbookManager::recalculateTotalTime(e);
        EXPECT_EQ(e[7], c.total) << c.departure << " " << c.arrival;
        EXPECT_EQ(e[8], c.decimal) << c.departure << " " << c.arrival;
    }
    int h, m, s;
    // Empty text is accepted and gives zero for all three parts, so a field the pilot left blank
    // is no error. Text with a part missing is refused.
    EXPECT_TRUE(parseTime("", h, m, s));
    EXPECT_EQ(h + m + s, 0);
    EXPECT_FALSE(parseTime("10:20", h, m, s));
    // parseTime checks the form and not the range, so 25:99:99 comes back as it stands. Whoever
    // needs a real time of day has to check the limits as well.
    EXPECT_TRUE(parseTime("25:99:99", h, m, s));
    EXPECT_EQ((std::vector<int>{h, m, s}), (std::vector<int>{25, 99, 99}));
    EXPECT_FALSE(parseTime("1a:00:00", h, m, s));
    // A number too large for int may be refused or accepted, but it must not come back as a
    // negative hour. The condition leaves both of the other outcomes open.
    EXPECT_FALSE(parseTime("99999999999999999999:00:00", h, m, s) && h < 0);
    // Text that is no time gives "0" without a decimal place, unlike the "0.0" of a real zero
    // duration.
    EXPECT_EQ(convertTimeToDecimalHours("bad"), "0");
    EXPECT_EQ(convertTimeToDecimalHours("01:30:00"), "1.5");
    // Sums are durations and do not wrap at 24 hours. A field that cannot be read counts as zero,
    // so the other one survives unchanged. The hours may also grow to three digits: 99:59:59 and
    // one second carry through to 100:00:00.
    EXPECT_EQ(addTimeFields("20:00:00", "20:00:00"), "40:00:00");
    EXPECT_EQ(addTimeFields("x", "y"), "00:00:00");
    EXPECT_EQ(addTimeFields("x", "01:00:00"), "01:00:00");
    EXPECT_EQ(addTimeFields("99:59:59", "00:00:01"), "100:00:00");
}

TEST_F(LogbookTest, MergeAndItsRefusals) {
    LogbookManager logbook(&context);
    logbook.replaceEntry("", entry({"2024-05-01", "C172", "D-EABC", "EDDF", "10:00:00", "EDDS", "11:00:00", "", "",
                                    "1", "first"}));
    logbook.replaceEntry("", entry({"2024-05-01", "C172", "D-EABC", "EDDS", "11:30:00", "EDDM", "12:30:00", "", "",
                                    "2", "second"}));
    logbook.replaceEntry("", entry({"2024-05-01", "C172", "D-OTHER", "", "13:00:00"}));
    // The first key names the flight that stays, the second the one that is taken into it. A
    // refused merge returns false and must leave all three flights in place, which the count below
    // checks.
    EXPECT_FALSE(logbook.merge("2024-05-0110:00:00", "2024-05-0113:00:00"));  // another registration
    EXPECT_FALSE(logbook.merge("2024-05-0110:00:00", "2024-05-0110:00:00"));  // itself
    EXPECT_FALSE(logbook.merge("2024-05-0110:00:00", "missing"));
    EXPECT_EQ(logbook.getEntries().size(), 3u);
    ASSERT_TRUE(logbook.merge("2024-05-0110:00:00", "2024-05-0111:30:00"));
    ASSERT_EQ(logbook.getEntries().size(), 2u);
    const LogbookEntry& merged = logbook.getEntries().at("2024-05-0110:00:00");
    // The merged flight departs as the first one did and arrives as the second. Its total is the
    // span from 10:00 to 12:30, with the half hour on the ground included. Landings add up, 1 + 2
    // = 3, and the remarks are joined by a line feed.
    EXPECT_EQ(merged, entry({"2024-05-01", "C172", "D-EABC", "EDDF", "10:00:00", "EDDM", "12:30:00", "02:30:00", "2.5",
                             "3", "first\nsecond"}));
}

// Follows one running flight through everything that can change its key: an edit, a merge, the end
// of the flight and its deletion. If the current key fell behind, stopLogging would look for the
// flight under a key that is gone.
TEST_F(LogbookTest, TheRunningFlightFollowsItsKey) {
    ManualClock clock(0, 1714557600);  // 2024-05-01 10:00:00 UTC
    ScopedClock scoped(clock);
    LogbookManager logbook(&context);
    const NearbyAirport home{"EDDF", "Frankfurt", 364};
    logbook.startLogging(true, &home);
    ASSERT_TRUE(logbook.isLogging());
    EXPECT_EQ(logbook.getCurrentEntryKey(), "2024-05-0110:00:00");
    // A place is the airport's code and its name with a line feed between them.
    EXPECT_EQ(logbook.getEntries().at("2024-05-0110:00:00")[3], "EDDF\nFrankfurt");
    // A re-key moves it along; another flight's key is refused.
    LogbookEntry e = logbook.getEntries().at("2024-05-0110:00:00");
    e[4] = "09:59:00";
    // The first argument is the old key; the new one comes from the date and time inside the
    // entry. The running flight was found under 10:00:00 and must now be found under 09:59:00.
    ASSERT_TRUE(logbook.replaceEntry("2024-05-0110:00:00", e));
    EXPECT_EQ(logbook.getCurrentEntryKey(), "2024-05-0109:59:00");
    logbook.replaceEntry("", entry({"2024-05-01", "", "", "", "08:00:00"}));
    e[4] = "08:00:00";
    // The entry now carries the key of the 08:00 flight added just above. Accepting it would
    // overwrite that flight, so replaceEntry returns false.
    EXPECT_FALSE(logbook.replaceEntry("2024-05-0109:59:00", e));
    // A merge into an earlier flight moves it too.
    ASSERT_TRUE(logbook.merge("2024-05-0108:00:00", "2024-05-0109:59:00"));
    EXPECT_EQ(logbook.getCurrentEntryKey(), "2024-05-0108:00:00");
    // Completing it.
    clock.advanceSecs(3600);
    // The clock has moved one hour, so the arrival is 11:00:00. The departure is that of the 08:00
    // flight after the merge, which makes the total 03:00:00. Without an airport the arrival place
    // becomes "-".
    logbook.stopLogging(true, nullptr);
    EXPECT_FALSE(logbook.isLogging());
    const LogbookEntry& done = logbook.getEntries().at("2024-05-0108:00:00");
    EXPECT_EQ(done[5], "-");
    EXPECT_EQ(done[6], "11:00:00");
    EXPECT_EQ(done[7], "03:00:00");
    EXPECT_EQ(done[9], "1");
    // Nothing here calls save(), so the arrival time can be in the file only because stopLogging
    // wrote it.
    EXPECT_NE(TempDir::read(dir / "data/logbook.csv").find("\"11:00:00\""), std::string::npos);
    EXPECT_EQ(context.screenRecord.messages,
              (std::vector<std::string>{"Logbook: Logging started", "Logbook: Logging stopped"}));
    // Stopping again does nothing; deleting the running flight ends logging without completing it.
    logbook.stopLogging(true, nullptr);
    EXPECT_EQ(context.screenRecord.messages.size(), 2u);
    logbook.startLogging(false, nullptr);
    logbook.startLogging(false, nullptr);  // same second: one second later
    // The clock stands still between the two starts, so the key for 11:00:00 is already taken by
    // the first. The second flight moves on by one second instead of replacing it.
    EXPECT_EQ(logbook.getCurrentEntryKey(), "2024-05-0111:00:01");
    ASSERT_TRUE(logbook.removeEntry("2024-05-0111:00:01"));
    EXPECT_FALSE(logbook.isLogging());
    // With its flight deleted, a stop must neither bring the entry back nor complete another one.
    logbook.stopLogging(true, nullptr);
    EXPECT_EQ(logbook.getEntries().count("2024-05-0111:00:01"), 0u);
}

TEST_F(LogbookTest, ThresholdsAreStrict) {
    // An empty settings file leaves the thresholds at their defaults, which the cases below rely
    // on.
    dir.write("data/logbookConfig.ini", "");
    LogbookManager logbook(&context);
    // 150 ft above an airport at 364 ft is 514 ft: 156.667 m.
    const double at150 = 514 * 0.3048;
    struct Case {
        double speed;
        double altitudeMetres;
        int elevation;
        LogbookManager::Step expected;
    };
    // With no flight running, a start needs more than 30 knots and more than 150 ft above the
    // airport. Each of the first two cases sits exactly on one limit while the other is passed, so
    // a >= in either comparison would show. An elevation of -6000 marks an airport whose height is
    // not known, and gives no step.
    for (const Case& c : {Case{30.0, at150 + 10, 364, LogbookManager::NOTHING},
                          Case{30.1, at150, 364, LogbookManager::NOTHING},
                          Case{30.1, at150 + 0.2, 364, LogbookManager::START},
                          Case{90, 5000, -6000, LogbookManager::NOTHING}}) {
        EXPECT_EQ(logbook.decideAutomaticStep(c.speed, c.altitudeMetres, c.elevation), c.expected)
            << c.speed << " " << c.altitudeMetres;
    }
    // decideAutomaticStep depends on whether a flight is running, so one is started here to reach
    // the rules for stopping.
    logbook.startLogging(false, nullptr);
    const double at125 = (364 + 125) * 0.3048;
    // A stop needs less than 18 knots and less than 125 ft above the airport. 489 ft is 149.05 m;
    // exactly there nothing happens, and 0.2 m lower the flight ends. An unknown elevation does
    // not close a flight either, even at zero speed.
    for (const Case& c : {Case{18.0, 0, 364, LogbookManager::NOTHING}, Case{17.9, at125, 364, LogbookManager::NOTHING},
                          Case{17.9, at125 - 0.2, 364, LogbookManager::STOP},
                          Case{0, 0, -6000, LogbookManager::NOTHING}}) {
        EXPECT_EQ(logbook.decideAutomaticStep(c.speed, c.altitudeMetres, c.elevation), c.expected)
            << c.speed << " " << c.altitudeMetres;
    }
    // Manual mode: update does nothing and a running flight stays open.
    logbook.setLogMode(LogbookManager::Manual);
    logbook.update();
    EXPECT_TRUE(logbook.isLogging());
    // The mode is written when it is set, outside any section of the file. Restoring the defaults
    // empties the file and resets the values held in memory as well.
    EXPECT_EQ(IniFile(dir / "data/logbookConfig.ini").get("", "logMode"), "1");
    logbook.restoreDefaultConfig();
    EXPECT_EQ(logbook.getLogMode(), LogbookManager::Auto);
    EXPECT_EQ(TempDir::read(dir / "data/logbookConfig.ini"), "");
    EXPECT_EQ(logbook.getStartSpeed(), 30.0);
    EXPECT_EQ(logbook.getStopAltitudeAGL(), 125);
}

TEST_F(LogbookTest, TheDateGoesWithTheReceiversTimeOfDay) {
    struct Case {
        int64_t system;  // epoch seconds
        int h, m, s;     // the receiver's time of day
        const char* date;
    };
    // 2024-12-31 23:59:50 and 2025-01-01 00:00:10 UTC.
    for (const Case& c : {Case{1735689590, 23, 59, 50, "2024-12-31"}, Case{1735689590, 0, 0, 5, "2025-01-01"},
                          Case{1735689610, 23, 59, 58, "2024-12-31"}, Case{1735689610, 0, 0, 10, "2025-01-01"},
                          Case{1709164800, 12, 0, 0, "2024-02-29"}}) {
        EXPECT_EQ(LogbookManager::utcDateFor(c.system, c.h, c.m, c.s), c.date) << c.system << " " << c.h;
    }
}

TEST_F(LogbookTest, ImportMergeKeepsOtherFlightsAndReplaceKeepsOnlyTheText) {
    LogbookManager logbook(&context);
    logbook.replaceEntry("", entry({"2024-01-01", "old", "", "", "10:00:00"}));
    logbook.replaceEntry("", entry({"2024-01-02", "keep", "", "", "10:00:00"}));
    // The first row is skipped as the header whatever it says, here just "h" in each column. The
    // second has the key of the "old" flight.
    const std::string text = "\"h\",\"h\",\"h\",\"h\",\"h\",\"h\",\"h\",\"h\",\"h\",\"h\",\"h\"\r\n"
                             "\"2024-01-01\",\"new\",\"\",\"\",\"10:00:00\",\"\",\"\",\"\",\"\",\"\",\"\"";
    // true merges: the flight with the same key is replaced and the one of 2 January stays. The
    // second import passes false and drops what the text does not contain.
    logbook.importCSV(text, true);
    EXPECT_EQ(logbook.getEntries().size(), 2u);
    EXPECT_EQ(logbook.getEntries().at("2024-01-0110:00:00")[1], "new");  // the last row had no line feed
    logbook.importCSV(text, false);
    EXPECT_EQ(logbook.getEntries().size(), 1u);
    LogbookManager empty(&context);
    empty.importCSV(empty.exportCSV(), false);
    EXPECT_TRUE(empty.getEntries().empty());  // the header never becomes a flight
}

// --- update(): which sensors may open and close flights ---------------------------------------

// A receiver whose data may or may not drive automatic logging (a replay or a simulator may not).
class GatedSensor : public FakeSensor {
public:
    using FakeSensor::FakeSensor;
    // Answers from a flag the test can flip while the sensor is in use, so one sensor can act as a
    // real receiver and then as a replay.
    bool isUsableForAutomaticLogging() const override { return usable; }
    bool usable = true;
};

// The chart's answer to "closest airport": one airport, or none.
struct OneAirportLookup : IChartElementLookup {
    int getStaticElementCount() override { return 1; }
    bool getElementPosition(int, ChartPosition&) override { return false; }
    // Each question is recorded before the answer is chosen, so a test can check the position
    // asked for even when no airport is found. In that case out is left untouched.
    bool findClosestAirport(ChartPosition at, NearbyAirport& out) override {
        asked.push_back(at);
        if (!present) return false;
        out = airport;
        return true;
    }
    bool present = true;
    NearbyAirport airport{"EDDH", "Hamburg", 53};
    std::vector<ChartPosition> asked;
};

// The default ground-speed and position sensor and the default altitude sensor, two receivers
// (each the default of its types), as the settings load makes them.
struct TwoReceivers {
    // The order matters: the factories must be known to the manager and the sensors must wait in
    // pending before the settings are loaded, since the load is what takes them up. The context
    // gets the manager last, when it is complete.
    explicit TwoReceivers(Context* context) : context(context) {
        registerSensorDataFactories(&manager);
        manager.addSensorFactory(factory);
        speedSensor = new GatedSensor("speed");
        speed = speedSensor->add(new GroundSpeed_Data(0.0, 0));
        position = speedSensor->add(new Position_Data(9.99, 53.63, 0));
        gps = speedSensor->add(new GPS_Data());
        altitudeSensor = new GatedSensor("altitude");
        altitude = altitudeSensor->add(new Altitude_Data(16.0, 0));
        // The settings refer to the sensors by number, and this order decides which is which: 1 is
        // the speed and position receiver, 2 the altitude receiver. Swapping the two would
        // exchange the defaults.
        factory->pending = {speedSensor, altitudeSensor};
        IniFile ini;
        ini.setFromString(("SensorCount = 3\nD" + std::to_string(ISensorData::GROUND_SPEED) + " = 1\nD" +
                           std::to_string(ISensorData::POSITION) + " = 1\nD" + std::to_string(ISensorData::GPS) +
                           " = 1\nD" + std::to_string(ISensorData::ALTITUDE) +
                           " = 2\n[S1]\nFactoryIndex = 0\n[S2]\nFactoryIndex = 0\n")
                              .c_str());
        manager.loadSensorSettingsFromIni(&ini, false);
        context->sensorManager = &manager;
    }
    // The manager is a member and dies with this struct, while the context belongs to the fixture
    // and lives on. Clearing the pointer keeps the context from pointing at a dead manager between
    // cases.
    ~TwoReceivers() { context->sensorManager = nullptr; }
    // A copy's destructor would clear the context's pointer while the first object was still in
    // use, so copying is ruled out.
    TwoReceivers(const TwoReceivers&) = delete;
    TwoReceivers& operator=(const TwoReceivers&) = delete;

    // Ground speed in knots, altitude in metres above sea level.
    void fly(double knots, double metres) {
        // Writes straight into the data records, with no sensor update in between. The values stay
        // until the next call, which is how one reading can serve several calls of update().
        speed->groundSpeed = knots;
        altitude->altitude = metres;
    }

    Context* context;
    // Declared before manager, because the manager's initializer takes a path inside this folder
    // and members are built in the order written.
    TempDir scratch;
    SensorManager manager{nullptr, scratch / "power_supply/"};
    ScriptedSensorFactory* factory = new ScriptedSensorFactory();
    GatedSensor* speedSensor = nullptr;
    GatedSensor* altitudeSensor = nullptr;
    GroundSpeed_Data* speed = nullptr;
    Position_Data* position = nullptr;
    GPS_Data* gps = nullptr;
    Altitude_Data* altitude = nullptr;
};

// A take-off and a landing at an airport at 53 ft, each step one update(): only a flight whose
// speed and altitude both come from receivers that may log it is opened and closed, from the
// airport nearest the default position.
TEST_F(LogbookTest, UpdateLogsOnlyFromReceiversThatMayLog) {
    ManualClock clock(0, 1714557600);  // 2024-05-01 10:00:00 UTC
    ScopedClock scoped(clock);
    auto* lookup = new OneAirportLookup;
    // The context takes over the lookup; the raw pointer is kept so that the cases can change the
    // airport and read the recorded questions.
    context.chartLookup.reset(lookup);
    struct Case {
        const char* what;
        bool speedUsable, altitudeUsable, airport, manual;
        int elevation;
        bool logs;
        bool speedSilent = false, altitudeSilent = false;  // the receiver has stopped
    };
    const Case cases[] = {
        {"both real receivers", true, true, true, false, 53, true},
        {"speed from a replay", false, true, true, false, 53, false},
        {"altitude from a simulator", true, false, true, false, 53, false},
        {"neither", false, false, true, false, 53, false},
        {"no airport within 6 NM", true, true, false, false, 53, false},
        {"an airport without elevation", true, true, true, false, -6000, false},
        {"Manual mode", true, true, true, true, 53, false},
        {"the speed's receiver has stopped", true, true, true, false, 53, false, true, false},
        {"the altitude's receiver has stopped", true, true, true, false, 53, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Flights and settings are both kept on disk, so the folder is emptied before each manager
        // is made. Otherwise a saved flight or the Manual mode would carry over into the next
        // case.
        std::filesystem::remove_all(dir / "data");
        std::filesystem::create_directories(dir / "data");
        TwoReceivers sensors(&context);
        ASSERT_EQ(context.sensorManager->getDefaultSensor(ISensorData::ALTITUDE), sensors.altitudeSensor);
        sensors.speedSensor->usable = c.speedUsable;
        sensors.altitudeSensor->usable = c.altitudeUsable;
        sensors.speedSensor->silent = c.speedSilent;
        sensors.altitudeSensor->silent = c.altitudeSilent;
        lookup->present = c.airport;
        lookup->airport.elevationFeet = c.elevation;
        lookup->asked.clear();
        // Declared after the sensors, so it is destroyed before them and does not outlive the
        // sensor manager it reads through the context.
        LogbookManager logbook(&context);
        if (c.manual) logbook.setLogMode(LogbookManager::Manual);
        sensors.fly(0.0, 16.0);  // standing at the airport
        logbook.update();
        EXPECT_FALSE(logbook.isLogging());
        // 300 m is 984 ft, which less the 53 ft of the airport gives 931 ft. Both start limits are
        // passed by a wide margin, so the outcome hangs on the flags of the case.
        sensors.fly(95.0, 300.0);  // climbing out, 931 ft above it
        logbook.update();
        EXPECT_EQ(logbook.isLogging(), c.logs);
        clock.advanceSecs(1800);
        // 16.5 m is about 54 ft, one foot above the airport, and 5 knots is below the limit of 18,
        // so both conditions for a stop hold. The half hour on the clock becomes the total time.
        sensors.fly(5.0, 16.5);  // rolled out after landing
        logbook.update();
        EXPECT_FALSE(logbook.isLogging());
        ASSERT_EQ(logbook.getEntries().size(), c.logs ? 1u : 0u);
        // The checks below read the first entry, which does not exist when the case logs nothing.
        if (!c.logs) continue;
        const LogbookEntry& flight = logbook.getEntries().begin()->second;
        EXPECT_EQ(flight[3], "EDDH\nHamburg");
        EXPECT_EQ(flight[5], "EDDH\nHamburg");
        EXPECT_EQ(flight[9], "1");
        EXPECT_EQ(flight[7], "00:30:00");
        ASSERT_FALSE(lookup->asked.empty());
        EXPECT_EQ(lookup->asked.back().longitude, 9.99);
        EXPECT_EQ(lookup->asked.back().latitude, 53.63);
        clock.advanceSecs(1800);
    }
}

// A receiver that turns into one that may not log (the pilot switched the default to a replay)
// leaves the running flight open: neither its speed nor its altitude closes it.
TEST_F(LogbookTest, AFlightOpenedByAReceiverIsNotClosedByAReplay) {
    ManualClock clock(0, 1714557600);
    ScopedClock scoped(clock);
    context.chartLookup.reset(new OneAirportLookup);
    TwoReceivers sensors(&context);
    LogbookManager logbook(&context);
    sensors.fly(95.0, 300.0);
    logbook.update();
    ASSERT_TRUE(logbook.isLogging());
    // Only the altitude loses its permission; the speed still comes from a receiver that may log.
    // One of the two is enough to hold the flight open, although the values say it has landed.
    sensors.altitudeSensor->usable = false;
    sensors.fly(0.0, 16.0);
    logbook.update();
    EXPECT_TRUE(logbook.isLogging());
    // Neither speed nor altitude changes here, so the flight now closes because of the permission
    // alone.
    sensors.altitudeSensor->usable = true;
    logbook.update();
    EXPECT_FALSE(logbook.isLogging());
    context.chartLookup.reset();
}

// A flight is dated by a real receiver's own date and time where it has both (a unit whose
// clock is wrong, a flight at midnight); a replay's, a receiver without a date, or one that has
// stopped (its record keeps its last fix), leaves the date with the system clock. The system clock reads 2024-12-31 23:59:50 UTC.
TEST_F(LogbookTest, AFlightIsDatedByARealReceiversDateAndTime) {
    ManualClock clock(0, 1735689590);
    ScopedClock scoped(clock);
    struct Case {
        const char* what;
        bool usable, timeAvail, dateAvail;
        int year, month, day, hour, minute, second;
        const char* date;
        const char* departure;
        bool silent = false;  // the receiver has stopped: its record is not current
    };
    // Date and time are judged apart. The replay's time is used but its date is not, and month 13
    // is refused while its time stays: 00:00:05 is nearest to the system's 23:59:50 on the next
    // day, hence 2025-01-01. Without a time, or once the receiver has stopped, both come from the
    // system clock. A two-digit 25 means 2025.
    const Case cases[] = {
        {"a receiver past midnight, two-digit year", true, true, true, 25, 1, 1, 0, 0, 5, "2025-01-01", "00:00:05"},
        {"a receiver with a four-digit year", true, true, true, 2025, 3, 7, 14, 2, 3, "2025-03-07", "14:02:03"},
        {"a replay of an older flight", false, true, true, 23, 6, 1, 23, 59, 40, "2024-12-31", "23:59:40"},
        {"a receiver without a date", true, true, false, 25, 1, 1, 0, 0, 5, "2025-01-01", "00:00:05"},
        {"a receiver without time or date", true, false, false, 25, 1, 1, 0, 0, 5, "2024-12-31", "23:59:50"},
        {"a receiver with a month 13", true, true, true, 25, 13, 1, 0, 0, 5, "2025-01-01", "00:00:05"},
        {"a receiver that has stopped", true, true, true, 25, 1, 1, 0, 0, 5, "2024-12-31", "23:59:50", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(dir / "data");
        std::filesystem::create_directories(dir / "data");
        TwoReceivers sensors(&context);
        sensors.speedSensor->usable = c.usable;
        sensors.speedSensor->silent = c.silent;
        *sensors.gps = GPS_Data();
        // The record has just been reset to a fresh one, so the fields set here are the ones in
        // which the cases differ.
        sensors.gps->timeAvail = c.timeAvail;
        sensors.gps->dateAvail = c.dateAvail;
        sensors.gps->year = c.year;
        sensors.gps->month = c.month;
        sensors.gps->day = c.day;
        sensors.gps->hour = c.hour;
        sensors.gps->minute = c.minute;
        sensors.gps->second = c.second;
        LogbookManager logbook(&context);
        // Started directly and not through update(), so speed, altitude and airport play no part,
        // and a flight is made even for the replay, which could not open one by itself.
        logbook.startLogging(false, nullptr);
        ASSERT_EQ(logbook.getEntries().size(), 1u);
        const LogbookEntry& flight = logbook.getEntries().begin()->second;
        EXPECT_EQ(flight[0], c.date);
        EXPECT_EQ(flight[4], c.departure);
        logbook.stopLogging(false, nullptr);
    }
}

}  // namespace logbook_test
