// The settings form bound to the program: the panel manager's modal-dialog flag around an open
// form, the skin's button styles, and the customization every form shares.
#include <IGUIButton.h>
#include <IrrlichtDevice.h>
#include <gtest/gtest.h>

#include "CockpitFolder.h"
#include "app/AppContext.h"
#include "EngineInput.h"
#include "core/IniEditor.h"
#include "common/IniFile.h"
#include "panels/PanelManager.h"
#include "gui/Skin.h"
#include "TestPaths.h"

using namespace irr;

namespace {

// Opens settings forms on a null device and ends them either with a made-up button click handed to
// processEvent or with cancelEdit, comparing the panel manager's messagesHidden flag before,
// during and after. The fixture's tests share one program context through a static pointer, so a
// test that relies on the flag sets it first. The test that stops the device builds a context of
// its own, because the shared one must keep running for the others.
SEvent clickedBy(gui::IGUIElement* caller) {
    SEvent event{};
    event.EventType = EET_GUI_EVENT;
    event.GUIEvent.EventType = gui::EGET_BUTTON_CLICKED;
    event.GUIEvent.Caller = caller;
    return event;
}

// The program's context on the null device, in a scratch application folder of its own. Making
// one takes seconds, so the tests that leave the device running share it.
struct ProgramOnNullDevice {
    TempDir app;
    NullDevice null;
    Context* context = nullptr;
    ProgramOnNullDevice() {
        seedCockpitFolder(app, "", testpaths::sourceDir());
        pointUserDataIntoFolder(app);
        context = new AppContext(null.device, (app / "cockpit").c_str(), false);
    }
    // Members are destroyed after this body, so the context goes while its device and its folder
    // still exist.
    ~ProgramOnNullDevice() { delete context; }
};

struct IniEditorTest : ::testing::Test {
    static ProgramOnNullDevice* program;
    static void SetUpTestSuite() { program = new ProgramOnNullDevice; }
    static void TearDownTestSuite() {
        delete program;
        program = nullptr;
    }
    void SetUp() override { ASSERT_NE(context->panelManager, nullptr); }

    // Read when gtest builds the fixture object for a test, which happens after SetUpTestSuite has
    // filled program.
    Context* context = program->context;
    IniFile file;
    bool& flag() { return context->panelManager->messagesHidden; }
};
ProgramOnNullDevice* IniEditorTest::program = nullptr;

}  // namespace

TEST_F(IniEditorTest, FlagRaisedWhileOpenAndRestoredOnClose) {
    struct Case {
        const char* name;
        bool before;
        bool ok;
    };
    // The cases that start with the flag set tell restoring from clearing: in "set, Cancel" it is
    // true before, true while open and must be true again, so a close that just wrote false would
    // fail.
    for (const Case& c : {Case{"clear, Ok", false, true}, Case{"clear, Cancel", false, false},
                          Case{"set, Ok", true, true}, Case{"set, Cancel", true, false}}) {
        SCOPED_TRACE(c.name);
        flag() = c.before;
        IniEditor form(context, "S", L"a,A:,5,INT;", nullptr);
        form.edit(&file);
        EXPECT_TRUE(flag());
        form.processEvent(clickedBy(c.ok ? form.getOkButton() : form.getCancelButton()));
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(form.lastSuccess(), c.ok);
        EXPECT_EQ(flag(), c.before);
    }
    // The file starts empty, so 5 is the default from the form's definition, written by an Ok
    // round.
    EXPECT_EQ(file.get("S", "a"), "5");
}

TEST_F(IniEditorTest, NestedFormsRestoreInReverseOrder) {
    flag() = false;
    IniEditor outer(context, "S", L"a,A:,5,INT;", nullptr);
    IniEditor inner(context, "T", L"b,B:,1,BOOLEAN;", nullptr);
    outer.edit(&file);
    // The inner form opens with the flag already raised by the outer one, so closing it puts back
    // true, and only the outer form's close brings back false.
    inner.edit(&file);
    inner.cancelEdit();
    EXPECT_TRUE(flag());
    outer.cancelEdit();
    EXPECT_FALSE(flag());
}

TEST(IniEditorShutdown, FlagStaysRaisedWhenTheDeviceStopped) {
    ProgramOnNullDevice program;  // its own: the device is stopped here
    bool& flag = program.context->panelManager->messagesHidden;
    IniFile file;
    IniEditor form(program.context, "S", L"a,A:,5,INT;", nullptr);
    form.edit(&file);
    program.null.device->closeDevice();
    form.cancelEdit();
    EXPECT_TRUE(flag);
}

TEST_F(IniEditorTest, ButtonsTakeTheSkinStylesAndFormsShareTheCustomization) {
    auto* keys = new std::string[1]{"a"};
    auto* defaults = new std::string[1]{"x"};
    auto* types = new CommonIniEditor::ValueType[1]{CommonIniEditor::STRING};
    IniEditor first(context, "S", 1, keys, nullptr, defaults, types, "");
    IniEditor second(context, "S", L"a,A:,5,INT;", nullptr);
    ASSERT_NE(context->skin, nullptr);
    EXPECT_EQ(first.getOkButton()->getID(), context->skin->getButtonStyle(std::string("confirmation")));
    EXPECT_EQ(first.getCancelButton()->getID(), context->skin->getButtonStyle(std::string("cancellation")));
    // The last constructor argument decides on the help button: first passes a string and gets
    // one, second passes nullptr and gets none.
    EXPECT_NE(first.getHelpButton(), nullptr);
    EXPECT_EQ(second.getHelpButton(), nullptr);
    EXPECT_EQ(thisCustomization.getContext(), context);
    EXPECT_EQ(thisCustomization.getAggregationID(), 4);
    EXPECT_EQ(thisCustomization.getScrollBarID(), 10);
}
