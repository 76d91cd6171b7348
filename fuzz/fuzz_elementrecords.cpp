// Element records come with installed chart data, element settings files from the pilot or from
// other programs. The first byte picks the input: 0-9 the record reader of that element type, 10-19
// the settings form of type (byte - 10), larger values the same modulo 20. The rest is the record
// or the settings text. Elements are made through the factories, so every kind that has a class
// is covered; a kind without one is skipped.
//
// A record must be read without going past it; one that is taken must write itself back to the
// same bytes and read back to the same element. Whatever was read must answer every text
// operation, and its settings form must settle after one save and load.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "FuzzScratch.h"
#include "chart/ChartElementFactories.h"
#include "chart/IChartElement.h"
#include "common/IniFile.h"
#include "common/UnitConverter.h"

namespace {
std::string written(IChartElement& e) {
    static const std::string path = fuzzscratch::removedAtExit("/tmp/vantora-fuzz-records-" + std::to_string(getpid()));
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        e.write(out);
    }
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::unique_ptr<IChartElement> make(int type) {
    static const struct Factories {
        Factories() { makeChartElementFactories(nullptr, byType); }
        ~Factories() { deleteChartElementFactories(byType); }
        IChartElementFactory* byType[kChartElementFactoryCount] = {};
    } factories;
    return std::unique_ptr<IChartElement>(factories.byType[type]->Create(nullptr));
}

std::string iniText(IChartElement& e) {
    IniFile ini;
    e.writeToIni(&ini);
    return ini.toString();
}

// Every text the map, the details panel and the search ask for.
void answerEverything(IChartElement& e, int type) {
    static units::UnitConverter aviation(true), metric(false);
    if (e.getType() != type) std::abort();
    char bytes[3];
    e.writeStaticData(bytes);
    if ((bytes[0] & 0x3F) != type || (bytes[0] & 0xC0) != 0) std::abort();
    for (units::UnitConverter* c : {&aviation, &metric}) {
        e.getIndicatedLabel(true, c);
        e.getIndicatedLabel(false, c);
        e.createAML(c, " color=\"1\"");
    }
    e.getNavFrequencies();
    e.getComFrequencies();
    e.getRemarks();
    e.getPosition();
    e.createDescriptionString();
    const int names = e.getTrieInsertionNameCount();
    for (int i = 0; i < names && i < 10000; ++i) e.getTrieInsertionName(i);
    const int points = e.getAreaDefiningPointCount();
    for (int i = 0; i < points && i < 2000000; ++i) e.getAreaDefiningPoint(i);
}

// Saved and loaded twice, the second round changes nothing; the record written after a load
// reads back to the same bytes.
// Airports unite frequency groups of one name and drop empty ones, airspaces keep their
// exclusion flag as a bool: their records settle after one read instead of at once.
bool normalisesOnRead(int type) {
    return type == IChartElement::AIRPORT || type == IChartElement::AIRSPACE;
}

void settles(IChartElement& e, int type) {
    IniFile first;
    e.writeToIni(&first);
    std::unique_ptr<IChartElement> once = make(type);
    once->setFromIni(&first);
    std::unique_ptr<IChartElement> twice = make(type);
    IniFile second;
    once->writeToIni(&second);
    twice->setFromIni(&second);
    if (iniText(*twice) != iniText(*once)) std::abort();

    // The record of what the form gave reads back; it settles at once, or after one read for
    // the kinds that normalise what they read.
    std::string bytes = written(*once).substr(4);
    for (int round = 0; round < 2; ++round) {
        std::unique_ptr<IChartElement> again = make(type);
        unsigned offset = 0;
        if (!again->readRecord(bytes.data(), offset, static_cast<unsigned>(bytes.size())) || offset != bytes.size())
            std::abort();
        const std::string back = written(*again).substr(4);
        if (back == bytes) return;
        if (round == 1 || !normalisesOnRead(type)) std::abort();
        bytes = back;
    }
}

void record(int type, const uint8_t* data, size_t size) {
    // An exact copy, so the address sanitizer sees a read one byte past the record.
    const std::vector<char> record(data, data + size);
    std::unique_ptr<IChartElement> e = make(type);
    if (!e) return;
    unsigned offset = 0;
    const unsigned n = static_cast<unsigned>(record.size());
    const bool ok = e->readRecord(record.data(), offset, n);
    if (offset > n) std::abort();
    if (!ok) return;
    const std::string bytes = written(*e).substr(4);
    const std::string taken(record.data(), offset);
    // Written back (byte for byte where the kind keeps what it read) and read back to the same
    // element.
    std::unique_ptr<IChartElement> again = make(type);
    unsigned offset2 = 0;
    if (!again->readRecord(bytes.data(), offset2, static_cast<unsigned>(bytes.size())) || offset2 != bytes.size())
        std::abort();
    if (written(*again) != written(*e)) std::abort();
    if (!normalisesOnRead(type) && bytes != taken) std::abort();
    answerEverything(*e, type);
    settles(*e, type);
}

void settingsText(int type, const uint8_t* data, size_t size) {
    std::unique_ptr<IChartElement> e = make(type);
    if (!e) return;
    const std::string text(reinterpret_cast<const char*>(data), size);  // NUL-terminated by c_str
    IniFile ini;
    ini.setFromString(text.c_str());
    e->setFromIni(&ini);
    answerEverything(*e, type);
    settles(*e, type);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const int pick = data[0] % 20;
    if (pick < 10)
        record(pick, data + 1, size - 1);
    else
        settingsText(pick - 10, data + 1, size - 1);
    return 0;
}
