// The extendable skin: forwarding to the wrapped skin, the extension registry and its ownership,
// and the set of live extendable skins.
#include <IGUIEnvironment.h>
#include <IrrlichtDevice.h>
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gui/IExtendableSkin.h"
#include "MockGUISkin.h"

namespace extendable_skin_test {

namespace {

using namespace irr;
using ::testing::Return;
using ::testing::StrictMock;
using Rect = core::rect<s32>;

// Writes its tag into a shared log when deleted, so tests see each deletion and its moment.
class LoggedExtension : public ISkinExtension {
public:
    // The log is borrowed and gets written to by the destructor, so the vector must outlive the
    // extension.
    LoggedExtension(std::string extensionName, std::string extensionTag, std::vector<std::string>* deletions)
        : name(std::move(extensionName)), tag(std::move(extensionTag)), log(deletions) {}
    ~LoggedExtension() override { log->push_back(tag); }
    const std::string& getName() const override { return name; }

private:
    std::string name;
    // Kept apart from the name because the registry files several extensions under one name with
    // different ids. The tag tells which of them was deleted.
    std::string tag;
    std::vector<std::string>* log;
};

// Never dereferenced: the wrapper only passes these on.
template <typename T>
T* token(int n) {
    // Each T gets its own array, and n must stay below 8. Different n give different addresses, so
    // a pointer that the wrapper swaps for another is noticed.
    static char cells[8];
    return reinterpret_cast<T*>(&cells[n]);
}

// Each expectation below stands for exactly one call, and the strict mock fails on a call that is
// not expected. The wrapper must therefore turn one engine call into one parent call with the same
// arguments and result, and make no extra calls, not even while it is constructed or destroyed.
TEST(ExtendableSkin, PassesEveryEngineOperationOnUnchanged) {
    StrictMock<MockGUISkin> parent;
    // The mock lives on the stack and is declared first, so it outlives the wrapper, which must
    // not drop or delete it.
    IExtendableSkin wrapper(&parent, nullptr);
    gui::IGUISkin& skin = wrapper;  // the way the GUI environment calls it
    gui::IGUIElement* element = token<gui::IGUIElement>(1);
    gui::IGUIFont* font = token<gui::IGUIFont>(2);
    gui::IGUISpriteBank* bank = token<gui::IGUISpriteBank>(3);
    const wchar_t* text = L"Yes";
    const Rect r(1, 2, 30, 40), clip(0, 0, 20, 20), windowArea(5, 6, 7, 8);
    // Passed by address, like clip. The expectations compare the pointers themselves, so handing
    // on the address of a copy would fail even with equal contents.
    Rect checkArea;
    const video::SColor colour(0x80112233);

    // The prepared results are neither zero nor null, so a wrapper that calls the parent but loses
    // the answer is noticed too.
    EXPECT_CALL(parent, getColor(gui::EGDC_HIGH_LIGHT)).WillOnce(Return(colour));
    EXPECT_CALL(parent, setColor(gui::EGDC_WINDOW, colour));
    EXPECT_CALL(parent, getSize(gui::EGDS_BUTTON_WIDTH)).WillOnce(Return(128));
    EXPECT_CALL(parent, setSize(gui::EGDS_BUTTON_HEIGHT, 50));
    EXPECT_CALL(parent, getDefaultText(gui::EGDT_MSG_BOX_OK)).WillOnce(Return(text));
    EXPECT_CALL(parent, setDefaultText(gui::EGDT_MSG_BOX_NO, text));
    EXPECT_CALL(parent, getFont(gui::EGDF_BUTTON)).WillOnce(Return(font));
    EXPECT_CALL(parent, setFont(font, gui::EGDF_WINDOW));
    EXPECT_CALL(parent, getSpriteBank()).WillOnce(Return(bank));
    EXPECT_CALL(parent, setSpriteBank(bank));
    EXPECT_CALL(parent, getIcon(gui::EGDI_CHECK_BOX_CHECKED)).WillOnce(Return(7u));
    EXPECT_CALL(parent, setIcon(gui::EGDI_FILE, 9u));
    EXPECT_CALL(parent, draw3DButtonPaneStandard(element, r, &clip));
    EXPECT_CALL(parent, draw3DButtonPanePressed(element, r, nullptr));
    EXPECT_CALL(parent, draw3DSunkenPane(element, colour, true, false, r, &clip));
    EXPECT_CALL(parent, draw3DWindowBackground(element, false, colour, r, &clip, &checkArea))
        .WillOnce(Return(windowArea));
    EXPECT_CALL(parent, draw3DMenuPane(element, r, &clip));
    EXPECT_CALL(parent, draw3DToolBar(element, r, nullptr));
    EXPECT_CALL(parent, draw3DTabButton(element, true, r, &clip, gui::EGUIA_LOWERRIGHT));
    EXPECT_CALL(parent, draw3DTabBody(element, false, true, r, &clip, 17, gui::EGUIA_CENTER));
    EXPECT_CALL(parent, drawIcon(element, gui::EGDI_CURSOR_UP, core::position2di(4, 5), 10u, 20u, true, &clip));
    EXPECT_CALL(parent, draw2DRectangle(element, colour, r, &clip));

    EXPECT_EQ(skin.getColor(gui::EGDC_HIGH_LIGHT), colour);
    skin.setColor(gui::EGDC_WINDOW, colour);
    EXPECT_EQ(skin.getSize(gui::EGDS_BUTTON_WIDTH), 128);
    skin.setSize(gui::EGDS_BUTTON_HEIGHT, 50);
    EXPECT_EQ(skin.getDefaultText(gui::EGDT_MSG_BOX_OK), text);
    skin.setDefaultText(gui::EGDT_MSG_BOX_NO, text);
    EXPECT_EQ(skin.getFont(gui::EGDF_BUTTON), font);
    skin.setFont(font, gui::EGDF_WINDOW);
    EXPECT_EQ(skin.getSpriteBank(), bank);
    skin.setSpriteBank(bank);
    EXPECT_EQ(skin.getIcon(gui::EGDI_CHECK_BOX_CHECKED), 7u);
    skin.setIcon(gui::EGDI_FILE, 9u);
    skin.draw3DButtonPaneStandard(element, r, &clip);
    // The clip rectangle is left out here and for the tool bar. The matching expectations want
    // null, so the default argument must reach the parent as null.
    skin.draw3DButtonPanePressed(element, r);
    skin.draw3DSunkenPane(element, colour, true, false, r, &clip);
    EXPECT_EQ(skin.draw3DWindowBackground(element, false, colour, r, &clip, &checkArea), windowArea);
    skin.draw3DMenuPane(element, r, &clip);
    skin.draw3DToolBar(element, r);
    skin.draw3DTabButton(element, true, r, &clip, gui::EGUIA_LOWERRIGHT);
    skin.draw3DTabBody(element, false, true, r, &clip, 17, gui::EGUIA_CENTER);
    skin.drawIcon(element, gui::EGDI_CURSOR_UP, core::position2di(4, 5), 10u, 20u, true, &clip);
    skin.draw2DRectangle(element, colour, r, &clip);
}

TEST(ExtendableSkin, ReportsItsOwnTypeWhateverItWraps) {
    IrrlichtDevice* device = createDevice(video::EDT_NULL);
    ASSERT_NE(device, nullptr);
    for (gui::EGUI_SKIN_TYPE type : {gui::EGST_WINDOWS_CLASSIC, gui::EGST_WINDOWS_METALLIC, gui::EGST_BURNING_SKIN}) {
        gui::IGUISkin* engineSkin = device->getGUIEnvironment()->createSkin(type);
        ASSERT_EQ(engineSkin->getType(), type);
        IExtendableSkin skin(engineSkin, nullptr);
        // The wrapper answers this itself instead of asking the wrapped skin. The next check uses
        // the value as an index into the engine's name table, so it must be one that the table
        // covers.
        EXPECT_EQ(skin.getType(), gui::EGST_UNKNOWN);
        EXPECT_STREQ(gui::GUISkinTypeNames[skin.getType()], "unknown");
        // This gives back the reference from createSkin while the wrapper lives on to the end of
        // the loop body. The wrapper's destructor must therefore leave the wrapped skin alone.
        engineSkin->drop();
    }
    device->drop();
}

TEST(ExtendableSkin, FindsExtensionsByExactNameAndId) {
    // Declared before the skin and so destroyed after it: the end of the skin deletes the
    // extensions, whose destructors still write here.
    std::vector<std::string> deleted;
    StrictMock<MockGUISkin> parent;
    IExtendableSkin skin(&parent, nullptr);
    auto* plain = new LoggedExtension("AggregatableSkin", "plain", &deleted);
    auto* bar = new LoggedExtension("AggregatableSkin", "bar", &deleted);
    auto* other = new LoggedExtension("Other", "other", &deleted);
    skin.registerExtension(plain, 0);
    skin.registerExtension(bar, 10);
    skin.registerExtension(other, 0);
    // A null extension has no name to be filed under, so it must be ignored. The lookup of id 3
    // below still has to give null.
    skin.registerExtension(nullptr, 3);

    struct Case {
        const char* name;
        unsigned int id;
        ISkinExtension* expected;
    };
    // The misses cover unused ids, an id taken only under the other name, a name that differs in
    // the case of its first letter, and an empty name.
    for (const Case& c :
         {Case{"AggregatableSkin", 0, plain}, Case{"AggregatableSkin", 10, bar}, Case{"Other", 0, other},
          Case{"AggregatableSkin", 3, nullptr}, Case{"AggregatableSkin", 1, nullptr}, Case{"Other", 10, nullptr},
          Case{"aggregatableSkin", 0, nullptr}, Case{"", 0, nullptr}}) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.id));
        EXPECT_EQ(skin.getExtension(c.name, c.id), c.expected);
    }
    EXPECT_TRUE(deleted.empty());
}

