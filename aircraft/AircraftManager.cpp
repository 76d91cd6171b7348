/*
 * Owns the list of aircraft profiles and the setup window in which one is chosen, edited, added or
 * deleted. An IniFile held in memory stands between the disk and the Aircraft objects:
 * extractIniValues builds the objects from it, and saveAircrafts writes them back and, on request,
 * saves it to disk. The position of a profile in the vector, its entry in the drop-down list and
 * the number of its section are meant to agree. The window's OK takes the way to the disk, and
 * Cancel drops the file in memory and reads it again. Imports change the file in memory first and
 * then rebuild the objects from it.
 */
#include "aircraft/AircraftManager.h"

#include <irrlicht.h>

#include <climits>
#include <cmath>
#include <memory>
#include <vector>

#include "aircraft/Aircraft.h"
#include "aircraft/EngineSensorsConfigurator.h"
#include "common/ConstantLanguagePhrases.h"
#include "common/IniFile.h"
#include "common/IniIterator.h"
#include "common/LanguageManager.h"
#include "common/utf8.h"
#include "core/Context.h"
#include "core/EventReceiver.h"
#include "core/IScreenServices.h"
#include "core/Logger.h"
#include "core/SettingsFileCheck.h"
#include "core/SystemManager.h"
#include "gui/CMBox.h"
#include "gui/ComboBox.h"
#include "gui/GUIUtils.h"
#include "gui/Skin.h"

using namespace irr;

namespace {

// Sections are numbered from zero, so the first profile is "A0". The name depends on the place in
// the list and changes when an earlier profile is deleted and the list is saved.
std::string profileSection(long i) { return "A" + std::to_string(i); }

// A stored profile count as the file or an import text holds it; damaged counts become the
// number of consecutive profile sections present.
long storedAircraftCount(const IniFile& file) {
    // An aircraftCount of 5000 with the sections A0, A1 and A3 gives 2, as counting stops at the
    // gap. A count inside the range is returned as it stands, even when sections are missing.
    return Aircraft::readCount(file.get("", "aircraftCount"), "aircraftCount",
                               [&file](long i) { return file.isSectionAvailable(profileSection(i)); });
}

// The profiles present from the first on, up to the first one missing (at most limit).
long consecutiveProfileCount(const IniFile& file, long limit) {
    // Never exceeds limit, so a caller passing the stored count can compare for equality to learn
    // whether a section is missing.
    long n = 0;
    while (n < limit && file.isSectionAvailable(profileSection(n))) ++n;
    return n;
}

// What is wrong with an aircraft file whose text is sound: a count naming profiles that are not
// there, as a file cut short at a line end leaves it.
std::string aircraftFileDamage(const IniFile& file) {
    // With a count of 3 and the sections A0 and A1 the message names A2. An empty result means no
    // damage. A count outside the range passes, because it has already been replaced by the number
    // of sections found.
    const long count = storedAircraftCount(file);
    const long present = consecutiveProfileCount(file, count);
    if (present == count) return "";
    return "aircraftCount is " + std::to_string(count) + ", but the section " + profileSection(present) +
           " is missing";
}

// What was taken over from a damaged aircraft file: the profiles up to the first one missing (the
// current profile is told by its number), the count set to match. -1 when no profile is left.
int repairSalvagedAircraftFile(IniFile& file) {
    const long present = consecutiveProfileCount(file, storedAircraftCount(file));
    int left = 0;
    std::vector<std::string> names;
    {
        // The names are collected first and the iterator is gone before anything is removed, so no
        // section disappears under a running iteration.
        std::unique_ptr<IniIterator> it(file.createNewIterator());
        for (; it->isSectionAvail(); it->gotoNextSection()) names.push_back(it->getCurrentSection());
    }
    for (const std::string& name : names) {
        // With two usable profiles the sections numbered 0 and 1 stay, and those with higher
        // numbers are removed and counted in left.
        if (countedSectionNumber(name, 'A') < present) continue;
        file.removeSection(name);
        ++left;
    }
    if (present == 0) return -1;
    // The stored count now equals the number of sections, which is the condition
    // aircraftFileDamage checks.
    file.set("", "aircraftCount", std::to_string(present));
    // The number of the current profile must lie below the count. With two profiles left, a stored
    // 2 falls back to 0, while a stored 1 is kept.
    if (readInteger(file.get("", "currentAircraft"), LONG_MIN, LONG_MAX) >= present)
        file.set("", "currentAircraft", "0");
    return left;
}

// Follows the same rule as Aircraft::readFromIni and has to stay in step with it; otherwise an
// import would append checklists at a place the profile does not read.
long storedListCount(const IniFile& file, const std::string& section) {
    return Aircraft::readCount(file.get(section, "ListCount"), ("[" + section + "] ListCount").c_str(),
                               [&file, &section](long j) {
                                   const std::string key = "L" + std::to_string(j);
                                   return file.isAvailable(section, key) || file.isAvailable(section, key + ".Name");
                               });
}

}  // namespace

