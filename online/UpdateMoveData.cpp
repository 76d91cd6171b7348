// The move-data window: moves terrain, images or chart data to the user-data folder on another
// location, by renaming on one file system and by copying (the old files then go at the next
// start) across file systems.
#include <irrlicht.h>

#include <cstdio>

#include "common/utf8.h"
#include "core/Context.h"
#include "core/FileSearch.h"
#include "core/Logger.h"
#include "core/SystemManager.h"
#include "gui/CMBox.h"
#include "gui/GUI.h"
#include "online/ReplyRecords.h"
#include "online/UpdateManager.h"

using irr::gui::IGUIElement;

namespace {

// The index is the kind number returned by moveKindOf: 0 terrain, 1 images, 2 chart data. Both
// arrays and the branches that set the paths rely on this order, so they have to change together.
const char* const kindFolders[] = {"Terrain/", "Images/", "ChartData/"};
const wchar_t* const kindWords[] = {L"terrain", L"image", L"chart"};

// A missing element or one that is not a check box reads as unchecked. The type test must come
// before the cast, as the window's elements are held as plain IGUIElement pointers.
bool isChecked(IGUIElement* box) {
    return box != nullptr && box->getType() == irr::gui::EGUIET_CHECK_BOX &&
           static_cast<irr::gui::IGUICheckBox*>(box)->isChecked();
}

std::wstring spaceText(uint64_t freeBytes, uint64_t totalBytes) {
    return getHumanReadableSpace<wchar_t>(static_cast<double>(freeBytes), 1000) + L" free of " +
           getHumanReadableSpace<wchar_t>(static_cast<double>(totalBytes), 1000);
}

}  // namespace

// Terrain wins over images, and chart data is what remains, so the chart box itself is never
// asked. With nothing checked the result is 2.
int moveKindOf(bool terrainChecked, bool imageChecked) {
    if (terrainChecked) return 0;
    if (imageChecked) return 1;
    return 2;
}

// Compares only the beginning of the source with the location. "/media/card/.Vantora/Terrain/" is
// on "/media/card" because its first 11 characters match. A source shorter than the location gives
// false. This is a comparison of text, so both paths have to be spelled the same way.
bool isAlreadyOnLocation(const std::string& sourcePath, const std::string& locationPath) {
    return sourcePath.compare(0, locationPath.size(), locationPath) == 0;
}

// Adds one whole block per file to the plain byte count, because the last block of a file is
// usually only partly filled. 1000 files of 50000000 bytes in total with 4096-byte blocks need
// 54096000 bytes, and the free space must be larger than that; an exact match is refused.
bool copyFits(uint64_t files, uint64_t blockSize, uint64_t bytes, uint64_t freeBytes) {
    return files * blockSize + bytes < freeBytes;
}

// Looks up the window's elements and collects the possible target locations. Elements that are not
// found stay null, and the other methods test for that before use.
void UpdateManager::buildMoveWindow() {
    GUI* m = moveGUI.get();
    if (m == nullptr) return;
    terrainCheck = m->getElement("TerrainC");
    imageCheck = m->getElement("ImageC");
    chartCheck = m->getElement("ChartC");
    locationText = m->getElement("LocationText");
    freeText = m->getElement("FreeText");
    moveButton = static_cast<irr::gui::IGUIButton*>(m->getElement("Move"));
    locationList = m->getElement("cLocList");
    newFreeText = m->getElement("newFreeText");
    moveCloseButton = static_cast<irr::gui::IGUIButton*>(m->getElement("Close"));
    dataLocations.clear();
    if (context->systemManager != nullptr)
        for (const MountPoint& p : context->systemManager->getUsableDirs())
            dataLocations.push_back({p.label, p.path, p.freeBytes, p.totalBytes});
    if (locationList != nullptr && locationList->getType() == irr::gui::EGUIET_COMBO_BOX) {
        auto* combo = static_cast<irr::gui::IGUIComboBox*>(locationList);
        // Entries are added in the order of dataLocations, so a combo box index is also an index
        // into that vector. updateSpace and startMove depend on this; sorting or filtering one of
        // the two would select the wrong target.
        for (const DataLocation& l : dataLocations) combo->addItem(convertUtf8ToWString(l.name).c_str());
    }
}

