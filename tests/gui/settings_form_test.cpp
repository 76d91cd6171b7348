// The generic settings form on the null device: description text to rows, values loaded from and
// written back to the section, the keystroke checks of number fields, colour picking, the layout
// choices and the embedded form element.
#include <IGUIButton.h>
#include <IGUIComboBox.h>
#include <IGUIEditBox.h>
#include <IGUIEnvironment.h>
#include <IGUIScrollBar.h>
#include <IGUIWindow.h>
#include <IVideoDriver.h>
#include <gtest/gtest.h>

#include <cmath>

#include <cwchar>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "gui/AggregateGUIElement.h"
#include "gui/BeautifulCheckBox.h"
#include "gui/BeautifulGUIButton.h"
#include "gui/BeautifulGUIText.h"
#include "gui/ColorSelector.h"
#include "gui/CommonIniEditor.h"
#include "EngineInput.h"
#include "FakeAppContext.h"
#include "gui/IIniEditorCustomization.h"
#include "gui/IniEditorGUIElement.h"
#include "common/IniFile.h"
#include "gui/ScrollBar.h"
#include "TempDir.h"
#include "GuiTreeSearch.h"
#include "common/utf8.h"

using namespace irr;

namespace {

// The forms are made for this section and the checks look here; one test switches to another
// section to show that nothing leaks back.
const std::string SECTION = "Sec";

// Supplies the ids and textures the form asks for. The button ids 7 and 8 are distinct so that
// ButtonsAndHelp can tell which one ended up on which button.
struct FakeCustomization : IIniEditorCustomization {
    int getCancelButtonId() override { return 7; }
    int getOkButtonId() override { return 8; }
    // A null name is recorded as "<null>", because a std::string cannot be built from a null
    // pointer and an empty name must stay distinguishable from none.
    void OnHelpButtonPressed(const char* helpFile) override { helpCalls.push_back(helpFile ? helpFile : "<null>"); }
    video::ITexture* getAlphaBackground() override { return nullptr; }
    video::ITexture* getWhiteBackground() override { return nullptr; }
    int getAggregationID() override { return 4; }
    int getInvisibleAggregationID() override { return 4; }
    int getAggregatableID() override { return 0; }
    int getScrollBarID() override { return 10; }
    std::vector<std::string> helpCalls;
};

// Counts the close hooks.
class CountingForm : public CommonIniEditor {
public:
    using CommonIniEditor::CommonIniEditor;
    // Both hooks only count, so a test can tell a close by Cancel from one by Ok and notice a hook
    // that runs twice.
    void OnCancel() override { ++cancels; }
    void OnSuccess() override { ++successes; }
    int cancels = 0;
    int successes = 0;
};

// The caller is all that tells one button or box from another in these events, so it has to be the
// very widget the form created.
SEvent guiEvent(gui::EGUI_EVENT_TYPE type, gui::IGUIElement* caller) {
    SEvent event{};
    event.EventType = EET_GUI_EVENT;
    event.GUIEvent.EventType = type;
    event.GUIEvent.Caller = caller;
    event.GUIEvent.Element = nullptr;
    return event;
}

// The event goes straight to the form and not through the environment, so it arrives even when the
// button is hidden or disabled. Several tests below depend on that to send clicks a user could no
// longer make.
void click(CommonIniEditor& form, gui::IGUIElement* button) {
    form.processEvent(guiEvent(gui::EGET_BUTTON_CLICKED, button));
}

// Types text into an edit box of the form as a keystroke would leave it.
void type(CommonIniEditor& form, gui::IGUIElement* box, const wchar_t* text) {
    // The text has to be in place before the event is sent: the event carries only the box, and
    // the form judges whatever the box holds at that moment.
    box->setText(text);
    form.processEvent(guiEvent(gui::EGET_EDITBOX_CHANGED, box));
}

// The device is declared first because the context is built from it. Forms live in the test bodies
// and are therefore destroyed before these members, whose addresses they were given.
struct FormTest : ::testing::Test {
    NullDevice null;
    FakeAppContext context{null.device};
    FakeCustomization customization;
    IniFile file;

    // A null help name yields a form without a help button; any other name, even an empty one,
    // yields a form with it.
    std::unique_ptr<CountingForm> makeForm(const std::wstring& spec, const char* help = nullptr) {
        return std::make_unique<CountingForm>(&context, SECTION, spec, &customization, help);
    }
};

}  // namespace

TEST(SettingsFormSpec, RecordsFromTextWithEscapesAndExactKeywords) {
    // A semicolon ends a record and a comma ends a field, unless a backslash stands before them.
    // The doubled backslash in these literals is a single one in the text that is parsed.
    const std::vector<CommonIniEditor::Record> records = CommonIniEditor::parseSpec(
        L"port,Port (UDP):,4000,INT;"
        L"bgType,Background Map: ,none\\;vfr\\;auto,ONE_OF;"
        L"inputColor,Color of input devices,0\\,255\\,0\\,160,COLOR_RGBA;"
        L"lower,Lower:,3,int;"
        L"nokind,No type:,x,;"
        L"k\u00e4,\u00c4rger,\u20ac,STRING;");
    // The semicolon after the last record does not start a seventh, empty one.
    ASSERT_EQ(records.size(), 6u);
    EXPECT_EQ(records[0].key, "port");
    EXPECT_EQ(records[0].label, L"Port (UDP):");
    EXPECT_EQ(records[0].defaultValue, "4000");
    EXPECT_EQ(records[0].type, CommonIniEditor::INT);
    EXPECT_EQ(records[1].label, L"Background Map: ");
    // Unescaping happens here, once: the stored default holds plain semicolons, which are the
    // separators that splitOptions looks for later.
    EXPECT_EQ(records[1].defaultValue, "none;vfr;auto");
    EXPECT_EQ(records[1].type, CommonIniEditor::ONE_OF);
    EXPECT_EQ(records[2].defaultValue, "0,255,0,160");
    EXPECT_EQ(records[2].type, CommonIniEditor::COLOR_RGBA);
    // Keywords are matched with their case. Both "int" and an empty type fall back to a row that
    // is only shown, and the record is kept.
    EXPECT_EQ(records[3].type, CommonIniEditor::NOT_EDITABLE);
    EXPECT_EQ(records[4].type, CommonIniEditor::NOT_EDITABLE);
    // Keys and defaults go to the file as UTF-8, labels stay wide.
    EXPECT_EQ(records[5].key, "k\xc3\xa4");
    EXPECT_EQ(records[5].label, L"\u00c4rger");
    EXPECT_EQ(records[5].defaultValue, "\xe2\x82\xac");
}

