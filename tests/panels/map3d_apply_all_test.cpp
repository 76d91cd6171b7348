// "Apply to all" in a 3D view's options window of the default layout: every 3D view's section
// takes the view's options, and the layout is rebuilt while the pressed view is still handling
// its button, which deletes that view (AddressSanitizer checks that nothing touches it after).
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <IGUIButton.h>
#include <IGUICheckBox.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "DemoRun.h"
#include "EngineInput.h"
#include "TempDir.h"
#include "TestPaths.h"
#include "app/AppContext.h"
#include "common/IniFile.h"
#include "map3d/Map3D.h"
#include "panels/PanelManager.h"
#include "tools/seed/DemoReplaySeed.h"

namespace map3dapplyalltest {

irr::SEvent clicked(irr::gui::IGUIElement* caller) {
    irr::SEvent event{};
    event.EventType = irr::EET_GUI_EVENT;
    event.GUIEvent.Caller = caller;
    event.GUIEvent.EventType = irr::gui::EGET_BUTTON_CLICKED;
    return event;
}

std::vector<Map3D*> viewsOf(PanelManager* panels) {
    std::vector<Map3D*> views;
    for (IPanel* panel : panels->getPanels())
        if (auto* view = dynamic_cast<Map3D*>(panel)) views.push_back(view);
    return views;
}

TEST(Map3DApplyAll, EveryViewTakesTheOptionsAndTheLayoutIsRebuilt) {
    TempDir app;
    NullDevice null;
    const std::unique_ptr<AppContext> context = startDemoRun(null.device, app, false, true);
    ASSERT_NE(context, nullptr);
    PanelManager* panels = context->panelManager;
    ASSERT_NE(panels, nullptr);
    const std::vector<Map3D*> before = viewsOf(panels);
    ASSERT_GE(before.size(), 2u) << "the default layout has several 3D views";
    for (Map3D* view : before) ASSERT_TRUE(view->activeFilter.terrain);

    Map3D* pressed = before.front();
    pressed->processEvent(clicked(pressed->settingsButton));
    ASSERT_TRUE(pressed->optionsWindow->isVisible());
    pressed->terrainCheck->setChecked(false);
    pressed->standAloneCheck->setChecked(true);
    void* owner = pressed;
    {
        const ConsoleToFile quiet(app / "output-apply.txt");
        EXPECT_FALSE(pressed->processEvent(clicked(pressed->applyAllButton))) << "the button is consumed";
    }

    // The rebuilt layout's views, every one with the pressed view's options.
    const std::vector<Map3D*> after = viewsOf(panels);
    ASSERT_EQ(after.size(), before.size());
    for (Map3D* view : after) {
        EXPECT_FALSE(view->activeFilter.terrain);
        EXPECT_TRUE(view->activeFilter.standAlone);
        EXPECT_EQ(view->terrainNode, nullptr);
    }
    // Every 3D view's section of the saved configuration, those of the other orientation too.
    IniFile config(app / "data/config.ini");
    int sections = 0;
    const int count = std::atoi(config.get("", "PanelCount").c_str());
    for (int i = 0; i < count; ++i) {
        const std::string section = "P" + std::to_string(i);
        if (config.get(section, "FactoryName") != "3D-Map") continue;
        ++sections;
        EXPECT_EQ(config.get(section, "terrain"), "0") << section;
        EXPECT_EQ(config.get(section, "standAlone"), "1") << section;
    }
    EXPECT_GT(sections, static_cast<int>(before.size()));
    const PanelManager::MessageContent* message = panels->getMessage(owner);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text, L"Changes successfully saved in \"Custom\" profile.");
    // The new layout draws.
    panels->Render();
}

}  // namespace map3dapplyalltest
