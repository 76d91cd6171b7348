// The layout editor's dialog on the null device, driven by the events a pilot's taps and drags
// produce: the bar, the kind and tools windows, selection and dragging, typed coordinates, the
// removal questions, and what OK and Cancel do to data/config.ini and the loaded panels.
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GuiTreeSearch.h"
#include "gui/BeautifulListBox.h"
#include "gui/CMBox.h"
#include "menu/Menu.h"
#include "PanelEditorTestKit.h"
#include "panels/PanelSettingsConfigurator.h"
#include "gui/Skin.h"

using editorkit::kAlpha;
using editorkit::kBeta;
using editorkit::panel;
using irr::gui::IGUIElement;
using Rect = PanelLayoutModel::Rect;

namespace {

void expectRect(const Rect& actual, const Rect& expected) {
    EXPECT_NEAR(actual.UpperLeftCorner.X, expected.UpperLeftCorner.X, 1e-9);
    EXPECT_NEAR(actual.UpperLeftCorner.Y, expected.UpperLeftCorner.Y, 1e-9);
    EXPECT_NEAR(actual.LowerRightCorner.X, expected.LowerRightCorner.X, 1e-9);
    EXPECT_NEAR(actual.LowerRightCorner.Y, expected.LowerRightCorner.Y, 1e-9);
}

// 1280 x 720 with bars 80 high: the landscape panel area is 0 ... 640, one fraction of x is
// 1280 pixels and one of y 640. P0 fills page 0, P1 and its exact copy P2 sit in its upper left.
std::string pageLayout() {
    return "PanelCount = 4\n" + panel(0, false, 0, kBeta, 0, 0, 1, 1) + panel(1, false, 0, kAlpha, 0.1, 0.1, 0.3, 0.3) +
           panel(2, false, 0, kAlpha, 0.1, 0.1, 0.3, 0.3) + panel(3, true, 0, kAlpha, 0, 0, 1, 1);
}

class PanelEditorDialog : public editorkit::EditorFixture {
protected:
    void open(const std::string& layout, irr::core::dimension2du size = {1280, 720}, int barHeight = 80) {
        start(layout, size, barHeight);
        editor = std::make_unique<PanelSettingsConfigurator>(context.get());
        ASSERT_TRUE(editor->complete());
    }
    void TearDown() override {
        editor.reset();
        EditorFixture::TearDown();
    }

    // Runs the editor; each step runs on one idle pass, after the events of the step before
    // were handled. An editor still open after the last step is a failure and cancelled.
    bool run(std::vector<std::function<void()>> steps) {
        size_t next = 0;
        editor->idlePassHook = [this, steps, next]() mutable {
            if (next < steps.size()) {
                steps[next++]();
                return;
            }
            ADD_FAILURE() << "the editor is still open after the last step";
            click(editor->barCancel);
        };
        return editor->selectPanelSettings();
    }

    void post(IGUIElement* caller, irr::gui::EGUI_EVENT_TYPE kind) {
        ASSERT_NE(caller, nullptr);
        irr::SEvent event{};
        event.EventType = irr::EET_GUI_EVENT;
        event.GUIEvent.Caller = caller;
        event.GUIEvent.EventType = kind;
        device->postEventFromUser(event);
    }
    void click(IGUIElement* button) { post(button, irr::gui::EGET_BUTTON_CLICKED); }
    void tool(const char* id) { click(editor->tools[id]); }
    void mouse(irr::EMOUSE_INPUT_EVENT kind, int x, int y) {
        irr::SEvent event{};
        event.EventType = irr::EET_MOUSE_INPUT_EVENT;
        event.MouseInput.Event = kind;
        event.MouseInput.X = x;
        event.MouseInput.Y = y;
        event.MouseInput.ButtonStates = kind == irr::EMIE_LMOUSE_LEFT_UP ? 0 : irr::EMBSM_LEFT;
        device->postEventFromUser(event);
    }
    void tap(int x, int y) {
        mouse(irr::EMIE_LMOUSE_PRESSED_DOWN, x, y);
        mouse(irr::EMIE_LMOUSE_LEFT_UP, x, y);
    }
    // The drag starts where the pointer first leaves the threshold, 6 pixels below the press;
    // the panel then follows by (x1 - x0, y1 - y0).
    void drag(int x0, int y0, int x1, int y1) {
        mouse(irr::EMIE_LMOUSE_PRESSED_DOWN, x0, y0);
        mouse(irr::EMIE_MOUSE_MOVED, x0, y0 + 6);
        mouse(irr::EMIE_MOUSE_MOVED, x1, y1 + 6);
        mouse(irr::EMIE_LMOUSE_LEFT_UP, x1, y1 + 6);
    }
    std::wstring text(const char* id) { return editor->tools[id]->getText(); }
    void checkScreen(irr::core::dimension2du size, int bar, const std::vector<irr::core::rect<int>>& bounds);