TEST(SettingsFormSpec, OptionAndColourSplitting) {
    // The number of options is the number of semicolons plus one. A trailing semicolon therefore
    // adds an empty option, and an empty text still gives one option, so a list is never without
    // entries.
    EXPECT_EQ(CommonIniEditor::splitOptions("A;B;C"), (std::vector<std::wstring>{L"A", L"B", L"C"}));
    EXPECT_EQ(CommonIniEditor::splitOptions("A;B;"), (std::vector<std::wstring>{L"A", L"B", L""}));
    EXPECT_EQ(CommonIniEditor::splitOptions(""), (std::vector<std::wstring>{L""}));

    using C = std::array<std::string, 4>;
    // The result has four places whatever the input: missing components stay empty and surplus
    // ones are dropped.
    EXPECT_EQ(CommonIniEditor::splitColorComponents("0,0,128"), (C{"0", "0", "128", ""}));
    EXPECT_EQ(CommonIniEditor::splitColorComponents("1,2,3,4,5"), (C{"1", "2", "3", "4"}));
    // Components come in as red, green, blue, alpha but are packed with alpha on top: 160 is 0xA0
    // and 255 is 0xFF, giving A0 00 FF 00. In the next check 257 is 0x101, of which 0x01 remains,
    // and 511 is 0x1FF, of which 0xFF remains.
    EXPECT_EQ(CommonIniEditor::colorFromComponents(C{"0", "255", "0", "160"}), 0xA000FF00u);
    // Empty reads as 0, only the low 8 bits of each component count.
    EXPECT_EQ(CommonIniEditor::colorFromComponents(C{"", "x", "257", "511"}), 0xFF000001u);
}

TEST(SettingsFormSpec, KeystrokeChecks) {
    struct Case {
        const wchar_t* text;
        bool asInt, asDouble;
    };
    // The check runs while the user is still typing, so beginnings of a number such as "" and "-"
    // must pass, or no negative number could be entered. INT takes an optional leading minus and
    // digits; DOUBLE also takes one point. Plus signs, blanks, exponents and decimal commas are
    // refused for both.
    const Case cases[] = {
        {L"", true, true},       {L"-", true, true},     {L"123", true, true},   {L"-42", true, true},
        {L"1-2", false, false},  {L"5a", false, false},  {L"+1", false, false},  {L" 1", false, false},
        {L".", false, true},     {L"-.", false, true},   {L"1.2", false, true},  {L".5", false, true},
        {L"1.2.", false, false}, {L"1e5", false, false}, {L"--1", false, false}, {L"1,5", false, false},
    };
    for (const Case& c : cases) {
        // Copying wide characters one by one into a narrow string is enough here because the texts
        // in the table are plain ASCII.
        SCOPED_TRACE(testing::Message() << "text \"" << std::string(c.text, c.text + wcslen(c.text)) << "\"");
        EXPECT_EQ(CommonIniEditor::isValidText(c.text, CommonIniEditor::INT), c.asInt);
        EXPECT_EQ(CommonIniEditor::isValidText(c.text, CommonIniEditor::DOUBLE), c.asDouble);
        EXPECT_TRUE(CommonIniEditor::isValidText(c.text, CommonIniEditor::STRING));
        // A choice is not typed, so for ONE_OF even texts that pass for the other types, including
        // the empty one, are invalid.
        EXPECT_FALSE(CommonIniEditor::isValidText(c.text, CommonIniEditor::ONE_OF));
    }
}

