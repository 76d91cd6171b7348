#pragma once
// A modal screen over one settings file whose sections are named entries (such as saved flight
// plans). Section names are paths that begin with "/", so entries can be kept in folders; a
// folder exists only as the common beginning of the names inside it. The dialog lists the
// current folder and lets the user open or save an entry, move or delete entries and folders,
// delete everything, step into and create folders, and import or export through the file
// browser. It never touches an entry's values; storing the settings file is the owner's job.
#include <IGUIElement.h>
#include <irrArray.h>

#include <functional>
#include <string>
#include <vector>

namespace irr {
class IrrlichtDevice;
namespace video {
class ITexture;
}
}  // namespace irr
class AggregateGUIElement;
class CMBox;
class Drawer2D;
class EditBoxDialog;
class GUI;
class IItemSelectIconSource;
class ILanguagePhrases;
class IniFile;
class ItemSelectElement;
class LoadSaveSettingsDialog;

class ILoadSaveSettingsCallback {
public:
    enum Action { CLOSED = 0, SAVE_ENTRY = 1, LOAD_ENTRY = 2 };
    virtual ~ILoadSaveSettingsCallback() = default;
    // name: the full section name for SAVE_ENTRY and LOAD_ENTRY, null for CLOSED. modified: the
    // dialog changed the settings file. The dialog removes itself right after the call.
    virtual void OnResult(LoadSaveSettingsDialog* dialog, IniFile* settings, Action action, const char* name,
                          bool modified) = 0;
};

class LoadSaveSettingsDialog : public irr::gui::IGUIElement {
public:
    enum Capabilities { LOAD_ONLY = 0, SAVE_ONLY = 1, LOAD_AND_SAVE = 2 };
    struct ListEntry {
        std::string name;  // an entry's section name, or a folder's path without a trailing "/"
        bool isFolder;
    };
    // Maps a row's name (with the settings and the row's full path) to the text it shows.
    using IndicationFunction = std::function<std::wstring(const std::wstring&, IniFile*, const std::string&)>;

    // exchangeFile null hides Import and Export (".ini" is added when missing); initialName null
    // leaves the name field empty; indicationOverride null shows names as they are. Button ids
    // are skin button styles (negative: plain buttons with "Move" and "Delete").
    LoadSaveSettingsDialog(ILoadSaveSettingsCallback* callback, irr::IrrlichtDevice* device, Drawer2D* drawer,
                           IniFile* settings, const wchar_t* title, Capabilities capabilities, int innerId, int rowId,
                           int iconCellId, int listId, IItemSelectIconSource* iconSource, const char* exchangeFile,
                           bool modal, int deleteButtonId, int moveButtonId, const wchar_t* initialName,
                           const IndicationFunction* indicationOverride);
    ~LoadSaveSettingsDialog() override;

    // Button texts now, every later text from the table (the built-in English where it has none).
    void setLanguage(const ILanguagePhrases* phrases);
    // Applies from the next rebuild of the list.
    void setIndicationOverideFunction(const IndicationFunction& f);
    // Lists the current folder; a non-null initialName replaces the name field's text.
    void fillList(const wchar_t* initialName);
    void addRowToList(irr::video::ITexture* icon, const std::string& name, bool withButtons);
    // Acts on the name in the name field: open an entry, or save under it.
    void openOrSave(bool open);

    bool OnEvent(const irr::SEvent& event) override;
    void OnPostRender(irr::u32 timeMs) override;

    // What the dialog shows, for its owner and its tests.
    const irr::core::array<ListEntry>& getEntries() const { return entries; }
    const std::string& getCurrentFolder() const { return currentFolder; }
    AggregateGUIElement* getList() const { return list; }
    irr::gui::IGUIElement* getWindow() const { return window; }
    irr::gui::IGUIElement* getElement(const char* id) const;
    irr::gui::IGUIElement* getMoveButton(irr::u32 row) const;
    irr::gui::IGUIElement* getDeleteButton(irr::u32 row) const;
    // The file browser of an open import or export, else null.
    ItemSelectElement* getBrowser() const { return browser; }
    bool isModified() const { return modified; }

private:
    class NameEditCallback;
    friend class NameEditCallback;

    std::wstring phrase(const std::wstring& key) const;
    std::wstring phrase(const std::wstring& key, const std::wstring& replacement) const;
    std::string fullName(const std::string& name) const;
    void message(const std::wstring& text, const wchar_t* button);
    CMBox* question(const std::wstring& text, float size);
    void report(int action, const char* name);
    void openBrowser(bool exporting);
    void onName(EditBoxDialog* dialog, const wchar_t* text, bool accepted);
    void moveEntry(irr::u32 index, const std::string& to);
    // The moves a rename would make, old name to new name.
    std::vector<std::pair<std::string, std::string>> plannedMoves(irr::u32 index, const std::string& to) const;
    void performMoves(const std::vector<std::pair<std::string, std::string>>& moves);

    irr::IrrlichtDevice* device;
    IniFile* settings;
    ILoadSaveSettingsCallback* callback;
    std::string exchangeFile;
    GUI* layout = nullptr;
    CMBox* deleteAllBox = nullptr;
    EditBoxDialog* renameDialog = nullptr;
    irr::u32 renameIndex = 0;
    CMBox* deleteBox = nullptr;
    irr::u32 deleteIndex = 0;
    CMBox* overwriteBox = nullptr;
    EditBoxDialog* newFolderDialog = nullptr;
    int innerId;
    int iconCellId;
    int listId;
    int rowId;
    irr::video::ITexture* folderTexture = nullptr;
    irr::video::ITexture* itemTexture = nullptr;
    Drawer2D* drawer;
    int deleteButtonId;
    int moveButtonId;
    std::string currentFolder;
    irr::core::array<ListEntry> entries;
    int selectedIndex = -1;
    NameEditCallback* nameCallback = nullptr;
    Capabilities capabilities;
    bool modified = false;
    double selectionTime = 0.0;
    bool refillPending = false;
    IndicationFunction indicationOverride;
    IItemSelectIconSource* iconSource;
    irr::gui::IGUIElement* window = nullptr;
    irr::gui::IGUIElement* titleLabel = nullptr;
    irr::gui::IGUIElement* cancelButton = nullptr;
    irr::gui::IGUIElement* saveLoadButton = nullptr;
    irr::gui::IGUIElement* createFolderButton = nullptr;
    irr::gui::IGUIElement* importButton = nullptr;
    irr::gui::IGUIElement* exportButton = nullptr;
    irr::gui::IGUIElement* deleteAllButton = nullptr;
    irr::gui::IGUIElement* nameBox = nullptr;
    irr::gui::IGUIElement* openButton = nullptr;
    AggregateGUIElement* list = nullptr;
    irr::core::rect<irr::s32> listRect;
    const ILanguagePhrases* phrases;
    // The row buttons, by row (null where a row has none).
    std::vector<irr::gui::IGUIElement*> moveButtons;
    std::vector<irr::gui::IGUIElement*> deleteButtons;
    // A move that waits for the answer to its overwrite question.
    CMBox* moveOverwriteBox = nullptr;
    std::vector<std::pair<std::string, std::string>> pendingMoves;
    ItemSelectElement* browser = nullptr;
};