const ConstantLanguagePhrases& AircraftManager::defaultPhrases() {
    static const ConstantLanguagePhrases phrases{
        {L"AircraftManager::CURRENT", L"Current Aircraft: "},
        {L"AircraftManager::CONFIRM_DELETE", L"Do you really want to delete the aircraft profile"},
        {L"AircraftManager::ERROR_DELETE", L"Error: You can not delete the last available aircraft."},
        {L"OK", L"OK"},
        {L"HELP", L"Help"},
        {L"CANCEL", L"Cancel"},
        {L"DELETE", L"Delete"},
        {L"EDIT", L"Edit"},
        {L"NEW", L"New"},
        {L"NO", L"No"},
        {L"YES", L"Yes"},
        {L"PLEASE_WAIT", L"Please wait..."},
        {L"AircraftManager::ENGINESENSORS", L"Configure Engine Sensors"},
    };
    return phrases;
}

std::wstring AircraftManager::phrase(const wchar_t* key) {
    // Works like Aircraft::phrase but falls back to the manager's own table, so a key used here
    // must be in that table to have an English text.
    const ILanguagePhrases* table = lmgr != nullptr ? lmgr->getPhrases() : nullptr;
    if (table == nullptr) table = &defaultPhrases();
    return table->getPhrase(key, &defaultPhrases());
}

AircraftManager::AircraftManager(Context* context) : context(context) {
    // The windows come first because extractIniValues, at the end, also fills the drop-down list.
    // Without a device this does nothing and the list pointer stays null.
    initScreenRelated();
    // Without a context (a tool, a fuzz target) the profiles live in memory only.
    aircraftFile = new IniFile();
    if (context != nullptr) {
        // The path stays empty without a context, and the saving methods take an empty path as the
        // sign not to touch the disk.
        filePath = context->getPath("data/aircrafts.ini");
        SettingsFileRules rules;
        // The two functions divide the work: the first tells whether a readable file is
        // incomplete, the second cuts recovered content down to the profiles that can be used.
        rules.contentDamage = aircraftFileDamage;
        rules.repair = repairSalvagedAircraftFile;
        const SettingsRecovery read = context->readSettingsFile(filePath, *aircraftFile, rules);
        // Nothing of a damaged file could be used: the profile of a new installation.
        if (read.state == SettingsInspection::State::Damaged && read.sectionsTaken == 0) {
            aircraftFile->setFromString(standardAircraftsINI);
            // The standard profiles are written over the damaged file only when keptAs is set.
            // Otherwise they stay in memory until the profiles are saved.
            if (!read.keptAs.empty() && !aircraftFile->save(filePath))
                logLine("Could not write the standard aircraft profiles to " + filePath + "\n");
        }
    }
    extractIniValues();
}