// One record of every kind: what the row shows for the section's value (or the default), and
// what "Ok" writes.
TEST_F(FormTest, EveryValueTypeShownAndWrittenBack) {
    using Keys = std::map<std::string, std::string>;
    // The section is filled from before, the widget is checked while the form is open, and after
    // Ok the keys in after must exist with exactly these values while those in absent must not
    // exist at all.
    struct Case {
        const char* name;
        const wchar_t* spec;
        Keys before;
        std::function<void(gui::IGUIElement*)> checkWidget;
        Keys after;
        std::vector<std::string> absent;
    };
    // The id of an edit box carries its type: -1 for INT, -2 for DOUBLE and -3 for STRING. The
    // returned function captures by copy, since it runs long after the arguments of this one are
    // gone.
    auto editText = [](s32 id, const wchar_t* text) {
        return [=](gui::IGUIElement* e) {
            ASSERT_EQ(e->getType(), gui::EGUIET_EDIT_BOX);
            EXPECT_EQ(e->getID(), id);
            EXPECT_STREQ(e->getText(), text);
        };
    };
    // A failed ASSERT leaves only the returned function, not the test, so the null check protects
    // the access to the box and the case still goes on to its Ok.
    auto checked = [](bool state) {
        return [=](gui::IGUIElement* e) {
            auto* box = dynamic_cast<BeautifulCheckBox*>(e);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->isChecked(), state);
        };
    };
    // The count is checked along with the index, so that a lost or an added empty option shows up
    // even when the selected index happens to be right.
    auto selected = [](s32 index, u32 count) {
        return [=](gui::IGUIElement* e) {
            ASSERT_EQ(e->getType(), gui::EGUIET_COMBO_BOX);
            auto* combo = static_cast<gui::IGUIComboBox*>(e);
            EXPECT_EQ(combo->getItemCount(), count);
            EXPECT_EQ(combo->getSelected(), index);
        };
    };
    // The row shows no component as text, so here only the kind of widget is checked; the
    // components are checked through what Ok writes.
    auto colourButton = [](gui::IGUIElement* e) { EXPECT_NE(dynamic_cast<BeautifulGUIButton*>(e), nullptr); };
    // A row that cannot be edited is one text element in which the value follows the label
    // directly, without a separator.
    auto shownText = [](const wchar_t* text) {
        return [=](gui::IGUIElement* e) {
            ASSERT_NE(dynamic_cast<BeautifulGUIText*>(e), nullptr);
            EXPECT_STREQ(e->getText(), text);
        };
    };

    // Rules worth tracing: "12abc" is read as 12, which is not zero, so the box is checked and Ok
    // writes "1". "Z" is no option of A;B;C, so index 0 is selected and Ok replaces it by "A".
    // NOT_EDITABLE writes its default over a stored value. Colours live under the key plus .R, .G,
    // .B and, for COLOR_RGBA, .A, never under the bare key; each stored component wins over its
    // default, and components missing from the default "9" are written empty.
    const Case cases[] = {
        {"INT default", L"a,Label A:,5,INT;", {}, editText(-1, L"5"), {{"a", "5"}}, {}},
        {"DOUBLE from file", L"d,Factor:,1.5,DOUBLE;", {{"d", "2.25"}}, editText(-2, L"2.25"), {{"d", "2.25"}}, {}},
        {"STRING escaped", L"s,Name:,N\\,1,STRING;", {}, editText(-3, L"N,1"), {{"s", "N,1"}}, {}},
        {"invalid value kept", L"a,A:,5,INT;", {{"a", "abc"}}, editText(-1, L"abc"), {{"a", "abc"}}, {}},
        {"BOOLEAN default on", L"b,Flag,1,BOOLEAN;", {}, checked(true), {{"b", "1"}}, {}},
        {"BOOLEAN off", L"b,Flag,1,BOOLEAN;", {{"b", "0"}}, checked(false), {{"b", "0"}}, {}},
        {"BOOLEAN leading number", L"b,Flag,0,BOOLEAN;", {{"b", "12abc"}}, checked(true), {{"b", "1"}}, {}},
        {"NOT_EDITABLE overwrites",
         L"Type,Type:,AIRWAY_SEGMENT,NOT_EDITABLE;",
         {{"Type", "OTHER"}},
         shownText(L"Type:AIRWAY_SEGMENT"),
         {{"Type", "AIRWAY_SEGMENT"}},
         {}},
        {"lower-case keyword", L"x,Count:,3,int;", {}, shownText(L"Count:3"), {{"x", "3"}}, {}},
        {"ONE_OF match", L"x,Mode:,A\\;B\\;C,ONE_OF;", {{"x", "B"}}, selected(1, 3), {{"x", "B"}}, {}},
        {"ONE_OF not listed", L"x,Mode:,A\\;B\\;C,ONE_OF;", {{"x", "Z"}}, selected(0, 3), {{"x", "A"}}, {}},
        {"ONE_OF trailing empty", L"x,Mode:,A\\;B\\;,ONE_OF;", {{"x", ""}}, selected(2, 3), {{"x", ""}}, {}},
        {"COLOR_RGB defaults",
         L"c,Colour:,0\\,0\\,128,COLOR_RGB;",
         {},
         colourButton,
         {{"c.R", "0"}, {"c.G", "0"}, {"c.B", "128"}},
         {"c", "c.A"}},
        {"COLOR_RGB keeps stored",
         L"c,Colour:,0\\,0\\,128,COLOR_RGB;",
         {{"c.G", "7"}},
         colourButton,
         {{"c.R", "0"}, {"c.G", "7"}, {"c.B", "128"}},
         {"c", "c.A"}},
        {"COLOR_RGBA defaults",
         L"ic,Input:,0\\,255\\,0\\,160,COLOR_RGBA;",
         {},
         colourButton,
         {{"ic.R", "0"}, {"ic.G", "255"}, {"ic.B", "0"}, {"ic.A", "160"}},
         {"ic"}},
        {"COLOR_RGBA short default",
         L"ic,Input:,9,COLOR_RGBA;",
         {},
         colourButton,
         {{"ic.R", "9"}, {"ic.G", ""}, {"ic.B", ""}, {"ic.A", ""}},
         {"ic"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh file for each case keeps keys written by one case from satisfying the next.
        IniFile ini;
        for (const auto& kv : c.before) ini.set(SECTION, kv.first, kv.second);
        auto form = makeForm(c.spec);
        ASSERT_EQ(form->getRecordCount(), 1);
        // Construction leaves the form hidden and edit opens it.
        EXPECT_FALSE(form->isVisible());
        form->edit(&ini);
        EXPECT_TRUE(form->isVisible());
        ASSERT_NE(form->getElement(0), nullptr);
        // The widget has to be inspected before Ok, because closing the form discards the rows.
        c.checkWidget(form->getElement(0));

        click(*form, form->getOkButton());
        EXPECT_TRUE(form->lastSuccess());
        EXPECT_FALSE(form->isVisible());
        // Hiding is not enough: the rows are gone too, and the next edit builds them anew from the
        // section.
        EXPECT_EQ(form->getRowsLayout(), nullptr);
        EXPECT_EQ(form->successes, 1);
        for (const auto& kv : c.after) {
            // Presence is checked apart from the value because some expected values are empty, as
            // in "COLOR_RGBA short default".
            EXPECT_TRUE(ini.isAvailable(SECTION, kv.first)) << kv.first;
            EXPECT_EQ(ini.get(SECTION, kv.first), kv.second) << kv.first;
        }
        for (const std::string& key : c.absent) EXPECT_FALSE(ini.isAvailable(SECTION, key)) << key;
    }
}

TEST_F(FormTest, TwoRecordsFromEmptySection) {
    // The line break after the first record must not become part of the next key: below, the value
    // is found under "b".
    auto form = makeForm(L"a,Label A:,5,INT;\nb,Flag,1,BOOLEAN;");
    // With an empty section both rows start from their defaults. On the 1280 x 720 screen the rows
    // then run from y = 10 to 720 - 20 - 40 = 660, which makes them 650 high.
    form->edit(&file);
    EXPECT_STREQ(form->getElement(0)->getText(), L"5");
    EXPECT_TRUE(static_cast<BeautifulCheckBox*>(form->getElement(1))->isChecked());
    // The rows area leaves room for the buttons below it.
    EXPECT_EQ(form->getRowsLayout()->getRelativePosition(), core::rect<s32>(10, 10, 1280 - 25, 720 - 20 - 40));
    click(*form, form->getOkButton());
    EXPECT_EQ(file.get(SECTION, "a"), "5");
    EXPECT_EQ(file.get(SECTION, "b"), "1");
}

TEST_F(FormTest, RefusedKeystrokesRestoreLastValidText) {
    auto form = makeForm(L"d,D:,1.2,DOUBLE;i,I:,5,INT;s,S:,x,STRING;");
    form->edit(&file);
    gui::IGUIElement* d = form->getElement(0);
    gui::IGUIElement* i = form->getElement(1);
    gui::IGUIElement* s = form->getElement(2);

    // The second point makes the text invalid, and the box goes back to the value it was loaded
    // with, as nothing else has been accepted yet.
    type(*form, d, L"1.2.");
    EXPECT_STREQ(d->getText(), L"1.2");
    // An accepted text becomes the one to return to. That is why the refused "1.25x" leads back to
    // "1.25" and not to the loaded "1.2".
    type(*form, d, L"1.25");
    type(*form, d, L"1.25x");
    EXPECT_STREQ(d->getText(), L"1.25");
    type(*form, i, L"5a");
    EXPECT_STREQ(i->getText(), L"5");
    type(*form, i, L"");
    EXPECT_STREQ(i->getText(), L"");  // on the way to another number
    type(*form, i, L"-7");
    // A STRING row accepts any text, including one that would be no number.
    type(*form, s, L"any 1.2.3 text");
    // A change event from an element of no row leaves the rows alone.
    gui::IGUIEditBox* stranger = null.env()->addEditBox(L"q", core::rect<s32>(0, 0, 10, 10));
    form->processEvent(guiEvent(gui::EGET_EDITBOX_CHANGED, stranger));
    EXPECT_STREQ(stranger->getText(), L"q");

    // Ok stores the last accepted text of each row; the refused ones leave no trace in the file.
    click(*form, form->getOkButton());
    EXPECT_EQ(file.get(SECTION, "d"), "1.25");
    EXPECT_EQ(file.get(SECTION, "i"), "-7");
    EXPECT_EQ(file.get(SECTION, "s"), "any 1.2.3 text");
}

TEST_F(FormTest, NumberFieldLeftWithoutANumberKeepsItsValueAndTheFormOpen) {
    // i has its value in the section, d only its default; opt is an optional number (its
    // default is empty), which may be emptied.
    const std::wstring spec = L"i,I:,5,INT;d,D:,1.5,DOUBLE;opt,Opt:,,DOUBLE;s,S:,x,STRING;";
    // The message names the field by its label without the closing colon, so "I:" appears as "I".
    // The value it quotes is the one the field had when the form was opened.
    const std::wstring keptI = L"Error: I holds no number; its previous value 7 is kept.";
    const std::wstring keptD = L"Error: D holds no number; its previous value 1.5 is kept.";
    const std::wstring keptOpt = L"Error: Opt holds no number; its previous value 2.5 is kept.";
    struct Case {
        int row;
        const wchar_t* text;
        std::wstring message;  // empty: accepted
    };
    // A lone "-" or "." passes the keystroke check but is no number when Ok is pressed. Emptying
    // is refused for i, whose default is 5, and accepted for opt, whose default is empty; "-" is
    // refused even for opt. "1." and "-0" count as numbers.
    const Case cases[] = {{0, L"", keptI},  {0, L"-", keptI},    {1, L".", keptD},      {1, L"-.", keptD},
                          {2, L"-", keptOpt}, {2, L"", L""},     {1, L"1.", L""},       {0, L"-0", L""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.row) + " '" + convertWStringToUtf8String(c.text) + "'");
        IniFile section;
        // d is left out on purpose, so that its kept value can only come from the default 1.5.
        section.set(SECTION, "i", "7");
        section.set(SECTION, "opt", "2.5");
        // The whole file is compared later, so a write to any row would be noticed, not only one
        // to the row under test.
        const std::string before = section.toString();
        auto form = makeForm(spec);
        form->edit(&section);
        type(*form, form->getElement(c.row), c.text);
        // A valid change in another row shows that one refused field holds back the writing of all
        // rows, without losing what was typed in them.
        type(*form, form->getElement(3), L"typed");
        click(*form, form->getOkButton());
        if (c.message.empty()) {
            // The predicate accepts every text, so this demands that no message box at all is
            // shown. It relies on the boxes of earlier cases having been dismissed.
            EXPECT_TRUE(shownBoxesWhere(null.root(), [](const std::wstring&) { return true; }).empty());
            EXPECT_TRUE(form->lastSuccess());
            // The text is stored as typed: "1." stays "1." and is not brought into another form.
            EXPECT_EQ(section.get(SECTION, form->getRecord(c.row).key), convertWStringToUtf8String(c.text));
            continue;
        }
        const auto boxes = boxesSaying(null.root(), c.message);
        ASSERT_EQ(boxes.size(), 1u);
        // The box has to be answered here, or the next case with the same message would find two.
        boxes[0]->OnPositive();
        // Nothing written, the form open, the field back at the value it had.
        EXPECT_TRUE(form->isVisible());
        EXPECT_FALSE(form->lastSuccess());
        EXPECT_EQ(section.toString(), before);
        // Rows 0 and 2 keep the values from the section, row 1 its default.
        const std::string kept = c.row == 0 ? "7" : c.row == 1 ? "1.5" : "2.5";
        EXPECT_EQ(convertWStringToUtf8String(form->getElement(c.row)->getText()), kept);
        EXPECT_STREQ(form->getElement(3)->getText(), L"typed");
        // Ok again stores the kept value.
        click(*form, form->getOkButton());
        EXPECT_TRUE(form->lastSuccess());
        EXPECT_EQ(section.get(SECTION, form->getRecord(c.row).key), kept);
    }

    // Two such fields: both are set back, and one message names both.
    IniFile section;
    section.set(SECTION, "i", "7");
    auto form = makeForm(spec);
    form->edit(&section);
    type(*form, form->getElement(0), L"-");
    type(*form, form->getElement(1), L"");
    click(*form, form->getOkButton());
    // The lines of the message follow the order of the rows and are joined by a line break.
    // Checking stops at neither field, so the user learns of both at once.
    EXPECT_EQ(boxesSaying(null.root(), keptI + L"\n" + keptD).size(), 1u);
    EXPECT_STREQ(form->getElement(0)->getText(), L"7");
    EXPECT_STREQ(form->getElement(1)->getText(), L"1.5");

    // A text that was loaded is not one the pilot entered: it is written back as it was.
    IniFile loaded;
    // An empty i and a d of "n/a" would both be refused if typed. Only fields the user changed are
    // held to the number rule, so opening and confirming the form cannot get stuck on an old file.
    loaded.set(SECTION, "i", "");
    loaded.set(SECTION, "d", "n/a");
    auto untouched = makeForm(spec);
    untouched->edit(&loaded);
    click(*untouched, untouched->getOkButton());
    EXPECT_TRUE(untouched->lastSuccess());
    EXPECT_EQ(loaded.get(SECTION, "i"), "");
    EXPECT_EQ(loaded.get(SECTION, "d"), "n/a");
}

