/*
 * Shows the sections of an IniFile as a folder tree, their names being paths such as "/a/b", and
 * lets the user pick a name to open or save and move, delete, import or export entries. fillList
 * turns the sections below currentFolder into rows; entries, moveButtons and deleteButtons share
 * the row index with the list. Clicks and answers to questions arrive in OnEvent, typed names in
 * onName. Changes go straight into settings and set modified, which report hands to the callback
 * when the dialog ends. report may free the dialog, so no member may be touched after it.
 */
#include "gui/LoadSaveSettingsDialog.h"

#include <IGUIButton.h>
#include <IGUIEnvironment.h>
#include <IGUIWindow.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

#include <fstream>
#include <memory>
#include <set>

#include "common/ConstantLanguagePhrases.h"
#include "common/IniFile.h"
#include "common/IniIterator.h"
#include "common/IrrCompat.h"
#include "common/timing.h"
#include "common/utf8.h"
#include "gui/AggregatableGUIElementAdapter.h"
#include "gui/AggregateGUIElement.h"
#include "gui/BeautifulGUIImage.h"
#include "gui/BeautifulGUIText.h"
#include "gui/CMBox.h"
#include "gui/EditBoxDialog.h"
#include "gui/GUI.h"
#include "gui/IItemSelectIconSource.h"
#include "gui/ItemSelectElement.h"

using namespace irr;

namespace {

// The fallback for each lookup in phrase(), also after setLanguage has chosen another table, so a
// key used there needs an entry here. A %s stands where the replacement text goes.
const ConstantLanguagePhrases dialogDefaultPhrases({
    {L"LoadSaveSettingsDialog::IMPORT",
     L"Importing from: %s\nImporting may overwrite existing data. Do you wish to continue?"},
    {L"LoadSaveSettingsDialog::EXPORT", L"Exporting to: %s\nDo you wish to continue?"},
    {L"LoadSaveSettingsDialog::DELETE", L"Do you really want to delete the following item?\n%s"},
    {L"LoadSaveSettingsDialog::DELETE_ALL",
     L"Do you really want to delete all items?\nPerhaps it is a good idea to press \"No\" and to create a backup "
     L"first!"},
    {L"LoadSaveSettingsDialog::OVERWRITE", L"%s already exists.\nDo you want to overwrite this item?"},
    {L"LoadSaveSettingsDialog::INVALID_SELECTION", L"Error: Invalid filename."},
    {L"LoadSaveSettingsDialog::NOT_AVAILABLE", L"Error: Selected name not available."},
    {L"LoadSaveSettingsDialog::YES", L"Yes"},
    {L"LoadSaveSettingsDialog::NO", L"No"},
    {L"LoadSaveSettingsDialog::NEW_DIRECTORY",
     L"Please enter the name of the new directory:\nHint: Empty directories will not persist."},
    {L"LoadSaveSettingsDialog::OK", L"Ok"},
    {L"LoadSaveSettingsDialog::CANCEL", L"Close"},
    {L"LoadSaveSettingsDialog::RENAME", L"Please choose a new name/location:"},
    {L"LoadSaveSettingsDialog::BAD_CHAR_SEQUENCE", L"Error: Bad character sequence in name."},
    {L"LoadSaveSettingsDialog::EMPTY_NAMES", L"Error: Empty names are not possible."},
    {L"LoadSaveSettingsDialog::OPEN_BUTTON", L"Open"},
    {L"LoadSaveSettingsDialog::SAVE_BUTTON", L"Save"},
    {L"LoadSaveSettingsDialog::IMPORT_BUTTON", L"Import"},
    {L"LoadSaveSettingsDialog::EXPORT_BUTTON", L"Export"},
    {L"LoadSaveSettingsDialog::DELETE_ALL_BUTTON", L"Delete All"},
    {L"LoadSaveSettingsDialog::NEW_DIRECTORY_BUTTON", L"Create Folder"},
    // A failed export or import is said, never passed over in silence.
    {L"LoadSaveSettingsDialog::WRITE_ERROR", L"Error: Could not write %s."},
    {L"LoadSaveSettingsDialog::READ_ERROR", L"Error: Could not read %s."},
});

// Rectangles are left, top, right and bottom as fractions of the window. EleCount matches the
// sections E0 to E9, and each Id is a name the constructor looks up, so the two must change
// together. The button texts here are only placeholders, since setLanguage replaces them.
const char* const layoutDefinition =
    "EleCount = 10\n"
    "Ratio = 1\n"
    "\n"
    "[E0]\nHAlign = Center\nId = ttitle\nRect = 0.015625,0.015625,0.984375,0.078125\nText = Title\nType = Text\n"
    "VAlign = Center\nVisibilityDomain = 0\n\n"
    "[E1]\nHAlign = \nId = bcancel\nRect = 0.015625,0.921875,0.328125,0.984375\nText = Cancel\nType = Button\n"
    "VAlign = \nVisibilityDomain = 0\n\n"
    "[E2]\nHAlign = \nId = bsaveload\nRect = 0.671875,0.921875,0.984375,0.984375\nText = Save\nType = Button\n"
    "VAlign = \nVisibilityDomain = 0\n\n"
    "[E3]\nHAlign = \nId = bcreatefolder\nRect = 0.765625,0.1875,0.984375,0.25\nText = Create\\ Folder\n"
    "Type = Button\nVAlign = \nVisibilityDomain = 0\n\n"
    "[E4]\nHAlign = \nId = bimport\nRect = 0.015625,0.1875,0.234375,0.25\nText = Import\nType = Button\n"
    "VAlign = \nVisibilityDomain = 0\n\n"
    "[E5]\nHAlign = \nId = bexport\nRect = 0.265625,0.1875,0.484375,0.25\nText = Export\nType = Button\n"
    "VAlign = \nVisibilityDomain = 0\n\n"
    "[E6]\nHAlign = \nId = bdeleteall\nRect = 0.515625,0.1875,0.734375,0.25\nText = Delete\\ All\nType = Button\n"
    "VAlign = \nVisibilityDomain = 0\n\n"
    "[E7]\nDefault = \nEditType = STRING_EDIT\nHAlign = Left\nId = eName\n"
    "Rect = 0.015625,0.09375,0.984375,0.15625\nText = \nType = EditBox\nVAlign = Center\nVisibilityDomain = 0\n\n"
    "[E8]\nHAlign = \nId = slist\nRect = 0.015625,0.265625,0.984375,0.90625\nText = \nType = SpecialRectangle\n"
    "VAlign = \nVisibilityDomain = 0\n\n"
    "[E9]\nHAlign = \nId = bload\nRect = 0.34375,0.921875,0.65625,0.984375\nText = Open\nType = Button\n"
    "VAlign = Center\nVisibilityDomain = 0\n";

const core::rect<s32> noRect(0, 0, 0, 0);

// Stands for any settings entry when the icon source is asked for an item icon; the one icon it
// returns is used for all entries that are not folders.
IItemOrganizer::Item makeDummyItem() {
    IItemOrganizer::Item item;
    item.isFolder = false;
    item.name = "settings.ini";
    return item;
}
const IItemOrganizer::Item dummyItem = makeDummyItem();

core::rect<s32> deviceScreenRect(IrrlichtDevice* device) {
    const core::dimension2d<u32> size = device->getVideoDriver()->getScreenSize();
    return core::rect<s32>(0, 0, static_cast<s32>(size.Width), static_cast<s32>(size.Height));
}

bool textContains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

// Names become section names in a line-based text format, where a line break would split the
// header.
bool hasBadCharacter(const std::string& text) {
    return text.find('\0') != std::string::npos || text.find('\n') != std::string::npos;
}

// A text shorter than the prefix compares as unequal, so "/a" does not begin with "/a/" and no
// length test is needed.
bool beginsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// Returns a copy of the names, so callers can remove sections while looping over the result
// without disturbing a running iterator.
std::vector<std::string> sectionNames(const IniFile& file) {
    std::vector<std::string> names;
    std::unique_ptr<IniIterator> it(file.createNewIterator());
    for (; it->isSectionAvail(); it->gotoNextSection()) names.push_back(it->getCurrentSection());
    return names;
}

EmptyGUIElement* dialogSpacer(gui::IGUIEnvironment* env, float space, float ratio, bool keepRatio, int id) {
    return new EmptyGUIElement(env, space, ratio, space, ratio, keepRatio, false, id, nullptr, nullptr, noRect);
}

}  // namespace