    std::unique_ptr<PanelSettingsConfigurator> editor;
};

// ---- The screen ----

// Opens the editor on that screen and checks the ten bar buttons and the two hidden windows.
void PanelEditorDialog::checkScreen(irr::core::dimension2du size, int bar,
                                    const std::vector<irr::core::rect<int>>& bounds) {
    open(pageLayout(), size, bar);
    IGUIElement* bars[] = {editor->barCancel, editor->barAdd,     editor->barRemove,   editor->barEdit,
                           editor->barFront,  editor->barNewPage, editor->barPrevious, editor->barNext,
                           editor->barTools,  editor->barOk};
    for (int k = 0; k < 10; ++k) EXPECT_EQ(bars[k]->getAbsolutePosition(), bounds[static_cast<size_t>(k)]) << k;
    EXPECT_STREQ(editor->barCancel->getText(), L"Cancel");
    EXPECT_STREQ(editor->barNewPage->getText(), L"New Page");
    EXPECT_EQ(editor->barOk->getID(), context->skin->getButtonStyle("confirmation"));
    EXPECT_EQ(editor->barFront->getID(), context->skin->getButtonStyle("upNormal"));
    EXPECT_EQ(editor->barAdd->getID(), -1);
    // Both windows start hidden over the panel area, the kinds on the left, the tools right.
    EXPECT_FALSE(editor->kindWindow->isVisible());
    EXPECT_FALSE(editor->toolsWindow->isVisible());
    const int top = size.Width > size.Height ? 0 : bar;
    const int half = static_cast<int>(size.Width) / 2;
    const irr::core::rect<int> kinds = editor->kindWindow->getAbsolutePosition();
    const irr::core::rect<int> tools = editor->toolsWindow->getAbsolutePosition();
    EXPECT_GE(kinds.UpperLeftCorner.X, 0);
    EXPECT_LE(kinds.LowerRightCorner.X, half);
    EXPECT_GE(tools.UpperLeftCorner.X, half);
    EXPECT_LE(tools.LowerRightCorner.X, static_cast<int>(size.Width));
    for (const auto& r : {kinds, tools}) {
        EXPECT_GE(r.UpperLeftCorner.Y, top);
        EXPECT_LE(r.LowerRightCorner.Y, static_cast<int>(size.Height) - bar);
    }
    // One row per panel kind, in FactoryIndex order.
    ASSERT_EQ(editor->kindList->getItemCount(), 23u);
    EXPECT_STREQ(editor->kindList->getListItem(kAlpha), L"Alpha");
    // The step buttons show their skin style instead of a caption.
    EXPECT_STREQ(editor->tools["leftll"]->getText(), L"");
    EXPECT_EQ(editor->tools["topll"]->getID(), context->skin->getButtonStyle("uu"));
}

TEST_F(PanelEditorDialog, LandscapeBarHoldsAllTenButtons) {
    std::vector<irr::core::rect<int>> bounds;
    const int xs[] = {0, 100, 201, 301, 402, 502, 603, 703, 804, 904, 1005};
    for (int k = 0; k < 10; ++k) bounds.emplace_back(xs[k], 540, xs[k + 1], 600);
    checkScreen({1005, 600}, 60, bounds);
}

TEST_F(PanelEditorDialog, PortraitBarsHoldFiveButtonsEach) {
    std::vector<irr::core::rect<int>> bounds;
    for (int k = 0; k < 10; ++k)
        bounds.emplace_back(216 * (k % 5), k < 5 ? 0 : 1820, 216 * (k % 5 + 1), k < 5 ? 100 : 1920);
    checkScreen({1080, 1920}, 100, bounds);
    EXPECT_TRUE(context->portrait);
}

// ---- Leaving ----

TEST_F(PanelEditorDialog, AddingAPanelAndOkWritesTheLayoutAndRebuildsThePanels) {
    open(pageLayout());
    PanelManager* panels = context->panelManager;
    bool menuHidden = false;
    const bool saved = run({
        [&] {
            menuHidden = !panels->getMenu()->isVisible();
            const PanelManager::MessageContent* toast = panels->getMessage(editor.get());
            ASSERT_NE(toast, nullptr);
            EXPECT_EQ(toast->text, L"Editing landscape mode");
            click(editor->barAdd);
        },
        [&] {
            EXPECT_TRUE(editor->kindWindow->isVisible());
            editor->kindList->setSelected(kBeta);
            click(editor->kindAddButton);
        },
        [&] {
            EXPECT_FALSE(editor->kindWindow->isVisible());
            EXPECT_EQ(beta->setups, std::vector<std::string>{"P4"});
            EXPECT_EQ(editor->pageSections, (std::vector<int>{0, 1, 2, 4}));
            click(editor->barOk);
        },
    });
    EXPECT_TRUE(saved);
    EXPECT_TRUE(menuHidden);

    IniFile stored(configPath);
    EXPECT_EQ(stored.get("", "PanelCount"), "5");
    EXPECT_EQ(stored.get("P4", "FactoryName"), "Beta");
    EXPECT_EQ(stored.get("P4", "ViewPortTX"), "0.5");
    EXPECT_EQ(stored.get("P3", "Portrait"), "1") << "the other orientation's panel is kept";
    EXPECT_EQ(stored.get("", "major"), "3") << "the rest of the settings is kept";
    // The panels were rebuilt from the saved layout, the menu is back and input is unlocked.
    int betas = 0;
    for (IPanel* p : panels->getPanels()) betas += p->getName() == "Beta";
    EXPECT_EQ(betas, 2);
    ASSERT_NE(panels->getMenu(), nullptr);
    EXPECT_TRUE(panels->getMenu()->isVisible());
}

TEST_F(PanelEditorDialog, CancelLeavesTheStoredLayoutAndThePanelsAsTheyWere) {
    open(pageLayout());
    const std::string before = editorkit::readFile(configPath);
    PanelManager* panels = context->panelManager;
    const std::vector<IPanel*> loaded = panels->getPanels();
    const bool saved = run({
        [&] { tap(640, 500); },  // selects P0
        [&] {
            ASSERT_EQ(editor->selected, 0);
            tool("rightl");
            click(editor->barNewPage);
        },
        [&] {
            EXPECT_EQ(editor->layoutIni.get("P0", "ViewPortTX"), "0.99");
            click(editor->barCancel);
        },
    });
    EXPECT_FALSE(saved);
    EXPECT_EQ(editorkit::readFile(configPath), before);
    EXPECT_EQ(panels->getPanels(), loaded);
    EXPECT_TRUE(panels->getMenu()->isVisible());
}

TEST_F(PanelEditorDialog, ALayoutThatCannotBeSavedKeepsTheEditorOpenAndSaysSo) {
    open(pageLayout());
    // Nothing can be renamed over a folder.
    std::filesystem::remove(configPath);
    std::filesystem::create_directories(configPath + "/keep");
    PanelManager* panels = context->panelManager;
    const std::vector<IPanel*> loaded = panels->getPanels();
    bool warned = false;
    const bool saved = run({
        [&] { click(editor->barOk); },
        [&] {
            // Still running, with the message box over the screen.
            for (IGUIElement* child : device->getGUIEnvironment()->getRootGUIElement()->getChildren())
                if (dynamic_cast<CMBox*>(child)) warned = true;
            EXPECT_TRUE(editor->running);
            click(editor->barCancel);
        },
    });
    EXPECT_FALSE(saved);
    EXPECT_TRUE(warned);
    EXPECT_EQ(panels->getPanels(), loaded) << "no rebuild from an unsaved layout";
}

// ---- Selecting and dragging ----

TEST_F(PanelEditorDialog, TapsSelectTheSmallestPanelThenSwitchToCornerModeThenDeselect) {
    open(pageLayout());
    struct Expect {
        int selected;
        bool moveMode;
    };
    std::vector<Expect> seen;
    auto note = [&] { seen.push_back({editor->selected, editor->moveMode}); };
    run({
        [&] { tap(256, 128); },  // inside P0, P1 and its copy P2: P1 wins
        [&] {
            note();
            tap(256, 128);
        },
        [&] {
            note();
            tap(256, 128);
        },
        [&] {
            note();
            tap(1000, 500);  // only P0
        },
        [&] {
            note();
            tap(256, 128);  // inside the selected P0 too: its corner mode
        },
        [&] {
            note();
            click(editor->barCancel);
        },
    });
    const std::vector<std::pair<int, bool>> expected = {{1, true}, {1, false}, {-1, true}, {0, true}, {0, false}};
    ASSERT_EQ(seen.size(), expected.size());
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].selected, expected[i].first) << i;
        if (seen[i].selected >= 0) {
            EXPECT_EQ(seen[i].moveMode, expected[i].second) << i;
        }
    }
}