AircraftManager::~AircraftManager() {
    // The manager's own references keep both windows valid even when the GUI tree was emptied
    // first; the setup window stays with the GUI environment.
    if (engineSensorWindow != nullptr) {
        engineSensorWindow->remove();
        engineSensorWindow->drop();
    }
    if (setupWindow != nullptr) setupWindow->drop();
    // clearProfiles would otherwise empty the drop-down list, which may already be gone with its
    // window.
    aircraftList = nullptr;
    clearProfiles();
    delete aircraftFile;
}

// The manager owns the profiles, so every pointer obtained from getAircraft is dead after this.
void AircraftManager::clearProfiles() {
    for (Aircraft* aircraft : aircrafts) delete aircraft;
    aircrafts.clear();
    if (aircraftList != nullptr) aircraftList->clear();
}

Aircraft* AircraftManager::getAircraft(int index) {
    // Callers rely on the null result: a list without a selection gives -1, and a stored current
    // number may lie beyond the last profile.
    if (index < 0 || index >= getAircraftCount()) return nullptr;
    return aircrafts[static_cast<size_t>(index)];
}

bool AircraftManager::getCurrentAircraftValues(AircraftValues& values) {
    const Aircraft* aircraft = getAircraft(getCurrentAircraftIndex());
    // When there is no current profile, values is left as the caller filled it.
    if (aircraft == nullptr) return false;
    values.Vno = aircraft->Vno;
    values.icaoAddress = aircraft->icaoAddress;
    values.callsign = aircraft->callsign;
    return true;
}

// Replaces all objects, so changes that exist in the objects alone are lost; call saveAircrafts
// first where they matter.
void AircraftManager::extractIniValues() {
    clearProfiles();
    const long n = storedAircraftCount(*aircraftFile);
    // The number is not checked against the count here. Its users do that: getAircraft returns
    // null for it, and setSetupVisible compares before selecting.
    currentAircraftIndex = static_cast<int>(readInteger(aircraftFile->get("", "currentAircraft"), INT_MIN, INT_MAX));
    for (long i = 0; i < n; ++i) {
        aircrafts.push_back(new Aircraft(context, aircraftFile, profileSection(i)));
        // The names are added in the order of the vector, so a selected entry can be used directly
        // as an index.
        if (aircraftList != nullptr) aircraftList->addItem(convertUtf8ToWString(aircrafts.back()->name).c_str());
    }
    // This selects the first entry and leaves currentAircraftIndex as stored; setSetupVisible
    // selects the current profile when the window opens.
    if (aircraftList != nullptr && aircraftList->getItemCount() > 0) aircraftList->setSelected(0);
}

// Reads through a file object of its own, independent of the manager's list. The profile is made
// without a context, so it has no widgets, and the caller owns it. The result is null when the
// current number is negative, not below the count, or names no section.
std::unique_ptr<Aircraft> AircraftManager::readCurrentProfile(const std::string& path) {
    IniFile file(path);
    const long current = readInteger(file.get("", "currentAircraft"), -1, LONG_MAX);
    if (current < 0 || current >= storedAircraftCount(file) || !file.isSectionAvailable(profileSection(current)))
        return nullptr;
    return std::make_unique<Aircraft>(nullptr, &file, profileSection(current));
}

// Rebuilds the entries from the objects, which is how a renamed profile shows its new name. A
// selected value outside the list is ignored.
void AircraftManager::fillList(int selected) {
    if (aircraftList == nullptr) return;
    aircraftList->clear();
    for (Aircraft* aircraft : aircrafts) aircraftList->addItem(convertUtf8ToWString(aircraft->name).c_str());
    if (selected >= 0 && selected < getAircraftCount()) aircraftList->setSelected(selected);
}

// Takes over ownership of the profile and makes it the current one. The file in memory learns of
// it when saveAircrafts runs.
int AircraftManager::addAircraft(Aircraft* aircraft) {
    aircrafts.push_back(aircraft);
    const int index = getAircraftCount() - 1;
    if (aircraftList != nullptr) {
        aircraftList->addItem(convertUtf8ToWString(aircraft->name).c_str());
        aircraftList->setSelected(index);
        currentAircraftIndex = aircraftList->getSelected();
    } else {
        currentAircraftIndex = index;
    }
    return index;
}