// Serves both the rename and the new-folder dialog; onName tells them apart by the box pointer
// passed on here.
class LoadSaveSettingsDialog::NameEditCallback : public IEditBoxDialogCallback {
public:
    explicit NameEditCallback(LoadSaveSettingsDialog* dialog) : dialog(dialog) {}
    void OnResult(EditBoxDialog* box, const wchar_t* text, bool accepted) override {
        dialog->onName(box, text, accepted);
    }

private:
    LoadSaveSettingsDialog* dialog;
};

// Builds the window from layoutDefinition first, because fillList needs the list rectangle and the
// name box from it. If no window could be made, the element pointers are tested before use and the
// list hangs on the dialog itself.
LoadSaveSettingsDialog::LoadSaveSettingsDialog(ILoadSaveSettingsCallback* callback, IrrlichtDevice* device,
                                               Drawer2D* drawer, IniFile* settings, const wchar_t* title,
                                               Capabilities capabilities, int innerId, int rowId, int iconCellId,
                                               int listId, IItemSelectIconSource* iconSource, const char* exchangeFile,
                                               bool modal, int deleteButtonId, int moveButtonId,
                                               const wchar_t* initialName, const IndicationFunction* indicationOverride)
    : gui::IGUIElement(gui::EGUIET_ELEMENT, device->getGUIEnvironment(),
                       device->getGUIEnvironment()->getRootGUIElement(), -1, deviceScreenRect(device)),
      device(device),
      settings(settings),
      callback(callback),
      innerId(innerId),
      iconCellId(iconCellId),
      listId(listId),
      rowId(rowId),
      drawer(drawer),
      deleteButtonId(deleteButtonId),
      moveButtonId(moveButtonId),
      capabilities(capabilities),
      indicationOverride(indicationOverride && *indicationOverride
                             ? *indicationOverride
                             : IndicationFunction([](const std::wstring& name, IniFile*, const std::string&) {
                                   // Without a usable function, names are shown unchanged, so
                                   // addRowToList can call indicationOverride without a test.
                                   return name;
                               })),
      iconSource(iconSource),
      phrases(&dialogDefaultPhrases) {
    // The GUI root holds the only reference.
    drop();
    // Makes sure the name ends in ".ini": "backup" becomes "backup.ini" and "backup.ini" stays.
    // The length is tested first, since for a shorter name the start position of the comparison
    // would wrap round and compare would throw. The match is case-sensitive, so "A.INI" becomes
    // "A.INI.ini".
    if (exchangeFile) {
        this->exchangeFile = exchangeFile;
        const std::string suffix = ".ini";
        if (this->exchangeFile.size() < suffix.size() ||
            this->exchangeFile.compare(this->exchangeFile.size() - suffix.size(), suffix.size(), suffix) != 0)
            this->exchangeFile += suffix;
    }
    if (iconSource) {
        folderTexture = iconSource->getFolderIcon();
        itemTexture = iconSource->getItemIcon(dummyItem);
    }

    IniFile definition;
    definition.setFromString(layoutDefinition);
    window = addWindowForRatio(Environment, &definition, deviceScreenRect(device), modal, this, -1);
    if (window) {
        // The cast is valid only for a real window element. Its own title bar and close button are
        // turned off because the layout brings a title and a cancel button, and closing has to go
        // through report.
        if (window->getType() == gui::EGUIET_WINDOW) {
            auto* frame = static_cast<gui::IGUIWindow*>(window);
            if (frame->getCloseButton()) frame->getCloseButton()->setVisible(false);
            frame->setDrawTitlebar(false);
            frame->setDraggable(false);
        }
        // Children are placed relative to their parent, so only the size of the window counts: a
        // window from (100,50) to (900,850) gives the layout (0,0) to (800,800).
        const core::rect<s32> inside = window->getRelativePosition();
        layout = new GUI(Environment, &definition, core::rect<s32>(0, 0, inside.getWidth(), inside.getHeight()), window,
                         true);
        // These pointers are kept because OnEvent finds out what was clicked by comparing them
        // with the caller of the event.
        titleLabel = layout->getElement("ttitle");
        cancelButton = layout->getElement("bcancel");
        saveLoadButton = layout->getElement("bsaveload");
        createFolderButton = layout->getElement("bcreatefolder");
        importButton = layout->getElement("bimport");
        exportButton = layout->getElement("bexport");
        deleteAllButton = layout->getElement("bdeleteall");
        nameBox = layout->getElement("eName");
        openButton = layout->getElement("bload");
        listRect = layout->getSpecialRectangle("slist");
    }
    if (titleLabel) titleLabel->setText(title ? title : L"");
    // Import and export start the file browser at the exchange file, so without one there is
    // nothing for them to open.
    if (importButton) importButton->setVisible(exchangeFile != nullptr);
    if (exportButton) exportButton->setVisible(exchangeFile != nullptr);
    // With LOAD_ONLY the save button does the opening, so a separate open button is needed only
    // where both are possible.
    if (openButton) openButton->setVisible(capabilities == LOAD_AND_SAVE);

    fillList(initialName);
    setLanguage(&dialogDefaultPhrases);
    nameCallback = new NameEditCallback(this);
}