TEST_F(PanelEditorDialog, DragsMoveThePanelInMoveModeAndOneCornerInCornerMode) {
    open(pageLayout());
    run({
        [&] { tap(256, 128); },  // P1, 128 ... 384 x 64 ... 192 pixels
        [&] {
            ASSERT_EQ(editor->selected, 1);
            drag(200, 100, 328, 164);  // by 0.1, 0.1
        },
        [&] {
            expectRect(editor->selectedRect, {0.2, 0.2, 0.4, 0.4});
            expectRect(editor->pageRects[1], {0.2, 0.2, 0.4, 0.4});
            EXPECT_EQ(editor->layoutIni.get("P1", "ViewPortSX"), "0.2");
            EXPECT_EQ(editor->layoutIni.get("P1", "ViewPortTY"), "0.4");
            tap(300, 150);  // inside: corner mode
        },
        [&] {
            ASSERT_FALSE(editor->moveMode);
            // From the lower-right quarter (the centre is 384, 192): only x2 and y2 follow.
            drag(500, 250, 564, 314);
        },
        [&] {
            expectRect(editor->selectedRect, {0.2, 0.2, 0.45, 0.5});
            EXPECT_EQ(editor->layoutIni.get("P1", "ViewPortTX"), "0.45");
            tap(500, 300);  // deselect
            tap(500, 300);  // select again (only P0 and P1 lie there), move mode
        },
        [&] {
            ASSERT_EQ(editor->selected, 1);
            ASSERT_TRUE(editor->moveMode);
            drag(500, 300, 1500, 300);  // far past the right border
        },
        [&] {
            expectRect(editor->pageRects[1], {0.75, 0.2, 1.0, 0.5});
            click(editor->barCancel);
        },
    });
}

