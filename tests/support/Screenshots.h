#pragma once
// The pictures the program's screenshot key wrote: "1.png", "2.png", ... in a "Screenshots"
// folder somewhere below the application folder.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

// Every screenshot below the folder, in the order they were taken (by their number, so 10.png
// comes after 9.png). An absent folder gives none.
inline std::vector<std::string> screenshotsBelow(const std::string& folder) {
    std::vector<std::string> shots;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->path().extension() == ".png" && it->path().parent_path().filename() == "Screenshots")
            shots.push_back(it->path().string());
    const auto number = [](const std::string& p) {
        return std::strtol(std::filesystem::path(p).stem().c_str(), nullptr, 10);
    };
    std::sort(shots.begin(), shots.end(),
              [&](const std::string& a, const std::string& b) { return number(a) < number(b); });
    return shots;
}

// The newest screenshot below the folder, or "" when none was written.
inline std::string newestScreenshotBelow(const std::string& folder) {
    const std::vector<std::string> shots = screenshotsBelow(folder);
    return shots.empty() ? std::string() : shots.back();
}

// True once the picture at the path is written whole: a PNG file ends with its IEND chunk. The
// program writes a screenshot straight into its file, so one that exists may still be growing.
inline bool isCompletePicture(const std::string& path) {
    static const unsigned char end[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in || in.tellg() < static_cast<std::streamoff>(sizeof end)) return false;
    in.seekg(-static_cast<std::streamoff>(sizeof end), std::ios::end);
    char last[sizeof end] = {};
    return static_cast<bool>(in.read(last, sizeof last)) && std::memcmp(last, end, sizeof end) == 0;
}