TEST(ExtendableSkin, RegisteringUnderATakenIdDeletesTheOldExtensionAtOnce) {
    std::vector<std::string> deleted;
    StrictMock<MockGUISkin> parent;
    {
        IExtendableSkin skin(&parent, nullptr);
        // No pointer to this extension is kept, since it would dangle as soon as the next one is
        // registered under id 2.
        skin.registerExtension(new LoggedExtension("AggregatableSkin", "first", &deleted), 2);
        auto* kept = new LoggedExtension("AggregatableSkin", "kept", &deleted);
        skin.registerExtension(kept, 3);

        auto* second = new LoggedExtension("AggregatableSkin", "second", &deleted);
        skin.registerExtension(second, 2);
        // The replaced extension is gone by the time registerExtension returns, not only when the
        // skin ends. Id 3 under the same name is untouched.
        EXPECT_EQ(deleted, std::vector<std::string>{"first"});
        EXPECT_EQ(skin.getExtension("AggregatableSkin", 2), second);
        EXPECT_EQ(skin.getExtension("AggregatableSkin", 3), kept);

        // Handing the skin what it already holds there must not delete it.
        skin.registerExtension(second, 2);
        // If the old entry were deleted without first comparing it to the new one, this lookup
        // would return a dangling pointer.
        EXPECT_EQ(skin.getExtension("AggregatableSkin", 2), second);
        EXPECT_EQ(deleted, std::vector<std::string>{"first"});

        // One object filed under a second id moves there: one owner, one deletion.
        skin.registerExtension(kept, 4);
        // If id 3 still pointed to the object, both entries would delete it at the end of the
        // skin.
        EXPECT_EQ(skin.getExtension("AggregatableSkin", 3), nullptr);
        EXPECT_EQ(skin.getExtension("AggregatableSkin", 4), kept);
        EXPECT_EQ(deleted, std::vector<std::string>{"first"});
    }
    // The test does not fix the order in which the skin deletes its extensions, so the log is
    // sorted first. Comparing the whole list also catches a tag that was logged twice.
    std::sort(deleted.begin(), deleted.end());
    EXPECT_EQ(deleted, (std::vector<std::string>{"first", "kept", "second"}));
}