TEST_F(FormTest, ValuesCheckSeesTheTypedTextsBeforeAnythingIsWritten) {
    auto form = makeForm(L"low,Low:,1,INT;high,High:,9,INT;");
    std::vector<std::string> seen;
    // The check gets the form with its typed texts and returns the message to show; an empty one
    // lets Ok proceed.
    form->setValuesCheck([&seen](const CommonIniEditor& typed) {
        // The unknown key "none" adds nothing to the recorded text, which shows that fieldText
        // answers it with an empty string.
        seen.push_back(typed.fieldText("low") + "<" + typed.fieldText("high") + typed.fieldText("none"));
        // std::stoi throws on a text without a number, so this depends on the form having stopped
        // such fields before the check is called.
        return std::stoi(typed.fieldText("low")) < std::stoi(typed.fieldText("high")) ? L"" : L"Error: crossed.";
    });
    form->edit(&file);
    // 12 is not below the default 9 of the other row, so this Ok is refused. The 12 stays in its
    // field and is why raising the upper value to 20 is enough later.
    type(*form, form->getElement(0), L"12");
    click(*form, form->getOkButton());
    const auto boxes = boxesSaying(null.root(), L"Error: crossed.");
    ASSERT_EQ(boxes.size(), 1u);
    boxes[0]->OnPositive();
    EXPECT_TRUE(form->isVisible());
    // Not even the section has been created, so the refusal came before the first write.
    EXPECT_FALSE(file.isSectionAvailable(SECTION));
    type(*form, form->getElement(1), L"20");
    click(*form, form->getOkButton());
    EXPECT_TRUE(form->lastSuccess());
    EXPECT_EQ(file.get(SECTION, "low"), "12");
    // One entry per press of Ok: the check is not run on keystrokes or when the form opens.
    EXPECT_EQ(seen, (std::vector<std::string>{"12<9", "12<20"}));
    // A field's own check comes first: the values check never sees a field without a number.
    form->edit(&file);
    type(*form, form->getElement(0), L"");
    click(*form, form->getOkButton());
    // Still the two entries from before, although Ok was pressed a third time.
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(FormTest, CancelWritesNothing) {
    file.set(SECTION, "a", "1");
    auto form = makeForm(L"a,A:,5,INT;b,B:,0,BOOLEAN;");
    form->edit(&file);
    type(*form, form->getElement(0), L"99");
    click(*form, form->getCancelButton());
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(form->lastSuccess());
    EXPECT_EQ(form->cancels, 1);
    EXPECT_EQ(form->successes, 0);
    // The stored value survives although 99 had been typed, and b does not receive its default
    // either, since defaults are written by Ok alone.
    EXPECT_EQ(file.get(SECTION, "a"), "1");
    EXPECT_FALSE(file.isAvailable(SECTION, "b"));
    EXPECT_EQ(form->getElement(0), nullptr);

    // Opened again, on another section, the rows are rebuilt and Ok writes there.
    form->setSection("Other");
    form->edit(&file);
    // Neither the typed 99 nor the 1 of the first section shows: the new section has no value for
    // a, so the default 5 is used.
    EXPECT_STREQ(form->getElement(0)->getText(), L"5");
    click(*form, form->getOkButton());
    EXPECT_EQ(file.get("Other", "a"), "5");
    EXPECT_EQ(file.get(SECTION, "a"), "1");
}

TEST_F(FormTest, ColourPickedThenFormCancelled) {
    // Only blue is stored, so the colour the picker starts with mixes the two sources: red 10 is
    // 0x0A and green 20 is 0x14 from the default, blue 200 is 0xC8 from the file.
    file.set(SECTION, "c.B", "200");
    auto form = makeForm(L"n,N:,1,INT;c,Colour:,10\\,20\\,30,COLOR_RGB;");
    form->edit(&file);
    click(*form, form->getElement(1));
    // The form remembers which row is waiting for a colour; -1 means none.
    ASSERT_EQ(form->getColorRow(), 1);
    ColorSelector* picker = form->getColorSelector();
    ASSERT_TRUE(picker->isVisible());
    // Default components, overridden by the stored blue; opaque without alpha.
    EXPECT_EQ(picker->getColor().color, 0xFF0A14C8u);
    // All rows are locked while the picker is open, including the one whose button opened it.
    EXPECT_FALSE(form->getElement(0)->isEnabled());
    EXPECT_FALSE(form->getElement(1)->isEnabled());

    // While the picker is open, the form's own buttons are not acted on.
    click(*form, form->getOkButton());
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->lastSuccess());

    // Moving the slider by code is followed by the event a user's drag would send, which is what
    // makes the picker take over the new position. Slider 0 is red.
    picker->getSlider(0)->setPos(255);
    form->processEvent(guiEvent(gui::EGET_SCROLL_BAR_CHANGED, picker->getSlider(0)));
    click(*form, picker->getOkButton());
    EXPECT_FALSE(picker->isVisible());
    EXPECT_EQ(form->getColorRow(), -1);
    EXPECT_TRUE(form->getElement(0)->isEnabled());
    // The picker's Ok writes the components at once, without waiting for the form's own Ok.
    EXPECT_EQ(file.get(SECTION, "c.R"), "255");
    EXPECT_EQ(file.get(SECTION, "c.G"), "20");
    EXPECT_EQ(file.get(SECTION, "c.B"), "200");
    // The picker writes alpha even for a COLOR_RGB row, here as opaque 255, whereas the form's Ok
    // leaves that key out for such a row.
    EXPECT_EQ(file.get(SECTION, "c.A"), "255");

    type(*form, form->getElement(0), L"77");
    // Cancelling drops the texts typed in the rows but does not take back a colour that was
    // already confirmed.
    form->cancelEdit();
    EXPECT_FALSE(form->lastSuccess());
    EXPECT_EQ(file.get(SECTION, "c.R"), "255");
    EXPECT_FALSE(file.isAvailable(SECTION, "n"));
}