void AircraftManager::removeAircraft(int index) {
    Aircraft* aircraft = getAircraft(index);
    if (aircraft == nullptr) return;
    // Every section of the profile's engine inputs goes, also those no input reads (the copied
    // standard set holds one for the unused analog slot), unless another profile shares the link.
    const std::string link = aircraft->engineSensorLink;
    // A profile without a link counts as sharing, because a prefix made of the dot alone would not
    // belong to this profile.
    bool shared = link.empty();
    for (const Aircraft* other : aircrafts)
        if (other != aircraft && other->engineSensorLink == link) shared = true;
    if (!shared) {
        // The dot belongs to the prefix: with the link "17" it matches "17.ThcSensor0" but not
        // "170.ThcSensor0".
        const std::string prefix = link + ".";
        std::vector<std::string> owned;
        std::unique_ptr<IniIterator> it(aircraftFile->createNewIterator());
        for (; it->isSectionAvail(); it->gotoNextSection())
            if (it->getCurrentSection().rfind(prefix, 0) == 0) owned.push_back(it->getCurrentSection());
        // Removal waits until the iteration over the file has finished.
        for (const std::string& section : owned) aircraftFile->removeSection(section);
    }
    delete aircraft;
    // The following profiles move down by one, and the drop-down entry is removed at the same
    // index to keep both in step. The numbered profile sections in the file are not renumbered
    // here; saveAircrafts does that.
    aircrafts.erase(aircrafts.begin() + index);
    if (aircraftList != nullptr) {
        aircraftList->removeItem(static_cast<u32>(index));
        // currentAircraftIndex is not changed here, so the caller has to set it after a removal.
        if (aircraftList->getItemCount() > 0) aircraftList->setSelected(0);
    }
}

bool AircraftManager::saveAircrafts(bool toFile) {
    // The old count must be read before it is overwritten. With three stored and two remaining
    // profiles, A0 to A2 are removed and A0 and A1 written; using the new count would leave A2
    // behind.
    const long stored = storedAircraftCount(*aircraftFile);
    for (long i = 0; i < stored; ++i) aircraftFile->removeSection(profileSection(i));
    aircraftFile->set("", "aircraftCount", std::to_string(aircrafts.size()));
    aircraftFile->set("", "currentAircraft", std::to_string(currentAircraftIndex));
    for (size_t i = 0; i < aircrafts.size(); ++i)
        aircrafts[i]->writeToIni(aircraftFile, profileSection(static_cast<long>(i)));
    // Without toFile or without a path the job ends with the file in memory, and that counts as
    // success.
    if (!toFile || filePath.empty()) return true;
    if (aircraftFile->save(filePath)) return true;
    reportSaveFailure();
    return false;
}

void AircraftManager::reportSaveFailure() {
    const std::string text = "Error: the aircraft profiles could not be saved to " + filePath + ".";
    // The log skips a repeat of the same text, whereas the message on the screen appears at every
    // failure.
    logAircraftFileOnce(text);
    if (context != nullptr && context->screen != nullptr)
        context->screen->setMessage(this, text, IScreenServices::RED, 10000);
}

// The objects are written to the file in memory first, so the exported text holds changes not yet
// saved, along with the engine sections. The file on disk is not touched.
std::string AircraftManager::exportData() {
    saveAircrafts(false);
    return aircraftFile->toString();
}

