/*
 * TestContext holds the screen, the flight plan and the chart as members and points the inherited
 * screen and courseSource at them, so code given the context reaches the fakes through the
 * ordinary interfaces and gets the chart from the screen's getChartContainer(). A test presets the
 * public fields, runs the code, then reads what the fakes recorded, such as notices, widths or
 * requests. FakeSource stands apart from the context and is constructed by the test itself.
 */
#pragma once
// The weather manager's surroundings for its tests: a Context on the null device with a chart of
// named airports, a recording screen, a flight plan that answers the corridor search, and a
// METAR/TAF source whose answers the test sets.
#include <irrlicht.h>

#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "NullChart.h"
#include "TestPaths.h"
#include "TestShapeElement.h"
#include "core/Context.h"
#include "core/ICourseSource.h"
#include "core/IScreenServices.h"
#include "weather/FISWebSource.h"
#include "weather/Metar.h"

namespace weatherkit {

// Airports by id; the name search answers the ids whose name begins with the query, in id order.
class FakeChart : public NullChart {
public:
    // An empty label falls back to the name. Adding an id a second time destroys its former
    // element, so pointers obtained from getChartElement() for that id dangle.
    void add(int id, const std::string& name, const std::string& label = "") {
        auto element = std::make_unique<Labelled>(name, label.empty() ? name : label);
        elements[id] = std::move(element);
    }
    // rfind with position 0 can match only at the start of the name. With KBOS and KBOSX added,
    // the query "KBOS" answers both, so a caller wanting one airport must still compare names. An
    // empty query matches every element, up to maximum.
    std::list<int> getMatchingChartElements(std::string query, int maximum) override {
        std::list<int> found;
        for (auto& [id, element] : elements)
            if (static_cast<int>(found.size()) < maximum && element->getTrieInsertionName(0).rfind(query, 0) == 0)
                found.push_back(id);
        return found;
    }
    // The chart keeps ownership; an unknown id gives null.
    IChartElement* getChartElement(int id) override {
        auto it = elements.find(id);
        return it == elements.end() ? nullptr : it->second.get();
    }

private:
    class Labelled : public TestShapeElement {
    public:
        Labelled(const std::string& name, std::string label)
            : TestShapeElement(IChartElement::AIRPORT, {}, name), label(std::move(label)) {}
        std::string getIndicatedLabel(bool, units::UnitConverter*) override { return label; }
        std::string label;
    };
    std::map<int, std::unique_ptr<Labelled>> elements;
};

struct Screen : IScreenServices {
    void setMessage(void*, std::wstring, MESSAGECOLOR, int) override {}
    void setMessage(void*, std::string, MESSAGECOLOR, int) override {}
    void removeMessage(void*) override {}
    bool getMessagesHidden() const override { return hidden; }
    void setMessagesHidden(bool h) override { hidden = h; }
    void Render() override {}
    void RenderAfterGUI() override {}
    void processEvent(const irr::SEvent&) override {}
    void updateSensors() override {}
    void OnSensorChanged() override {}
    void showHelpPage(const std::string&) override {}
    IChart* getChartContainer() override { return chart; }
    void setMenuVisible(bool visible) override { menuVisible = visible; }
    void OnFISDataChanged(bool flag) override { notices.push_back(flag); }
    // Not owned. TestContext sets it to its own chart; a test sets it to null to play a screen
    // without one.
    IChart* chart = nullptr;
    bool hidden = false;
    bool menuVisible = true;
    std::vector<bool> notices;
};

struct FlightPlan : ICourseSource {
    const CourseGuidance* getCurrentGuidance() const override { return nullptr; }
    std::string getCurrentProcedureTargetName() const override { return "---"; }
    // The width is recorded even when the answer is empty: -1 gives no airports but still appears
    // in widths. flagsSet is sticky, so one call with a true flag marks the whole run.
    std::list<int> findAirportsInCorridor(double width, bool a, bool b, bool c, bool d, bool e) override {
        widths.push_back(width);
        flagsSet = flagsSet || a || b || c || d || e;
        return width < 0 ? std::list<int>() : airports;
    }
    std::list<int> airports;
    std::vector<double> widths;
    bool flagsSet = false;
};

class TestContext : public Context {
public:
    // The members are already constructed when this body runs, though declared further down, so
    // their addresses can be stored here.
    TestContext(irr::IrrlichtDevice* device, bool portraitScreen = false) : Context(device) {
        recommendedButtonWidth = 140;
        recommendedButtonHeight = 50;
        portrait = portraitScreen;
        screen = &screenRecord;
        courseSource = &flightPlan;
        screenRecord.chart = &chart;
    }
    // Runs before the members are destroyed and before the base destructor, which would otherwise
    // find pointers to dead objects.
    ~TestContext() override {
        screen = nullptr;
        courseSource = nullptr;
    }
    // Paths that are neither absolute nor below media/ lead to a folder presumed absent, which
    // keeps a test from picking up real settings or data. With guiFolder "/tmp/g", "media/a.png"
    // becomes "/tmp/g/media/a.png".
    std::string getPath(const std::string& relative) override {
        if (!relative.empty() && relative[0] == '/') return relative;
        if (relative.rfind("media/", 0) == 0) return guiFolder.empty() ? testpaths::sourceDir() + "/" + relative
                                                                       : guiFolder + "/" + relative;
        return "/nonexistent/" + relative;
    }
    FlexibleFont* getFlexibleFont() override { return nullptr; }
    void reloadAllSettings(IniFile*, bool) override {}
    void OnMustFreeMemory() override {}
    const IKnobSettings* getKnobSettings() const override { return nullptr; }
    const IDownloadIndicator* getDownloadIndicator() const override { return nullptr; }
    ITerrainSource* getTerrainSource() const override { return nullptr; }

    Screen screenRecord;
    FlightPlan flightPlan;
    FakeChart chart;
    std::string guiFolder;  // "media/..." is read below it when set

protected:
    void updateBackgroundWork() override {}
    void onScreenChanged(IniFile*) override {}
    void onChartStyleChanged() override {}
    std::string accountName() const override { return std::string(); }
};

// A source whose answers the test sets; it records the requests.
class FakeSource : public IFISDataSource {
public:
    // Recorded whether or not the request is accepted.
    bool requestFISData(const std::map<std::string, int>& stations) override {
        requests.push_back(stations);
        return accept;
    }
    // Hands out result once: after a test sets 2, the first call returns 2 and later ones 0 until
    // it is set again.
    int update() override {
        const int r = result;
        result = 0;
        return r;
    }
    const char* getLastErrorMessage() override { return error.c_str(); }
    // The pointers stay owned by reports and die with clear().
    std::list<AMetarTafBase*> getLastMetarTafs() override {
        std::list<AMetarTafBase*> list;
        for (auto& report : reports) list.push_back(report.get());
        return list;
    }
    void clear() override {
        reports.clear();
        ++clears;
    }
    // Queues a report of the text for the next answer.
    void metar(const std::string& text) { reports.emplace_back(new Metar(splitReportText(text))); }
    void taf(const std::string& text) { reports.emplace_back(new Taf(splitReportText(text))); }

    bool accept = true;
    int result = 0;
    std::string error = "Connection error";
    std::vector<std::map<std::string, int>> requests;
    std::vector<std::unique_ptr<AMetarTafBase>> reports;
    int clears = 0;
};

}  // namespace weatherkit
