/*
 * Writes diagnostic text to files and the console, holding one mutex through each log call so that
 * messages from several threads do not mix. A Logger publishes itself through the global pointer,
 * which logLine and the flush marker test before use. The stream and name lists grow together,
 * because one index addresses both.
 */
#include "core/Logger.h"

#include <cstdio>
#include <iostream>

Logger* logger = nullptr;
LogStream logS;

Logger::Logger(std::string folder) {
    if (folder.empty() || (folder.back() != '/' && folder.back() != '\\')) folder += "/";
    additionalFilePrefix.clear();
    fileNames.push_back(folder + "log.txt");
    // Every start begins a new, empty log.
    streams.push_back(new std::ofstream(fileNames.back(), std::ios::out | std::ios::trunc));
    // Published once the main file's stream is in place, so index 0 is valid from the first
    // message.
    logger = this;
    log(folder, 3, 0);
}

Logger::~Logger() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (std::ofstream* s : streams) {
            if (s->is_open()) s->close();
            delete s;
        }
        streams.clear();
    }
    if (logger == this) logger = nullptr;
}

template <typename T>
void Logger::log(T value, int flags, int fileIndex) {
    // The mutex is not recursive: code that holds it must not call log.
    std::lock_guard<std::mutex> lock(mutex);
    if (flags & 1) {
        // An unknown index skips the file part; the console part still runs.
        if (fileIndex >= 0 && static_cast<size_t>(fileIndex) < streams.size()) {
            std::ofstream& out = *streams[static_cast<size_t>(fileIndex)];
            if constexpr (std::is_same_v<T, const char*>) {
                if (value == nullptr)
                    out.setstate(std::ios::badbit);
                else
                    out << value;
            } else {
                out << value;
            }
            out.flush();
        }
    }
    if (flags & 2) {
        std::ostringstream text;
        if constexpr (std::is_same_v<T, const char*>) {
            if (value != nullptr) text << value;
        } else {
            text << value;
        }
        logStringConsole(text.str());
    }
}

// The template's body is in this source file, so another value type needs its own instantiation
// here before other files can link to it.
template void Logger::log<const char*>(const char*, int, int);
template void Logger::log<int>(int, int, int);
template void Logger::log<std::string>(std::string, int, int);

void Logger::logStringConsole(const std::string& text) {
    if (text.empty()) return;
    std::fwrite(text.data(), 1, text.size(), stdout);
    if (text.back() != '\n') std::fputc('\n', stdout);
    std::fflush(stdout);
}

int Logger::createAdditionalLogFile(std::string name) {
    std::lock_guard<std::mutex> lock(mutex);
    fileNames.push_back(additionalFilePrefix + name);
    auto* stream = new std::ofstream(fileNames.back(), std::ios::out | std::ios::trunc);
    stream->setf(std::ios::fixed, std::ios::floatfield);
    streams.push_back(stream);
    return static_cast<int>(streams.size()) - 1;
}

void logLine(const std::string& text) {
    if (logger)
        logger->log(text, 3, 0);
    else
        Logger::logStringConsole(text);
}

std::ostream& operator<<(std::ostream& out, LogStream::Flush) {
    auto* stream = dynamic_cast<LogStream*>(&out);
    if (!stream) return out;
    const std::string text = stream->str();
    if (logger) logger->log(text, 3, 0);
    stream->str(std::string());
    // Replacing the text leaves the error flags alone; without clear(), one failed insertion would
    // silence later messages too.
    stream->clear();
    return out;
}