// browser is set only while one is open, as its handler clears the pointer on each final action.
LoadSaveSettingsDialog::~LoadSaveSettingsDialog() {
    // An open browser would report into a dialog that is gone; it goes first (freeing its handler).
    if (browser) browser->remove();
    delete layout;
    delete nameCallback;
}

std::wstring LoadSaveSettingsDialog::phrase(const std::wstring& key) const {
    return phrases->getPhrase(key, &dialogDefaultPhrases);
}

// The replacement fills the %s of the phrase: OVERWRITE with "/a/b" gives "/a/b already exists."
// and the question after it.
std::wstring LoadSaveSettingsDialog::phrase(const std::wstring& key, const std::wstring& replacement) const {
    return phrases->getPhrase(key, {replacement}, &dialogDefaultPhrases);
}

// A null table brings back the built-in phrases. The pointer is kept and used for later messages,
// so the table must outlive the dialog or be replaced before it goes. Only the buttons are
// relabelled here; the title, the rows and boxes already open keep their texts.
void LoadSaveSettingsDialog::setLanguage(const ILanguagePhrases* table) {
    phrases = table ? table : &dialogDefaultPhrases;
    const auto set = [](gui::IGUIElement* element, const std::wstring& text) {
        if (element) element->setText(text.c_str());
    };
    set(saveLoadButton, phrase(capabilities == LOAD_ONLY ? L"LoadSaveSettingsDialog::OPEN_BUTTON"
                                                         : L"LoadSaveSettingsDialog::SAVE_BUTTON"));
    set(openButton, phrase(L"LoadSaveSettingsDialog::OPEN_BUTTON"));
    set(cancelButton, phrase(L"LoadSaveSettingsDialog::CANCEL"));
    set(importButton, phrase(L"LoadSaveSettingsDialog::IMPORT_BUTTON"));
    set(exportButton, phrase(L"LoadSaveSettingsDialog::EXPORT_BUTTON"));
    set(deleteAllButton, phrase(L"LoadSaveSettingsDialog::DELETE_ALL_BUTTON"));
    set(createFolderButton, phrase(L"LoadSaveSettingsDialog::NEW_DIRECTORY_BUTTON"));
}

