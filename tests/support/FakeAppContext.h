#pragma once
// The least of the application a GUI-layer or common test needs: the engine device, fixed button
// sizes, and paths handed back unchanged (or below a given folder).
#include <functional>
#include <string>

#include "common/ICommonAppContext.h"

class FakeAppContext : public ICommonAppContext {
public:
    explicit FakeAppContext(irr::IrrlichtDevice* device, std::string folder = "")
        : device_(device), folder_(std::move(folder)) {}
    IMultiEventReceiver* getEventReceiver() override { return nullptr; }
    Drawer2D* getDrawer() override { return nullptr; }
    irr::IrrlichtDevice* getIrrlichtDevice() override { return device_; }
    FlexibleFont* getFlexibleFont() override { return nullptr; }
    int getRecommendedButtonWidth() override { return 100; }
    int getRecommendedButtonHeight() override { return 40; }
    std::string getPath(const std::string& relative) override {
        return folder_.empty() || (!relative.empty() && relative[0] == '/') ? relative : folder_ + "/" + relative;
    }
    void setSoftInputVisibility(bool) override {}
    void gotoURL(const std::string&) override {}
    // Counts the passes; a test may add work of its own (answer a dialog after some passes).
    int runModalFrameWork() override {
        ++modalFrameWorkCalls;
        if (onModalFrameWork) onModalFrameWork();
        return modalFrameWorkAnswer;
    }

    int modalFrameWorkCalls = 0;
    // What runModalFrameWork answers (the screen-change state).
    int modalFrameWorkAnswer = 0;
    std::function<void()> onModalFrameWork;

private:
    irr::IrrlichtDevice* device_;
    std::string folder_;
};
