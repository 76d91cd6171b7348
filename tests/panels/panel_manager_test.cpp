// The panel manager's messages, frame-rate switch, chart container and factory ownership.
#include <gtest/gtest.h>

#include <string>

#include "ExtendedChart.h"
#include "IPanelFactory.h"
#include "IProgressCallback.h"
#include "IniFile.h"
#include "PanelManager.h"
#include "timing.h"

TEST(PanelManagerMessages, OneMessagePerOwner) {
    ManualClock clock(5000 * 1000);
    ScopedClock useClock(clock);
    PanelManager manager(nullptr);
    int ownerA = 0;
    int ownerB = 0;

    EXPECT_EQ(manager.getMessage(&ownerA), nullptr);
    manager.setMessage(&ownerA, "first", PanelManager::GREEN, 1000);
    manager.setMessage(&ownerB, "other", PanelManager::RED, -1);
    clock.advanceMilliSecs(250);
    manager.setMessage(&ownerA, "H\xC3\xB6he 1500 ft", PanelManager::GREY, 30000);

    EXPECT_EQ(manager.getMessageCount(), 2u);
    const PanelManager::MessageContent* a = manager.getMessage(&ownerA);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->text, L"H\u00f6he 1500 ft");  // UTF-8 in, wide text kept
    EXPECT_EQ(a->colour, PanelManager::GREY);
    EXPECT_EQ(a->duration, 30000);
    EXPECT_EQ(a->start, 5250u);

    const PanelManager::MessageContent* b = manager.getMessage(&ownerB);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->text, L"other");
    EXPECT_EQ(b->colour, PanelManager::RED);
    EXPECT_EQ(b->duration, -1);
    EXPECT_EQ(b->start, 5000u);
}

namespace {
class CountingProgress : public IProgressCallback {
public:
    void nextStep() override { ++steps; }
    int steps = 0;
};
}  // namespace

TEST(PanelManagerLayout, DrawFPSSwitchFromGeneralSettings) {
    struct Case {
        const char* text;
        bool expected;
    };
    const Case cases[] = {{"drawFPS = 1\n", true},
                          {"drawFPS = 0\n", false},
                          {"drawFPS = 7\n", true},
                          {"drawFPS = -1\n", true},
                          {"", false},
                          {"[P1]\ndrawFPS = 1\n", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        IniFile ini;
        ini.setFromString(c.text);
        PanelManager manager(nullptr);
        manager.drawFPS = !c.expected;
        manager.loadPanelSettingsFromIni(&ini, nullptr, false, true);
        EXPECT_EQ(manager.drawFPS, c.expected);
    }
}

TEST(PanelManagerLayout, LoadCreatesChartAndReportsProgressOnlyWithCallback) {
    IniFile ini;
    PanelManager manager(nullptr);
    EXPECT_EQ(manager.getChart(), nullptr);
    EXPECT_EQ(manager.getTerrainManager(), nullptr);

    CountingProgress progress;
    manager.loadPanelSettingsFromIni(&ini, &progress, true, false);
    ExtendedChart* chart = manager.getChart();
    ASSERT_NE(chart, nullptr);
    EXPECT_GE(progress.steps, 1);

    // A reload keeps the chart container unless it was unloaded with it.
    const int stepsAtStartup = progress.steps;
    manager.unload(false);
    manager.loadPanelSettingsFromIni(&ini, nullptr, false, true);
    EXPECT_EQ(manager.getChart(), chart);
    EXPECT_EQ(progress.steps, stepsAtStartup);
    manager.OnMustFreeMemory();

    manager.unload(true);
    EXPECT_EQ(manager.getChart(), nullptr);
    manager.OnMustFreeMemory();
}

namespace {
class NamedFactory : public IPanelFactory {
public:
    NamedFactory(const char* name, int* destroyed) : IPanelFactory(nullptr), name(name), destroyed(destroyed) {}
    ~NamedFactory() override { ++*destroyed; }
    std::string getName() override { return name; }

private:
    std::string name;
    int* destroyed;
};
}  // namespace

TEST(PanelManagerFactories, KeptInFactoryIndexOrderAndDeletedWithManager) {
    int destroyed = 0;
    {
        PanelManager manager(nullptr);
        manager.addPanelFactory(new NamedFactory("AttitudeIndicator", &destroyed));
        manager.addPanelFactory(new NamedFactory("TurnCoordinator", &destroyed));
        manager.addPanelFactory(new NamedFactory("2D-Map", &destroyed));
        ASSERT_EQ(manager.getPanelFactories().size(), 3u);
        EXPECT_EQ(manager.getPanelFactories()[2]->getName(), "2D-Map");
    }
    EXPECT_EQ(destroyed, 3);
}