TEST(ExtendableSkin, DestructionDeletesEveryExtensionOnceAndLeavesTheWrappedSkin) {
    IrrlichtDevice* device = createDevice(video::EDT_NULL);
    ASSERT_NE(device, nullptr);
    gui::IGUISkin* engineSkin = device->getGUIEnvironment()->createSkin(gui::EGST_WINDOWS_CLASSIC);
    // Compared again after wrapping and after the end of the wrapper. The wrapper neither grabs
    // nor drops the skin, so its creator must keep it alive while the wrapper is in use.
    const s32 references = engineSkin->getReferenceCount();
    std::vector<std::string> deleted;
    auto* skin = new IExtendableSkin(engineSkin, nullptr);
    EXPECT_EQ(engineSkin->getReferenceCount(), references);
    for (unsigned int id = 0; id < 12; ++id)
        skin->registerExtension(new LoggedExtension("AggregatableSkin", std::to_string(id), &deleted), id);
    // Id 0 is already taken under the first name, but ids count per name, so nothing is replaced
    // and 12 + 1 = 13 extensions are alive.
    skin->registerExtension(new LoggedExtension("Other", "other", &deleted), 0);
    skin->drop();  // the engine's way to end a skin

    EXPECT_EQ(deleted.size(), 13u);
    std::sort(deleted.begin(), deleted.end());
    // On sorted input std::unique returns the end only if no two tags are equal. Together with the
    // size of 13 this shows that each extension was deleted exactly once.
    EXPECT_EQ(std::unique(deleted.begin(), deleted.end()), deleted.end());
    // An ASSERT, because the calls below must not go on with a skin whose references no longer add
    // up.
    ASSERT_EQ(engineSkin->getReferenceCount(), references);
    engineSkin->setColor(gui::EGDC_WINDOW, video::SColor(0xFF010203));  // still alive and usable
    EXPECT_EQ(engineSkin->getColor(gui::EGDC_WINDOW), video::SColor(0xFF010203));
    engineSkin->drop();
    device->drop();
}

