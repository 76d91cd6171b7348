#pragma once
// What the chart import tests share: the committed test images, the null-device engine with the
// TIFF loader, GDAL's command-line tools as the reference, and the built chartimport program.
#include <gtest/gtest.h>
#include <irrlicht.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "TestPaths.h"
#include "tools/chartimport/TIFFImageLoader.h"

namespace cikit {

inline std::string fixture(const std::string& name) {
    return testpaths::testDataDir() + "/chartimport/" + name;
}

inline std::string quote(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Runs a shell command with the given standard input; returns its standard output and status.
inline std::pair<std::string, int> run(const std::string& command, const std::string& input = "") {
    namespace fs = std::filesystem;
    const fs::path in = fs::temp_directory_path() / ("cikit-in-" + std::to_string(::getpid()));
    std::ofstream(in) << input;
    FILE* pipe = ::popen((command + " < " + quote(in.string()) + " 2>/dev/null").c_str(), "r");
    std::string out;
    if (pipe) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    }
    const int status = pipe ? ::pclose(pipe) : -1;
    fs::remove(in);
    return {out, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

inline bool haveGdalTools() {
    return run("command -v gdallocationinfo && command -v gdaltransform && command -v gdalinfo").second == 0;
}

// Values of `bands` bands at each point, from gdallocationinfo -valonly (with -wgs84 the points
// are longitude, latitude; otherwise pixel, line).
inline std::vector<std::vector<int>> gdalValues(const std::string& file, const std::vector<std::pair<double, double>>& points,
                                                int bands, bool wgs84) {
    std::ostringstream input;
    input.precision(17);
    for (const auto& p : points) input << p.first << ' ' << p.second << '\n';
    const auto result = run(std::string("gdallocationinfo -valonly ") + (wgs84 ? "-wgs84 " : "") + quote(file), input.str());
    std::istringstream lines(result.first);
    std::vector<std::vector<int>> values;
    for (std::size_t k = 0; k < points.size(); ++k) {
        std::vector<int> v(static_cast<std::size_t>(bands), -1);
        for (int b = 0; b < bands; ++b) {
            std::string line;
            std::getline(lines, line);
            if (!line.empty()) v[static_cast<std::size_t>(b)] = std::stoi(line);
        }
        values.push_back(v);
    }
    return values;
}

// Pairs of numbers from gdaltransform (pixel to WGS 84, or with inverse WGS 84 to pixel).
inline std::vector<std::pair<double, double>> gdalTransform(const std::string& file,
                                                            const std::vector<std::pair<double, double>>& points,
                                                            bool inverse) {
    std::ostringstream input;
    input.precision(17);
    for (const auto& p : points) input << p.first << ' ' << p.second << '\n';
    const auto result =
        run(std::string("gdaltransform ") + (inverse ? "-i " : "") + "-t_srs EPSG:4326 " + quote(file), input.str());
    std::istringstream lines(result.first);
    std::vector<std::pair<double, double>> out;
    double a, b, z;
    while (lines >> a >> b >> z) out.emplace_back(a, b);
    return out;
}

// West, north, east, south of gdalinfo -json's wgs84Extent.
inline std::array<double, 4> gdalWgs84Extent(const std::string& file) {
    const std::string json = run("gdalinfo -json " + quote(file)).first;
    std::array<double, 4> box = {1e9, -1e9, -1e9, 1e9};
    const std::size_t at = json.find("\"wgs84Extent\"");
    const std::size_t open = json.find("\"coordinates\"", at);
    const std::size_t close = json.find("}", open);
    if (at == std::string::npos || open == std::string::npos || close == std::string::npos) return box;
    std::string text = json.substr(open + 14, close - open - 14);
    for (char& c : text)
        if (c == '[' || c == ']' || c == ',' || c == ':') c = ' ';
    std::istringstream numbers(text);
    double lon, lat;
    while (numbers >> lon >> lat) {
        box[0] = std::min(box[0], lon);
        box[2] = std::max(box[2], lon);
        box[1] = std::max(box[1], lat);
        box[3] = std::min(box[3], lat);
    }
    return box;
}

// Reads a binary PPM (P6) as written by gdal_translate -of PNM: width, height, RGB bytes.
struct Ppm {
    int width = 0, height = 0;
    std::string rgb;
};
inline Ppm gdalAsPpm(const std::string& file, const std::string& options, const std::string& scratch) {
    run("gdal_translate -q -of PNM " + options + " " + quote(file) + " " + quote(scratch));
    Ppm ppm;
    std::ifstream in(scratch, std::ios::binary);
    std::string magic;
    int maxValue = 0;
    in >> magic >> ppm.width >> ppm.height >> maxValue;
    in.get();
    ppm.rgb.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return ppm;
}

// The engine on its null device with the TIFF loader registered.
class Engine {
public:
    Engine() {
        irr::SIrrlichtCreationParameters p;
        p.DriverType = irr::video::EDT_NULL;
        p.LoggingLevel = irr::ELL_ERROR;
        device = irr::createDeviceEx(p);
        if (device) {
            auto* loader = new TIFFImageLoader(device->getVideoDriver());
            device->getVideoDriver()->addExternalImageLoader(loader);
            loader->drop();
        }
    }
    ~Engine() {
        if (device) device->drop();
    }
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    irr::video::IVideoDriver* driver() const { return device->getVideoDriver(); }
    irr::IrrlichtDevice* device = nullptr;
};

// The built program: tests live one folder below the build folder, the program in it.
inline std::string builtChartImport() {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return "";
    const fs::path program = self.parent_path().parent_path() / "chartimport";
    return fs::exists(program) ? program.string() : "";
}

// Regular files below a folder, as paths relative to it, sorted.
inline std::vector<std::string> filesBelow(const std::string& folder) {
    namespace fs = std::filesystem;
    std::vector<std::string> out;
    std::error_code ec;
    if (!fs::exists(folder, ec)) return out;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file()) out.push_back(fs::relative(e.path(), folder).string());
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace cikit
