// The two screen definitions of the map's options window, built by the program's own loader the
// way the map builds them: a window of the definition's ratio over the whole screen and the
// screen inside it. Every element the map looks up exists with the kind the map casts it to,
// everything shows (no check box of the definition hides or disables the others), and no two
// elements overlap or leave the window.
#include <IGUIButton.h>
#include <IGUICheckBox.h>
#include <IGUIComboBox.h>
#include <IGUIEditBox.h>
#include <IGUIElement.h>
#include <IGUIStaticText.h>
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "EngineInput.h"
#include "TestPaths.h"
#include "common/IniFile.h"
#include "gui/GUI.h"
#include "gui/GUIUtils.h"

namespace mapoptionsscreentest {
namespace {

using irr::gui::EGUI_ELEMENT_TYPE;

struct Wanted {
    const char* id;
    EGUI_ELEMENT_TYPE type;
};

// Every element of the options window, with the kind the map handles it as.
const std::vector<Wanted>& wanted() {
    using namespace irr::gui;
    static const std::vector<Wanted> ids = {
        {"toptions", EGUIET_STATIC_TEXT},
        {"cnose", EGUIET_CHECK_BOX},
        {"enose", EGUIET_EDIT_BOX},
        {"cterrain", EGUIET_CHECK_BOX},
        {"clowObstacles", EGUIET_CHECK_BOX},
        {"cchartElements", EGUIET_CHECK_BOX},
        {"cdescriptions", EGUIET_CHECK_BOX},
        {"cprivateAirports", EGUIET_CHECK_BOX},
        {"cheliports", EGUIET_CHECK_BOX},
        {"cglider", EGUIET_CHECK_BOX},
        {"cclosed", EGUIET_CHECK_BOX},
        {"csucceedingProcedures", EGUIET_CHECK_BOX},
        {"clowIFR", EGUIET_CHECK_BOX},
        {"chighIFR", EGUIET_CHECK_BOX},
        {"cairways", EGUIET_CHECK_BOX},
        {"cairspaces", EGUIET_CHECK_BOX},
        {"eairspaces", EGUIET_EDIT_BOX},
        {"cirrelevant", EGUIET_CHECK_BOX},
        {"cmarks", EGUIET_CHECK_BOX},
        {"tbackground", EGUIET_STATIC_TEXT},
        {"cbackground", EGUIET_COMBO_BOX},
        {"boptCancel", EGUIET_BUTTON},
        {"boptHelp", EGUIET_BUTTON},
        {"boptOk", EGUIET_BUTTON},
        {"ttraffic", EGUIET_STATIC_TEXT},
        {"etraffic", EGUIET_EDIT_BOX},
        {"ctaxiways", EGUIET_CHECK_BOX},
        {"chighways", EGUIET_CHECK_BOX},
        {"crailways", EGUIET_CHECK_BOX},
        {"cwater", EGUIET_CHECK_BOX},
        {"ccoastline", EGUIET_CHECK_BOX},
        {"cborder", EGUIET_CHECK_BOX},
        {"cpois", EGUIET_CHECK_BOX},
        {"ccities", EGUIET_CHECK_BOX},
        {"cpeaks", EGUIET_CHECK_BOX},
        {"ttextsize", EGUIET_STATIC_TEXT},
        {"btextsizeminus", EGUIET_BUTTON},
        {"btextsizeplus", EGUIET_BUTTON},
        {"tcurrenttextsize", EGUIET_STATIC_TEXT},
        {"bapplyall", EGUIET_BUTTON},
    };
    return ids;
}

// The element section with the Id, or "" when none has it.
std::string sectionOf(IniFile& definition, const std::string& id) {
    for (size_t i = 0; i < wanted().size(); ++i) {
        const std::string section = "E" + std::to_string(i);
        if (definition.get(section, "Id") == id) return section;
    }
    return "";
}

struct Screen {
    const char* file;
    irr::u32 width, height;
};

void PrintTo(const Screen& s, std::ostream* out) {
    *out << s.file;
}

class MapOptionsScreen : public testing::TestWithParam<Screen> {};

TEST_P(MapOptionsScreen, HoldsEveryElementTheMapUsesLaidOutCleanly) {
    const Screen s = GetParam();
    NullDevice null(irr::core::dimension2d<irr::u32>(s.width, s.height));
    ASSERT_NE(null.device, nullptr);
    IniFile definition;
    readIniWithAssetSupport(null.device->getFileSystem(), testpaths::sourceDir() + "/media/GUI/" + s.file, definition);
    ASSERT_EQ(definition.get("", "EleCount"), std::to_string(wanted().size()));

    irr::gui::IGUIElement* window =
        addWindowForRatio(null.env(), &definition, irr::core::rect<int>(0, 0, int(s.width), int(s.height)), false,
                          nullptr, -1);
    ASSERT_NE(window, nullptr);
    const irr::core::rect<int> area(0, 0, window->getRelativePosition().getWidth(),
                                    window->getRelativePosition().getHeight());
    // The window keeps the definition's ratio on the screen it was designed for.
    const double ratio = std::stod(definition.get("", "Ratio"));
    EXPECT_NEAR(double(area.getWidth()) / area.getHeight(), ratio, 0.01);

    // Built and deleted inside the window's lifetime, as the map does it.
    std::unique_ptr<GUI> screen = std::make_unique<GUI>(null.env(), &definition, area, window, true);
    GUI& gui = *screen;
    std::vector<irr::core::rect<int>> placed;
    for (const Wanted& w : wanted()) {
        SCOPED_TRACE(w.id);
        irr::gui::IGUIElement* e = gui.getElement(w.id);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->getType(), w.type);
        EXPECT_TRUE(e->isVisible());
        EXPECT_TRUE(e->isEnabled());
        const irr::core::rect<int> r = e->getRelativePosition();
        EXPECT_GT(r.getWidth(), 0);
        EXPECT_GT(r.getHeight(), 0);
        EXPECT_TRUE(area.isRectCollided(r) && r.UpperLeftCorner.X >= 0 && r.UpperLeftCorner.Y >= 0 &&
                    r.LowerRightCorner.X <= area.getWidth() && r.LowerRightCorner.Y <= area.getHeight());
        for (const irr::core::rect<int>& other : placed) {
            irr::core::rect<int> overlap = r;
            overlap.clipAgainst(other);
            EXPECT_TRUE(overlap.getArea() <= 0) << "overlaps an earlier element";
        }
        placed.push_back(r);
    }
    // The number fields edit whole numbers.
    for (const char* id : {"enose", "eairspaces", "etraffic"})
        EXPECT_EQ(definition.get(sectionOf(definition, id), "EditType"), "INT_EDIT") << id;