// Rows already listed keep their text until the next fillList. f must hold a function, as
// addRowToList calls it without a test.
void LoadSaveSettingsDialog::setIndicationOverideFunction(const IndicationFunction& f) {
    indicationOverride = f;
}

gui::IGUIElement* LoadSaveSettingsDialog::getElement(const char* id) const {
    return layout ? layout->getElement(id) : nullptr;
}

// The row counts as in entries, so inside a folder row 0 is "..". The result is null for a row out
// of range and for "..", which has no buttons.
gui::IGUIElement* LoadSaveSettingsDialog::getMoveButton(u32 row) const {
    return row < moveButtons.size() ? moveButtons[row] : nullptr;
}

gui::IGUIElement* LoadSaveSettingsDialog::getDeleteButton(u32 row) const {
    return row < deleteButtons.size() ? deleteButtons[row] : nullptr;
}

// Joins with exactly one slash: in "/maps" both "a" and "/a" give "/maps/a", and at the top level,
// where currentFolder is empty, "a" gives "/a". A leading slash therefore does not make the name
// count from the top.
std::string LoadSaveSettingsDialog::fullName(const std::string& name) const {
    return currentFolder + (!name.empty() && name[0] == '/' ? "" : "/") + name;
}

// Rebuilds the list for currentFolder and clears the selection. A null initialName leaves the name
// box as it is, while an empty string clears it. The old list is removed at once, so this must not
// run while the list is handling an event; OnEvent sets refillPending for that case.
void LoadSaveSettingsDialog::fillList(const wchar_t* initialName) {
    selectedIndex = -1;
    if (list) list->remove();
    list = new AggregateGUIElement(Environment, 1.f, 1.f, 1.f, 1.f, false, false, true, {}, {}, false, listId, nullptr,
                                   window ? window : this, listRect);
    entries.clear();
    moveButtons.clear();
    deleteButtons.clear();
    if (initialName && nameBox) nameBox->setText(initialName);

    // The first row leads to the parent: from "/a/b" to "/a", and from "/a" to the empty name of
    // the top level.
    if (!currentFolder.empty()) {
        entries.push_back({currentFolder.substr(0, currentFolder.rfind('/')), true});
        addRowToList(folderTexture, "..", false);
    }
    // At the top level the prefix is "/", so sections whose names lack a leading slash are not
    // listed.
    const std::string prefix = currentFolder + "/";
    std::set<std::string> folders;
    for (const std::string& section : sectionNames(*settings)) {
        if (!beginsWith(section, prefix)) continue;
        const std::string rest = section.substr(prefix.size());
        // No further slash means the section lies directly in this folder. The entry keeps the
        // full section name, while the row shows only the rest.
        const size_t slash = rest.find('/');
        if (slash == std::string::npos) {
            entries.push_back({section, false});
            addRowToList(itemTexture, rest, true);
            continue;
        }
        // With prefix "/a/" and section "/a/b/c" the rest is "b/c" and the slash is at 1, so the
        // folder is the first 3 + 1 characters, "/a/b".
        const std::string folder = section.substr(0, prefix.size() + slash);
        // Folders exist only as parts of section names, so several sections can yield the same
        // one; just the first of them adds a row.
        if (!folders.insert(folder).second) continue;
        entries.push_back({folder, true});
        addRowToList(folderTexture, rest.substr(0, slash), true);
    }
}

