#pragma once
// For benchmarks and tests that start the whole program in process.
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>

// While it lives, the process's console output (and the engine's) goes to a file, so a
// benchmark report stays readable.
class ConsoleToFile {
public:
    explicit ConsoleToFile(const std::string& path) {
        flushAll();
        std::FILE* file = std::fopen(path.c_str(), "a");
        for (int fd : {1, 2}) {
            saved[fd - 1] = dup(fd);
            if (file) dup2(fileno(file), fd);
        }
        if (file) std::fclose(file);
    }
    ~ConsoleToFile() {
        flushAll();
        for (int fd : {1, 2}) {
            if (saved[fd - 1] < 0) continue;
            dup2(saved[fd - 1], fd);
            close(saved[fd - 1]);
        }
    }
    ConsoleToFile(const ConsoleToFile&) = delete;
    ConsoleToFile& operator=(const ConsoleToFile&) = delete;

private:
    static void flushAll() {
        std::cout.flush();
        std::cerr.flush();
        std::fflush(stdout);
        std::fflush(stderr);
    }
    int saved[2] = {-1, -1};
};