void AircraftManager::importData(const std::string& text, bool merge) {
    if (!merge) {
        // Without merge the incoming text replaces everything, including the engine sections, so
        // these have to come with it.
        delete aircraftFile;
        aircraftFile = new IniFile();
        aircraftFile->setFromString(text.c_str());
    } else {
        // The comparison below works on the file, so the state of the objects has to be in it
        // first. Otherwise unsaved changes would be lost when the objects are rebuilt.
        saveAircrafts(false);
        long n = storedAircraftCount(*aircraftFile);
        IniFile incoming;
        incoming.setFromString(text.c_str());
        const long m = storedAircraftCount(incoming);
        for (long j = 0; j < m; ++j) {
            const std::string S = profileSection(j);
            const std::string& N = incoming.get(S, "Name");
            long found = -1;
            // Names are compared exactly and the first match wins. n grows with each profile
            // added, so a second incoming profile of the same name is merged into the first one.
            for (long i = 0; i < n && found < 0; ++i)
                if (aircraftFile->get(profileSection(i), "Name") == N) found = i;
            if (found >= 0) {
                // The same aircraft: only the checklists it lacks are added, after its own.
                const std::string own = profileSection(found);
                long o = storedListCount(*aircraftFile, own);
                const long c = storedListCount(incoming, S);
                for (long k = 0; k < c; ++k) {
                    const std::string L = incoming.get(S, "L" + std::to_string(k) + ".Name");
                    bool present = false;
                    // o grows too, so two incoming checklists of the same name are added once.
                    // Example: to "Start" and "Landing" the incoming "Landing" and "Taxi" add just
                    // "Taxi", as L2, and ListCount becomes 3. A checklist of a known name is not
                    // updated.
                    for (long x = 0; x < o && !present; ++x)
                        present = aircraftFile->get(own, "L" + std::to_string(x) + ".Name") == L;
                    if (present) continue;
                    aircraftFile->set(own, "L" + std::to_string(o) + ".Name", L);
                    aircraftFile->set(own, "L" + std::to_string(o), incoming.get(S, "L" + std::to_string(k)));
                    ++o;
                    aircraftFile->set(own, "ListCount", std::to_string(o));
                }
            } else {
                // A new aircraft: its engine inputs get sections of their own under a fresh link,
                // copied from the incoming ones (or the built-in ones), so that no two profiles
                // share sections and no gauge reads unconfigured inputs.
                const std::string incomingLink = incoming.get(S, "engineSensorLink");
                const std::string link = Aircraft::makeEngineSensorLink();
                aircraftFile->setSection(profileSection(n), incoming.getSection(S));
                // This must follow the copy of the section, which brings the incoming link along
                // and would overwrite the fresh one.
                aircraftFile->set(profileSection(n), "engineSensorLink", link);
                IniFile engine;
                if (!incomingLink.empty()) {
                    // The old link is cut off, so "123.ThcSensor0" becomes "ThcSensor0" in the
                    // temporary file. copyEngineSections then puts the fresh link in front.
                    const std::string prefix = incomingLink + ".";
                    std::unique_ptr<IniIterator> it(incoming.createNewIterator());
                    for (; it->isSectionAvail(); it->gotoNextSection()) {
                        const std::string& name = it->getCurrentSection();
                        if (name.compare(0, prefix.size(), prefix) == 0)
                            engine.setSection(name.substr(prefix.size()), incoming.getSection(name));
                    }
                }
                std::unique_ptr<IniIterator> any(engine.createNewIterator());
                // No section was found under the incoming link, or there was no link, so the
                // built-in settings take their place.
                if (!any->isSectionAvail()) engine.setFromString(Aircraft::standardEngineSensorConfigINI());
                copyEngineSections(engine, aircraftFile, link);
                // n is raised after it has named the new section, and the count is stored at once
                // so that the file stays consistent while further profiles are added.
                ++n;
                aircraftFile->set("", "aircraftCount", std::to_string(n));
            }
        }
    }
    applyImportedProfiles();
}

void AircraftManager::applyImportedProfiles() {
    // Rebuilding the objects invalidates all earlier Aircraft pointers. The result is saved
    // without waiting for the setup window's OK, so once the save has succeeded, a later Cancel
    // reads the imported profiles back.
    extractIniValues();
    if (!filePath.empty() && !aircraftFile->save(filePath)) reportSaveFailure();
    showPleaseWait();
    if (context != nullptr && context->screen != nullptr) context->screen->reloadPanelLayout();
}