// Works out on which known location each of the three data folders lies and keeps the name and
// space text for it. showChosenLocation later picks from these texts without searching again.
void UpdateManager::updateLocationTexts() {
    // Cleared first, so a folder that lies on none of the listed locations shows empty text
    // instead of an old name.
    terrainLocationName = chartLocationName = imageLocationName = std::wstring();
    terrainLocationSpace = chartLocationSpace = imageLocationSpace = std::wstring();
    const std::string terrain = context->getPath("Terrain/");
    const std::string charts = context->getPath("ChartData/");
    const std::string images = context->getPath("Images/");
    for (const DataLocation& l : dataLocations) {
        const std::wstring name = convertUtf8ToWString(l.name);
        const std::wstring space = spaceText(l.freeBytes, l.totalBytes);
        if (isAlreadyOnLocation(terrain, l.path)) terrainLocationName = name, terrainLocationSpace = space;
        if (isAlreadyOnLocation(charts, l.path)) chartLocationName = name, chartLocationSpace = space;
        if (isAlreadyOnLocation(images, l.path)) imageLocationName = name, imageLocationSpace = space;
    }
    showChosenLocation();
}

void UpdateManager::showChosenLocation() {
    const int kind = moveKindOf(isChecked(terrainCheck), isChecked(imageCheck));
    const std::wstring& name = kind == 0 ? terrainLocationName : kind == 1 ? imageLocationName : chartLocationName;
    const std::wstring& space = kind == 0 ? terrainLocationSpace : kind == 1 ? imageLocationSpace : chartLocationSpace;
    if (locationText != nullptr) locationText->setText(name.c_str());
    if (freeText != nullptr) freeText->setText(space.c_str());
}

void UpdateManager::updateSpace() {
    int selected = 0;
    if (locationList != nullptr && locationList->getType() == irr::gui::EGUIET_COMBO_BOX)
        selected = std::max(0, static_cast<irr::gui::IGUIComboBox*>(locationList)->getSelected());
    selectedLocation = static_cast<size_t>(selected) < dataLocations.size() ? selected : -1;
    if (newFreeText == nullptr) return;
    if (selectedLocation < 0) {
        newFreeText->setText(L"");
        return;
    }
    const DataLocation& l = dataLocations[static_cast<size_t>(selectedLocation)];
    newFreeText->setText(spaceText(l.freeBytes, l.totalBytes).c_str());
}

// First step of a move: fixes source and target, rejects a move to the same place and asks for
// confirmation. No file is touched before the answer, which arrives through moveWindowEvent.
void UpdateManager::startMove() {
    if (locationList == nullptr || locationList->getType() != irr::gui::EGUIET_COMBO_BOX) return;
    const int selected = static_cast<irr::gui::IGUIComboBox*>(locationList)->getSelected();
    // Unlike updateSpace, a missing selection is not replaced by the first entry: a move needs an
    // explicit target.
    if (selected < 0 || static_cast<size_t>(selected) >= dataLocations.size()) return;
    const int kind = moveKindOf(isChecked(terrainCheck), isChecked(imageCheck));
    moveSourcePath = context->getPath(kindFolders[kind]);
    selectedLocation = selected;
    const DataLocation& l = dataLocations[static_cast<size_t>(selected)];
    // Still the bare location path, which is what the check below compares with. moveConfirmed
    // adds the program's folder to it.
    moveTargetPath = l.path;
    std::printf("source: %s, target: %s\n", moveSourcePath.c_str(), moveTargetPath.c_str());
    if (isAlreadyOnLocation(moveSourcePath, moveTargetPath)) {
        openBox(L"Error: Files are already located at the given position.", 0.75f, 0.75f, L"OK", nullptr, true);
        return;
    }
    moveConfirmBox = openBox(std::wstring(L"Do you really want to move ") + kindWords[kind] + L" data to:\n" +
                                 convertUtf8ToWString(l.name) + L"\n",
                             0.5f, 0.5f, L"Yes", L"No", true);
}

