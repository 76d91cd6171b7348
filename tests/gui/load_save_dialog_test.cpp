// The load/save dialog of named settings entries on the null device: the folder listing of
// section names, opening and saving by name, folder moves and deletes with their questions, the
// name checks, the double click on the test clock, and export and import through the file
// browser on a temporary tree.
#include <IGUIEditBox.h>
#include <IGUIEnvironment.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "BrowserTreeKit.h"
#include "GuiTreeSearch.h"
#include "WidgetTestKit.h"
#include "common/IniFile.h"
#include "common/IniIterator.h"
#include "common/IrrCompat.h"
#include "gui/AggregateGUIElement.h"
#include "gui/BeautifulGUIButton.h"
#include "gui/EditBoxDialog.h"
#include "gui/IItemSelectIconSource.h"
#include "gui/ItemSelectElement.h"
#include "gui/LoadSaveSettingsDialog.h"

namespace load_save_dialog_test {

namespace {

using namespace irr;
using Entries = std::vector<std::pair<std::string, bool>>;
// Names for the bool half of an Entries pair, so that an expected listing shows at a glance that
// "/A" can stand there twice, once as an entry and once as a folder.
constexpr bool FOLDER = true;
constexpr bool ENTRY = false;

// One OnResult call as the tests check it. hadName keeps a null name apart from an empty one,
// because both leave name empty.
struct Result {
    ILoadSaveSettingsCallback::Action action;
    std::string name;
    bool hadName;
    bool modified;
};

class RecordingCallback : public ILoadSaveSettingsCallback {
public:
    void OnResult(LoadSaveSettingsDialog*, IniFile*, Action action, const char* name, bool modified) override {
        // A null name must not reach the std::string constructor, which has no defined behaviour
        // for it. It is stored as "" with hadName false.
        results.push_back({action, name ? name : "", name != nullptr, modified});
    }
    std::vector<Result> results;
};

// Message texts as shown, without the line breaks the box's word wrap puts in.
std::wstring flat(const std::wstring& text) {
    std::wstring out;
    for (wchar_t c : text)
        if (c != L'\n' && c != L' ') out.push_back(c);
    return out;
}

// Section names in the order the iterator gives them. The expected lists in the tests are in
// ascending order with the empty name first, whatever order fill() was given.
std::vector<std::string> sections(const IniFile& file) {
    std::vector<std::string> out;
    std::unique_ptr<IniIterator> it(file.createNewIterator());
    for (; it->isSectionAvail(); it->gotoNextSection()) out.push_back(it->getCurrentSection());
    return out;
}

// Ties one settings file, one recording callback and the dialog opened last to the inherited
// widget and directory fixtures. Tests that loop over cases build a new one in each pass, so
// recorded results and settings start empty every time.
struct DialogFixture : widgetkit::WidgetFixture, browserkit::TreeFixture {
    // Builds the dialog on the given file, or on the fixture's own settings when file is null, and
    // runs one frame before a test touches its rows. A second call replaces the dialog pointer,
    // and all helpers then act on the new dialog.
    LoadSaveSettingsDialog* open(LoadSaveSettingsDialog::Capabilities capabilities = LoadSaveSettingsDialog::LOAD_AND_SAVE,
                                 const char* exchange = nullptr, const wchar_t* initialName = nullptr,
                                 IniFile* file = nullptr) {
        dialog = new LoadSaveSettingsDialog(&callback, device, drawer, file ? file : &settings, L"Saved Flight Plans",
                                            capabilities, 0, 5, 4, 8, &icons, exchange, true, -1, -1, initialName,
                                            nullptr);
        frame();
        return dialog;
    }
    // Copies the dialog's current listing, so it may only be called while the dialog exists. After
    // a result that closes the dialog, use shown() instead.
    Entries entries() const {
        Entries out;
        for (u32 i = 0; i < dialog->getEntries().size(); ++i)
            out.emplace_back(dialog->getEntries()[i].name, dialog->getEntries()[i].isFolder);
        return out;
    }
    // Looks for the dialog among the direct children of the root element. The pointer is only
    // compared, not followed, so this works after the dialog has gone.
    bool shown() const {
        for (gui::IGUIElement* child : env->getRootGUIElement()->getChildren())
            if (child == dialog) return true;
        return false;
    }
    // The click event an engine button sends, climbing from its parent.
    static void click(gui::IGUIElement* button) {
        // A fatal assertion leaves only this helper: the test records the failure and carries on
        // after the call.
        ASSERT_NE(button, nullptr);
        SEvent e{};
        e.EventType = EET_GUI_EVENT;
        e.GUIEvent.EventType = gui::EGET_BUTTON_CLICKED;
        e.GUIEvent.Caller = button;
        // Handling the click may close the dialog together with the button, so nothing here uses
        // the button afterwards. No frame is run either; a test that depends on one calls frame()
        // itself.
        button->getParent()->OnEvent(e);
    }
    // Switches a list row the way a tap would and runs one frame. For a folder row that frame
    // refills the list, so the tests run another one before they use the new rows.
    void select(u32 row, bool active = true) {
        dialog->getList()->getSubElement(row)->setActive(active, true);
        frame();
    }
    void setName(const wchar_t* name) { dialog->getElement("eName")->setText(name); }
    std::wstring name() const { return dialog->getElement("eName")->getText(); }
    // Answers the open name dialog.
    void answerName(const wchar_t* text) {
        // The name dialog is searched among the direct children of the load/save dialog. If there
        // were several, the last in child order would be answered.
        EditBoxDialog* box = nullptr;
        for (gui::IGUIElement* child : dialog->getChildren())
            if (auto* d = dynamic_cast<EditBoxDialog*>(child)) box = d;
        ASSERT_NE(box, nullptr);
        box->getEditBox()->setText(text);
        SEvent ok{};
        ok.EventType = EET_GUI_EVENT;
        ok.GUIEvent.EventType = gui::EGET_BUTTON_CLICKED;
        ok.GUIEvent.Caller = box->getOkButton();
        box->OnEvent(ok);
        frame();
    }
    // Both the shown and the wanted text are flattened, so callers can write messages with their
    // natural spaces and line breaks.
    std::vector<CMBox*> boxes(const std::wstring& text) const {
        return shownBoxesWhere(env->getRootGUIElement(), [&](const std::wstring& t) { return flat(t) == flat(text); });
    }
    // Expects exactly one shown box with this text. It also returns something when that fails: the
    // first of several, or null when there is none. Because of the count, a box that stayed open
    // after its answer is noticed the next time the same question comes up.
    CMBox* onlyBox(const std::wstring& text) const {
        const std::vector<CMBox*> found = boxes(text);
        EXPECT_EQ(found.size(), 1u) << std::string(text.begin(), text.end());
        return found.empty() ? nullptr : found.front();
    }
    // Index of the listing entry with this name and kind, or -1. Both are compared because an
    // entry and a folder may share a name. The index also serves as the row number in the list and
    // for its buttons.
    s32 rowOf(const std::string& name, bool folder) const {
        for (u32 i = 0; i < dialog->getEntries().size(); ++i)
            if (dialog->getEntries()[i].name == name && dialog->getEntries()[i].isFolder == folder)
                return static_cast<s32>(i);
        return -1;
    }