// Appends one row of icon, name and two buttons. The caller has to add the matching element to
// entries too, or the indices of rows, buttons and entries drift apart.
void LoadSaveSettingsDialog::addRowToList(video::ITexture* icon, const std::string& name, bool withButtons) {
    const std::string path = fullName(name);
    // Only the displayed text can be changed by the function; actions on the row use the name in
    // entries.
    const std::wstring shown = indicationOverride(convertUtf8ToWString(name), settings, path);
    auto* row = new AggregateGUIElement(Environment, 0.15f, 1.f, 0.15f, 1.f, false, true, false, {}, {}, true, rowId,
                                        nullptr, nullptr, noRect);
    row->addSubElement(dialogSpacer(Environment, 0.025f, 1.f, false, innerId));
    if (icon) {
        auto* cell = new AggregateGUIElement(
            Environment, 0.2f, 1.f, 0.2f, 1.f, false, false, false,
            {dialogSpacer(Environment, 0.1f, 1.f, false, innerId),
             new BeautifulGUIImage(drawer, icon, Environment, 0.9f, true, innerId, video::SColor(255, 255, 255, 255),
                                   nullptr, nullptr, noRect),
             dialogSpacer(Environment, 0.1f, 1.f, false, innerId)},
            {}, false, iconCellId, nullptr, nullptr, noRect);
        row->addSubElement(cell);
    } else {
        // As wide as the icon cell, so names start at the same place with and without icons.
        row->addSubElement(dialogSpacer(Environment, 0.2f, 1.f, false, innerId));
    }
    row->addSubElement(dialogSpacer(Environment, 0.025f, 1.f, false, innerId));
    row->addSubElement(
        new BeautifulGUIText(shown.c_str(), 0.f, nullptr, false, true, Environment, 1.3f, -1, 1.f, nullptr, nullptr, noRect));
    gui::IGUIElement* moveButton = nullptr;
    gui::IGUIElement* deleteButton = nullptr;
    // The first pass makes the move button and the second the delete button. A negative id gives
    // the button a word as its label; otherwise it is created without text.
    for (int k = 0; k < 2; ++k) {
        const int id = k == 0 ? moveButtonId : deleteButtonId;
        if (withButtons) {
            gui::IGUIButton* button =
                Environment->addButton(noRect, nullptr, id, id < 0 ? (k == 0 ? L"Move" : L"Delete") : L"");
            row->addSubElement(new AggregatableGUIElementAdapter(Environment, 0.2f, 1.75f, false, button, false,
                                                                 innerId, nullptr, nullptr, noRect));
            (k == 0 ? moveButton : deleteButton) = button;
        } else {
            // Has the size of a button, so the ".." row keeps the same columns as the others.
            row->addSubElement(dialogSpacer(Environment, 0.2f, 1.75f, true, innerId));
        }
    }
    // Pushed even when null, as in the ".." row, to keep the index equal to the row number.
    moveButtons.push_back(moveButton);
    deleteButtons.push_back(deleteButton);
    list->addSubElement(row);
}

// Only informs the user; the box is not remembered, since nothing depends on its answer.
void LoadSaveSettingsDialog::message(const std::wstring& text, const wchar_t* button) {
    new CMBox(device, text, 0.75f, 0.75f, button, nullptr, -1, -1, true, gui::EGUIA_UPPERLEFT, gui::EGUIA_UPPERLEFT);
}

// Returns at once, before the user has answered. The caller stores the pointer, and OnEvent
// recognises the answer by comparing it with the event's caller.
CMBox* LoadSaveSettingsDialog::question(const std::wstring& text, float size) {
    const std::wstring yes = phrase(L"LoadSaveSettingsDialog::YES");
    const std::wstring no = phrase(L"LoadSaveSettingsDialog::NO");
    auto* box = new CMBox(device, text, size, size, yes.c_str(), no.c_str(), -1, -1, true, gui::EGUIA_UPPERLEFT,
                          gui::EGUIA_UPPERLEFT);
    // As a child of the dialog the box sends its answer up to OnEvent, and it goes away together
    // with the dialog.
    addChild(box);
    return box;
}

// Ends the dialog. The callback runs while the dialog is still complete, and name needs to be
// valid only during that call; it is null for CLOSED. remove() gives up the reference held by the
// GUI tree, so the extra one taken here keeps the object alive until the final drop(), which may
// delete it. Callers must return without using a member.
void LoadSaveSettingsDialog::report(int action, const char* name) {
    grab();
    callback->OnResult(this, settings, static_cast<ILoadSaveSettingsCallback::Action>(action), name, modified);
    // Hidden first: the engine's modal screen inside keeps the focus while it is visible.
    setVisible(false);
    // Focus on a child would leave the environment pointing into a dialog that is going away.
    gui::IGUIElement* focus = Environment->getFocus();
    if (focus && isMyChild(focus)) Environment->setFocus(nullptr);
    remove();
    drop();
}

// Checks the typed name and either ends the dialog through report or leaves it open with a message
// or a question.
void LoadSaveSettingsDialog::openOrSave(bool open) {
    const std::string name = nameBox ? convertWStringToUtf8String(nameBox->getText()) : std::string();
    const std::wstring ok = phrase(L"LoadSaveSettingsDialog::OK");
    // The test for an empty name comes first because back() needs at least one character. A slash
    // at the end would name a folder rather than an entry, and ".." is refused anywhere, even in
    // "a..b".
    if (name.empty() || textContains(name, "..") || name.back() == '/') {
        message(phrase(L"LoadSaveSettingsDialog::INVALID_SELECTION"), ok.c_str());
        return;
    }
    // A double slash would make a folder with an empty name in the tree.
    if (textContains(name, "//") || hasBadCharacter(name)) {
        message(phrase(L"LoadSaveSettingsDialog::BAD_CHAR_SEQUENCE"), ok.c_str());
        return;
    }
    const std::string full = fullName(name);
    // An existing section can be loaded straight away, but saving over it waits for the answer,
    // and OnEvent then sends the report.
    if (settings->isSectionAvailable(full)) {
        if (open)
            report(ILoadSaveSettingsCallback::LOAD_ENTRY, full.c_str());
        else
            overwriteBox = question(phrase(L"LoadSaveSettingsDialog::OVERWRITE", convertUtf8ToWString(full)), 0.9f);
        return;
    }
    // Here the name is still free, which is an error for opening and the simple case for saving.
    if (open)
        message(phrase(L"LoadSaveSettingsDialog::NOT_AVAILABLE"), ok.c_str());
    else
        report(ILoadSaveSettingsCallback::SAVE_ENTRY, full.c_str());
}

