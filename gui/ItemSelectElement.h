#pragma once
// The file browser: a window with the places to jump to, the path of the browsed folder as a row
// of buttons, the sortable list of folders and files and, for saving, a name field and a
// new-folder button. It works on an item store (IItemOrganizer) and tells its owner what the
// user does through IItemSelectCallback; Save, Open and Cancel end it.
//
// Parts replaced while an event is handled (the list, the path bar) are hidden at once and
// removed at the next post-render pass, since the event may come from inside them.
#include <IGUIElement.h>

#include <functional>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "gui/IItemOrganizer.h"

namespace irr {
class IrrlichtDevice;
namespace gui {
class IGUIEditBox;
}
namespace video {
class IVideoDriver;
}
}  // namespace irr
class AggregateGUIElement;
class BeautifulGUIButton;
class CMBox;
class Drawer2D;
class EditBoxDialog;
class IAggregatableGUIElement;
class IItemSelectIconSource;
class ILanguagePhrases;
class ItemSelectElement;
class ItemSelectEditBoxCallback;

class IItemSelectCallback {
public:
    // SAVE, OPEN and CANCEL are final: the browser is gone once the call returns.
    enum Action { SELECT = 0, DESELECT = 1, SAVE = 2, OPEN = 3, CANCEL = 4 };
    virtual ~IItemSelectCallback() = default;
    // path is absolute for SELECT, SAVE and OPEN and empty otherwise; item is valid during the call.
    virtual void OnItemSelect(Action action, IItemOrganizer::Item* item, const std::string& path,
                              ItemSelectElement* element, IItemOrganizer* organizer) = 0;
};

using ItemSelectResultFunction = std::function<void(IItemSelectCallback::Action, IItemOrganizer::Item*,
                                                    const std::string&, ItemSelectElement*, IItemOrganizer*)>;

class ItemSelectElement : public irr::gui::IGUIElement {
public:
    // The window form. startPath: a folder part (up to the last separator) to open and, in save
    // mode, a file name for the name field. The window is the largest 1.6:1 rectangle inside the
    // given fractions of the screen. extraElements go into the bottom row. Only the files whose
    // whole name matches filter are shown; folders always are. The store, callback and icons are
    // not owned (see adoptCallback).
    ItemSelectElement(irr::IrrlichtDevice* device, Drawer2D* drawer, const std::string& startPath,
                      IItemOrganizer* organizer, IItemSelectCallback* callback, irr::s32 containerId, irr::s32 rowId,
                      irr::s32 barId, irr::s32 unusedId, bool saveMode, IItemSelectIconSource* icons,
                      const std::vector<IAggregatableGUIElement*>& extraElements, float widthFraction,
                      float heightFraction, const ILanguagePhrases* phrases, bool modal, const std::regex& filter);
    ~ItemSelectElement() override;

    bool OnEvent(const irr::SEvent& event) override;
    void OnPostRender(irr::u32 timeMs) override;

    // Browses path (absolute or relative to the browsed folder); false and a message when it
    // cannot be entered. clearPlace takes the highlight off a chosen place.
    virtual bool cd(const std::string& path, bool clearPlace);
    virtual void clearSelection();
    virtual AggregateGUIElement* getFilesAggregation() const { return filesAggregation; }

    // The browser deletes the callback when it goes, whether or not it ended with a final action.
    void adoptCallback(IItemSelectCallback* owned) { ownedCallback = owned; }

    // What the browser shows, for its owner and its tests.
    irr::gui::IGUIElement* getWindow() const { return window; }
    irr::gui::IGUIEditBox* getNameBox() const { return nameBox; }
    AggregateGUIElement* getPlacesList() const { return placesList; }
    AggregateGUIElement* getNavigationBar() const { return navigationBar; }
    const std::map<irr::gui::IGUIElement*, std::string>& getPathButtons() const { return pathButtons; }
    BeautifulGUIButton* getMkdirButton() const { return mkdirButton; }
    const std::vector<BeautifulGUIButton*>& getHeaderButtons() const { return headerButtons; }
    BeautifulGUIButton* getOkButton() const { return okButton; }
    BeautifulGUIButton* getCancelButton() const { return cancelButton; }
    const std::vector<IItemOrganizer::Item*>& getListing() const { return listing; }
    const std::vector<irr::u32>& getRowItems() const { return rowItems; }
    irr::u32 getSortField() const { return sortField; }
    bool isSortAscending() const { return sortAscending; }
    irr::s32 getSelectedItem() const { return selectedItem; }
    CMBox* getOverwriteBox() const { return overwriteBox; }
    const std::string& getStartDirectory() const { return startDirectory; }
    IItemOrganizer* getOrganizer() const { return organizer; }
    irr::s32 getLineHeight() const { return lineHeight; }

private:
    friend class ItemSelectEditBoxCallback;