TEST_F(PanelEditorDialog, APressThatBarelyMovesIsATapAndReleasesOnTheBarBelongToTheGui) {
    open(pageLayout());
    run({
        [&] { tap(256, 128); },
        [&] {
            // Less than the drag threshold (0.005 x sqrt(1280 x 720) = 4.8 pixels): a tap.
            mouse(irr::EMIE_LMOUSE_PRESSED_DOWN, 256, 128);
            mouse(irr::EMIE_MOUSE_MOVED, 259, 130);
            mouse(irr::EMIE_LMOUSE_LEFT_UP, 259, 130);
        },
        [&] {
            EXPECT_EQ(editor->dragState, 0);
            EXPECT_FALSE(editor->moveMode) << "the tap switched to corner mode";
            tap(256, 128);
            tap(256, 128);  // deselect, then select again in move mode
        },
        [&] {
            mouse(irr::EMIE_LMOUSE_PRESSED_DOWN, 256, 128);
            mouse(irr::EMIE_MOUSE_MOVED, 320, 128);
            mouse(irr::EMIE_LMOUSE_LEFT_UP, 1000, 700);  // on a bar button: the GUI's
        },
        [&] {
            EXPECT_EQ(editor->dragState, 2) << "the drag goes on";
            mouse(irr::EMIE_MOUSE_MOVED, 448, 128);  // 0.1 right of where the drag began
            mouse(irr::EMIE_LMOUSE_LEFT_UP, 448, 128);
        },
        [&] {
            EXPECT_EQ(editor->dragState, 0);
            expectRect(editor->pageRects[1], {0.2, 0.1, 0.4, 0.3});
            click(editor->barCancel);
        },
    });
}

// ---- Tools ----