// Opens the file browser for an export (save mode) or an import. The work is done later in the
// handler, which uses this dialog; the destructor removes an open browser so that the handler
// cannot outlive it.
void LoadSaveSettingsDialog::openBrowser(bool exporting) {
    ItemSelectResultFunction handler = [this, exporting](IItemSelectCallback::Action action, IItemOrganizer::Item*,
                                                         const std::string& path, ItemSelectElement*,
                                                         IItemOrganizer*) {
        // SELECT and DESELECT arrive while the browser stays open, so they must not clear the
        // pointer.
        if (action != IItemSelectCallback::SAVE && action != IItemSelectCallback::OPEN &&
            action != IItemSelectCallback::CANCEL)
            return;
        // The browser is gone after a final action. A pointer left here would be removed a second
        // time by the destructor or by the next openBrowser.
        browser = nullptr;
        if (exporting && action == IItemSelectCallback::SAVE) {
            // Writes all sections, not just those of the folder shown.
            if (!settings->save(path))
                message(phrase(L"LoadSaveSettingsDialog::WRITE_ERROR", convertUtf8ToWString(path)), L"OK");
        } else if (!exporting && action == IItemSelectCallback::OPEN) {
            // The IniFile constructor returns no result to test, so opening the file first is what
            // tells an unreadable file from an empty one.
            if (!std::ifstream(path, std::ios::binary).is_open()) {
                message(phrase(L"LoadSaveSettingsDialog::READ_ERROR", convertUtf8ToWString(path)), L"OK");
            } else {
                IniFile imported(path);
                std::unique_ptr<IniIterator> it(imported.createNewIterator());
                // Merges value by value: a key present in both takes the imported value, and keys
                // found only in settings stay. A section without values adds nothing, and modified
                // is set only once a value has been taken over.
                for (; it->isSectionAvail(); it->gotoNextSection())
                    for (; it->isValueAvail(); it->gotoNextValue()) {
                        modified = true;
                        settings->set(it->getCurrentSection(), it->getCurrentKey(), it->getCurrentValue());
                    }
            }
            fillList(nullptr);
        }
    };
    // At most one browser is open, as browser can hold only one pointer.
    if (browser) browser->remove();
    browser = createItemSelectElement(device, drawer, exchangeFile, listId, rowId, iconCellId, -1, exporting, handler,
                                      iconSource, 0.98f, 0.98f, phrases, true,
                                      std::regex(".*.ini", std::regex::ECMAScript));
}

// Lists the old and new section names for a move without changing anything, so that moveEntry can
// look for conflicts first. index must be a valid row; onName checks it.
std::vector<std::pair<std::string, std::string>> LoadSaveSettingsDialog::plannedMoves(u32 index,
                                                                                      const std::string& to) const {
    std::vector<std::pair<std::string, std::string>> moves;
    const ListEntry& entry = entries[index];
    if (!entry.isFolder) {
        moves.emplace_back(entry.name, to);
        return moves;
    }
    // The slash keeps "/ab/x" out when "/a" is moved. Moving "/a" to "/b" turns "/a/x" into "/b"
    // plus "/x", that is "/b/x".
    const std::string prefix = entry.name + "/";
    for (const std::string& section : sectionNames(*settings))
        if (beginsWith(section, prefix)) moves.emplace_back(section, to + section.substr(entry.name.size()));
    return moves;
}

// For example, "/a" moved to "/a/a" turns "/a/x" into "/a/a/x". If that name exists as well,
// writing at once would replace its content before it had been moved on to "/a/a/a/x".
void LoadSaveSettingsDialog::performMoves(const std::vector<std::pair<std::string, std::string>>& moves) {
    // All sections are taken out before any is written back, so a folder moved into itself or
    // over names it holds loses nothing to the order of the moves.
    std::vector<std::pair<std::string, IniSectionMap>> moved;
    for (const auto& m : moves) {
        // The content is fetched before the section is removed; swapping these two lines would
        // lose it.
        moved.emplace_back(m.second, settings->getSection(m.first));
        settings->removeSection(m.first);
        modified = true;
    }
    for (const auto& m : moved) settings->setSection(m.first, m.second);
}

// Moves an entry or a whole folder at once if no other section is in the way; otherwise it asks
// and leaves settings untouched until the answer.
void LoadSaveSettingsDialog::moveEntry(u32 index, const std::string& to) {
    const std::vector<std::pair<std::string, std::string>> moves = plannedMoves(index, to);
    std::set<std::string> sources;
    for (const auto& m : moves) sources.insert(m.first);
    for (const auto& m : moves) {
        // A target that is itself a source is no conflict, because performMoves takes it away
        // before writing. The first real conflict raises the question, and a yes then covers the
        // complete list of moves.
        if (sources.count(m.second) || !settings->isSectionAvailable(m.second)) continue;
        // An entry of the new name would be replaced: only when the user says so.
        pendingMoves = moves;
        moveOverwriteBox = question(phrase(L"LoadSaveSettingsDialog::OVERWRITE", convertUtf8ToWString(m.second)), 0.9f);
        return;
    }
    performMoves(moves);
    fillList(nullptr);
}

