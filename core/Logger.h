#pragma once
// The program's single diagnostic log: one file, a console echo, any thread.
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

class Logger {
public:
    explicit Logger(std::string folder);
    ~Logger();
    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

    // flags: bit 0 writes to the file at fileIndex (flushed), bit 1 echoes one line to the console.
    template <typename T>
    void log(T value, int flags, int fileIndex);

    static void logStringConsole(const std::string& text);
    // Opens a further log file; the result is its index for log().
    int createAdditionalLogFile(std::string name);

    const std::string& getFileName(int fileIndex) const { return fileNames.at(static_cast<size_t>(fileIndex)); }

private:
    std::mutex mutex;
    std::string additionalFilePrefix;
    std::vector<std::ofstream*> streams;
    std::vector<std::string> fileNames;
};

extern template void Logger::log<const char*>(const char*, int, int);
extern template void Logger::log<int>(int, int, int);
extern template void Logger::log<std::string>(std::string, int, int);

// Collects a message piece by piece: logS << "a" << 1 << LogStream::Flush();
class LogStream : public std::stringstream {
public:
    struct Flush {};
};
// Chained writes return the plain stream, so the flush marker is taken on any stream and acts
// when that stream is a LogStream.
std::ostream& operator<<(std::ostream& stream, LogStream::Flush);

// Null while no logger exists; every user tests it first.
extern Logger* logger;
extern LogStream logS;

// One line to the log file and the console; while no logger exists (tests, early start), to the
// console alone. The console line gets its line break when the text has none.
void logLine(const std::string& text);