    IniFile settings;
    RecordingCallback callback;
    IItemSelectIconSource icons{nullptr, nullptr, nullptr, nullptr, nullptr};
    LoadSaveSettingsDialog* dialog = nullptr;
};

// Every section gets the key "v" with the section's own name as value. After a move or an
// overwrite the value still tells where the content came from: "/Tour/b/c" holding "/Trip/b/c" was
// moved from there.
void fill(IniFile& file, std::initializer_list<const char*> names) {
    for (const char* name : names) file.set(name, "v", name);
}

TEST(LoadSaveDialog, ListsEntriesAndFoldersOfTheCurrentFolder) {
    DialogFixture f;
    ASSERT_NE(f.device, nullptr);
    // "/A" is a section and also has one below it, so it is listed twice. "/B" exists only through
    // "/B/y/z" and is listed as a folder alone. "loose" and the empty name lack the leading slash
    // and do not appear.
    fill(f.settings, {"/A", "/A/x", "/B/y/z", "/C", "loose", ""});
    f.open();
    EXPECT_EQ(f.entries(), (Entries{{"/A", ENTRY}, {"/A", FOLDER}, {"/B", FOLDER}, {"/C", ENTRY}}));
    EXPECT_EQ(f.dialog->getList()->getSubElementCount(), 4u);
    EXPECT_NE(f.dialog->getMoveButton(0), nullptr);
    EXPECT_STREQ(f.dialog->getMoveButton(0)->getText(), L"Move");
    EXPECT_STREQ(f.dialog->getDeleteButton(0)->getText(), L"Delete");
    EXPECT_FALSE(f.dialog->getElement("bimport")->isVisible()) << "no exchange file";
    EXPECT_TRUE(f.dialog->getElement("bload")->isVisible());
    EXPECT_STREQ(f.dialog->getElement("bsaveload")->getText(), L"Save");
    EXPECT_STREQ(f.dialog->getElement("bcancel")->getText(), L"Close");

    // A folder row is entered after the frame, not inside the list's own event.
    f.dialog->getList()->getSubElement(2)->setActive(true, true);
    // The current folder changes at once, but the four rows of the old folder stay until the next
    // frame. Refilling earlier would destroy the row whose event is still being handled.
    EXPECT_EQ(f.dialog->getCurrentFolder(), "/B");
    EXPECT_EQ(f.entries().size(), 4u);
    f.frame();
    // The first row is the way up. Its name is the path it leads to, which is empty for the root.
    EXPECT_EQ(f.entries(), (Entries{{"", FOLDER}, {"/B/y", FOLDER}}));
    EXPECT_EQ(f.dialog->getMoveButton(0), nullptr) << "the row of .. has no buttons";
    f.select(0);
    f.frame();
    EXPECT_EQ(f.dialog->getCurrentFolder(), "");
    EXPECT_EQ(f.entries().size(), 4u);
}

TEST(LoadSaveDialog, SecondClickWithinHalfASecondOpens) {
    // One gap on each side of the half-second limit.
    for (double gap : {0.4, 0.6}) {
        DialogFixture f;
        ASSERT_NE(f.device, nullptr);
        fill(f.settings, {"/B/y/z"});
        // Even in a dialog opened for saving only, the double click is reported as LOAD_ENTRY
        // further down.
        f.open(LoadSaveSettingsDialog::SAVE_ONLY);
        f.select(0);
        f.frame();
        // Row 0 is now the row leading up, so "/B/y" is row 1.
        f.select(1);
        f.frame();
        ASSERT_EQ(f.dialog->getCurrentFolder(), "/B/y");
        const s32 row = f.rowOf("/B/y/z", ENTRY);
        ASSERT_GE(row, 0);
        f.select(static_cast<u32>(row));
        EXPECT_EQ(f.name(), L"z");
        f.clock.advanceSecs(gap);
        // The second click on a selected row switches it off, so the dialog has to recognise a
        // double click from a deactivation event.
        f.dialog->getList()->getSubElement(static_cast<u32>(row))->setActive(false, true);
        if (gap < 0.5) {
            ASSERT_EQ(f.callback.results.size(), 1u);
            EXPECT_EQ(f.callback.results[0].action, ILoadSaveSettingsCallback::LOAD_ENTRY);
            EXPECT_EQ(f.callback.results[0].name, "/B/y/z");
            EXPECT_FALSE(f.shown());
        } else {
            EXPECT_TRUE(f.callback.results.empty());
            EXPECT_TRUE(f.shown());
        }
    }
}

TEST(LoadSaveDialog, OpenAndSaveByName) {
    using Caps = LoadSaveSettingsDialog::Capabilities;
    // The name is typed while "/B" is the current folder, and full is the path the callback must
    // get. A leading slash does not make the name absolute: "/x" still becomes "/B/x". Action 1 is
    // what the save button reports and 2 what opening reports; "bsaveload" gives 2 when the dialog
    // can only load.
    const struct {
        Caps caps;
        const char* button;
        const wchar_t* name;
        int action;  // -1: the dialog stays with the message
        const char* full;
        const wchar_t* message;
    } cases[] = {
        {LoadSaveSettingsDialog::LOAD_AND_SAVE, "bsaveload", L"x", 1, "/B/x", nullptr},
        {LoadSaveSettingsDialog::LOAD_AND_SAVE, "bsaveload", L"/x", 1, "/B/x", nullptr},
        {LoadSaveSettingsDialog::LOAD_AND_SAVE, "bsaveload", L"new/deeper", 1, "/B/new/deeper", nullptr},
        {LoadSaveSettingsDialog::LOAD_AND_SAVE, "bload", L"y/z", 2, "/B/y/z", nullptr},
        {LoadSaveSettingsDialog::LOAD_ONLY, "bsaveload", L"y/z", 2, "/B/y/z", nullptr},
        {LoadSaveSettingsDialog::LOAD_AND_SAVE, "bsaveload", L"", -1, "", L"Error: Invalid filename."},
        {LoadSaveSettingsDialog::LOAD_AND_SAVE, "bsaveload", L"a/../b", -1, "", L"Error: Invalid filename."},
        {LoadSaveSettingsDialog::LOAD_AND_SAVE, "bsaveload", L"x/", -1, "", L"Error: Invalid filename."},
        {LoadSaveSettingsDialog::LOAD_AND_SAVE, "bsaveload", L"a//b", -1, "",
         L"Error: Bad character sequence in name."},
        {LoadSaveSettingsDialog::LOAD_AND_SAVE, "bsaveload", L"a\nb", -1, "",
         L"Error: Bad character sequence in name."},
        {LoadSaveSettingsDialog::LOAD_AND_SAVE, "bload", L"missing", -1, "", L"Error: Selected name not available."},
    };
    for (const auto& c : cases) {
        DialogFixture f;
        ASSERT_NE(f.device, nullptr);
        fill(f.settings, {"/B/y/z"});
        f.open(c.caps);
        // "/B" is the only row at the root, as a folder, because the only section is "/B/y/z".
        f.select(0);
        f.frame();
        ASSERT_EQ(f.dialog->getCurrentFolder(), "/B");
        f.setName(c.name);
        f.click(f.dialog->getElement(c.button));
        const std::string what = std::string(c.button) + " " + std::string(c.name, c.name + wcslen(c.name));
        if (c.action < 0) {
            EXPECT_TRUE(f.callback.results.empty()) << what;
            EXPECT_TRUE(f.shown()) << what;
            // The returned box is not needed; the check for exactly one such message happens
            // inside the call.
            f.onlyBox(c.message);
            continue;
        }
        ASSERT_EQ(f.callback.results.size(), 1u) << what;
        EXPECT_EQ(static_cast<int>(f.callback.results[0].action), c.action) << what;
        EXPECT_EQ(f.callback.results[0].name, c.full) << what;
        // Reporting the chosen name does not count as a change to the settings file.
        EXPECT_FALSE(f.callback.results[0].modified);
        EXPECT_FALSE(f.shown()) << what;
    }
}

TEST(LoadSaveDialog, SavingOverAnEntryAsksFirst) {
    for (bool yes : {false, true}) {
        DialogFixture f;
        ASSERT_NE(f.device, nullptr);
        fill(f.settings, {"/Plan"});
        // The initial name "Plan" is taken relative to the root and so meets the existing "/Plan".
        f.open(LoadSaveSettingsDialog::SAVE_ONLY, nullptr, L"Plan");
        f.click(f.dialog->getElement("bsaveload"));
        CMBox* box = f.onlyBox(L"/Plan already exists.\nDo you want to overwrite this item?");
        ASSERT_NE(box, nullptr);
        if (yes) {
            // Only the positive answer produces a result and closes the dialog. With the negative
            // one the callback hears nothing and the dialog stays open.
            box->OnPositive();
            ASSERT_EQ(f.callback.results.size(), 1u);
            EXPECT_EQ(f.callback.results[0].action, ILoadSaveSettingsCallback::SAVE_ENTRY);
            EXPECT_EQ(f.callback.results[0].name, "/Plan");
            EXPECT_FALSE(f.shown());
        } else {
            box->OnNegative();
            EXPECT_TRUE(f.callback.results.empty());
            EXPECT_TRUE(f.shown());
        }
    }
}

TEST(LoadSaveDialog, DeleteEntriesFoldersAndEverything) {
    DialogFixture f;
    ASSERT_NE(f.device, nullptr);
    // "/Trip" is both an entry and a folder, and "/Trip2" begins with the same letters. Deleting
    // the folder may only take names that begin with "/Trip/", so "/Trip/a" and "/Trip/b/c" go
    // while "/Trip" and "/Trip2/x" stay.
    fill(f.settings, {"/Trip", "/Trip/a", "/Trip/b/c", "/Trip2/x", "loose", ""});
    f.open();
    const s32 folder = f.rowOf("/Trip", FOLDER);
    ASSERT_GE(folder, 0);
    f.click(f.dialog->getDeleteButton(static_cast<u32>(folder)));
    CMBox* no = f.onlyBox(L"Do you really want to delete the following item?\n/Trip");
    ASSERT_NE(no, nullptr);
    no->OnNegative();
    EXPECT_EQ(sections(f.settings).size(), 6u);
    f.click(f.dialog->getDeleteButton(static_cast<u32>(folder)));
    f.onlyBox(L"Do you really want to delete the following item?\n/Trip")->OnPositive();
    EXPECT_EQ(sections(f.settings), (std::vector<std::string>{"", "/Trip", "/Trip2/x", "loose"}));
    EXPECT_EQ(f.entries(), (Entries{{"/Trip", ENTRY}, {"/Trip2", FOLDER}}));

    // Row 0 is now the entry "/Trip", as the listing just checked shows, so this deletes a single
    // section.
    f.click(f.dialog->getDeleteButton(0));
    f.onlyBox(L"Do you really want to delete the following item?\n/Trip")->OnPositive();
    EXPECT_EQ(sections(f.settings), (std::vector<std::string>{"", "/Trip2/x", "loose"}));

    f.click(f.dialog->getElement("bdeleteall"));
    // With no matching box, at(0) throws and the test fails there instead of going on with an
    // invalid pointer.
    f.boxes(L"Do you really want to delete all items?\nPerhaps it is a good idea to press \"No\" and to create a "
            L"backup first!")
        .at(0)
        ->OnPositive();
    // Deleting everything also removes "loose" and the unnamed section, which the list never
    // showed.
    EXPECT_TRUE(sections(f.settings).empty());
    EXPECT_TRUE(f.entries().empty());
    f.click(f.dialog->getElement("bcancel"));
    ASSERT_EQ(f.callback.results.size(), 1u);
    EXPECT_EQ(f.callback.results[0].action, ILoadSaveSettingsCallback::CLOSED);
    // Closing passes a null name, and the modified flag tells the callback that the deletions
    // changed the file.
    EXPECT_FALSE(f.callback.results[0].hadName);
    EXPECT_TRUE(f.callback.results[0].modified);
}

TEST(LoadSaveDialog, MovesAndTheirOverwriteQuestion) {
    DialogFixture f;
    ASSERT_NE(f.device, nullptr);
    fill(f.settings, {"/Trip/a", "/Trip/b/c", "/Trip", "/Keep", "loose"});
    f.open();
    f.click(f.dialog->getMoveButton(static_cast<u32>(f.rowOf("/Trip", FOLDER))));
    // The slash at the end is dropped and one is put in front, giving "/Tour". Only names below
    // the folder move; the entry "/Trip" stays where it is.
    f.answerName(L"Tour/");
    EXPECT_EQ(sections(f.settings), (std::vector<std::string>{"/Keep", "/Tour/a", "/Tour/b/c", "/Trip", "loose"}));
    EXPECT_EQ(f.settings.get("/Tour/b/c", "v"), "/Trip/b/c") << "values move with their section";

    // Onto an existing entry: asked first; No changes nothing.
    const u32 trip = static_cast<u32>(f.rowOf("/Trip", ENTRY));
    f.click(f.dialog->getMoveButton(trip));
    f.answerName(L"/Keep");
    CMBox* box = f.onlyBox(L"/Keep already exists.\nDo you want to overwrite this item?");
    ASSERT_NE(box, nullptr);
    box->OnNegative();
    EXPECT_EQ(f.settings.get("/Keep", "v"), "/Keep");
    EXPECT_TRUE(f.settings.isSectionAvailable("/Trip"));
    f.click(f.dialog->getMoveButton(static_cast<u32>(f.rowOf("/Trip", ENTRY))));
    f.answerName(L"Keep");
    f.onlyBox(L"/Keep already exists.\nDo you want to overwrite this item?")->OnPositive();
    // The value "/Trip" shows that the old content of "/Keep" was replaced by that of the moved
    // entry.
    EXPECT_EQ(f.settings.get("/Keep", "v"), "/Trip");
    EXPECT_FALSE(f.settings.isSectionAvailable("/Trip"));

    // A folder whose moved names meet an existing entry asks with that name.
    fill(f.settings, {"/Old/a", "/New/a"});
    // The sections were added behind the dialog's back, so the list must be filled again before
    // rowOf() can find the new folder.
    f.dialog->fillList(nullptr);
    f.click(f.dialog->getMoveButton(static_cast<u32>(f.rowOf("/Old", FOLDER))));
    f.answerName(L"/New");
    f.onlyBox(L"/New/a already exists.\nDo you want to overwrite this item?")->OnNegative();
    EXPECT_EQ(f.settings.get("/New/a", "v"), "/New/a");
    EXPECT_TRUE(f.settings.isSectionAvailable("/Old/a"));

    // A folder moved into itself loses nothing.
    fill(f.settings, {"/In/x", "/In/In/x"});
    f.dialog->fillList(nullptr);
    f.click(f.dialog->getMoveButton(static_cast<u32>(f.rowOf("/In", FOLDER))));
    f.answerName(L"/In/In");
    EXPECT_EQ(f.settings.get("/In/In/x", "v"), "/In/x");
    EXPECT_EQ(f.settings.get("/In/In/In/x", "v"), "/In/In/x");
    EXPECT_TRUE(f.dialog->isModified());
}

TEST(LoadSaveDialog, NameChecksOfMoveAndNewFolder) {
    DialogFixture f;
    ASSERT_NE(f.device, nullptr);
    fill(f.settings, {"/A"});
    // A move target may contain single slashes, but a new folder's name must be one level, so
    // "a/b" is refused there. A name of slashes alone counts as empty.
    const struct {
        bool move;
        const wchar_t* text;
        const wchar_t* message;
    } cases[] = {
        {true, L"", L"Error: Empty names are not possible."},
        {true, L"///", L"Error: Empty names are not possible."},
        {true, L"a/../b", L"Error: Bad character sequence in name."},
        {true, L"a//b", L"Error: Bad character sequence in name."},
        {false, L"", L"Error: Empty names are not possible."},
        {false, L"a/b", L"Error: Bad character sequence in name."},
        {false, L"..", L"Error: Bad character sequence in name."},
    };
    f.open();
    for (const auto& c : cases) {
        f.click(c.move ? f.dialog->getMoveButton(0) : f.dialog->getElement("bcreatefolder"));
        f.answerName(c.text);
        CMBox* box = f.onlyBox(c.message);
        ASSERT_NE(box, nullptr);
        // The message has to be closed before the next case, since neighbouring cases expect the
        // same text and onlyBox() accepts just one.
        box->OnPositive();
        EXPECT_EQ(sections(f.settings), std::vector<std::string>{"/A"});
    }
    f.click(f.dialog->getMoveButton(0));
    f.answerName(L"/A");
    EXPECT_TRUE(f.boxes(L"/A already exists.\nDo you want to overwrite this item?").empty()) << "same name: nothing";

    // A new folder is listed while it is the current folder and goes when it is left empty.
    f.click(f.dialog->getElement("bcreatefolder"));
    f.answerName(L"Fresh");
    // The new folder is entered straight away. It has no section in the settings file, so leaving
    // it makes it vanish and the file stays unmodified.
    EXPECT_EQ(f.dialog->getCurrentFolder(), "/Fresh");
    EXPECT_EQ(f.entries(), (Entries{{"", FOLDER}}));
    f.select(0);
    f.frame();
    EXPECT_EQ(f.entries(), (Entries{{"/A", ENTRY}}));
    EXPECT_FALSE(f.dialog->isModified());

    // The browser-back key closes like Close.
    SEvent back{};
    back.EventType = EET_KEY_INPUT_EVENT;
    back.KeyInput.Key = irrcompat::KEY_BROWSER_BACK;
    // The dialog acts on the release of the key, not on the press.
    back.KeyInput.PressedDown = false;
    f.dialog->OnEvent(back);
    ASSERT_EQ(f.callback.results.size(), 1u);
    EXPECT_EQ(f.callback.results[0].action, ILoadSaveSettingsCallback::CLOSED);
}

TEST(LoadSaveDialog, ExportThroughTheBrowserAndImportBack) {
    DialogFixture f;
    ASSERT_NE(f.device, nullptr);
    fill(f.settings, {"/A", "/B/y/z", "loose"});
    // A key with a space and a value with "=" and ";" check that characters with a meaning in INI
    // files survive being written and read back.
    f.settings.set("/A", "with space", "a = b ; c");
    f.settings.set("/Empty", "gone", "x");
    // Removing its only value leaves the section in place but empty. Such a section does not come
    // through the exchange file, so it is taken out of the expected list below.
    f.settings.removeValue("/Empty", "gone");
    ASSERT_TRUE(f.settings.isSectionAvailable("/Empty"));
    // Given without an extension on purpose: the browser must offer the name as "exchange.ini".
    const std::string exchange = f.tree / "exchange";
    f.open(LoadSaveSettingsDialog::LOAD_AND_SAVE, exchange.c_str());
    EXPECT_TRUE(f.dialog->getElement("bimport")->isVisible());

    f.click(f.dialog->getElement("bexport"));
    ItemSelectElement* browser = f.dialog->getBrowser();
    ASSERT_NE(browser, nullptr);
    f.frame();
    EXPECT_STREQ(browser->getNameBox()->getText(), L"exchange.ini");
    f.click(browser->getOkButton());
    EXPECT_EQ(f.dialog->getBrowser(), nullptr);
    EXPECT_TRUE(f.boxes(L"Error: Could not write " + std::wstring(exchange.begin(), exchange.end()) + L".ini.").empty());
    EXPECT_FALSE(f.dialog->isModified()) << "an export changes nothing";
    f.click(f.dialog->getElement("bcancel"));

    IniFile empty;
    f.open(LoadSaveSettingsDialog::LOAD_AND_SAVE, exchange.c_str(), nullptr, &empty);
    f.click(f.dialog->getElement("bimport"));
    browser = f.dialog->getBrowser();
    ASSERT_NE(browser, nullptr);
    f.frame();
    s32 row = -1;
    // A row number is not an index into the listing. getRowItems() maps each shown row to its
    // listing item, so the file has to be looked up through it.
    for (size_t r = 0; r < browser->getRowItems().size(); ++r)
        if (browser->getListing()[browser->getRowItems()[r]]->name == "exchange.ini") row = static_cast<s32>(r);
    ASSERT_GE(row, 0);
    browser->getFilesAggregation()->getSubElement(static_cast<u32>(row))->setActive(true, true);
    f.click(browser->getOkButton());
    EXPECT_EQ(f.dialog->getBrowser(), nullptr);
    EXPECT_TRUE(f.dialog->isModified());
    std::vector<std::string> expected = sections(f.settings);
    // The find cannot miss, because the test has already asserted that "/Empty" is still a section
    // of the settings; erasing at end() would be undefined.
    expected.erase(std::find(expected.begin(), expected.end(), "/Empty"));
    EXPECT_EQ(sections(empty), expected);
    for (const std::string& s : expected) EXPECT_EQ(empty.getSection(s), f.settings.getSection(s)) << s;
    EXPECT_EQ(f.entries(), (Entries{{"/A", ENTRY}, {"/B", FOLDER}}));
    // Browsing must leave the working directory of the process as it was when the fixture started.
    EXPECT_EQ(browserkit::currentDirectory(), f.startCwd);
}

TEST(LoadSaveDialog, FailedExportAndUnreadableImportAreSaid) {
    DialogFixture f;
    ASSERT_NE(f.device, nullptr);
    fill(f.settings, {"/A"});
    const std::string exchange = f.tree / "exchange.ini";
    // A link to a file that does not exist: the browser lists "gone.ini", but opening it fails.
    // This gives an unreadable file without depending on access rights.
    ASSERT_EQ(symlink((f.tree / "nowhere.ini").c_str(), (f.tree / "gone.ini").c_str()), 0);
    f.open(LoadSaveSettingsDialog::LOAD_AND_SAVE, exchange.c_str());
    f.click(f.dialog->getElement("bexport"));
    ASSERT_NE(f.dialog->getBrowser(), nullptr);
    // The folder "missing" does not exist, so the file cannot be created.
    f.dialog->getBrowser()->getNameBox()->setText(L"missing/x.ini");
    f.click(f.dialog->getBrowser()->getOkButton());
    char real[4096];
    // The messages name the path with links resolved, and the temporary tree may itself lie behind
    // a link. The expected text is therefore built from the resolved path.
    ASSERT_NE(realpath(f.tree.path().c_str(), real), nullptr);
    const std::string written = std::string(real) + "/missing/x.ini";
    f.onlyBox(L"Error: Could not write " + std::wstring(written.begin(), written.end()) + L".");

    f.click(f.dialog->getElement("bimport"));
    ItemSelectElement* browser = f.dialog->getBrowser();
    ASSERT_NE(browser, nullptr);
    s32 row = -1;
    for (size_t r = 0; r < browser->getRowItems().size(); ++r)
        if (browser->getListing()[browser->getRowItems()[r]]->name == "gone.ini") row = static_cast<s32>(r);
    ASSERT_GE(row, 0);
    browser->getFilesAggregation()->getSubElement(static_cast<u32>(row))->setActive(true, true);
    f.click(browser->getOkButton());
    const std::string read = std::string(real) + "/gone.ini";
    f.onlyBox(L"Error: Could not read " + std::wstring(read.begin(), read.end()) + L".");
    EXPECT_FALSE(f.dialog->isModified());
    EXPECT_EQ(sections(f.settings), std::vector<std::string>{"/A"});
    // The failed export must not have created the folder either; listing it prints nothing to
    // standard output.
    EXPECT_FALSE(browserkit::run("ls '" + f.tree.path() + "/missing' 2>/dev/null").size());
}

TEST(LoadSaveDialog, ADialogRemovedWithItsBrowserOpenTakesTheBrowserAlong) {
    DialogFixture f;
    ASSERT_NE(f.device, nullptr);
    const std::string exchange = f.tree / "exchange.ini";
    f.open(LoadSaveSettingsDialog::LOAD_AND_SAVE, exchange.c_str());
    f.click(f.dialog->getElement("bimport"));
    ItemSelectElement* browser = f.dialog->getBrowser();
    ASSERT_NE(browser, nullptr);
    // Irrlicht's environment holds a reference to the focused element. Clearing the focus first
    // means that reference cannot keep a part of the dialog or browser alive.
    f.env->setFocus(nullptr);
    f.dialog->remove();
    // The browser may already be destroyed, so its address is only compared with the children that
    // remain.
    for (gui::IGUIElement* child : f.env->getRootGUIElement()->getChildren()) EXPECT_NE(child, browser);
}

}  // namespace

}  // namespace load_save_dialog_test
