// The procedures window on the null device, driven by events posted into the event receiver:
// what the main menu's opening hands to the search, the setup answers of a factory, the back
// key before and after a cancelled setup, no preview over the help, the resize lock around the
// setup, the rebuild for a portrait screen, and the on-screen keyboard's change key clear of the
// window's first label.
#include <gtest/gtest.h>

#include <IGUIButton.h>
#include <IGUIEnvironment.h>
#include <IGUIWindow.h>

#include <functional>
#include <memory>
#include <set>
#include <string>

#include "DialogTestKit.h"
#include "GuiTreeSearch.h"
#include "core/EventReceiver.h"
#include "core/ISearchBoxHandler.h"
#include "common/utf8.h"
#include "gui/IInput.h"
#include "gui/InputSystem.h"
#include "gui/KeyboardLayouts.h"
#include "gui/TouchKeyboard.h"
#include "procedures/DirectProcedure.h"
#include "procedures/IProcedureFactory.h"
#include "procedures/ProcedureManager.h"

namespace procedure_window_test {

using namespace plantestkit;

class FakeFactory : public IProcedureFactory {
public:
    void writeGeneralValues(IProcedure*) override {}
    IProcedure* Create() override {
        ++created;
        return new DirectProcedure(ChartPosition{11.0, 48.0 + created}, nullptr);
    }
    IProcedure* CreateFromIni(IChart*, IniFile*, const std::string&, unsigned) override { return nullptr; }
    std::string getName() override { return "Fake"; }
    int getType() override { return 1; }
    int setup(IndicatedProcedure& procedure, IChartElement*) override {
        ++setups;
        lockedDuringSetup = context->isResizeLocked();
        seenIndex = procedure.elementIndex;
        if (duringSetup) duringSetup();
        return answer;
    }
    void renderPreview(IndicatedProcedure*, irr::core::rect<int>) override {}
    Context* context = nullptr;
    int answer = 0;
    int setups = 0;
    int created = 0;
    int seenIndex = -1;
    bool lockedDuringSetup = false;
    std::function<void()> duringSetup;
};

class FakeSearch : public ISearchBoxHandler {
public:
    void init(IChartElement* element, int elementIndex, irr::gui::IGUIEditBox* searchBox, irr::gui::IGUIListBox*,
              irr::gui::IGUIStaticText*, irr::gui::IGUICheckBox*, irr::gui::IGUIButton*, irr::gui::IGUIButton*,
              irr::gui::IGUIButton*, irr::gui::IGUIListBox* procedures, irr::gui::IGUIButton*, bool keep) override {
        ++inits;
        initElement = element;
        initIndex = elementIndex;
        initKeep = keep;
        boundSearchBox = searchBox != nullptr && procedures != nullptr;
    }
    bool processEvent(const irr::SEvent& event) override {
        if (afterEvent) afterEvent(event);
        return false;
    }
    int getSelectedChartElement() const override { return invalidElementId; }
    void finish() override { ++finished; }
    IndicatedProcedure* getSelectedProcedure() override { return hasSelection ? &selected : nullptr; }
    void renderPreview(irr::core::rect<int>) override { ++previews; }
    IndicatedProcedure selected;
    bool hasSelection = false;
    int inits = 0;
    int finished = 0;
    int previews = 0;
    IChartElement* initElement = reinterpret_cast<IChartElement*>(1);
    int initIndex = -1;
    bool initKeep = true;
    bool boundSearchBox = false;
    std::function<void(const irr::SEvent&)> afterEvent;
};

class WindowScreen : public RecordingScreen {
public:
    ISearchBoxHandler* getSearchBoxHandler() override { return search; }
    bool isAcceptMessagesEnabled() const override { return accept; }
    void setAcceptMessagesEnabled(bool enabled) override { accept = enabled; }
    bool getMessagesHidden() const override { return hidden; }
    void setMessagesHidden(bool on) override { hidden = on; }
    bool isManualVisible() const override { return manual; }
    void showHelpPage(const std::string& page) override { helpPages += page; }
    void RenderAfterGUI() override {
        ++frames;
        if (eachFrame) eachFrame();
    }
    ISearchBoxHandler* search = nullptr;
    bool accept = true;
    bool hidden = false;
    bool manual = false;
    int frames = 0;
    std::string helpPages;
    std::function<void()> eachFrame;
};

struct ProcedureWindowTest : ::testing::Test {
    explicit ProcedureWindowTest(irr::core::dimension2du size = irr::core::dimension2du(800, 600)) : app(size) {
        copyScreenDefinitions(app.dir.path(), {"procedures.gui", "procedures_portrait.gui"});
        app.context->eventReceiver = &receiver;
        app.device->setEventReceiver(&receiver);
        app.context->screen = &screen;
        screen.search = &search;
        factory.context = app.context.get();
        search.selected.factory = &factory;
        search.selected.elementIndex = 42;
        search.selected.label = "Fake";
        manager = std::make_unique<ProcedureManager>(app.context.get());
    }
    ~ProcedureWindowTest() override {
        manager.reset();
        app.device->setEventReceiver(nullptr);
        app.context->eventReceiver = nullptr;
        app.context->screen = nullptr;
    }
    irr::gui::IGUIButton* button(const wchar_t* text) {
        return buttonSaying(app.device->getGUIEnvironment()->getRootGUIElement(), text);
    }
    void click(const wchar_t* text) {
        irr::gui::IGUIButton* shown = button(text);
        ASSERT_NE(nullptr, shown) << "no button";
        postGuiEvent(receiver, shown, irr::gui::EGET_BUTTON_CLICKED);
    }
    void backKey() { postBackKey(receiver); }
    // Cancels the window once it has drawn `frames` frames (a safety net for every test).
    void cancelAfter(int frames) {
        screen.eachFrame = [this, frames] {
            if (screen.frames == frames) click(L"Cancel");
        };
    }

