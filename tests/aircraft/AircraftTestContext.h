/*
 * Gives the code under test a Context it can ask for paths, button sizes and a screen. The
 * constructor points the inherited screen pointer at the context's own recorder, so requests made
 * through it end up in screenRecord, where a test reads them back. Paths are resolved below the
 * folder the test passes in, except for absolute ones and those under media/.
 */
#pragma once
// A Context on the null device for the aircraft and logbook tests: paths below a folder, fixed
// button sizes, and a screen that records what it is asked.
#include <irrlicht.h>

#include <string>
#include <vector>

#include "core/Context.h"
#include "core/IScreenServices.h"
#include "TestPaths.h"

// What the manager asks of the screen above it, recorded.
struct RecordingScreen : IScreenServices {
    // Each wide character is cut to a char, so plain ASCII text compares as expected but other
    // characters do not survive. Both overloads append to messages and colours together, so the
    // same index in both belongs to one call.
    void setMessage(void*, std::wstring text, MESSAGECOLOR colour, int) override {
        messages.push_back(std::string(text.begin(), text.end()));
        colours.push_back(colour);
    }
    void setMessage(void*, std::string text, MESSAGECOLOR colour, int) override {
        messages.push_back(text);
        colours.push_back(colour);
    }
    void removeMessage(void*) override {}
    bool getMessagesHidden() const override { return hidden; }
    void setMessagesHidden(bool h) override { hidden = h; }
    void Render() override {}
    void RenderAfterGUI() override {}
    void processEvent(const irr::SEvent&) override {}
    void updateSensors() override {}
    void OnSensorChanged() override {}
    void showHelpPage(const std::string& page) override { helpPages.push_back(page); }
    void reloadPanelLayout() override { ++reloads; }
    std::vector<std::string> messages;
    std::vector<MESSAGECOLOR> colours;
    std::vector<std::string> helpPages;
    int reloads = 0;
    bool hidden = false;
};

class AircraftTestContext : public Context {
public:
    AircraftTestContext(irr::IrrlichtDevice* device, std::string folder) : Context(device), folder(std::move(folder)) {
        recommendedButtonWidth = 140;
        recommendedButtonHeight = 50;
        screen = &screenRecord;
    }
    // Members are destroyed before the base class, so screenRecord is already gone when ~Context
    // runs. Clearing the pointer keeps the base from seeing a dangling one.
    ~AircraftTestContext() override { screen = nullptr; }
    // With the folder "/tmp/t", "a.ini" becomes "/tmp/t/a.ini" and "/x/a.ini" stays as it is.
    std::string getPath(const std::string& relative) override {
        if (!relative.empty() && relative[0] == '/') return relative;
        // The program's screens and pages come from the source tree.
        if (relative.rfind("media/", 0) == 0) return testpaths::sourceDir() + "/" + relative;
        return folder + "/" + relative;
    }
    FlexibleFont* getFlexibleFont() override { return nullptr; }
    void reloadAllSettings(IniFile*, bool) override {}
    void OnMustFreeMemory() override {}
    const IKnobSettings* getKnobSettings() const override { return nullptr; }
    const IDownloadIndicator* getDownloadIndicator() const override { return nullptr; }
    ITerrainSource* getTerrainSource() const override { return nullptr; }
    RecordingScreen screenRecord;

protected:
    void updateBackgroundWork() override {}
    void onScreenChanged(IniFile*) override {}
    void onChartStyleChanged() override {}
    std::string accountName() const override { return std::string(); }

private:
    std::string folder;
};

