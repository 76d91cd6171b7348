/*
 * Runs the Logger against temporary folders and compares log.txt and the captured console with the
 * exact expected text. Constructing a Logger sets the global logger pointer, empties log.txt and
 * writes the folder as first entry; destroying it resets the pointer. The second argument of log
 * selects the target (1 file, 2 console, 3 both), the third the file, with 0 for log.txt. Most
 * tests keep the Logger inside the captured lambda, so it is gone before its file is read.
 */
#include "core/Logger.h"

#include <gtest/gtest.h>

#include <thread>

#include "TempDir.h"

namespace {

// GoogleTest allows one stdout capture at a time, so calls must not be nested.
std::string captureConsole(const std::function<void()>& work) {
    testing::internal::CaptureStdout();
    work();
    return testing::internal::GetCapturedStdout();
}

}  // namespace

TEST(Logger, FolderWithOrWithoutSlashGivesSameFileAndFirstEntry) {
    TempDir dir;
    for (const std::string& folder : {dir.path(), dir.path() + "/"}) {
        std::string console = captureConsole([&] {
            Logger log(folder);
            EXPECT_EQ(logger, &log);
            EXPECT_EQ(log.getFileName(0), dir / "log.txt");
        });
        EXPECT_EQ(logger, nullptr);
        // The file gets the entry as it is, while the console adds a line break.
        EXPECT_EQ(TempDir::read(dir / "log.txt"), dir.path() + "/");
        EXPECT_EQ(console, dir.path() + "/\n");
    }
}

// The console ends "abc" with a line break but adds no second one to "def\n", and prints no blank
// line for the empty entry. The file simply joins them: "abc", "def\n", "42".
TEST(Logger, FlagsSelectFileAndConsole) {
    TempDir dir;
    std::string console = captureConsole([&] {
        Logger log(dir.path());
        log.log("abc", 3, 0);
        log.log(std::string("def\n"), 3, 0);
        log.log(42, 1, 0);
        log.log("console only", 2, 0);
        log.log("", 2, 0);
        log.log(static_cast<const char*>(nullptr), 3, 0);  // must not crash
        log.log("ignored", 1, 7);                           // bad index: dropped
    });
    EXPECT_EQ(TempDir::read(dir / "log.txt"), dir.path() + "/" + "abcdef\n42");
    EXPECT_EQ(console, dir.path() + "/\nabc\ndef\nconsole only\n");
}

TEST(Logger, RestartEmptiesTheLogAndUnwritableFolderKeepsConsole) {
    TempDir dir;
    captureConsole([&] {
        Logger a(dir.path());
        a.log("old", 1, 0);
    });
    captureConsole([&] { Logger b(dir.path()); });
    EXPECT_EQ(TempDir::read(dir / "log.txt"), dir.path() + "/");

    std::string console = captureConsole([&] {
        Logger c(dir / "missing/folder");
        c.log("still shown", 3, 0);
    });
    EXPECT_NE(console.find("still shown\n"), std::string::npos);
}

TEST(Logger, LogStreamSendsCollectedTextAndStartsFresh) {
    TempDir dir;
    captureConsole([&] {
        Logger log(dir.path());
        logS << "speed " << 12 << LogStream::Flush();
        logS << "next" << LogStream::Flush();
    });
    EXPECT_EQ(TempDir::read(dir / "log.txt"), dir.path() + "/speed 12next");
    // The flush must empty the stream even without a logger, or this text would turn up in the
    // next one's file.
    logS << "no logger" << LogStream::Flush();  // nothing to send to, must not crash
    EXPECT_TRUE(logS.str().empty());
}

TEST(Logger, AdditionalFileUsesFixedNotation) {
    TempDir dir;
    captureConsole([&] {
        Logger log(dir.path());
        int idx = log.createAdditionalLogFile(dir / "extra.txt");
        // Index 0 is log.txt, so the first additional file gets 1; it starts without the folder
        // entry.
        EXPECT_EQ(idx, 1);
        log.log(std::string("x"), 1, idx);
    });
    EXPECT_EQ(TempDir::read(dir / "extra.txt"), "x");
}

TEST(Logger, EntriesOfThreadsDoNotInterleave) {
    TempDir dir;
    captureConsole([&] {
        Logger log(dir.path());
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&log, t] {
                const std::string entry = std::string(50, static_cast<char>('a' + t)) + "\n";
                for (int i = 0; i < 200; ++i) log.log(entry, 1, 0);
            });
        // The threads use log by reference and must end before it is destroyed.
        for (auto& th : threads) th.join();
    });
    std::istringstream lines(TempDir::read(dir / "log.txt"));
    std::string line;
    std::getline(lines, line);  // the folder entry shares the first line
    int count = 0;
    while (std::getline(lines, line)) {
        ASSERT_EQ(line.size(), 50u);
        EXPECT_EQ(line.find_first_not_of(line[0]), std::string::npos);
        ++count;
    }
    // 4 threads times 200 entries are 800 lines; the first was skipped above because it begins
    // with the folder.
    EXPECT_EQ(count, 799);
}
