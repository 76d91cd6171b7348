#pragma once
// A program context over a given engine device with no managers: its paths lie below a test
// folder, and the answer of its per-frame work (the screen-change state) is the test's.
#include <functional>
#include <string>

#include "core/Context.h"

class FolderContext : public Context {
public:
    FolderContext(irr::IrrlichtDevice* device, std::string folder) : Context(device), folder(std::move(folder)) {}
    std::string getPath(const std::string& relative) override { return folder + "/" + relative; }
    FlexibleFont* getFlexibleFont() override { return nullptr; }
    void reloadAllSettings(IniFile*, bool) override {}
    void OnMustFreeMemory() override {}
    const IKnobSettings* getKnobSettings() const override { return nullptr; }
    const IDownloadIndicator* getDownloadIndicator() const override { return nullptr; }
    ITerrainSource* getTerrainSource() const override { return nullptr; }
    int runModalFrameWork() override {
        ++frameWorkCalls;
        if (onFrameWork) onFrameWork();
        return frameWorkAnswer;
    }

    std::string folder;
    // Runs in every frame work: the one place a test acts between passes of a screen's loop.
    std::function<void()> onFrameWork;
    int frameWorkAnswer = 0;
    int frameWorkCalls = 0;

protected:
    void updateBackgroundWork() override {}
    void onScreenChanged(IniFile*) override {}
    void onChartStyleChanged() override {}
    std::string accountName() const override { return std::string(); }
};