TEST_F(FormTest, PickerCancelledWritesNothingAndAlphaRowSeesStoredAlpha) {
    file.set(SECTION, "c.A", "128");
    auto form = makeForm(L"c,Colour:,1\\,2\\,3\\,4,COLOR_RGBA;");
    form->edit(&file);
    click(*form, form->getElement(0));
    // The stored alpha 128 is 0x80 and replaces the default 4; red, green and blue come from the
    // default.
    EXPECT_EQ(form->getColorSelector()->getColor().color, 0x80010203u);
    click(*form, form->getColorSelector()->getCancelButton());
    EXPECT_EQ(form->getColorRow(), -1);
    // Red had no stored value, so its absence shows that the defaults loaded into the picker were
    // not written back on cancel.
    EXPECT_FALSE(file.isAvailable(SECTION, "c.R"));
    EXPECT_TRUE(form->isVisible());
}

TEST_F(FormTest, FormClosedFromOutsideWhilePickingDropsThePick) {
    auto form = makeForm(L"c,Colour:,1\\,2\\,3,COLOR_RGB;");
    form->edit(&file);
    click(*form, form->getElement(0));
    form->cancelEdit();  // screen change while the picker is open
    EXPECT_FALSE(form->getColorSelector()->isVisible());
    // Without a waiting row there is no key for a colour, so the late click below must have no
    // effect.
    EXPECT_EQ(form->getColorRow(), -1);
    // A later confirmation event reaches nothing and writes nothing.
    click(*form, form->getColorSelector()->getOkButton());
    EXPECT_FALSE(file.isSectionAvailable(SECTION));
}