    // Unchecking a check box hides or disables nothing of the definition: the map itself decides
    // which options depend on which.
    for (const Wanted& w : wanted()) {
        if (w.type != irr::gui::EGUIET_CHECK_BOX) continue;
        auto* box = static_cast<irr::gui::IGUICheckBox*>(gui.getElement(w.id));
        box->setChecked(true);
        irr::SEvent event{};
        event.EventType = irr::EET_GUI_EVENT;
        event.GUIEvent.Caller = box;
        event.GUIEvent.EventType = irr::gui::EGET_CHECKBOX_CHANGED;
        gui.Update(event.GUIEvent);
        box->setChecked(false);
        gui.Update(event.GUIEvent);
    }
    for (const Wanted& w : wanted()) {
        EXPECT_TRUE(gui.getElement(w.id)->isVisible()) << w.id;
        EXPECT_TRUE(gui.getElement(w.id)->isEnabled()) << w.id;
    }
    screen.reset();
    window->remove();
}

INSTANTIATE_TEST_SUITE_P(Files, MapOptionsScreen,
                         testing::Values(Screen{"2dmapoptions.gui", 1280, 720},
                                         Screen{"2dmapoptions_portrait.gui", 720, 1280}),
                         [](const testing::TestParamInfo<Screen>& param) {
                             return param.index == 0 ? std::string("Landscape") : std::string("Portrait");
                         });

}  // namespace
}  // namespace mapoptionsscreentest
