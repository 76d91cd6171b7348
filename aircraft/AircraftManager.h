#pragma once
// The aircraft profiles: the list read from "data/aircrafts.ini", the current profile for the
// whole program, the aircraft setup window, and the profile set as INI text for the account sync.
#include <memory>
#include <string>
#include <vector>

#include <rect.h>

#include "core/ICurrentAircraft.h"

namespace irr {
struct SEvent;
namespace gui {
class IGUIButton;
class IGUIComboBox;
class IGUIEnvironment;
class IGUIStaticText;
class IGUIWindow;
}  // namespace gui
}  // namespace irr
class Aircraft;
class CMBox;
class EngineSensorsConfigurator;
class ConstantLanguagePhrases;
class Context;
class IniFile;

class AircraftManager : public ICurrentAircraft {
public:
    explicit AircraftManager(Context* context);
    ~AircraftManager() override;
    AircraftManager(const AircraftManager&) = delete;
    AircraftManager& operator=(const AircraftManager&) = delete;

    int getAircraftCount() const { return static_cast<int>(aircrafts.size()); }
    // The profile, or null for an index outside the list. Valid until the profiles are read again
    // (OK, Cancel, import, screen change) or the profile is removed.
    Aircraft* getAircraft(int index);
    // The stored index, unchecked: it may be -1 or out of range.
    int getCurrentAircraftIndex() const { return currentAircraftIndex; }
    bool getCurrentAircraftValues(AircraftValues& values) override;

    // Takes ownership, appends the profile, selects it and makes it current; returns its index.
    int addAircraft(Aircraft* aircraft);
    // Removes the profile and its engine sections from the file in memory; rows remain selected
    // from row 0. The current index is not changed.
    void removeAircraft(int index);
    // Writes every profile into the file in memory (renumbered in list order) and, with toFile,
    // saves it; false (and a red message naming the file) when the save failed.
    bool saveAircrafts(bool toFile);
    // The whole profile set as INI text; nothing is written to disk.
    std::string exportData();
    // Replaces (merge false) or merges the profiles from INI text, saves and rebuilds the panels.
    void importData(const std::string& text, bool merge);
    // Rebuilds the profile list from the file in memory.
    void extractIniValues();
    // The current profile of an aircraft file read as it is, without a manager (a tool); null when
    // the file cannot be read or names no current profile that it holds.
    static std::unique_ptr<Aircraft> readCurrentProfile(const std::string& path);

    // The aircraft setup window.
    void setSetupVisible();
    bool isSetupVisible() const;
    bool processEvent(irr::SEvent& event);
    void initScreenRelated();
    void OnScreenChanged();
    void OnLanguageChanged();

    // The file in memory (the engine settings window writes into it).
    IniFile* getAircraftFile() { return aircraftFile; }
    const std::string& getFilePath() const { return filePath; }
    static const ConstantLanguagePhrases& defaultPhrases();
    static std::wstring phrase(const wchar_t* key);

    // The setup window's parts, for the tests.
    irr::gui::IGUIWindow* getSetupWindow() const { return setupWindow; }
    irr::gui::IGUIComboBox* getAircraftList() const { return aircraftList; }
    irr::gui::IGUIButton* getDeleteButton() const { return deleteButton; }
    irr::gui::IGUIButton* getEditButton() const { return editButton; }
    irr::gui::IGUIButton* getNewButton() const { return newButton; }
    irr::gui::IGUIButton* getEngineSensorsButton() const { return engineSensorsButton; }
    irr::gui::IGUIButton* getCancelButton() const { return cancelButton; }
    irr::gui::IGUIButton* getHelpButton() const { return helpButton; }
    irr::gui::IGUIButton* getOkButton() const { return okButton; }
    EngineSensorsConfigurator* getEngineSensorWindow() const { return engineSensorWindow; }

private:
    void clearProfiles();
    void fillList(int selected);
    void removeWindows();
    void applyImportedProfiles();
    void showMessageBox(const std::wstring& text, bool confirmation);
    void reportSaveFailure();
    void showPleaseWait();

    std::vector<Aircraft*> aircrafts;
    int currentAircraftIndex = -1;
    IniFile* aircraftFile = nullptr;
    std::string filePath;
    Context* context;
    irr::gui::IGUIEnvironment* guiEnvironment = nullptr;
    int screenWidth = 0, screenHeight = 0;
    irr::core::rect<int> windowRect;
    irr::gui::IGUIWindow* setupWindow = nullptr;
    irr::gui::IGUIStaticText* currentLabel = nullptr;
    irr::gui::IGUIComboBox* aircraftList = nullptr;
    irr::gui::IGUIButton* deleteButton = nullptr;
    irr::gui::IGUIButton* editButton = nullptr;
    irr::gui::IGUIButton* newButton = nullptr;
    irr::gui::IGUIButton* engineSensorsButton = nullptr;
    irr::gui::IGUIButton* cancelButton = nullptr;
    irr::gui::IGUIButton* helpButton = nullptr;
    irr::gui::IGUIButton* okButton = nullptr;
    EngineSensorsConfigurator* engineSensorWindow = nullptr;
};