// A long form scrolls to its last row and no further (it went on to an almost empty page), and
// the wheel scrolls it at once, while the focus is still on the form's window (the engine gives
// the wheel to the focus, which left the rows unmoved until a field was used).
TEST_F(FormTest, LongFormScrollsToItsLastRowAndTakesTheWheelAtOnce) {
    std::wstring spec;
    // Thirty rows of 40 pixels need 1200 even without gaps, far more than the 650 of the rows
    // area.
    for (int i = 0; i < 30; ++i) spec += L"k" + std::to_wstring(i) + L",L,1,INT;";
    auto form = makeForm(spec);
    form->edit(&file);
    AggregateGUIElement* list = form->getRowsList();
    ASSERT_NE(list, nullptr);
    null.device->getGUIEnvironment()->drawAll();
    // This focus is the condition under test: if a field already had it, the scrolling below would
    // prove nothing about the form's own handling.
    EXPECT_EQ(null.device->getGUIEnvironment()->getFocus(), form->getWindow());
    EXPECT_FLOAT_EQ(list->getScrollPosition(), 0.f);

    SEvent wheel{};
    wheel.EventType = EET_MOUSE_INPUT_EVENT;
    wheel.MouseInput.Event = EMIE_MOUSE_WHEEL;
    // A negative wheel step moves towards the end, so the position rises from 0, the top, towards
    // 1, the end.
    wheel.MouseInput.Wheel = -1.f;
    // The clipped rectangle is the visible part of the list, so its centre is a point the mouse
    // can really be over.
    const core::rect<s32> area = list->getAbsoluteClippingRect();
    wheel.MouseInput.X = area.getCenter().X;
    wheel.MouseInput.Y = area.getCenter().Y;
    form->processEvent(wheel);
    EXPECT_GT(list->getScrollPosition(), 0.f) << "the wheel did not scroll the rows";
    // Far more steps than needed, to show that the position stops at 1 and does not run past it.
    for (int i = 0; i < 200; ++i) form->processEvent(wheel);
    EXPECT_FLOAT_EQ(list->getScrollPosition(), 1.f);
    null.device->getGUIEnvironment()->drawAll();
    // At the end the last row stands at the bottom of the list, with its gap below.
    const core::rect<s32> last = form->getElement(29)->getAbsolutePosition();
    // The gap is half a button height, taken as a share of the list: 0.5 * 40 / 650 of a height of
    // 650 is 20 pixels.
    const s32 gap = static_cast<s32>(std::lround(0.5 * 40.0 / 650.0 * area.getHeight()));
    EXPECT_LE(last.LowerRightCorner.Y, area.LowerRightCorner.Y);
    // Two pixels of tolerance absorb the rounding of shares to whole pixels.
    EXPECT_GE(last.LowerRightCorner.Y, area.LowerRightCorner.Y - gap - 2);
    // A wheel over a field with the focus already inside the rows is the engine's own.
    null.device->getGUIEnvironment()->setFocus(form->getElement(29));
    // The direction is reversed because the list is already at its end: had the form acted on this
    // step, the position would have dropped below 1.
    wheel.MouseInput.Wheel = 1.f;
    form->processEvent(wheel);
    EXPECT_FLOAT_EQ(list->getScrollPosition(), 1.f);
}

TEST_F(FormTest, ScrollBarOnlyBeyondHalfAPage) {
    // 1280 x 720, button height 40: rows area 650 high, row share 40/650, half a page is 5.25 rows.
    for (int count : {5, 6}) {
        // Five and six rows lie on either side of the limit, so a shift by one row in either
        // direction fails here.
        SCOPED_TRACE(count);
        std::wstring spec;
        for (int i = 0; i < count; ++i) spec += L"k" + std::to_wstring(i) + L",L,1,INT;";
        auto form = makeForm(spec);
        form->edit(&file);
        AggregateGUIElement* outer = form->getRowsLayout();
        // The outer layout has four parts with or without a scroll bar: the list stands at index
        // 1, and at index 3 there is either the bar or something else in its place.
        ASSERT_EQ(outer->getSubElementCount(), 4u);
        const bool bar = dynamic_cast<ScrollBar*>(outer->getSubElement(3)) != nullptr;
        EXPECT_EQ(bar, count == 6);
        auto* list = dynamic_cast<AggregateGUIElement*>(outer->getSubElement(1));
        ASSERT_NE(list, nullptr);
        // A gap before each row, then the closing blank.
        ASSERT_EQ(list->getSubElementCount(), static_cast<u32>(2 * count + 1));
        // The closing blank is the last element: with five rows there are eleven, and this is
        // index 10.
        const float closing = list->getSubElement(2 * static_cast<u32>(count))->getRecommendedSpace();
        EXPECT_FLOAT_EQ(closing, 0.5f * 40.f / 650.f) << "a gap after the last row, no page beyond it";
        if (bar) {
            // A bar tied to another element would be visible but leave the rows where they are.
            EXPECT_EQ(static_cast<ScrollBar*>(outer->getSubElement(3))->getScrollable(), list);
        }
    }
}

