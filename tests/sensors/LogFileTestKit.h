#pragma once
// Shared by the recorder and replay tests: a sensor whose records the test sets, and a builder
// of recording bytes, so damaged files can be made byte by byte.
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fusion/ISensor.h"
#include "fusion/SensorData.h"

// A sensor that reports what the test put into it.
class ScriptedSensor : public ISensor {
public:
    std::string getName() override { return "scripted"; }
    bool Update() override { return true; }
    bool lastTimeUpdated(ISensorData::Type type) override { return updated[type]; }
    ISensorData* getData(ISensorData::Type type) override {
        auto it = records.find(type);
        return it == records.end() ? nullptr : it->second.get();
    }
    bool isDataTypeSupported(ISensorData::Type type) override { return records.count(type) != 0; }
    std::vector<ISensorData::Type> getSupportedDataTypes() override {
        std::vector<ISensorData::Type> types;
        for (auto& entry : records) types.push_back(entry.first);
        return types;
    }
    WarningLevel getWarning(ISensorData::Type) override { return GOOD; }

    template <class T>
    T* add(ISensorData::Type type) {
        T* record = new T();
        records[type].reset(record);
        return record;
    }
    void markAll(bool value) {
        for (auto& entry : records) updated[entry.first] = value;
    }

    std::map<ISensorData::Type, std::unique_ptr<ISensorData>> records;
    bool updated[ISensorData::TYPE_COUNT] = {};
};

// Recording bytes, little-endian, written in the order the calls are made.
class RecordingBytes {
public:
    RecordingBytes& u32(uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
        return *this;
    }
    RecordingBytes& i32(int32_t v) { return u32(static_cast<uint32_t>(v)); }
    RecordingBytes& raw(const void* data, size_t size) {
        bytes.append(static_cast<const char*>(data), size);
        return *this;
    }
    // Version, index offset, then the type list.
    RecordingBytes& header(int32_t version, uint32_t indexOffset, const std::vector<int32_t>& types) {
        i32(version).u32(indexOffset).i32(static_cast<int32_t>(types.size()));
        for (int32_t t : types) i32(t);
        return *this;
    }
    RecordingBytes& recorderHeader() {
        std::vector<int32_t> types;
        for (int t = 0; t < ISensorData::TYPE_COUNT; ++t) types.push_back(t);
        return header(1, 0, types);
    }
    // One record holding the serialized form of a record object.
    RecordingBytes& record(uint32_t time, ISensorData& data) {
        int length = 0;
        const void* form = data.serialize(&length);
        u32(time).i32(data.getType()).i32(length);
        return raw(form, static_cast<size_t>(length));
    }
    RecordingBytes& altitude(uint32_t time, double value) {
        Altitude_Data a;
        a.altitude = value;
        a.timeStamp = time;
        return record(time, a);
    }
    RecordingBytes& attitude(uint32_t time, int32_t resetRequest) {
        Attitude_Data a;
        a.resetRequest = resetRequest;
        a.timeStamp = time;
        return record(time, a);
    }
    size_t size() const { return bytes.size(); }

    std::string bytes;
};

inline uint32_t readU32(const std::string& bytes, size_t offset) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[offset + i])) << (8 * i);
    return v;
}
