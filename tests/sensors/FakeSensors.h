#pragma once
// Scripted sensors, sensor kinds and forwarders for the sensor manager's tests: each writes what
// happens to it into a shared event log, so the order of calls shows.
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "fusion/ISensor.h"
#include "fusion/ISensorData.h"
#include "sensors/ISensorFactory.h"
#include "sensors/ISensorForwarder.h"
#include "common/IniFile.h"

using EventLog = std::vector<std::string>;

// A sensor holding the records it was given (owned), with scripted answers.
class FakeSensor : public ISensor {
public:
    explicit FakeSensor(std::string name, EventLog* log = nullptr) : name(std::move(name)), log(log) {}
    ~FakeSensor() override {
        for (auto& entry : records) delete entry.second;
        note("deleted:" + name);
    }
    FakeSensor(const FakeSensor&) = delete;
    FakeSensor& operator=(const FakeSensor&) = delete;

    // Takes the record; the sensor then supports its type.
    template <class Record>
    Record* add(Record* record) {
        delete records[record->getType()];
        records[record->getType()] = record;
        return record;
    }
    // Supports the type but has no record of it.
    void supportWithoutRecord(ISensorData::Type type) { records[type] = nullptr; }

    std::string getName() override { return name; }
    bool Update() override {
        note("update:" + name);
        return updateResult;
    }
    bool lastTimeUpdated(ISensorData::Type) override { return updateResult; }
    ISensorData* getData(ISensorData::Type type) override {
        const auto found = records.find(type);
        return found == records.end() ? nullptr : found->second;
    }
    bool isDataTypeSupported(ISensorData::Type type) override { return records.count(type) != 0; }
    std::vector<ISensorData::Type> getSupportedDataTypes() override {
        std::vector<ISensorData::Type> types;
        for (const auto& entry : records) types.push_back(entry.first);
        return types;
    }
    WarningLevel getWarning(ISensorData::Type type) override {
        const auto found = warnings.find(type);
        return found == warnings.end() ? GOOD : found->second;
    }
    // Its records while it is not silent.
    bool hasCurrentData(ISensorData::Type type) override {
        return !silent && silentTypes.count(type) == 0 && getData(type) != nullptr;
    }
    std::string getSensorDetails() override { return details; }
    bool OnWarningLampClick() override {
        note("lamp:" + name);
        return handlesLamp;
    }
    void OnShutdown() override { note("shutdown:" + name); }
    void OnScreenChanged() override { note("screen:" + name); }

    std::string name;
    EventLog* log;
    bool updateResult = false;
    bool handlesLamp = false;
    // A receiver gone silent by its own rule: its records stay, none is current (or none of
    // these types).
    bool silent = false;
    std::set<ISensorData::Type> silentTypes;
    std::string details = "-";
    std::map<ISensorData::Type, WarningLevel> warnings;
    std::map<ISensorData::Type, ISensorData*> records;

private:
    void note(const std::string& event) {
        if (log) log->push_back(event);
    }
};

// A sensor kind that hands out the sensors a test prepared (in order) and notes the sections it
// was given; with nothing left it creates nothing, like a kind that is not built yet.
class ScriptedSensorFactory : public ISensorFactory {
public:
    explicit ScriptedSensorFactory(std::string name = "scripted") : name(std::move(name)) {}
    ~ScriptedSensorFactory() override {
        for (ISensor* sensor : pending) delete sensor;
    }
    void loadSetupFromIni(IniFile*, std::string section) override { sections.push_back(section); }
    bool setup(IniFile*, std::string) override { return false; }
    ISensor* Create() override {
        if (pending.empty()) return nullptr;
        ISensor* next = pending.front();
        pending.erase(pending.begin());
        return next;
    }
    std::string getName() override { return name; }
    std::vector<ISensorData::Type> getSupportedDataTypes() override { return {}; }
    bool isDataTypeSupported(ISensorData::Type) override { return false; }

    std::string name;
    std::vector<ISensor*> pending;
    std::vector<std::string> sections;
};

class FakeForwarder : public ISensorForwarder {
public:
    FakeForwarder(std::string name, EventLog* log) : name(std::move(name)), log(log) {}
    ~FakeForwarder() override {
        if (log) log->push_back("deleted:" + name);
    }
    void forward(ISensor* sensor, const std::vector<ISensorData::Type>& renewed) override {
        if (log) log->push_back(name + ":" + sensor->getName());
        lastRenewed = renewed;
    }
    void setForwardPeriod(int) override {}
    std::string getName() override { return name; }
    void setPause(bool pause) override {
        if (log) log->push_back(name + (pause ? ":paused" : ":running"));
    }

    std::string name;
    EventLog* log;
    // The list handed with the latest forward.
    std::vector<ISensorData::Type> lastRenewed;
};

// A forwarder kind: it can be restored from a section whose "target" key is set, and stores its
// target when storing is on (a recorder never stores).
class FakeForwarderFactory : public ISensorForwarderFactory {
public:
    FakeForwarderFactory(std::string name, bool stores, EventLog* log)
        : name(std::move(name)), stores(stores), log(log) {}
    bool setup() override { return true; }
    bool loadSetupFromIni(IniFile* ini, std::string section) override {
        target = ini->get(section, "target");
        return !target.empty();
    }
    bool saveSetupToIni(IniFile* ini, std::string section) override {
        if (!stores) return false;
        ini->set(section, "target", target);
        return true;
    }
    ISensorForwarder* Create() override { return new FakeForwarder(name + "(" + target + ")", log); }
    std::string getName() override { return name; }

    std::string name;
    bool stores;
    EventLog* log;
    std::string target;
};
