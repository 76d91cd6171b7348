// The hypertext help view: document history, names that would leave the help folder, and the
// shown document name.
#include "gui/CHyperTextElement.h"

#include <gtest/gtest.h>

#include "EngineInput.h"
#include "TempDir.h"

// Opens a view on index.hti and then sends it a table of page requests, comparing the return
// value, the shown name and the history length after each. The cases share that one view and run
// in order, so the history grows from case to case.
TEST(HyperTextElement, KeepsHistoryAndStaysInsideItsFolder) {
    NullDevice engine;
    TempDir docs;
    docs.write("index.hti", "start");
    docs.write("sub/PanelSetup.hti", "setup");
    auto* view = new CHyperTextElement(engine.device, irr::core::rect<irr::s32>(10, 10, 200, 100), "index.hti", 90, 30,
                                       docs.path(), engine.root(), nullptr, -1);
    view->drop();  // the root holds it

    EXPECT_EQ(view->getShownText(), L"index.hti");
    EXPECT_EQ(view->getStyleTextColor().color, 0xff000000u);

    struct Case {
        const char* file;
        const char* directory;
        bool taken;
        const wchar_t* shown;
    };
    const std::string otherFolder = docs / "sub";
    const Case cases[] = {
        {"PanelSetup.hti", otherFolder.c_str(), true, L"PanelSetup.hti"},
        {"sub/PanelSetup.hti", nullptr, true, L"PanelSetup.hti"},
        {"missing.hti", nullptr, true, L""},  // no such document: nothing shown
        {"../index.hti", otherFolder.c_str(), false, L""},
        {"sub/../../secret.hti", nullptr, false, L""},
        {"/etc/passwd", nullptr, false, L""},
        {"", nullptr, false, L""},
    };
    // The running count starts from what the view holds after opening its first page. A taken
    // request adds one entry, even missing.hti, which shows nothing; a refused one must leave the
    // length as it was.
    std::size_t expectedHistory = view->getHistory().size();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(view->gotoFile(c.file, c.directory), c.taken);
        if (c.taken) {
            ++expectedHistory;
            EXPECT_EQ(view->getShownText(), c.shown);
        }
        EXPECT_EQ(view->getHistory().size(), expectedHistory);
    }
    // After three taken requests the front entry is still the opening page, stored with its
    // folder, so newer pages go in behind it.
    EXPECT_EQ(view->getHistory().front(), docs / "index.hti");

    view->setStyleTextColor(irr::video::SColor(255, 255, 255, 255));
    EXPECT_EQ(view->getStyleTextColor().color, 0xffffffffu);
}
