// Separator lines between panels, drawn in a real window: only inner edges get a line, never the
// screen border or the edge at a menu bar.
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>
#include <gtest/gtest.h>

#include <memory>

#include "CockpitFolder.h"
#include "app/AppContext.h"
#include "GLTestWindow.h"
#include "common/IniFile.h"
#include "panels/PanelManager.h"
#include "TempDir.h"
#include "TestPaths.h"

TEST(PanelSeparatorDrawn, OnlyInnerEdgesGetALine) {
    GLTestWindow win({1280, 720});
    if (!win.ok()) SKIP_OR_FAIL_IN_CI() << GLTestWindow::skipReason();
    win.device()->getLogger()->setLogLevel(irr::ELL_ERROR);
    TempDir app;
    seedCockpitFolder(app, "", testpaths::sourceDir());
    pointUserDataIntoFolder(app);
    auto context = std::make_unique<AppContext>(win.device(), (app / "cockpit").c_str(), false);
    PanelManager& manager = *context->panelManager;
    IniFile empty;
    manager.loadPanelSettingsFromIni(&empty, nullptr, false, false);
    // Landscape 1280 x 720, button height 47: the panel area is rows 0 .. 673.
    ASSERT_EQ(context->recommendedButtonHeight, 47);

    const irr::video::SColor red(255, 255, 0, 0);
    const irr::video::SColor black(255, 0, 0, 0);
    irr::video::IVideoDriver* driver = win.driver();
    driver->beginScene(true, true, black);
    // Full width from the top of the area to row 300: only its bottom edge is inner.
    manager.drawPanelSeperator(irr::core::rect<int>(0, 0, 1280, 300), red);
    // Inside the area on every side: four lines.
    manager.drawPanelSeperator(irr::core::rect<int>(400, 400, 800, 600), red);
    // The whole area: none.
    manager.drawPanelSeperator(irr::core::rect<int>(0, 0, 1280, 673), red);
    win.expectPixels({{"bottom edge of the top panel", 640, 300, red},
                      {"no line on the screen's top row", 640, 0, black},
                      {"no line on the left border", 0, 150, black},
                      {"no line on the right border", 1279, 150, black},
                      {"left edge of the inner panel", 400, 500, red},
                      {"right edge of the inner panel", 800, 500, red},
                      {"top edge of the inner panel", 600, 400, red},
                      {"bottom edge of the inner panel", 600, 600, red},
                      {"inside the inner panel", 600, 500, black},
                      {"no line at the bottom bar", 640, 673, black}});
    driver->endScene();
}
