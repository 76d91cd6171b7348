#pragma once
// A flight plan's surroundings for the manager's tests: a screen that records its messages and
// hands out the chart, a chart of a few elements with its vicinity query, and default sensors
// the test fills.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../sensors/FakeSensors.h"
#include "ChartTestContext.h"
#include "NullChart.h"
#include "TempDir.h"
#include "common/IniFile.h"
#include "common/mathUtils.h"
#include "core/IScreenServices.h"
#include "sensors/ISensorDataFactory.h"
#include "sensors/SensorManager.h"

namespace plantestkit {

class ElementsChart : public NullChart {
public:
    IChartElement* getChartElement(int id) override {
        const auto found = elements.find(id);
        return found == elements.end() ? nullptr : found->second.get();
    }
    std::list<int> findChartElementsInVicinity(ChartPosition centre, double radiusNM, bool, bool) override {
        std::list<int> ids;
        for (const auto& entry : elements)
            if (calcDistance2(entry.second->getPosition(), centre) <= radiusNM * 1852.0) ids.push_back(entry.first);
        return ids;
    }
    std::map<int, std::unique_ptr<IChartElement>> elements;
};

class RecordingScreen : public IScreenServices {
public:
    struct Message {
        std::wstring text;
        MESSAGECOLOR colour;
        int durationMs;
    };
    void setMessage(void* owner, std::wstring text, MESSAGECOLOR colour, int durationMs) override {
        messages.push_back({owner, {text, colour, durationMs}});
        shown[owner] = text;
    }
    void setMessage(void* owner, std::string text, MESSAGECOLOR colour, int durationMs) override {
        setMessage(owner, std::wstring(text.begin(), text.end()), colour, durationMs);
    }
    void removeMessage(void* owner) override { shown.erase(owner); }
    bool getMessagesHidden() const override { return false; }
    void setMessagesHidden(bool) override {}
    void Render() override {}
    void RenderAfterGUI() override {}
    void processEvent(const irr::SEvent&) override {}
    void updateSensors() override {}
    void OnSensorChanged() override {}
    void showHelpPage(const std::string&) override {}
    void OnProcedureChanged() override { ++changes; }
    void OnProcedureNodesDelete() override { ++nodeDeletes; }
    IChart* getChartContainer() override { return chart; }
    // The texts set since the last call that start with the prefix.
    std::vector<std::wstring> take(const std::wstring& prefix) {
        std::vector<std::wstring> found;
        for (const auto& m : messages)
            if (m.second.text.compare(0, prefix.size(), prefix) == 0) found.push_back(m.second.text);
        messages.clear();
        return found;
    }
    // The texts held now that start with the prefix.
    std::vector<std::wstring> shownStartingWith(const std::wstring& prefix) const {
        std::vector<std::wstring> found;
        for (const auto& m : shown)
            if (m.second.compare(0, prefix.size(), prefix) == 0) found.push_back(m.second);
        return found;
    }
    // Every message set, in order (take empties it).
    std::vector<std::pair<void*, Message>> messages;
    // What the screen holds: one text per owner, until the owner removes it.
    std::map<void*, std::wstring> shown;
    IChart* chart = nullptr;
    int changes = 0;
    int nodeDeletes = 0;
};

// The default sensors of the context: one scripted sensor, the default of the types given.
struct Sensors {
    explicit Sensors(Context* context) : context(context) {
        registerSensorDataFactories(&manager);
        manager.addSensorFactory(factory);
        context->sensorManager = &manager;
    }
    ~Sensors() { context->sensorManager = nullptr; }
    Sensors(const Sensors&) = delete;
    Sensors& operator=(const Sensors&) = delete;
    FakeSensor* load(const std::vector<ISensorData::Type>& types) {
        auto* sensor = new FakeSensor("aircraft");
        std::string text = "SensorCount = 2\n";
        for (ISensorData::Type type : types) text += "D" + std::to_string(type) + " = 1\n";
        text += "[S1]\nFactoryIndex = 0\n";
        factory->pending.push_back(sensor);
        IniFile ini;
        ini.setFromString(text.c_str());
        manager.loadSensorSettingsFromIni(&ini, false);
        return sensor;
    }
    Context* context;
    TempDir scratch;
    SensorManager manager{nullptr, scratch / "power_supply/"};
    ScriptedSensorFactory* factory = new ScriptedSensorFactory();
};

}  // namespace plantestkit