TEST_F(FormTest, ButtonsAndHelp) {
    auto withoutHelp = makeForm(L"a,A:,1,INT;");
    EXPECT_EQ(withoutHelp->getHelpButton(), nullptr);
    EXPECT_EQ(withoutHelp->getCancelButton()->getID(), 7);
    EXPECT_EQ(withoutHelp->getOkButton()->getID(), 8);
    // The centre is 11 * 1280 / 14, which integer division makes 1005, so the button spans 955 to
    // 1055 across and 670 to 710 down.
    EXPECT_EQ(withoutHelp->getOkButton()->getRelativePosition(),
              core::rect<s32>(11 * 1280 / 14 - 50, 720 - 50, 11 * 1280 / 14 + 50, 710));

    // The empty name is not the same as no name: the button exists, and the click passes the empty
    // text on unchanged.
    auto withHelp = makeForm(L"a,A:,1,INT;", "");
    ASSERT_NE(withHelp->getHelpButton(), nullptr);
    withHelp->edit(&file);
    click(*withHelp, withHelp->getHelpButton());
    EXPECT_EQ(customization.helpCalls, (std::vector<std::string>{""}));
    // Help leaves the form open, unlike the two other buttons.
    EXPECT_TRUE(withHelp->isVisible());
}

TEST_F(FormTest, ArraysTakenOverAndLabelsConverted) {
    // These arrays belong to the form once it is constructed; the test must not delete them.
    auto* keys = new std::string[2]{"a", "b"};
    // The literal is split because a hex escape takes in every hex digit that follows: written in
    // one piece, the "e" would become part of the \x9f before it.
    auto* labels = new std::string[2]{
        "Gr\xc3\xb6\xc3\x9f"
        "e:",
        "B:"};
    // Defaults handed over in arrays do not pass through the spec parser, so the semicolon needs
    // no backslash. It still separates two options, the first of which is stored.
    auto* defaults = new std::string[2]{"3", "x;y"};
    auto* types = new CommonIniEditor::ValueType[2]{CommonIniEditor::INT, CommonIniEditor::ONE_OF};
    CountingForm form(&context, SECTION, 2, keys, labels, defaults, types, &customization, nullptr);
    ASSERT_EQ(form.getRecordCount(), 2);
    EXPECT_EQ(form.getRecord(0).label, L"Gr\u00f6\u00dfe:");
    form.edit(&file);
    click(form, form.getOkButton());
    EXPECT_EQ(file.get(SECTION, "a"), "3");
    EXPECT_EQ(file.get(SECTION, "b"), "x");

    // The labels may be missing as a whole, and every record then has an empty label.
    CountingForm unlabelled(&context, SECTION, 1, new std::string[1]{"k"}, nullptr, new std::string[1]{"v"},
                            new CommonIniEditor::ValueType[1]{CommonIniEditor::STRING}, &customization, nullptr);
    EXPECT_EQ(unlabelled.getRecord(0).label, L"");
}

TEST_F(FormTest, DestructionRemovesTheWindow) {
    // The count is taken from the root element because that is where the form hangs its windows.
    const u32 before = null.root()->getChildren().getSize();
    {
        // A colour row is included so that the picker has to disappear as well.
        auto form = makeForm(L"a,A:,1,INT;c,C:,1\\,2\\,3,COLOR_RGB;");
        form->edit(&file);
        EXPECT_GT(null.root()->getChildren().getSize(), before);
    }
    EXPECT_EQ(null.root()->getChildren().getSize(), before);
}

// The file the form filled is saved atomically by its owner: a good save reads back the same, a
// save that cannot be made says so and leaves the previous file whole.
TEST_F(FormTest, SavedResultReadsBackAndFailedSaveIsReported) {
    TempDir dir;
    const std::string path = dir.path() + "/config.ini";
    IniFile previous;
    previous.set(SECTION, "a", "1");
    // The rest needs this file on disk, so a failure here ends the test.
    ASSERT_TRUE(previous.save(path));

    IniFile edited(path);
    auto form = makeForm(L"a,A:,1,INT;m,Mode:,x\\;y,ONE_OF;");
    form->edit(&edited);
    type(*form, form->getElement(0), L"-12");
    click(*form, form->getOkButton());
    // The form changes only the object in memory. Until this save, the file on disk still holds a
    // = 1.
    ASSERT_TRUE(edited.save(path));
    IniFile reread(path);
    EXPECT_EQ(reread.get(SECTION, "a"), "-12");
    EXPECT_EQ(reread.get(SECTION, "m"), "x");

    // The folders on this path do not exist, so the save has nowhere to go and has to report it.
    EXPECT_FALSE(edited.save(dir.path() + "/missing/folder/config.ini"));
    const std::string before = IniFile(path).toString();
    // The object now differs from the file on disk, so a failed save that touched the file after
    // all would show in the comparison below.
    edited.set(SECTION, "a", "5");
    EXPECT_FALSE(edited.save(dir.path()));  // a folder stands where the file should go
    EXPECT_EQ(IniFile(path).toString(), before);
}

// The embedded form: events reach the parent first, then the form; the outcome comes back once.
struct EmbeddedFormTest : FormTest {
    struct Parent : gui::IGUIElement {
        explicit Parent(gui::IGUIEnvironment* env)
            : gui::IGUIElement(gui::EGUIET_ELEMENT, env, env->getRootGUIElement(), -1, core::rect<s32>(0, 0, 1, 1)) {
            // The root took its own reference when the element was attached. Giving up the
            // creator's one leaves the root as sole owner, so the fixture never deletes the
            // parent.
            drop();
        }
        bool OnEvent(const SEvent&) override {
            ++events;
            return answer;
        }
        int events = 0;
        bool answer = false;
    };

    Parent* parent = new Parent(null.env());
    int successes = 0;
    int cancels = 0;

    IniEditorGUIElement* open(bool closeOnScreenChange) {
        // release passes the form to the element, which owns it from here on. The caller holds the
        // reference from new and has to drop the element at the end of its test.
        auto* element = new IniEditorGUIElement(makeForm(L"a,A:,5,INT;").release(), parent, closeOnScreenChange);
        element->edit(
            &file, [this] { ++successes; }, [this] { ++cancels; });
        return element;
    }
};