TEST(ExtendableSkin, KnowsWhichSkinsAreLiveExtendableSkins) {
    IrrlichtDevice* device = createDevice(video::EDT_NULL);
    ASSERT_NE(device, nullptr);
    gui::IGUIEnvironment* env = device->getGUIEnvironment();
    gui::IGUISkin* engineSkin = env->createSkin(gui::EGST_WINDOWS_CLASSIC);
    auto* skin = new IExtendableSkin(engineSkin, nullptr);
    // Two wrappers around the same skin, so the checks can show that each is tracked by its own
    // address and not by what it wraps.
    auto* second = new IExtendableSkin(engineSkin, nullptr);

    env->setSkin(skin);
    EXPECT_TRUE(isExtendableSkin(env->getSkin()));
    EXPECT_TRUE(isExtendableSkin(second));
    EXPECT_FALSE(isExtendableSkin(engineSkin));
    EXPECT_FALSE(isExtendableSkin(nullptr));
    // The argument may be the address of an unrelated object or, as further down, of one already
    // destroyed. The function can only compare it and must not read through it.
    EXPECT_FALSE(isExtendableSkin(device));

    env->setSkin(engineSkin);  // the environment lets go of the wrapper, as at shutdown
    // Taken before the drop, while the conversion is still valid. Going through IGUISkin gives the
    // address the environment hands out, which can differ from that of the whole object.
    const void* former = static_cast<gui::IGUISkin*>(skin);
    // The environment gave up its reference in setSkin, so this drop is the last one and destroys
    // the wrapper. The destructor has to take it out of the live set.
    skin->drop();
    EXPECT_FALSE(isExtendableSkin(former));
    EXPECT_TRUE(isExtendableSkin(second));
    second->drop();
    engineSkin->drop();
    device->drop();
}

}  // namespace

}  // namespace extendable_skin_test
