// Reading and writing a settings file of about 7,700 lines (640 sections of 10 pairs, the size of
// a full configuration with many panels). Peer: a plain std::getline loop that splits each line
// at "=" into a map, and a plain ostream writer: the least any key=value reader or writer does,
// without escaping, comments or merging.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>

#include "common/IniFile.h"

namespace {

// Fills an IniFile and returns its own serialised text, so the parsers read what the program's
// writer produces. The numbers vary with s: section Panel30 gets FactoryIndex 7 (30 % 23), Page 2
// (30 % 7) and Source sensor:1110 (30 * 37).
std::string makeSettingsText() {
    IniFile ini;
    for (int s = 0; s < 640; ++s) {
        const std::string section = "Panel" + std::to_string(s);
        ini.set(section, "FactoryIndex", std::to_string(s % 23));
        ini.set(section, "Page", std::to_string(s % 7));
        ini.set(section, "ViewPortSX", "0.0625");
        ini.set(section, "ViewPortSY", "0.333333");
        ini.set(section, "ViewPortTX", "0.9375");
        ini.set(section, "ViewPortTY", "1");
        ini.set(section, "Title", "Engine monitor " + std::to_string(s));
        ini.set(section, "Source", "sensor:" + std::to_string(s * 37));
        ini.set(section, "Visible", "1");
        ini.set(section, "Colour", "255,128,0,255");
    }
    return ini.toString();
}

const std::string& settingsText() {
    // Built on the first call and kept until exit, so callers can hold the reference, and the
    // benchmarks fetch it before their timed loops.
    static const std::string text = makeSettingsText();
    return text;
}

void BM_IniParse(benchmark::State& state) {
    const std::string& text = settingsText();
    for (auto _ : state) {
        // A new object on each pass, so every parse starts empty; its construction and destruction
        // are timed too, as the maps are in the peer.
        IniFile ini;
        ini.setFromString(text.c_str());
        benchmark::DoNotOptimize(ini);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_IniParse);

void BM_PeerGetlineParse(benchmark::State& state) {
    const std::string& text = settingsText();
    for (auto _ : state) {
        std::map<std::string, std::map<std::string, std::string>> sections;
        std::istringstream in(text);
        std::string line, section;
        while (std::getline(in, line)) {
            if (line.empty()) continue;
            if (line[0] == '[') {
                // The closing bracket's index less one is the name's length: in "[Panel12]" it is
                // at 8, giving the 7 characters "Panel12".
                section = line.substr(1, line.find(']') - 1);
                continue;
            }
            // Only the first "=" splits the line, so later ones stay in the value; spaces around
            // it are kept on both sides.
            const size_t eq = line.find('=');
            if (eq == std::string::npos) continue;
            // A repeated key takes its last value; pairs ahead of the first header go under the
            // empty section name.
            sections[section][line.substr(0, eq)] = line.substr(eq + 1);
        }
        benchmark::DoNotOptimize(sections);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_PeerGetlineParse);

void BM_IniWrite(benchmark::State& state) {
    IniFile ini;
    // Parsed once before the loop, so only the building and freeing of the text are timed.
    ini.setFromString(settingsText().c_str());
    for (auto _ : state) benchmark::DoNotOptimize(ini.toString());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * settingsText().size()));
}
BENCHMARK(BM_IniWrite);

void BM_PeerStreamWrite(benchmark::State& state) {
    std::map<std::string, std::map<std::string, std::string>> sections;
    IniFile parsed;
    parsed.setFromString(settingsText().c_str());
    // The count and names must match those in makeSettingsText, since the sections are fetched by
    // name.
    for (int s = 0; s < 640; ++s) {
        const std::string name = "Panel" + std::to_string(s);
        sections[name] = parsed.getSection(name);
    }
    for (auto _ : state) {
        std::ostringstream out;
        for (const auto& [name, pairs] : sections) {
            out << '[' << name << "]\n";
            for (const auto& [key, value] : pairs) out << key << " = " << value << '\n';
            out << '\n';
        }
        benchmark::DoNotOptimize(out.str());
    }
    // Counts the size of the shared text, not of this output, so both writers' rates rest on the
    // same byte count.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * settingsText().size()));
}
BENCHMARK(BM_PeerStreamWrite);

// The whole save: temporary file, write, sync and rename.
void BM_IniSave(benchmark::State& state) {
    IniFile ini;
    ini.setFromString(settingsText().c_str());
    // A writable array, because mkdtemp replaces the X characters in place.
    char folder[] = "/tmp/vantora-bench-XXXXXX";
    if (::mkdtemp(folder) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string path = std::string(folder) + "/config.ini";
    // Each pass saves to the same path, so after the first success the file already exists.
    for (auto _ : state)
        if (!ini.save(path)) state.SkipWithError("save failed");
    // The file goes first: rmdir removes only an empty folder.
    std::remove(path.c_str());
    ::rmdir(folder);
}
BENCHMARK(BM_IniSave)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