// Handles the result of both name dialogs. A rename takes a full path from the top level, whereas
// a new folder takes a single name below the current one.
void LoadSaveSettingsDialog::onName(EditBoxDialog* dialog, const wchar_t* text, bool accepted) {
    // The comparison has to come before the pointers are cleared. They are cleared on cancel too,
    // since the dialog has given its result by then.
    const bool rename = dialog && dialog == renameDialog;
    const bool newFolder = dialog && dialog == newFolderDialog;
    renameDialog = nullptr;
    newFolderDialog = nullptr;
    if (!accepted || (!rename && !newFolder)) return;
    std::string name = convertWStringToUtf8String(text ? text : L"");
    if (name.empty()) {
        message(phrase(L"LoadSaveSettingsDialog::EMPTY_NAMES"), L"OK");
        return;
    }
    if (rename) {
        // Brings the path into the form of section names: "b" and "/b/" both become "/b". A name
        // of slashes only ends up empty, which is why emptiness is tested again below.
        if (name[0] != '/') name.insert(name.begin(), '/');
        while (!name.empty() && name.back() == '/') name.pop_back();
        if (name.empty()) {
            message(phrase(L"LoadSaveSettingsDialog::EMPTY_NAMES"), L"OK");
            return;
        }
        if (textContains(name, "..") || textContains(name, "//") || hasBadCharacter(name)) {
            message(phrase(L"LoadSaveSettingsDialog::BAD_CHAR_SEQUENCE"), L"OK");
            return;
        }
        // Protects the access to entries and makes an unchanged name a plain return, without
        // setting modified.
        if (renameIndex >= entries.size() || name == entries[renameIndex].name) return;
        moveEntry(renameIndex, name);
        return;
    }
    // A slash is refused because only one level is created at a time.
    if (textContains(name, "..") || textContains(name, "/") || hasBadCharacter(name)) {
        message(phrase(L"LoadSaveSettingsDialog::BAD_CHAR_SEQUENCE"), L"OK");
        return;
    }
    // Nothing is written to settings: the dialog just enters the folder, which shows up in its
    // parent only once a section is stored below it.
    currentFolder += "/" + name;
    fillList(nullptr);
}