// Second step, after the first Yes. It tries a rename, and if that fails it checks the space and
// asks again before copying.
void UpdateManager::moveConfirmed() {
    const int kind = moveKindOf(isChecked(terrainCheck), isChecked(imageCheck));
    // Extends the path that startMove has just set, so each call needs a fresh startMove;
    // otherwise the folder would be appended twice. "/media/card" becomes "/media/card/.Vantora/",
    // and the terrain target becomes "/media/card/.Vantora/Terrain/".
    moveTargetPath += "/.Vantora/";
    moveTargetDataPath = moveTargetPath + kindFolders[kind];
    // rename does not create parent folders, so the folder above the target has to exist first.
    // The data folder itself is not created here.
    if (!makePath(moveTargetPath)) {
        openBox(L"Error while creating directories.\nPlease check your write permissions.", 0.75f, 0.75f, L"OK",
                nullptr, true);
        return;
    }
    SystemManager* sm = context->systemManager;
    auto setPath = [sm, kind](const std::string& path) {
        if (sm == nullptr) return;
        if (kind == 0) sm->setTerrainPath(path);
        if (kind == 1) sm->setImagePath(path);
        if (kind == 2) sm->setDataPath(path);
    };
    // rename cannot cross file systems. Any failure, not just that one, leads on to the copy, and
    // the source is still in place then.
    if (std::rename(moveSourcePath.c_str(), moveTargetDataPath.c_str()) == 0) {
        // The system manager is given the folder that contains the data folder, not the data
        // folder itself; copyConfirmed does the same.
        setPath(moveTargetPath);
        if (sm != nullptr && !sm->savePaths()) logLine("ERROR: the data locations could not be saved\n");
        openBox(L"Files successfully moved.", 0.75f, 0.75f, L"OK", nullptr, true);
        return;
    }
    uint64_t bytes = 0;
    // Returns the number of files and adds up their size in bytes through the reference.
    const uint64_t files = countFileSize(context->device->getFileSystem(), moveSourcePath, bytes);
    // The same sum that copyFits tests, kept here for the text of the question.
    const uint64_t required = files * getFileSystemBlockSize(moveSourcePath.c_str()) + bytes;
    const DataLocation& l = dataLocations[static_cast<size_t>(selectedLocation)];
    if (!copyFits(files, getFileSystemBlockSize(moveSourcePath.c_str()), bytes, l.freeBytes)) {
        openBox(L"Error: Not enough space available.", 0.75f, 0.75f, L"OK", nullptr, true);
        return;
    }
    copyConfirmBox = openBox(L"Moving accross filesystems may take a long time.\nDo you whish to continue?\nSpace required: " +
                                 getHumanReadableSpace<wchar_t>(static_cast<double>(required), 1000) +
                                 L"\nSpace available: " +
                                 getHumanReadableSpace<wchar_t>(static_cast<double>(l.freeBytes), 1000) + L" of " +
                                 getHumanReadableSpace<wchar_t>(static_cast<double>(l.totalBytes), 1000),
                             0.5f, 0.5f, L"Yes", L"No", true);
}

// Last step, after the second Yes: copies the files, lists the old ones for removal and then
// switches to the new folder.
void UpdateManager::copyConfirmed() {
    std::printf("copy files from: %s to %s\n", moveSourcePath.c_str(), moveTargetDataPath.c_str());
    const FileCopyList copied = copyFiles(context, moveSourcePath, moveTargetDataPath);
    // An empty list is taken as failure. Returning here leaves the data path unchanged and puts
    // nothing on the removal list.
    if (copied.empty()) {
        openBox(L"Error while copying files.\n", 0.75f, 0.75f, L"OK", nullptr, true);
        return;
    }
    const std::string list = context->getPath("data/remList.txt");
    // The originals are only listed here, not deleted, so they remain on disk until the next
    // start.
    for (const auto& pair : copied) appendToRemovalList(list, pair.first);
    const int kind = moveKindOf(isChecked(terrainCheck), isChecked(imageCheck));
    SystemManager* sm = context->systemManager;
    if (sm != nullptr) {
        if (kind == 0) sm->setTerrainPath(moveTargetPath);
        if (kind == 1) sm->setImagePath(moveTargetPath);
        if (kind == 2) sm->setDataPath(moveTargetPath);
        if (!sm->savePaths()) logLine("ERROR: the data locations could not be saved\n");
    }
    openBox(L"Files successfully copied.\nOld files will be deleted on next start.", 0.75f, 0.75f, L"OK", nullptr, true);
}

// Routes the window's events to the steps above. True means the event was handled here; false lets
// others see it too.
bool UpdateManager::moveWindowEvent(const irr::SEvent& event) {
    const irr::SEvent::SGUIEvent& gui = event.GUIEvent;
    IGUIElement* caller = gui.Caller;
    if (caller == nullptr) return false;
    switch (gui.EventType) {
        case irr::gui::EGET_CHECKBOX_CHANGED:
            // The check boxes decide which kind is shown, so the current location and its space
            // are refreshed.
            showChosenLocation();
            return false;
        case irr::gui::EGET_COMBO_BOX_CHANGED:
            if (caller != locationList) return false;
            updateSpace();
            return true;
        case irr::gui::EGET_BUTTON_CLICKED:
            if (caller == moveButton) {
                startMove();
                return true;
            }
            if (caller == moveCloseButton) {
                // The window is only hidden, so the element pointers collected by buildMoveWindow
                // stay usable.
                if (moveWindow != nullptr) moveWindow->setVisible(false);
                return true;
            }
            return false;
        case irr::gui::EGET_MESSAGEBOX_YES:
            if (caller == moveConfirmBox) {
                // Cleared before the step runs, because that step may open further boxes and this
                // answer must not be matched again.
                moveConfirmBox = nullptr;
                moveConfirmed();
                return true;
            }
            if (caller == copyConfirmBox) {
                copyConfirmBox = nullptr;
                copyConfirmed();
                return true;
            }
            return false;
        // A No ends up here: no step runs and the files stay where they are.
        default:
            return false;
    }
}
