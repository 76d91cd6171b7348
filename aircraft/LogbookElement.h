#pragma once
// The logbook window: every flight as one table row with the sums below, and the manual
// operations (mode, start and stop, add, edit by a long tap, delete, merge with a neighbour,
// delete all, CSV export and import, the thresholds of automatic logging). It keeps no flights of
// its own: every change goes to the logbook manager and is saved, and the table is rebuilt.
#include <IGUIElement.h>
#include <SColor.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "aircraft/LogbookManager.h"
#include "core/ITrackExport.h"

namespace irr {
namespace gui {
class IGUIButton;
class IGUIComboBox;
class IGUIWindow;
}  // namespace gui
}  // namespace irr
class AggregateGUIElement;
class BeautifulGUIText;
class Context;
class EditBoxDialog;
class GUI;

class LogbookElement : public irr::gui::IGUIElement {
public:
    struct GUILine {
        // Null until the row is first drawn.
        std::array<BeautifulGUIText*, LogbookManager::columnCount> cells{};
        std::string key;
    };
    static const float fieldSpaces[LogbookManager::columnCount];
    static const wchar_t* const settings;

    LogbookElement(Context* context, LogbookManager* manager);
    ~LogbookElement() override;

    bool OnEvent(const irr::SEvent& event) override;
    void OnPostRender(irr::u32 timeMs) override;
    void updateStartStopButton();
    void recalculateGUI();
    // Merges the flights of rows first (the upper) and second.
    void merge(int first, int second);
    // Opens the edit dialog of a value cell (row index, column).
    void editCell(int row, int column);
    // The answer of the edit dialog of a cell: OK with the text, or cancelled. A refused text is
    // said in a box, and the edit stays open with it for the pilot to mend.
    void applyEdit(const std::string& key, int column, const std::wstring& text, bool ok);
    void exportTo(std::string path);
    void importFrom(const std::string& path);
    // The track of the flight with key (Export Track on its row), or of a recording (Recordings),
    // in the format chosen; the outcome is said in a box.
    void exportTrackOfFlight(const std::string& key, TrackFormat format);
    void exportTrackOfRecording(const std::string& path, TrackFormat format);

    // A value as a cell shows it: a blank in front, a blank after every line feed, a blank behind.
    static std::wstring cellText(const std::string& utf8);
    // Whether a typed value fits the column's kind (text columns take anything).
    static bool matchesKind(LogbookManager::FieldType kind, const std::string& text);
    // Why a typed value of the column is refused (its format, or a date or time that does not
    // exist), or "" when it is taken.
    static std::wstring refusalOf(int column, const std::string& text);
    // The file an export writes for a chosen path: ".csv" added unless the name already ends so.
    static std::string exportPathFor(const std::string& path);
    // The rows' leading integers summed as the sums row shows them.
    static long long leadingInteger(const std::string& text);

    const std::vector<GUILine>& getLines() const { return lines; }
    AggregateGUIElement* getTable() const { return table; }
    irr::gui::IGUIElement* getStartStopButton() const { return startStopButton; }
    irr::gui::IGUIComboBox* getModeBox() const { return modeBox; }
    irr::gui::IGUIElement* getButton(const char* id) const;
    const std::vector<std::wstring>& getSums() const { return sums; }
    EditBoxDialog* getEditDialog() const { return editDialog; }
    // The open question for a track's format (GPX, KML, IGC, Cancel), or null.
    irr::gui::IGUIElement* getTrackFormatDialog() const { return formatDialog; }
    const std::vector<irr::gui::IGUIButton*>& getTrackFormatButtons() const { return formatButtons; }

private:
    void close();
    void showInfo(const std::wstring& text, bool child);
    // The edit dialog of the flight with key in the table's row, on column, holding text.
    void openEditor(const std::string& key, int row, int column, const std::wstring& text);
    // A confirmation whose Yes runs action; only this box's answer runs it.
    void confirm(const std::wstring& text, const std::function<void()>& action);
    void openFileBrowser(bool save);
    // The file browser on the recordings folder ("Logs/"), showing the recordings (*.dat).
    void openRecordingsBrowser();
    // Asks for the format; the chosen one is handed to then.
    void askTrackFormat(std::function<void(TrackFormat)> then);
    void closeTrackFormatDialog();
    void showTrackOutcome(const TrackExportOutcome& outcome);
    void openSettings();
    int selectedRow() const;
    // Makes the number and value cells of a table row from its flight's current values.
    void fillRow(int rowIndex, AggregateGUIElement* row);
    // A text of the table in the colour of the last build.
    BeautifulGUIText* tableText(const std::wstring& text, float space) const;

    Context* context;
    LogbookManager* manager;
    GUI* guiDefinition = nullptr;
    irr::gui::IGUIWindow* window = nullptr;
    irr::gui::IGUIElement* modeLabel = nullptr;
    irr::gui::IGUIComboBox* modeBox = nullptr;
    irr::gui::IGUIElement* startStopButton = nullptr;
    irr::gui::IGUIElement* exportButton = nullptr;
    irr::gui::IGUIElement* importButton = nullptr;
    irr::gui::IGUIElement* exportTrackButton = nullptr;
    irr::gui::IGUIElement* recordingsButton = nullptr;
    irr::gui::IGUIElement* formatDialog = nullptr;
    std::vector<irr::gui::IGUIButton*> formatButtons;
    std::function<void(TrackFormat)> formatChosen;
    // Format questions answered, removed at the next post-render pass (the answer came from inside).
    std::vector<irr::gui::IGUIElement*> answeredDialogs;
    irr::core::rect<irr::s32> contentRect;
    irr::gui::IGUIElement* addButton = nullptr;
    irr::gui::IGUIElement* deleteButton = nullptr;
    irr::gui::IGUIElement* mergeUpButton = nullptr;
    irr::gui::IGUIElement* mergeDownButton = nullptr;
    irr::gui::IGUIElement* deleteAllButton = nullptr;
    irr::gui::IGUIElement* closeButton = nullptr;
    AggregateGUIElement* scroller = nullptr;
    AggregateGUIElement* table = nullptr;
    AggregateGUIElement* bottomRow = nullptr;
    irr::gui::IGUIElement* helpButton = nullptr;
    irr::gui::IGUIElement* settingsButton = nullptr;
    EditBoxDialog* editDialog = nullptr;
    irr::core::dimension2d<irr::u32> screenSize;
    bool screenChanged = false;
    std::vector<GUILine> lines;
    std::vector<std::wstring> sums;
    irr::video::SColor textColour;
};