TEST_F(EmbeddedFormTest, OkRunsSuccessOnceThenElementLeaves) {
    IniEditorGUIElement* element = open(false);
    EXPECT_EQ(element->getParent(), parent);
    // The form's window now sits inside the element and no longer directly under the root.
    EXPECT_EQ(element->getForm()->getWindow()->getParent(), element);
    // Even when the parent claims the event, the form must still get it, or Ok would do nothing
    // under such a parent.
    parent->answer = true;
    const int seen = parent->events;  // opening moved the focus, which the parent heard of
    EXPECT_TRUE(element->OnEvent(guiEvent(gui::EGET_BUTTON_CLICKED, element->getForm()->getOkButton())));
    EXPECT_EQ(parent->events, seen + 1);
    EXPECT_EQ(successes, 1);
    EXPECT_EQ(cancels, 0);
    EXPECT_EQ(file.get(SECTION, "a"), "5");

    parent->answer = false;
    // With the form done, the result is the parent's own answer, and the event does not trigger
    // the success callback again.
    EXPECT_FALSE(element->OnEvent(guiEvent(gui::EGET_ELEMENT_HOVERED, parent)));
    EXPECT_EQ(successes, 1);
    // Removal takes two steps: drawing only marks the element, and the next event detaches it, so
    // the tree is not changed while it is being drawn.
    element->draw();
    EXPECT_TRUE(element->isRemovePending());
    // The parent is set to answer false, so true here comes from the element itself, which uses up
    // this event for its removal.
    EXPECT_TRUE(element->OnEvent(guiEvent(gui::EGET_ELEMENT_HOVERED, parent)));
    EXPECT_EQ(element->getParent(), nullptr);
    EXPECT_EQ(parent->events, seen + 2);  // the removing event is not passed on
    // The parent let go of its reference on removal; this gives up the last one.
    element->drop();
}

TEST_F(EmbeddedFormTest, CancelRunsCancelOnce) {
    IniEditorGUIElement* element = open(false);
    element->OnEvent(guiEvent(gui::EGET_BUTTON_CLICKED, element->getForm()->getCancelButton()));
    // The form is already closed, and the repeated click must not report the outcome a second
    // time.
    element->OnEvent(guiEvent(gui::EGET_BUTTON_CLICKED, element->getForm()->getCancelButton()));
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(successes, 0);
    element->drop();
}

TEST_F(EmbeddedFormTest, ScreenChangeClosesWithoutCallback) {
    IniEditorGUIElement* element = open(true);
    video::IVideoDriver* driver = null.device->getVideoDriver();
    // The size is compared on each draw, so the element is drawn once with the size unchanged
    // before the resize.
    element->draw();  // same size: nothing happens
    EXPECT_TRUE(element->isVisible());
    EXPECT_FALSE(element->isRemovePending());

    driver->OnResize(core::dimension2d<u32>(800, 600));
    element->draw();
    EXPECT_FALSE(element->isVisible());
    EXPECT_FALSE(element->getForm()->isVisible());
    EXPECT_TRUE(element->isRemovePending());
    // As after Ok, the element leaves its parent only with the next event.
    element->OnEvent(guiEvent(gui::EGET_ELEMENT_HOVERED, parent));
    EXPECT_EQ(element->getParent(), nullptr);
    EXPECT_EQ(successes + cancels, 0);
    element->drop();
}

TEST_F(EmbeddedFormTest, DestroyedWhileOpenCancelsTheForm) {
    IniEditorGUIElement* element = open(false);
    // Removal gives up the parent's reference and the drop below the test's own, which destroys
    // the element while its form is still open.
    element->remove();
    element->drop();
    EXPECT_EQ(cancels, 0);  // the owner left: no callback, but nothing written either
    EXPECT_FALSE(file.isAvailable(SECTION, "a"));
}

namespace {

TEST_F(FormTest, RangedNumberFieldKeepsTheFormOpenUntilItFits) {
    struct Case {
        const wchar_t* text;
        bool accepted;
    };
    // Both bounds belong to the range, so 1 and 65535 pass and 0 does not. The twenty nines exceed
    // any 64-bit integer and must be refused, not wrapped into a valid port. The empty text and
    // "-" get the range message too.
    const Case cases[] = {{L"88888", false}, {L"0", false}, {L"", false}, {L"-", false}, {L"-5", false},
                          {L"99999999999999999999", false}, {L"1", true}, {L"65535", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text, c.text + wcslen(c.text)));
        IniFile section;
        auto form = makeForm(L"port,Port (UDP):,4000,INT;ratio,Ratio:,0.5,DOUBLE;name,Name:,x,STRING;");
        form->setRange("port", 1, 65535);
        // The default 0.5 already lies inside this range, so only the port can hold the form open.
        form->setRange("ratio", 0, 1);
        form->edit(&section);
        type(*form, form->getElement(0), c.text);
        type(*form, form->getElement(2), L"typed");
        click(*form, form->getOkButton());
        const auto boxes = boxesSaying(null.root(), L"Error: Port (UDP) must be a number from 1 to 65535.");
        EXPECT_EQ(boxes.size(), c.accepted ? 0u : 1u);
        // Each message is answered before the next case, which would otherwise count it again.
        for (CMBox* box : boxes) box->OnPositive();
        EXPECT_EQ(form->isVisible(), !c.accepted);
        EXPECT_EQ(form->lastSuccess(), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(section.get(SECTION, "port"), convertWStringToUtf8String(c.text));
            EXPECT_EQ(section.get(SECTION, "ratio"), "0.5");
        } else {
            // Nothing written, the typed texts still there.
            EXPECT_FALSE(section.isSectionAvailable(SECTION));
            // Unlike a field without a range, which is set back to its previous value, this one
            // keeps the refused text for the user to correct.
            EXPECT_STREQ(form->getElement(0)->getText(), c.text);
            EXPECT_STREQ(form->getElement(2)->getText(), L"typed");
        }
    }
    // A decimal bound: 1.5 is outside 0..1.
    IniFile section;
    auto form = makeForm(L"ratio,Ratio:,0.5,DOUBLE;");
    // The bounds appear in the message as "0" and "1", without decimals, although the field is a
    // DOUBLE.
    form->setRange("ratio", 0, 1);
    form->edit(&section);
    type(*form, form->getElement(0), L"1.5");
    click(*form, form->getOkButton());
    EXPECT_EQ(boxesSaying(null.root(), L"Error: Ratio must be a number from 0 to 1.").size(), 1u);
    EXPECT_TRUE(form->isVisible());
}

}  // namespace