TEST_F(PanelEditorDialog, ToolsNeedASelectionAndTypedValuesAreCheckedOnLeavingTheBox) {
    open(pageLayout());
    run({
        [&] { click(editor->barTools); },
        [&] {
            EXPECT_TRUE(editor->toolsWindow->isVisible());
            EXPECT_FALSE(editor->tools["leftl"]->isEnabled());
            EXPECT_FALSE(editor->tools["righttext"]->isEnabled());
            EXPECT_FALSE(editor->tools["bduplicate"]->isEnabled());
            EXPECT_TRUE(editor->tools["bdelpage"]->isEnabled());
            EXPECT_EQ(text("tpage"), L"Page: 0");
            tap(256, 128);  // P1: 0.1 ... 0.3
        },
        [&] {
            EXPECT_TRUE(editor->tools["leftl"]->isEnabled());
            EXPECT_EQ(text("lefttext"), L"10.00");
            EXPECT_EQ(text("righttext"), L"30.00");
            editor->tools["righttext"]->setText(L"150");
            post(editor->tools["righttext"], irr::gui::EGET_ELEMENT_FOCUS_LOST);
        },
        [&] {
            EXPECT_EQ(text("righttext"), L"30.00") << "refused: the old value again";
            editor->tools["righttext"]->setText(L"40");
            post(editor->tools["righttext"], irr::gui::EGET_ELEMENT_FOCUS_LOST);
        },
        [&] {
            EXPECT_EQ(text("righttext"), L"40") << "accepted: the text stays as typed";
            EXPECT_EQ(editor->layoutIni.get("P1", "ViewPortTX"), "0.4");
            tool("moverr");  // its left edge onto the copy's right edge at 0.3
        },
        [&] {
            expectRect(editor->pageRects[1], {0.3, 0.1, 0.6, 0.3});
            EXPECT_EQ(text("lefttext"), L"30.00");
            click(editor->tools["bclose"]);
        },
        [&] {
            EXPECT_FALSE(editor->toolsWindow->isVisible());
            click(editor->barCancel);
        },
    });
}

// ---- Questions ----

TEST_F(PanelEditorDialog, RemovalQuestionsActOnlyOnYes) {
    open(pageLayout());
    auto answer = [](IGUIElement* box, bool yes) {
        ASSERT_NE(box, nullptr);
        if (yes)
            static_cast<CMBox*>(box)->OnPositive();
        else
            static_cast<CMBox*>(box)->OnNegative();
    };
    run({
        [&] { tap(256, 128); },
        [&] { click(editor->barRemove); },
        [&] {
            ASSERT_NE(editor->deletePanelBox, nullptr);
            EXPECT_EQ(editor->pendingDeleteIndex, 1);
            // The question names the kind and the page.
            const std::vector<CMBox*> asked = boxesSaying(device->getGUIEnvironment()->getRootGUIElement(), L"Do you want to delete Alpha from page 0?");
            ASSERT_EQ(asked.size(), 1u);
            EXPECT_EQ(static_cast<IGUIElement*>(asked[0]), editor->deletePanelBox);
            answer(editor->deletePanelBox, false);
        },
        [&] {
            EXPECT_EQ(editor->deletePanelBox, nullptr);
            EXPECT_EQ(editor->layoutIni.get("", "PanelCount"), "4");
            click(editor->barRemove);
        },
        [&] { answer(editor->deletePanelBox, true); },
        [&] {
            EXPECT_EQ(editor->layoutIni.get("", "PanelCount"), "3");
            EXPECT_EQ(editor->pageSections, (std::vector<int>{0, 1}));
            EXPECT_EQ(editor->selected, -1);
            click(editor->tools["bdelpage"]);
        },
        [&] {
            // The page number follows the word directly.
            const std::vector<CMBox*> asked = boxesSaying(device->getGUIEnvironment()->getRootGUIElement(), L"Do you want to delete the entire page0 ?");
            ASSERT_EQ(asked.size(), 1u);
            EXPECT_EQ(static_cast<IGUIElement*>(asked[0]), editor->deletePageBox);
            answer(editor->deletePageBox, true);
        },
        [&] {
            EXPECT_EQ(editor->layoutIni.get("", "PanelCount"), "1") << "only the portrait panel is left";
            EXPECT_EQ(editor->layoutIni.get("P0", "Portrait"), "1");
            EXPECT_TRUE(editor->pageSections.empty());
            click(editor->barCancel);
        },
    });
}

}  // namespace