// Receives the events of the buttons, the question boxes and the list. Each branch that may lead
// to report returns straight afterwards, because the dialog can be gone by then.
bool LoadSaveSettingsDialog::OnEvent(const SEvent& event) {
    if (event.EventType == EET_KEY_INPUT_EVENT) {
        // Reacts to the release of the back key, not the press. Other key events that get here are
        // swallowed, so they do not travel on to the parent.
        if (event.KeyInput.Key == irrcompat::KEY_BROWSER_BACK && !event.KeyInput.PressedDown)
            report(ILoadSaveSettingsCallback::CLOSED, nullptr);
        return true;
    }
    if (event.EventType != EET_GUI_EVENT) return gui::IGUIElement::OnEvent(event);
    gui::IGUIElement* caller = event.GUIEvent.Caller;
    if (!caller) return gui::IGUIElement::OnEvent(event);
    switch (event.GUIEvent.EventType) {
        case gui::EGET_BUTTON_CLICKED: {
            if (caller == cancelButton) {
                report(ILoadSaveSettingsCallback::CLOSED, nullptr);
                return true;
            }
            if (caller == saveLoadButton) {
                // The same button opens or saves, in line with the label setLanguage gave it.
                openOrSave(capabilities == LOAD_ONLY);
                return true;
            }
            if (caller == openButton) {
                openOrSave(true);
                return true;
            }
            if (caller == importButton || caller == exportButton) {
                openBrowser(caller == exportButton);
                return true;
            }
            if (caller == deleteAllButton) {
                deleteAllBox = question(phrase(L"LoadSaveSettingsDialog::DELETE_ALL"), 0.9f);
                return true;
            }
            if (caller == createFolderButton) {
                // The pointer is kept so that onName can tell this dialog from the rename dialog.
                newFolderDialog = new EditBoxDialog(nameCallback, device,
                                                    phrase(L"LoadSaveSettingsDialog::NEW_DIRECTORY").c_str(),
                                                    phrase(L"LoadSaveSettingsDialog::OK").c_str(),
                                                    phrase(L"LoadSaveSettingsDialog::CANCEL").c_str(), L"", true,
                                                    false, L'\u00b7', nullptr);
                addChild(newFolderDialog);
                return true;
            }
            // The ".." row yields null for both buttons, and caller is not null here, so that row
            // can never match.
            for (u32 i = 0; i < entries.size(); ++i) {
                if (caller == getMoveButton(i)) {
                    renameDialog = new EditBoxDialog(nameCallback, device,
                                                     phrase(L"LoadSaveSettingsDialog::RENAME").c_str(),
                                                     phrase(L"LoadSaveSettingsDialog::OK").c_str(),
                                                     phrase(L"LoadSaveSettingsDialog::CANCEL").c_str(),
                                                     convertUtf8ToWString(entries[i].name).c_str(), true, false,
                                                     L'\u00b7', nullptr);
                    addChild(renameDialog);
                    // The row is remembered because the new name arrives later, in onName.
                    renameIndex = i;
                    return true;
                }
                if (caller == getDeleteButton(i)) {
                    deleteBox = question(
                        phrase(L"LoadSaveSettingsDialog::DELETE", convertUtf8ToWString(entries[i].name)), 0.75f);
                    deleteIndex = i;
                    return true;
                }
            }
            break;
        }
        case gui::EGET_MESSAGEBOX_YES:
            if (caller == deleteAllBox) {
                deleteAllBox = nullptr;
                modified = true;
                // Removes all sections, including those outside the folder shown. The loop runs
                // over a copy of the names, so removing is possible inside it.
                for (const std::string& section : sectionNames(*settings)) settings->removeSection(section);
                fillList(nullptr);
                return true;
            }
            if (caller == deleteBox) {
                deleteBox = nullptr;
                // The index was stored when the question was asked, so it is checked against the
                // present list before use.
                if (deleteIndex < entries.size()) {
                    const ListEntry entry = entries[deleteIndex];
                    if (!entry.isFolder) {
                        modified = true;
                        settings->removeSection(entry.name);
                    } else {
                        // A folder has no section of its own; deleting it means removing each
                        // section below it. The slash at the end spares "/ab/x" when "/a" is
                        // deleted.
                        const std::string prefix = entry.name + "/";
                        for (const std::string& section : sectionNames(*settings))
                            if (beginsWith(section, prefix)) {
                                settings->removeSection(section);
                                modified = true;
                            }
                    }
                }
                fillList(nullptr);
                return true;
            }
            if (caller == overwriteBox) {
                overwriteBox = nullptr;
                // The question did not store the name, so it is read from the box again and joined
                // to the current folder as in openOrSave.
                const std::string name = nameBox ? convertWStringToUtf8String(nameBox->getText()) : std::string();
                report(ILoadSaveSettingsCallback::SAVE_ENTRY, fullName(name).c_str());
                return true;
            }
            if (caller == moveOverwriteBox) {
                moveOverwriteBox = nullptr;
                // The list is passed by reference, so it may be cleared only after the moves are
                // done.
                performMoves(pendingMoves);
                pendingMoves.clear();
                fillList(nullptr);
                return true;
            }
            break;
        case gui::EGET_MESSAGEBOX_NO:
            if (caller == deleteAllBox || caller == deleteBox || caller == overwriteBox || caller == moveOverwriteBox) {
                // A no to any question drops them all along with the planned moves, so a later yes
                // cannot carry out an old plan.
                deleteAllBox = deleteBox = overwriteBox = moveOverwriteBox = nullptr;
                pendingMoves.clear();
            }
            break;
        case gui::EGET_LISTBOX_CHANGED: {
            if (caller != list) break;
            const s32 r = list->getSingleSelected();
            // A second click on the selected row arrives as a deselection. If it follows the first
            // within half a second it counts as a double click: selected at 10.0 s and deselected
            // at 10.3 s opens the entry, at 11.0 s it only deselects.
            if (r < 0) {
                // Nothing was selected before, so there is no first click to measure from.
                if (selectedIndex == -1) return true;
                const double now = getSecs();
                const double elapsed = now - selectionTime;
                selectionTime = now;
                // Cleared before openOrSave, since that can end and free the dialog.
                selectedIndex = -1;
                // The first click put the entry's name into the name box, and openOrSave reads it
                // from there.
                if (elapsed < 0.5) openOrSave(true);
                return true;
            }
            // Ignores a repeated report of the same row, which would otherwise restart the
            // double-click time.
            if (r == selectedIndex || static_cast<u32>(r) >= entries.size()) return true;
            const ListEntry& entry = entries[static_cast<u32>(r)];
            if (entry.isFolder) {
                // The list is rebuilt after the frame: this event comes from inside it.
                currentFolder = entry.name;
                selectedIndex = -1;
                refillPending = true;
                return true;
            }
            // Only the last part goes into the name box, "b" for "/a/b", because openOrSave puts
            // the current folder in front again.
            const size_t slash = entry.name.rfind('/');
            const std::string shown = slash == std::string::npos ? entry.name : entry.name.substr(slash + 1);
            if (nameBox) nameBox->setText(convertUtf8ToWString(shown).c_str());
            selectedIndex = r;
            selectionTime = getSecs();
            return true;
        }
        default:
            break;
    }
    return gui::IGUIElement::OnEvent(event);
}

// Carries out the refill that a click on a folder asked for, after the base class has finished
// with the children. The empty string clears the name box, whose text belonged to the folder just
// left.
void LoadSaveSettingsDialog::OnPostRender(u32 timeMs) {
    gui::IGUIElement::OnPostRender(timeMs);
    if (refillPending) {
        refillPending = false;
        fillList(L"");
    }
}
