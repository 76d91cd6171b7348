#pragma once
// Golden records from tests/chart/record_encoder.py and elements made through the factories.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <memory>
#include <string>

#include "chart/ChartElementFactories.h"
#include "chart/IChartElement.h"
#include "TempDir.h"
#include "TestPaths.h"

namespace elementkit {

// The record (type tag first) that the Python encoder packs under this name. The encoder runs
// once per test program: its start costs far more than packing all records.
inline std::string golden(const std::string& name) {
    static const std::map<std::string, std::string> all = [] {
        const std::string command = "python3 -S -B -c \"import sys; sys.path.insert(0, '" + testpaths::sourceDir() +
                                    "/tests/chart'); import record_encoder as r; "
                                    "[print(n, r.GOLDEN[n]().hex()) for n in sorted(r.GOLDEN)]\"";
        std::map<std::string, std::string> records;
        FILE* pipe = popen(command.c_str(), "r");
        if (pipe == nullptr) return records;
        std::string text;
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
        pclose(pipe);
        std::istringstream lines(text);
        std::string key, hex;
        while (lines >> key >> hex) {
            std::string bytes;
            for (size_t i = 0; i + 1 < hex.size(); i += 2)
                bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
            records[key] = bytes;
        }
        return records;
    }();
    const auto it = all.find(name);
    EXPECT_TRUE(it != all.end()) << "no golden record " << name;
    return it != all.end() ? it->second : std::string();
}

inline int typeTag(const std::string& record) {
    int32_t t = -1;
    if (record.size() >= 4) std::memcpy(&t, record.data(), 4);
    return t;
}

inline std::unique_ptr<IChartElement> create(int type) {
    for (const ChartElementFactoryEntry& entry : chartElementFactoryTable()) {
        if (entry.type != type) continue;
        const std::unique_ptr<IChartElementFactory> factory(entry.make(nullptr));
        return std::unique_ptr<IChartElement>(factory->Create(nullptr));
    }
    return nullptr;
}

// The element of a whole record, or null when it does not read.
inline std::unique_ptr<IChartElement> read(const std::string& record) {
    std::unique_ptr<IChartElement> e = create(typeTag(record));
    if (!e) return e;
    unsigned offset = 4;
    if (!e->readRecord(record.data(), offset, static_cast<unsigned>(record.size())) || offset != record.size())
        return nullptr;
    return e;
}

template <typename T>
std::unique_ptr<T> readAs(const std::string& record) {
    std::unique_ptr<IChartElement> e = read(record);
    T* t = dynamic_cast<T*>(e.get());
    if (t != nullptr) e.release();
    return std::unique_ptr<T>(t);
}

// The record an element writes (type tag included).
inline std::string written(IChartElement& e) {
    TempDir dir;
    const std::string path = dir / "r.dat";
    {
        std::ofstream out(path, std::ios::binary);
        e.write(out);
    }
    return TempDir::read(path);
}

inline std::string staticBytes(IChartElement& e) {
    char b[3] = {9, 9, 9};
    e.writeStaticData(b);
    return std::string(b, 3);
}

}  // namespace elementkit