void AircraftManager::showPleaseWait() {
    if (context != nullptr && context->device != nullptr) showState(context->device, phrase(L"PLEASE_WAIT").c_str());
}

void AircraftManager::removeWindows() {
    if (engineSensorWindow != nullptr) {
        // remove takes the window out of the GUI tree, and drop gives back the reference taken
        // when it was made. Both are needed before the pointer is cleared.
        engineSensorWindow->remove();
        engineSensorWindow->drop();
    }
    engineSensorWindow = nullptr;
    if (setupWindow != nullptr) {
        setupWindow->remove();
        setupWindow->drop();
    }
    setupWindow = nullptr;
    currentLabel = nullptr;
    // The drop-down list went with its window. With a null pointer the list methods skip it until
    // initScreenRelated has made a new one.
    aircraftList = nullptr;
    deleteButton = editButton = newButton = engineSensorsButton = cancelButton = helpButton = okButton = nullptr;
}

void AircraftManager::initScreenRelated() {
    if (context == nullptr || context->device == nullptr) return;
    guiEnvironment = context->device->getGUIEnvironment();
    const int bw = context->getRecommendedButtonWidth();
    const int bh = context->getRecommendedButtonHeight();
    const core::dimension2du size = context->device->getVideoDriver()->getScreenSize();
    screenWidth = static_cast<int>(size.Width);
    screenHeight = static_cast<int>(size.Height);
    // The layout uses sevenths of the button width, and the window is 28 of them wide. With bw =
    // 140 and bh = 40 the margin m is 20, the width 560 and the height 5.5 * 40 + 2 * 20 = 260.
    const int m = bw / 7;
    const int W = 4 * bw;
    const int H = static_cast<int>(5.5 * bh + 2 * m);
    (void)W;
    auto t = [](double x) { return static_cast<int>(x); };
    windowRect = core::rect<int>(screenWidth / 2 - 2 * bw, screenHeight / 2 - H / 2, screenWidth / 2 + 2 * bw,
                                 screenHeight / 2 + H / 2);
    setupWindow = guiEnvironment->addWindow(windowRect, false, L"", nullptr, -1);
    // This extra reference keeps the pointer usable even after the GUI tree has been cleared;
    // removeWindows or the destructor gives it back.
    setupWindow->grab();
    setupWindow->getCloseButton()->setVisible(false);
    setupWindow->setDrawTitlebar(false);
    currentLabel = guiEnvironment->addStaticText(phrase(L"AircraftManager::CURRENT").c_str(),
                                                 core::rect<int>(m, m, 2 * bw, m + bh), false, false, setupWindow, -1,
                                                 false);
    currentLabel->setTextAlignment(gui::EGUIA_LOWERRIGHT, gui::EGUIA_CENTER);
    {
        // Our own box: the engine's drop-down rows are shorter than the box, too small for a finger.
        ComboBox* list =
            new ComboBox(guiEnvironment, setupWindow, -1, core::rect<int>(2 * bw, m, m + 24 * bw / 7, m + bh));
        list->setItemHeight(bh);
        list->drop();  // the window holds it
        aircraftList = list;
    }
    // With bh = 40 and m = 20 the first button row runs from 80 to 120, the wide engine button
    // from 140 to 180 and the last row from 200 to 240. That leaves half a button height between
    // the rows.
    const int row1Top = t(1.5 * bh + m), row1Bottom = t(2.5 * bh + m);
    const int row3Top = t(4.5 * bh + m);
    const int cancelId = context->skin != nullptr ? context->skin->getButtonStyle("cancellation") : -1;
    const int okId = context->skin != nullptr ? context->skin->getButtonStyle("confirmation") : -1;
    auto button = [this](const core::rect<int>& r, int id, const std::wstring& text) {
        return guiEnvironment->addButton(r, setupWindow, id, text.c_str());
    };
    // With bw = 140 and m = 20 the three columns span 60 to 180, 220 to 340 and 380 to 500 in a
    // window 560 wide, so both sides keep 60. The last row uses the same columns.
    deleteButton = button(core::rect<int>(4 * bw / 7 - m, row1Top, 8 * bw / 7 + m, row1Bottom), -1, phrase(L"DELETE"));
    editButton = button(core::rect<int>(12 * bw / 7 - m, row1Top, 16 * bw / 7 + m, row1Bottom), -1, phrase(L"EDIT"));
    newButton = button(core::rect<int>(20 * bw / 7 - m, row1Top, 24 * bw / 7 + m, row1Bottom), -1, phrase(L"NEW"));
    engineSensorsButton = button(core::rect<int>(4 * bw / 7 - m, m + 3 * bh, 24 * bw / 7 + m, m + 4 * bh), -1,
                                 phrase(L"AircraftManager::ENGINESENSORS"));
    cancelButton = button(core::rect<int>(4 * bw / 7 - m, row3Top, 8 * bw / 7 + m, H - m), cancelId, phrase(L"CANCEL"));
    helpButton = button(core::rect<int>(12 * bw / 7 - m, row3Top, 16 * bw / 7 + m, H - m), -1, phrase(L"HELP"));
    okButton = button(core::rect<int>(20 * bw / 7 - m, row3Top, 24 * bw / 7 + m, H - m), okId, phrase(L"OK"));
    setupWindow->setVisible(false);
    engineSensorWindow = new EngineSensorsConfigurator(context);
    // Taken for the same reason as for the setup window: the manager calls remove and drop on this
    // pointer later.
    engineSensorWindow->grab();
    engineSensorWindow->setVisible(false);
}