    void buildPlaces(const irr::core::rect<irr::s32>& area, irr::s32 margin, irr::s32 rowHeight);
    void buildNavigationBar(bool withMkdirButton);
    void buildFileList();
    void buildBottomRow(const irr::core::rect<irr::s32>& area, const std::vector<IAggregatableGUIElement*>& extra);
    // Hidden now, removed at the next post-render pass.
    void queueRemoval(irr::gui::IGUIElement* element);
    void report(IItemSelectCallback::Action action, IItemOrganizer::Item* item, const std::string& path);
    // The store back where it started, the final report, and the browser goes.
    void finish(IItemSelectCallback::Action action, IItemOrganizer::Item* item, const std::string& path);
    void save();
    void open();
    void showMessage(const std::wstring& text);
    void onNewFolderName(const wchar_t* text, bool accepted);
    std::wstring phrase(const std::wstring& key) const;
    // The container's active row taken back, with the change reported to the container.
    static void deactivateSelected(AggregateGUIElement* container);

    irr::IrrlichtDevice* device;
    Drawer2D* drawer;
    IItemOrganizer* organizer;
    IItemSelectCallback* callback;
    IItemSelectIconSource* icons;
    bool saveMode;
    irr::video::IVideoDriver* driver;
    const ILanguagePhrases* phrases;
    irr::gui::IGUIEditBox* nameBox = nullptr;
    AggregateGUIElement* placesList = nullptr;
    AggregateGUIElement* navigationBar = nullptr;
    std::map<irr::gui::IGUIElement*, std::string> pathButtons;
    BeautifulGUIButton* mkdirButton = nullptr;
    AggregateGUIElement* fileList = nullptr;
    AggregateGUIElement* filesAggregation = nullptr;
    std::vector<BeautifulGUIButton*> headerButtons;
    irr::u32 sortField = 0;
    bool sortAscending = true;
    std::vector<IItemOrganizer::Item*> listing;
    irr::s32 selectedItem = -1;
    std::vector<irr::u32> rowItems;
    BeautifulGUIButton* okButton = nullptr;
    BeautifulGUIButton* cancelButton = nullptr;
    irr::gui::IGUIElement* window = nullptr;
    irr::core::rect<irr::s32> navRect;
    irr::core::rect<irr::s32> listRect;
    irr::s32 containerId;
    irr::s32 rowId;
    irr::s32 barId;
    irr::s32 lineHeight = 0;
    ItemSelectEditBoxCallback* editBoxCallback = nullptr;
    CMBox* overwriteBox = nullptr;
    std::string startDirectory;
    std::regex filter;
    std::vector<irr::gui::IGUIElement*> pendingRemovals;
    IItemSelectCallback* ownedCallback = nullptr;
    // The open new-folder dialog (held), taken away with the browser.
    EditBoxDialog* newFolderDialog = nullptr;
};

// The callback of the factory form: calls a function and holds the browser's own store.
class EasyWindowItemSelectCallback : public IItemSelectCallback {
public:
    explicit EasyWindowItemSelectCallback(const ItemSelectResultFunction& function);
    ~EasyWindowItemSelectCallback() override;
    void OnItemSelect(Action action, IItemOrganizer::Item* item, const std::string& path, ItemSelectElement* element,
                      IItemOrganizer* organizer) override;
    IItemOrganizer* getOrganizer() const { return organizer; }

private:
    ItemSelectResultFunction function;
    IItemOrganizer* organizer;
};

// A browser on the process's working directory whose callback (with its store) is freed with it.
// The element belongs to the GUI tree; keep the pointer only while the browser is open.
ItemSelectElement* createItemSelectElement(irr::IrrlichtDevice* device, Drawer2D* drawer, const std::string& startPath,
                                           irr::s32 containerId, irr::s32 rowId, irr::s32 barId, irr::s32 unusedId,
                                           bool saveMode, const ItemSelectResultFunction& resultFunction,
                                           IItemSelectIconSource* icons, float widthFraction, float heightFraction,
                                           const ILanguagePhrases* phrases, bool modal, const std::regex& filter);