    ChartTestApp app;
    EventReceiver receiver{app.device, app.dir.path(), 200};
    WindowScreen screen;
    FakeSearch search;
    FakeFactory factory;
    std::unique_ptr<ProcedureManager> manager;
};

TEST_F(ProcedureWindowTest, MainMenuOpeningHandsNothingToTheSearch) {
    // Every element of the definition is shown and usable while the window is open (a check
    // box's visibility domains must not take the others along).
    // The main menu's bar is made after the window, and the window still covers it.
    irr::gui::IGUIElement* root = app.device->getGUIEnvironment()->getRootGUIElement();
    app.device->getGUIEnvironment()->addButton(irr::core::rect<int>(0, 560, 100, 600), nullptr, -1, L"Menu bar");
    bool shown = false;
    bool onTop = false;
    screen.eachFrame = [&] {
        if (screen.frames != 1) return;
        irr::gui::IGUIElement* window = button(L"Cancel");
        while (window != nullptr && window->getParent() != root) window = window->getParent();
        onTop = window != nullptr && *root->getChildren().getLast() == window;
        shown = true;
        for (const wchar_t* text : {L"Cancel", L"Next", L"Help", L"Recent", L"Nearest", L"Direct To"}) {
            irr::gui::IGUIButton* b = button(text);
            for (irr::gui::IGUIElement* e = b; e != nullptr; e = e->getParent()) shown = shown && e->isVisible();
            shown = shown && b != nullptr && b->isEnabled();
        }
        click(L"Cancel");
    };
    manager->newProcedure(nullptr, 0, false);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(onTop);
    EXPECT_EQ(1, search.inits);
    EXPECT_EQ(nullptr, search.initElement);
    EXPECT_EQ(0, search.initIndex);
    EXPECT_FALSE(search.initKeep);
    EXPECT_TRUE(search.boundSearchBox);
    EXPECT_FALSE(manager->isProcedureWindowVisible());
    // Messages are back as they were; the window kept them off meanwhile.
    EXPECT_TRUE(screen.accept);
    EXPECT_FALSE(app.context->isResizeLocked());
}

TEST_F(ProcedureWindowTest, SetupAnswersDecideWhereTheProcedureGoes) {
    struct Row {
        int answer;
        int planAfter;     // procedures in the plan afterwards
        int created;       // procedures the factory made
        int currentIndex;  // of the current procedure afterwards
    };
    // The plan holds two procedures with the first current; 1 inserts after it, 2 where the
    // route grows least (here: the same place, the plan has no courses), 0 keeps the window open.
    for (const Row& row : {Row{0, 2, 0, 0}, Row{1, 3, 1, 1}, Row{2, 3, 1, 0}}) {
        SCOPED_TRACE(row.answer);
        manager->deleteAllProcedures();
        manager->addProcedure(new DirectProcedure(ChartPosition{10.0, 47.0}, nullptr));
        manager->addProcedure(new DirectProcedure(ChartPosition{10.0, 46.0}, nullptr));
        manager->setCurrentProcedure(0);
        factory.answer = row.answer;
        factory.setups = factory.created = 0;
        search.hasSelection = true;
        screen.frames = 0;
        cancelAfter(3);
        click(L"Next");
        manager->newProcedure(nullptr, 0, false);
        EXPECT_EQ(1, factory.setups);
        EXPECT_EQ(42, factory.seenIndex);
        EXPECT_TRUE(factory.lockedDuringSetup);
        EXPECT_FALSE(app.context->isResizeLocked());
        EXPECT_EQ(row.created, factory.created);
        EXPECT_EQ(row.planAfter, manager->getProcedureCount());
        EXPECT_EQ(row.answer != 0 ? 1 : 0, search.finished);
        if (row.answer == 1) EXPECT_EQ(*std::next(manager->getProcedures().begin()), manager->getCurrentProcedure());
        search.finished = 0;
    }
}

TEST_F(ProcedureWindowTest, NextWithoutSelectionDoesNothing) {
    cancelAfter(3);
    click(L"Next");
    manager->newProcedure(nullptr, 0, false);
    EXPECT_EQ(0, factory.setups);
    EXPECT_EQ(0, manager->getProcedureCount());
}

TEST_F(ProcedureWindowTest, BackKeyIsTheCancelButtonBeforeAndAfterACancelledSetup) {
    // The event receiver turns the back key into a click on its back button: the window's
    // cancel button while it is open, again after a setup dialog took the key and was cancelled.
    search.hasSelection = true;
    factory.answer = 0;
    factory.duringSetup = [this] { receiver.setBackButton(nullptr); };
    irr::gui::IGUIButton* before = nullptr;
    irr::gui::IGUIButton* after = nullptr;
    screen.eachFrame = [&] {
        if (screen.frames == 1) {
            before = receiver.getBackButton();
            click(L"Next");
        }
        if (screen.frames == 3) {
            after = receiver.getBackButton();
            click(L"Cancel");
        }
    };
    manager->newProcedure(nullptr, 0, false);
    EXPECT_EQ(1, factory.setups);
    EXPECT_EQ(button(L"Cancel"), before);
    EXPECT_EQ(button(L"Cancel"), after);
    EXPECT_EQ(nullptr, receiver.getBackButton());
}

TEST_F(ProcedureWindowTest, HelpOpensItsPageAndHidesThePreview) {
    cancelAfter(3);
    click(L"Help");
    manager->newProcedure(nullptr, 0, false);
    EXPECT_EQ("ProcedureDialog.hti", screen.helpPages);
    EXPECT_GT(search.previews, 0);
    search.previews = 0;
    screen.frames = 0;
    screen.manual = true;
    manager->newProcedure(nullptr, 0, false);
    EXPECT_EQ(0, search.previews);
}

TEST_F(ProcedureWindowTest, MessagesStayOffWhenTheScreenManagerLetsThemInAgain) {
    bool offAgain = false;
    screen.eachFrame = [&] {
        if (screen.frames == 1) {
            EXPECT_FALSE(screen.accept);
            EXPECT_TRUE(screen.hidden);
            // A screen change reloads the screen manager's settings: messages in and shown.
            screen.accept = true;
            screen.hidden = false;
        } else if (screen.frames == 2) {
            offAgain = !screen.accept && screen.hidden;
            click(L"Cancel");
        }
    };
    manager->newProcedure(nullptr, 0, false);
    EXPECT_TRUE(offAgain);
    EXPECT_TRUE(screen.accept);
    EXPECT_FALSE(screen.hidden);
}

TEST_F(ProcedureWindowTest, PortraitScreenRebuildsFromItsDefinition) {
    irr::gui::IGUIButton* landscapeNext = button(L"Next");
    ASSERT_NE(nullptr, landscapeNext);
    const int landscapeTop = landscapeNext->getAbsolutePosition().UpperLeftCorner.Y;
    // The screen turns while the window is open: it is rebuilt, stays visible and the search is
    // bound to the new widgets.
    screen.eachFrame = [this] {
        if (screen.frames != 2) {
            if (screen.frames == 4) click(L"Cancel");
            return;
        }
        app.context->portrait = true;
        manager->OnScreenChanged();
        EXPECT_TRUE(manager->isProcedureWindowVisible());
    };
    manager->newProcedure(nullptr, 0, false);
    irr::gui::IGUIButton* portraitNext = button(L"Next");
    ASSERT_NE(nullptr, portraitNext);
    // The portrait definition puts the buttons in two rows at the very bottom.
    EXPECT_GT(portraitNext->getAbsolutePosition().UpperLeftCorner.Y, landscapeTop);
    EXPECT_EQ(nullptr, buttonSaying(app.device->getGUIEnvironment()->getRootGUIElement(), L"no such"));
    app.context->portrait = false;
}

// At the window the program opens on a 1280 x 800 screen and at the smallest it supports, the
// change key of the keyboard that comes up for the destination sits on that keyboard, at the left
// of its top edge, clear of the window's first label (which it used to cover, in the corner).
struct ProcedureWindowKeyboard : ProcedureWindowTest, ::testing::WithParamInterface<irr::core::dimension2du> {
    ProcedureWindowKeyboard() : ProcedureWindowTest(GetParam()) {}
};

TEST_P(ProcedureWindowKeyboard, ChangeKeyLeavesTheFirstLabelInSight) {
    InputSystem input(app.context.get(), keyBoardDefs, "media/change.png", {}, false);
    app.context->inputSystem = &input;
    irr::gui::IGUIEnvironment* env = app.device->getGUIEnvironment();
    std::vector<irr::gui::IGUIElement*> all;
    collect(env->getRootGUIElement(), all);
    irr::gui::IGUIElement *destination = nullptr, *label = nullptr;
    for (irr::gui::IGUIElement* e : all) {
        if (e->getType() == irr::gui::EGUIET_EDIT_BOX && e->getID() == DESTINATION_EDIT) destination = e;
        if (e->getType() == irr::gui::EGUIET_STATIC_TEXT && e->getText() != nullptr &&
            std::wstring(e->getText()) == L"Destination (airport, navaid, waypoint):")
            label = e;
    }
    ASSERT_NE(destination, nullptr);
    ASSERT_NE(label, nullptr);
    bool shown = false;
    irr::core::rect<int> key;
    screen.eachFrame = [&] {
        if (screen.frames == 1) env->setFocus(destination);
        if (screen.frames < 3) return;
        shown = input.isActive();
        key = input.getChangeButtonLocation();
        click(L"Cancel");
    };
    manager->newProcedure(nullptr, 0, false);
    app.context->inputSystem = nullptr;
    ASSERT_TRUE(shown) << "no keyboard for the destination";
    const int top = TouchKeyboard(app.context.get(), 0, keyBoardDefs[0]).getTop();
    EXPECT_EQ(key.UpperLeftCorner.X, 0);
    EXPECT_EQ(key.LowerRightCorner.Y, top) << "on the keyboard's top edge";
    EXPECT_FALSE(key.isRectCollided(label->getAbsolutePosition()));
}

// A method that takes a column at the right edge, as the swipe input does.
class RightColumnInput : public IInput {
public:
    explicit RightColumnInput(irr::core::dimension2du screen) : screen(screen) {}
    void render() override {}
    bool processEvent(const irr::SEvent&) override { return true; }
    void OnSelect() override {}
    void setColor(irr::video::SColor) override {}
    void OnDeSelect() override {}
    bool isPreferredInput(int) override { return false; }
    irr::core::rect<irr::s32> placeChangeKey(const irr::core::dimension2d<irr::s32>& size) override {
        const int w = static_cast<int>(screen.Width), h = static_cast<int>(screen.Height);
        return irr::core::rect<irr::s32>(w - size.Width, h - size.Height, w, h);
    }
    irr::core::rect<irr::s32> getCoveredArea() const override {
        const int w = static_cast<int>(screen.Width), h = static_cast<int>(screen.Height);
        return irr::core::rect<irr::s32>(w - w * 2 / 5, 0, w, h);
    }
    irr::core::dimension2du screen;
};

// Every input method the change key steps through, in turn: while it is shown, the window's
// direct-to, insert, help, cancel and next buttons are all on the screen, clear of it and of each
// other, so a pilot without a hardware keyboard reaches them without closing the keyboard first.
TEST_P(ProcedureWindowKeyboard, ActionButtonsStayClearOfEveryInputMethod) {
    // The input system takes the method over.
    InputSystem input(app.context.get(), keyBoardDefs, "media/change.png", {new RightColumnInput(GetParam())}, false);
    app.context->inputSystem = &input;
    irr::gui::IGUIEnvironment* env = app.device->getGUIEnvironment();
    std::vector<irr::gui::IGUIElement*> all;
    collect(manager->getProcedureWindow(), all);
    irr::gui::IGUIElement* destination = nullptr;
    std::vector<irr::gui::IGUIElement*> actions;
    for (irr::gui::IGUIElement* e : all) {
        if (e->getType() == irr::gui::EGUIET_EDIT_BOX && e->getID() == DESTINATION_EDIT) destination = e;
        // The window's own (hidden, unnamed) title-bar buttons aside.
        if (e->getType() == irr::gui::EGUIET_BUTTON && !std::wstring(e->getText()).empty() &&
            std::wstring(e->getText()) != L"Recent" &&
            std::wstring(e->getText()) != L"Nearest")
            actions.push_back(e);
    }
    ASSERT_NE(destination, nullptr);
    ASSERT_EQ(actions.size(), 5u) << [&] {
        std::string names;
        for (irr::gui::IGUIElement* b : actions) names += convertWStringToUtf8String(b->getText()) + "|";
        return names;
    }();
    std::vector<irr::core::rect<int>> homes;
    for (irr::gui::IGUIElement* b : actions) homes.push_back(b->getAbsolutePosition());

    const size_t methods = 1 + keyBoardDefs.size() + 1;
    struct Seen {
        int method;
        irr::core::rect<int> covered;
        std::vector<irr::core::rect<int>> buttons;
        std::vector<int> textWidths;
    };
    std::vector<Seen> seen;
    auto pressChangeKey = [&] {
        const irr::core::position2d<int> at = input.getChangeButtonLocation().getCenter();
        irr::SEvent event{};
        event.EventType = irr::EET_MOUSE_INPUT_EVENT;
        event.MouseInput.X = at.X;
        event.MouseInput.Y = at.Y;
        event.MouseInput.Event = irr::EMIE_LMOUSE_PRESSED_DOWN;
        event.MouseInput.ButtonStates = irr::EMBSM_LEFT;
        input.processEvent(event);
        event.MouseInput.Event = irr::EMIE_LMOUSE_LEFT_UP;
        event.MouseInput.ButtonStates = 0;
        input.processEvent(event);
    };
    screen.eachFrame = [&] {
        if (screen.frames == 1) env->setFocus(destination);
        // Two passes after each change: the method has been drawn and the window has followed it.
        if (screen.frames < 4 || screen.frames % 3 != 1) return;
        Seen now{input.getCurrentInputIndex(), input.getCoveredArea(), {}, {}};
        irr::gui::IGUIFont* font = env->getSkin()->getFont();
        for (irr::gui::IGUIElement* b : actions) {
            now.buttons.push_back(b->getAbsolutePosition());
            now.textWidths.push_back(static_cast<int>(font->getDimension(b->getText()).Width));
        }
        seen.push_back(now);
        if (seen.size() == methods + 1 || !input.isActive())
            click(L"Cancel");
        else
            pressChangeKey();
    };
    manager->newProcedure(nullptr, 0, false);
    app.context->inputSystem = nullptr;
    ASSERT_EQ(seen.size(), methods + 1) << "the keyboard went away";
    const irr::core::rect<int> screenRect(0, 0, static_cast<int>(GetParam().Width), static_cast<int>(GetParam().Height));
    std::set<int> stepped;
    int coveringMethods = 0;
    for (const Seen& s : seen) {
        SCOPED_TRACE("method " + std::to_string(s.method));
        stepped.insert(s.method);
        bool homeCovered = false;
        for (size_t i = 0; i < actions.size(); ++i) {
            const irr::core::rect<int>& b = s.buttons[i];
            EXPECT_TRUE(screenRect.isRectCollided(b) && b.getWidth() > 0 && b.getHeight() > 0) << i;
            EXPECT_GE(b.UpperLeftCorner.X, 0);
            EXPECT_GE(b.UpperLeftCorner.Y, 0);
            EXPECT_LE(b.LowerRightCorner.X, screenRect.LowerRightCorner.X);
            EXPECT_LE(b.LowerRightCorner.Y, screenRect.LowerRightCorner.Y);
            if (s.covered.getWidth() > 0) EXPECT_FALSE(b.isRectCollided(s.covered)) << "button " << i << " covered";
            for (size_t j = i + 1; j < actions.size(); ++j) EXPECT_FALSE(b.isRectCollided(s.buttons[j])) << i << j;
            EXPECT_LE(s.textWidths[i], b.getWidth()) << "the text of button " << i << " is cut";
            homeCovered = homeCovered || (s.covered.getWidth() > 0 && homes[i].isRectCollided(s.covered));
        }
        coveringMethods += homeCovered ? 1 : 0;
    }
    EXPECT_EQ(stepped.size(), methods) << "the change key went through every method";
    // The keyboards and the column would hide the buttons where the definition puts them.
    EXPECT_GE(coveringMethods, static_cast<int>(keyBoardDefs.size()) + 1);
    // Without a method shown, the buttons are back in their places.
    for (size_t i = 0; i < actions.size(); ++i) EXPECT_EQ(actions[i]->getAbsolutePosition(), homes[i]) << i;
}

INSTANTIATE_TEST_SUITE_P(Windows, ProcedureWindowKeyboard,
                         ::testing::Values(irr::core::dimension2du(1152, 648), irr::core::dimension2du(800, 480)),
                         [](const ::testing::TestParamInfo<irr::core::dimension2du>& info) {
                             return std::to_string(info.param.Width) + "x" + std::to_string(info.param.Height);
                         });

}  // namespace procedure_window_test