void AircraftManager::OnScreenChanged() {
    // Must be asked before the windows are removed, since afterwards the answer would be false.
    const bool visible = isSetupVisible();
    removeWindows();
    initScreenRelated();
    // Has to follow initScreenRelated, because the new drop-down list starts empty and is filled
    // here.
    extractIniValues();
    if (setupWindow != nullptr) setupWindow->setVisible(visible);
    for (Aircraft* aircraft : aircrafts) aircraft->OnScreenChanged();
}

void AircraftManager::OnLanguageChanged() {
    const bool visible = isSetupVisible();
    // The captions are set when the widgets are created, so a change of language takes the same
    // steps as a change of the screen.
    removeWindows();
    initScreenRelated();
    extractIniValues();
    if (setupWindow != nullptr) setupWindow->setVisible(visible);
    for (Aircraft* aircraft : aircrafts) aircraft->OnLanguageChanged();
}

bool AircraftManager::isSetupVisible() const { return setupWindow != nullptr && setupWindow->isVisible(); }

void AircraftManager::setSetupVisible() {
    if (setupWindow == nullptr) return;
    setupWindow->setVisible(true);
    bringToFrontRecursive(setupWindow);
    guiEnvironment->setFocus(setupWindow);
    // The current number may come straight from the file, so it is checked before it is used as a
    // selection.
    if (currentAircraftIndex >= 0 && currentAircraftIndex < getAircraftCount())
        aircraftList->setSelected(currentAircraftIndex);
}

void AircraftManager::showMessageBox(const std::wstring& text, bool confirmation) {
    if (context == nullptr || context->device == nullptr) return;
    // The box belongs to the GUI root and removes itself when answered.
    if (confirmation) {
        auto* box = new CMBox(context->device, text, 0.75f, 0.75f, phrase(L"YES").c_str(), phrase(L"NO").c_str());
        // The answer of this box, and only of this box, deletes: no other box's "OK" can.
        box->setPositiveCallback([this] {
            // The callback runs after this method has returned, so it reads the selection at the
            // moment of the answer. It captures the manager, which must still exist then.
            const int s = aircraftList != nullptr ? aircraftList->getSelected() : -1;
            if (s >= 0 && s < getAircraftCount()) removeAircraft(s);
            // removeAircraft has just selected the first entry, so the first profile becomes the
            // current one. Without a list or a selection the number is 0 as well.
            currentAircraftIndex = aircraftList != nullptr && aircraftList->getSelected() >= 0
                                       ? aircraftList->getSelected()
                                       : 0;
        });
    } else {
        new CMBox(context->device, text, 0.75f, 0.75f, L"OK", nullptr);
    }
}

// Returns false on every path, so the event stays available to others even when a button was
// handled here. While the window is hidden nothing is done.
bool AircraftManager::processEvent(SEvent& event) {
    if (!isSetupVisible()) return false;
    // Set on every event while the window is visible, so the back key acts as Cancel here again
    // after another dialog had claimed it.
    if (context != nullptr && context->eventReceiver != nullptr) context->eventReceiver->setBackButton(cancelButton);
    if (event.EventType != EET_GUI_EVENT) return false;
    const gui::IGUIElement* caller = event.GUIEvent.Caller;
    if (event.GUIEvent.EventType == gui::EGET_COMBO_BOX_CHANGED && caller == aircraftList) {
        // The choice is kept in memory; OK writes it to the file, and Cancel replaces it with the
        // stored one.
        currentAircraftIndex = aircraftList->getSelected();
        return false;
    }
    if (event.GUIEvent.EventType != gui::EGET_BUTTON_CLICKED) return false;
    if (caller == deleteButton) {
        // At least one profile must remain, so for the last one an error is shown in place of the
        // question.
        if (getAircraftCount() <= 1)
            showMessageBox(phrase(L"AircraftManager::ERROR_DELETE"), false);
        else
        {
            // The question names the profile it deletes.
            const Aircraft* selected = getAircraft(aircraftList != nullptr ? aircraftList->getSelected() : -1);
            const std::string name = selected != nullptr ? selected->name : std::string();
            showMessageBox(phrase(L"AircraftManager::CONFIRM_DELETE") + L" \"" + convertUtf8ToWString(name) + L"\"?",
                           true);
        }
    } else if (caller == editButton) {
        const int s = aircraftList->getSelected();
        if (Aircraft* aircraft = getAircraft(s)) {
            aircraft->edit(aircraftFile, profileSection(s));
            // The name may have changed in the form, so the entries are built again with the same
            // one selected.
            fillList(s);
        }
    } else if (caller == newButton) {
        auto* aircraft = new Aircraft(context);
        // The new profile joins the list only when the form was confirmed. Until addAircraft takes
        // it over it belongs to this branch, which deletes it after a cancelled form.
        if (aircraft->edit(aircraftFile, profileSection(getAircraftCount())))
            addAircraft(aircraft);
        else
            delete aircraft;
    } else if (caller == engineSensorsButton) {
        engineSensorWindow->activate(aircraftFile, aircraftList->getSelected());
    } else if (caller == cancelButton) {
        delete aircraftFile;
        // Edits, deletions and additions made since the last save disappear with the old file
        // object. The objects are then rebuilt from the file on disk, or from an empty one when
        // there is no path.
        aircraftFile = filePath.empty() ? new IniFile() : new IniFile(filePath);
        extractIniValues();
        setupWindow->setVisible(false);
        engineSensorWindow->setVisible(false);
    } else if (caller == helpButton) {
        if (context->screen != nullptr) context->screen->showHelpPage("AircraftData.hti");
    } else if (caller == okButton) {
        showPleaseWait();
        // Saving has to come before extractIniValues, which discards the objects and reads them
        // from the file in memory. A failed write is reported inside saveAircrafts, and the window
        // closes all the same.
        saveAircrafts(true);
        extractIniValues();
        setupWindow->setVisible(false);
        engineSensorWindow->setVisible(false);
        // Comes last so that the panels are laid out with the profiles just saved.
        if (context->screen != nullptr) context->screen->reloadPanelLayout();
    }
    return false;
}
