/*
 * Shows the flights of a LogbookManager as a scrolling table and lets the user edit, merge,
 * delete, import and export them. The manager owns the data; this window keeps a parallel list of
 * row keys and cell pointers, which recalculateGUI rebuilds together with the table after changes
 * that can add, remove or reorder rows. Clicks arrive in OnEvent, and actions that wait for an
 * answer carry the flight's key instead of its row, because rows can shift meanwhile. Changes to
 * flights are saved through the manager right after they are made. Work that would be unsafe
 * inside an event, such as removing an answered dialog, waits for OnPostRender.
 */
#include "aircraft/LogbookElement.h"

#include <irrlicht.h>

#include <functional>
#include <regex>
#include <string>
#include <utility>

#include "common/IniFile.h"
#include "common/LanguageManager.h"
#include "common/StringHelpers.h"
#include "common/utf8.h"
#include "core/Context.h"
#include "core/IScreenServices.h"
#include "core/IniEditor.h"
#include "gui/AggregatableGUIElementAdapter.h"
#include "gui/AggregateGUIElement.h"
#include "gui/BeautifulGUIText.h"
#include "gui/CMBox.h"
#include "gui/ChooseFromListDialog.h"
#include "gui/ComboBox.h"
#include "gui/EditBoxDialog.h"
#include "gui/GUI.h"
#include "gui/GUIUtils.h"
#include "gui/IniEditorGUIElement.h"
#include "gui/ItemSelectElement.h"
#include "gui/Skin.h"

using namespace irr;

namespace {

// Given to elements whose place is worked out by the container they are added to.
const core::rect<s32> kNoRectangle(0, 0, 0, 0);

core::rect<s32> logbookScreenRect(Context* context) {
    const core::dimension2du size = context->device->getVideoDriver()->getScreenSize();
    return core::rect<s32>(0, 0, static_cast<s32>(size.Width), static_cast<s32>(size.Height));
}

// A label as one line: its line feeds become blanks.
std::wstring oneLine(std::wstring label) {
    for (wchar_t& c : label)
        if (c == L'\n') c = L' ';
    return label;
}

// Puts a blank after each line feed, so that later lines start as far in as the first, which gets
// its blank from the caller: "a\nb" becomes "a\n b".
std::wstring indentLines(const std::wstring& text) {
    std::wstring out;
    for (wchar_t c : text) {
        out += c;
        if (c == L'\n') out += L' ';
    }
    return out;
}

// A table row that makes its cells when it is first drawn, which is when it first scrolls into
// view: a long logbook costs one element per flight, not one per value, and rows that are never
// shown never get their texts and glyphs. A long tap reaches only a cell that is on screen, so
// it always finds its cell made.
class LazyLogbookRow : public AggregateGUIElement {
public:
    LazyLogbookRow(gui::IGUIEnvironment* env, s32 skinId, std::function<void(AggregateGUIElement*)> fill)
        : AggregateGUIElement(env, 0.125f, 1.f, 0.125f, 1.f, false, true, false, {}, {}, true, skinId, nullptr, nullptr,
                              kNoRectangle),
          fill(std::move(fill)) {}
    // The cells are made before the base class draws, so a row appears complete in the first frame
    // that shows it.
    void draw() override {
        if (isVisible() && fill) {
            // The function is moved to a local and the member cleared before the call, so the row
            // is filled once even if filling leads back here, and the closure stays alive while it
            // runs. The explicit nullptr is needed because a moved-from std::function has no
            // specified state.
            const std::function<void(AggregateGUIElement*)> once = std::move(fill);
            fill = nullptr;
            once(this);
        }
        AggregateGUIElement::draw();
    }

private:
    std::function<void(AggregateGUIElement*)> fill;
};

}  // namespace

// Widths of the columns, used by both header and rows so that they line up. They add up to 1.001,
// and the row number in front takes another 0.03.
const float LogbookElement::fieldSpaces[LogbookManager::columnCount] = {0.087f, 0.087f, 0.087f, 0.1f, 0.1f, 0.1f,
                                                                        0.1f,   0.08f,  0.08f,  0.08f, 0.1f};
// One record per setting, ended by a semicolon: key, label, value and type, parted by commas. A
// comma inside a label is written with a backslash before it, or it would end the label early.
const wchar_t* const LogbookElement::settings =
    L"startSpeed,Autolog minimum start speed [knots]: ,30,DOUBLE;stopSpeed,Autolog maximum stop speed [knots]: "
    L",18,DOUBLE;startAltitudeAGL,Autolog minimum start altitude [feet\\, AGL]: ,150,INT;stopAltitudeAGL,Autolog "
    L"maximum stop altitude [feet\\, AGL]: ,125,INT;";

// The added blanks are for display and never reach the stored value: editing starts from the
// manager's text, not from the cell's.
std::wstring LogbookElement::cellText(const std::string& utf8) {
    return L" " + indentLines(convertUtf8ToWString(utf8)) + L" ";
}

// The kind serves as index into the patterns, so the two text kinds must return first and the
// remaining kinds must have the values 0 to 5. The expressions are compiled once, at the first
// call that needs them.
bool LogbookElement::matchesKind(LogbookManager::FieldType kind, const std::string& text) {
    if (kind == LogbookManager::TEXT || kind == LogbookManager::MULTILINE_TEXT) return true;
    static const std::regex patterns[6] = {
        std::regex(LogbookManager::patternText[0]), std::regex(LogbookManager::patternText[1]),
        std::regex(LogbookManager::patternText[2]), std::regex(LogbookManager::patternText[3]),
        std::regex(LogbookManager::patternText[4]), std::regex(LogbookManager::patternText[5])};
    // The whole text has to match; a valid start followed by something else is refused.
    return std::regex_match(text, patterns[kind]);
}

// Returns the message to show, or an empty string when the value is acceptable. The format is
// checked first because the later steps cut numbers out at fixed positions, where std::stoi would
// throw on anything but digits. The column must be a valid one, which applyEdit checks.
std::wstring LogbookElement::refusalOf(int column, const std::string& text) {
    const LogbookManager::FieldType kind = LogbookManager::types[column];
    if (!matchesKind(kind, text))
        return std::wstring(L"Error: Value does not match the required format:\n") + LogbookManager::dauPattern[kind];
    // The format holds digits at fixed places.
    const auto number = [&text](size_t at, size_t digits) { return std::stoi(text.substr(at, digits)); };
    if (kind == LogbookManager::DATE) {
        const int year = number(0, 4), month = number(5, 2), day = number(8, 2);
        // 2024 is a leap year, 1900 is not because it divides by 100 but not by 400, and 2000 is
        // again. So 29 February passes for 2024 and is refused for 1900.
        const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
        static const int monthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        // The month is tested before it is used as an index, so month 00 or 13 never reads outside
        // monthDays.
        const bool real = year >= 1 && month >= 1 && month <= 12 && day >= 1 &&
                          day <= monthDays[month - 1] + (month == 2 && leap ? 1 : 0);
        if (!real)
            return std::wstring(L"Error: Value is not a real date (months 01 to 12, the days the month has):\n") +
                   LogbookManager::dauPattern[kind];
    } else if (kind == LogbookManager::TIME) {
        // Departure and arrival are times of day; the total time is a duration, which may pass a day.
        const bool timeOfDay = column == 4 || column == 6;
        // Hours are read at position 0, minutes at 3 and seconds at 6. "24:10:00" is refused in
        // columns 4 and 6 but accepted as a duration, while "10:60:00" is refused in both cases.
        if ((timeOfDay && number(0, 2) > 23) || number(3, 2) > 59 || number(6, 2) > 59)
            return std::wstring(timeOfDay ? L"Error: Value is not a real time of day (hours 00 to 23, minutes and "
                                            L"seconds 00 to 59):\n"
                                          : L"Error: Value is not a real duration (minutes and seconds 00 to 59):\n") +
                   LogbookManager::dauPattern[kind];
    }
    return L"";
}

std::string LogbookElement::exportPathFor(const std::string& path) {
    const size_t dot = path.rfind('.');
    const size_t slash = path.find_last_of("/\\");
    // The dot counts as the start of an extension only if it comes after the last slash:
    // "my.logs/book" becomes "my.logs/book.csv". The comparison is case-sensitive and other
    // endings are kept, so "book.txt" becomes "book.txt.csv" and "book.csv" stays as it is.
    const bool hasCsv = dot != std::string::npos && (slash == std::string::npos || dot > slash) &&
                        path.compare(dot + 1, std::string::npos, "csv") == 0;
    return hasCsv ? path : path + ".csv";
}

long long LogbookElement::leadingInteger(const std::string& text) { return convertStringTo<long long>(text); }

// Builds the fixed frame: window, buttons and mode box. The table is left to recalculateGUI, which
// needs the window and contentRect and therefore runs near the end. The screen size is remembered
// so that OnPostRender can notice a change.
LogbookElement::LogbookElement(Context* context, LogbookManager* manager)
    : IGUIElement(gui::EGUIET_ELEMENT, context->device->getGUIEnvironment(),
                  context->device->getGUIEnvironment()->getRootGUIElement(), -1, logbookScreenRect(context)),
      context(context),
      manager(manager),
      screenSize(context->device->getVideoDriver()->getScreenSize()) {
    const core::rect<s32> all = logbookScreenRect(context);
    window = Environment->addWindow(all, false, L"", this, -1);
    // With the engine's close button, title bar and dragging gone, the window acts as a fixed page
    // that is left through the defined close button.
    window->getCloseButton()->setVisible(false);
    window->setDrawTitlebar(false);
    window->setDraggable(false);
    window->setNotClipped(true);

    IniFile definition;
    readIniWithAssetSupport(context->device->getFileSystem(), context->getPath("media/GUI/logbook.gui"), definition);
    // The definition is laid out with a margin of 10 pixels: on a 1280 by 800 screen it spans 10
    // to 1270 and 10 to 790.
    guiDefinition = new GUI(Environment, &definition,
                            core::rect<s32>(10, 10, all.getWidth() - 10, all.getHeight() - 10), window, false);
    modeLabel = guiDefinition->getElement("tmode");
    if (gui::IGUIElement* definedBox = guiDefinition->getElement("cmode")) {
        // Our own box in the defined one's place: its rows can be as tall as the box and its text
        // centred, which the engine's cannot. The defined one stays (the definition owns it) but
        // hidden.
        ComboBox* box =
            new ComboBox(Environment, definedBox->getParent(), definedBox->getID(), definedBox->getRelativePosition());
        box->setSelectedTextCentered(true);
        box->setItemHeight(definedBox->getRelativePosition().getHeight());
        box->drop();  // its parent holds it
        definedBox->setVisible(false);
        definedBox->setEnabled(false);
        modeBox = box;
    }
    if (modeBox != nullptr) {
        // The position of an item is used as the value of LogbookManager::Mode, both here and when
        // OnEvent reads the selection back, so the order of the items must follow that enum.
        modeBox->addItem(L"Auto");
        modeBox->addItem(L"Manual");
        modeBox->setSelected(static_cast<s32>(manager->getLogMode()));
    }
    startStopButton = guiDefinition->getElement("bstart");
    updateStartStopButton();
    exportButton = guiDefinition->getElement("bexport");
    importButton = guiDefinition->getElement("bimport");
    exportTrackButton = guiDefinition->getElement("bexporttrack");
    recordingsButton = guiDefinition->getElement("brecordings");
    contentRect = guiDefinition->getSpecialRectangle("scontent");
    addButton = guiDefinition->getElement("badd");
    deleteButton = guiDefinition->getElement("bdelete");
    mergeUpButton = guiDefinition->getElement("bmergeup");
    mergeDownButton = guiDefinition->getElement("bmergedown");
    deleteAllButton = guiDefinition->getElement("bdeleteall");
    closeButton = guiDefinition->getElement("bclose");
    // The id of the button carries the skin's style number. OnEvent compares pointers, so changing
    // the id does not affect the handling of clicks.
    if (closeButton != nullptr && context->skin != nullptr)
        closeButton->setID(context->skin->getButtonStyle("cancellation"));
    // The GUI root holds the window from here on.
    drop();
    recalculateGUI();
    // Paired with close, which shows the messages again.
    if (context->screen != nullptr) context->screen->setMessagesHidden(true);
}

LogbookElement::~LogbookElement() {
    // Gives back the extra reference taken in closeTrackFormatDialog for dialogs that no later
    // frame has released.
    for (gui::IGUIElement* dialog : answeredDialogs) dialog->drop();
    delete guiDefinition;
}

gui::IGUIElement* LogbookElement::getButton(const char* id) const {
    return guiDefinition != nullptr ? guiDefinition->getElement(id) : nullptr;
}

// The button is there for manual mode alone. Call this after anything that may change the mode or
// start or stop a recording, since the text is not refreshed by itself.
void LogbookElement::updateStartStopButton() {
    if (startStopButton == nullptr) return;
    startStopButton->setVisible(manager->getLogMode() == LogbookManager::Manual);
    startStopButton->setText(manager->isLogging() ? L"Stop" : L"Start");
}

// The result can index lines directly, because table rows and lines are built in the same order.
// It is -1 when nothing can be selected yet, and callers must test for a negative value first.
int LogbookElement::selectedRow() const { return table != nullptr ? table->getSingleSelected() : -1; }

// Throws the whole table away and builds it anew from the manager's entries. Pointers to cells and
// the row numbers from before the call no longer hold afterwards; the keys of unchanged flights
// do.
void LogbookElement::recalculateGUI() {
    float sideways = 0.f;
    if (scroller != nullptr) {
        // The sideways position is carried over to the new scroller, so an edit in a column far to
        // the right does not jump back to the first one.
        sideways = scroller->getScrollPosition();
        scroller->remove();
        scroller = nullptr;
    }
    gui::IGUIEnvironment* env = Environment;
    // The rows made later, as they scroll into view, take the colour of this build.
    textColour = env->getSkin() != nullptr ? env->getSkin()->getColor(gui::EGDC_BUTTON_TEXT)
                                           : video::SColor(255, 0, 0, 0);
    auto text = [this](const std::wstring& t, float space) { return tableText(t, space); };
    auto container = [&](float space, bool row, bool scrolls, int skinId) {
        return new AggregateGUIElement(env, space, 1.f, space, 1.f, false, row, scrolls, {}, {}, false, skinId,
                                       nullptr, nullptr, kNoRectangle);
    };
    auto* header = container(0.1f, true, false, 4);
    table = container(0.8f, false, true, 4);
    table->setMultiSelectable(false);
    bottomRow = container(0.1f, true, false, 4);
    // Inner is 2.8 times as wide as the scroller's view. Header, table and sums sit in it
    // together, so they move sideways as one and their columns stay aligned.
    auto* inner = container(2.8f, false, false, 4);
    AggregatableGUIElementAdapter* help = addAggregatableButton(env, L"Help", 0.03f, -1);
    AggregatableGUIElementAdapter* settingsAdapter = addAggregatableButton(env, L"Settings", 0.087f, -1);
    // A click names the real button as its caller, not the adapter around it, so the child is what
    // OnEvent has to compare with.
    helpButton = getFirstGUIElementChild(help);
    settingsButton = getFirstGUIElementChild(settingsAdapter);

    // Fills the header above the row numbers, which fillRow makes equally wide.
    header->addSubElement(new EmptyGUIElement(env, 0.03f, 1.f, 0.03f, 1.f, false, false, -1, nullptr, nullptr,
                                              kNoRectangle));
    for (int c = 0; c < LogbookManager::columnCount; ++c)
        header->addSubElement(text(L" " + indentLines(LogbookManager::labels[c]), fieldSpaces[c]));

    // The frame is put together and placed while the table is still empty, and the rows are laid
    // out once at the end: every container placed on the way lays its elements out again, which
    // with thousands of rows cost more than building them.
    bottomRow->addSubElement(help);
    bottomRow->addSubElement(settingsAdapter);
    bottomRow->addSubElement(text(L" Long tap on fields to edit. Scroll to view all fields.", 0.474f));
    bottomRow->addSubElement(text(L" Sums:", 0.1f));
    // These widths repeat those of columns 7 to 10. What stands before them, 0.03 + 0.087 + 0.474
    // + 0.1 = 0.691, equals the row number's 0.03 plus columns 0 to 6 at 0.661, so each sum stands
    // under its column. A change in fieldSpaces needs the same change here.
    const float sumSpaces[4] = {0.08f, 0.08f, 0.08f, 0.1f};
    BeautifulGUIText* sumTexts[4];
    for (int i = 0; i < 4; ++i) {
        sumTexts[i] = text(L"", sumSpaces[i]);
        bottomRow->addSubElement(sumTexts[i]);
    }
    inner->addSubElement(header);
    inner->addSubElement(table);
    inner->addSubElement(bottomRow);
    scroller = new AggregateGUIElement(env, 1.f, 1.f, 1.f, 1.f, false, true, true, {}, {}, false, 2, nullptr, window,
                                       contentRect);
    scroller->addSubElement(inner);
    scroller->setScrollPosition(sideways);
    scroller->updateAbsolutePosition();

    // Resized and cleared before the rows exist: fillRow indexes this list, and the null cell
    // pointers tell applyEdit which cells have not been made.
    lines.assign(manager->getEntries().size(), GUILine());
    std::string totalTime, totalLandings;
    size_t n = 0;
    for (const auto& [key, entry] : manager->getEntries()) {
        lines[n].key = key;
        // The totals are taken from the entries themselves, as most rows have no cells at this
        // point.
        totalTime = addTimeFields(totalTime, entry[7]);
        totalLandings = std::to_string(leadingInteger(totalLandings) + leadingInteger(entry[9]));
        const int rowIndex = static_cast<int>(n);
        // Rows alternate between two skin ids. The closure keeps the index alone, so the row reads
        // the flight's values when it is drawn and shows edits made before that.
        table->addSubElement(new LazyLogbookRow(
            env, n % 2 == 0 ? 6 : 7, [this, rowIndex](AggregateGUIElement* row) { fillRow(rowIndex, row); }));
        ++n;
    }
    // In column order: summed time, the same time in decimal hours, landings, and nothing under
    // the last column.
    sums = {convertUtf8ToWString(totalTime), convertUtf8ToWString(convertTimeToDecimalHours(totalTime)),
            convertUtf8ToWString(totalLandings), L""};
    for (int i = 0; i < 4; ++i) sumTexts[i]->setText(sums[static_cast<size_t>(i)].c_str());
    // Unlike the sideways position, the vertical one is not carried over; each rebuild sets it to
    // 1.
    table->setScrollPosition(1.f);
    table->updateAbsolutePosition();
}

BeautifulGUIText* LogbookElement::tableText(const std::wstring& text, float space) const {
    return new BeautifulGUIText(text.c_str(), textColour, 0.f, nullptr, false, true, Environment, space, -1, 1.f,
                                nullptr, nullptr, kNoRectangle);
}

// Runs from the first draw of a row, which can be long after the table was built, so both the
// index and the key are checked again.
void LogbookElement::fillRow(int rowIndex, AggregateGUIElement* row) {
    if (rowIndex < 0 || static_cast<size_t>(rowIndex) >= lines.size()) return;
    GUILine& line = lines[static_cast<size_t>(rowIndex)];
    row->addSubElement(tableText(L" #" + std::to_wstring(rowIndex + 1), 0.03f));
    // A flight taken away without a rebuild (nothing in this window does that) leaves its number.
    auto found = manager->getEntries().find(line.key);
    if (found == manager->getEntries().end()) return;
    for (int c = 0; c < LogbookManager::columnCount; ++c) {
        BeautifulGUIText* cell = tableText(cellText(found->second[static_cast<size_t>(c)]), fieldSpaces[c]);
        // Remembered so that applyEdit can change this one text without rebuilding the table.
        line.cells[static_cast<size_t>(c)] = cell;
        // Row and column are enough here: cells and lines are replaced together, so editCell finds
        // the right key for the row at the moment of the tap.
        cell->setLongTapCallback([this, rowIndex, c](IAggregatableGUIElement*) { editCell(rowIndex, c); }, 1.0);
        row->addSubElement(cell);
    }
}

void LogbookElement::showInfo(const std::wstring& text, bool child) {
    auto* box = new CMBox(context->device, text, 0.75f, 0.75f, L"OK", nullptr);
    // As a child, the box sends its unhandled events through this window and goes away with it.
    // Otherwise it stays under the parent its own constructor chose.
    if (child) addChild(box);
}

void LogbookElement::confirm(const std::wstring& text, const std::function<void()>& action) {
    // The answer of this box, and only of this box, acts; the action carries the keys taken when
    // its button was pressed, so a rebuild meanwhile cannot aim it at another flight.
    auto* box = new CMBox(context->device, text, 0.9f, 0.9f, L"Yes", L"No");
    // The other button gets no callback, so answering No leaves the logbook as it was.
    box->setPositiveCallback(action);
    addChild(box);
}

// Expects the upper row as first and the lower one as second; the size check on second then covers
// first as well. The keys are copied because recalculateGUI replaces lines.
void LogbookElement::merge(int first, int second) {
    if (first < 0 || second < 0 || static_cast<size_t>(second) >= lines.size()) return;
    const std::string firstKey = lines[static_cast<size_t>(first)].key;
    const std::string secondKey = lines[static_cast<size_t>(second)].key;
    if (manager->merge(firstKey, secondKey)) {
        manager->save();
        recalculateGUI();
        return;
    }
    showInfo(L"Error while merging #" + std::to_wstring(first + 1) + L" with #" + std::to_wstring(second + 1) +
                 L".\nThe following fields must be equal for a successful merge:\n" +
                 oneLine(LogbookManager::labels[0]) + L", " + oneLine(LogbookManager::labels[1]) + L" and " +
                 oneLine(LogbookManager::labels[2]),
             true);
}

// Row and column may be stale or out of range; the call then does nothing. The editor starts from
// the stored text, without the blanks that cellText adds.
void LogbookElement::editCell(int row, int column) {
    if (row < 0 || static_cast<size_t>(row) >= lines.size() || column < 0 || column >= LogbookManager::columnCount)
        return;
    const std::string key = lines[static_cast<size_t>(row)].key;
    auto found = manager->getEntries().find(key);
    if (found == manager->getEntries().end()) return;
    openEditor(key, row, column, convertUtf8ToWString(found->second[static_cast<size_t>(column)]));
}

// The answer is tied to the key, while the row only serves the title. The text is a parameter
// because a refused value is offered again in place of the stored one.
void LogbookElement::openEditor(const std::string& key, int row, int column, const std::wstring& text) {
    const std::wstring title = L"Please enter the " + oneLine(LogbookManager::labels[column]) +
                               L" for logbook entry #" + std::to_wstring(row + 1);
    editDialog = new EditBoxDialog(
        [this, key, column](EditBoxDialog* dialog, const wchar_t* answer, bool ok) {
            // The field is cleared before applyEdit runs, since a refused value makes that call
            // open a new dialog and store it in the same field.
            if (editDialog == dialog) editDialog = nullptr;
            applyEdit(key, column, answer != nullptr ? answer : L"", ok);
        },
        context->device, title.c_str(), L"OK", L"Cancel", text.c_str(), true, false, L'*', nullptr);
    addChild(editDialog);  // its answers pass through this window
    const LogbookManager::FieldType kind = LogbookManager::types[column];
    // Kinds without a branch here, such as DATE and TIME, keep the id the dialog gave its edit
    // box.
    if (kind == LogbookManager::MULTILINE_TEXT) {
        editDialog->enableMultLineEditing(2.f);
        editDialog->getEditBox()->setID(-5);
    } else if (kind == LogbookManager::TEXT) {
        editDialog->getEditBox()->setID(-3);
    } else if (kind == LogbookManager::INTEGER) {
        editDialog->getEditBox()->setID(-1);
    } else if (kind == LogbookManager::DECIMAL) {
        editDialog->getEditBox()->setID(-2);
    }
}

// Checks the answer, stores it and refreshes the view. The flight is looked up again because it
// may have gone while the dialog was open; then the answer is dropped without a message.
void LogbookElement::applyEdit(const std::string& key, int column, const std::wstring& text, bool ok) {
    if (!ok || column < 0 || column >= LogbookManager::columnCount) return;
    auto found = manager->getEntries().find(key);
    if (found == manager->getEntries().end()) return;
    const std::string value = convertWStringToUtf8String(text);
    // A refused value changes nothing; the edit opens again with it, under the box that says why.
    const auto refuse = [&](const std::wstring& why) {
        // The row is searched by key, as the flight may have moved since the editor was opened.
        // The message comes after the editor so that it ends up in front.
        for (size_t row = 0; row < lines.size(); ++row)
            if (lines[row].key == key) openEditor(key, static_cast<int>(row), column, text);
        showInfo(why, false);
    };
    const std::wstring refusal = refusalOf(column, value);
    if (!refusal.empty()) {
        refuse(refusal);
        return;
    }
    // Works on a copy, so the stored flight stays untouched if replaceEntry refuses.
    LogbookEntry entry = found->second;
    entry[static_cast<size_t>(column)] = value;
    const bool moves = column == 0 || column == 4 || column == 6 || column == 9;
    // Done before the entry is stored, so that the new times and the total that follows from them
    // go in together.
    if (moves) LogbookManager::recalculateTotalTime(entry);
    if (!manager->replaceEntry(key, entry)) {
        refuse(L"Error: Another entry has this date and departure time.");
        return;
    }
    if (moves) {
        recalculateGUI();
    } else {
        // Changes the one cell in place. A cell that is still null needs nothing: its row will
        // read the new value when it is first drawn.
        for (const GUILine& line : lines)
            if (line.key == key && line.cells[static_cast<size_t>(column)] != nullptr)
                line.cells[static_cast<size_t>(column)]->setText(cellText(value).c_str());
    }
    // Reached by accepted values alone; each refusal returns earlier and leaves the file as it
    // was.
    manager->save();
}

void LogbookElement::exportTo(std::string path) {
    // The name is completed first, so that the message tells the path really written.
    path = exportPathFor(path);
    if (manager->exportCSVToFile(path))
        showInfo(L"Successfully saved to:\n\n" + convertUtf8ToWString(path), false);
    else
        showInfo(L"Error while writing to:\n\n" + convertUtf8ToWString(path), false);
}

// A failed import ends with a message, before anything is saved or rebuilt. After a successful one
// both the button and the table are refreshed from the manager.
void LogbookElement::importFrom(const std::string& path) {
    if (!manager->importCSVFromFile(path, true)) {
        showInfo(L"Error opening:\n\n" + convertUtf8ToWString(path), false);
        return;
    }
    manager->save();
    updateStartStopButton();
    recalculateGUI();
}

void LogbookElement::openFileBrowser(bool save) {
    const ILanguagePhrases* phrases = lmgr != nullptr ? lmgr->getPhrases() : nullptr;
    IItemSelectIconSource* icons = context->skin != nullptr ? context->skin->itemSelectIconSource : nullptr;
    createItemSelectElement(
        context->device, context->getDrawer(), context->getPath("Logs/logbook.csv"), 8, 5, 4, -1, save,
        [this](IItemSelectCallback::Action action, IItemOrganizer::Item*, const std::string& path, ItemSelectElement*,
               IItemOrganizer*) {
            // Other actions, such as leaving the browser, fall through without effect. The chosen
            // path goes to exportTo or importFrom, which report failures themselves.
            if (action == IItemSelectCallback::SAVE) exportTo(path);
            else if (action == IItemSelectCallback::OPEN) importFrom(path);
        },
        icons, 0.95f, 0.95f, phrases, true, std::regex(".*\\.csv"));
}

// Runs after the format dialog was answered, so the flight is looked up by key and may be gone by
// then. The exporter gets a copy of the fields that describe the flight, not the entry itself.
void LogbookElement::exportTrackOfFlight(const std::string& key, TrackFormat format) {
    auto found = manager->getEntries().find(key);
    if (found == manager->getEntries().end()) return;
    if (!context->trackExport) {
        showInfo(L"Tracks cannot be exported in this program.", false);
        return;
    }
    const LogbookEntry& entry = found->second;
    LoggedFlight flight;
    flight.date = entry[0];
    flight.aircraftModel = entry[1];
    flight.registration = entry[2];
    flight.departure = entry[4];
    flight.arrival = entry[6];
    flight.totalTime = entry[7];
    showTrackOutcome(context->trackExport->exportFlight(flight, format));
}

void LogbookElement::exportTrackOfRecording(const std::string& path, TrackFormat format) {
    if (!context->trackExport) {
        showInfo(L"Tracks cannot be exported in this program.", false);
        return;
    }
    showTrackOutcome(context->trackExport->exportRecording(path, format));
}

void LogbookElement::showTrackOutcome(const TrackExportOutcome& outcome) {
    showInfo(convertUtf8ToWString(outcome.message), false);
}

void LogbookElement::openRecordingsBrowser() {
    const ILanguagePhrases* phrases = lmgr != nullptr ? lmgr->getPhrases() : nullptr;
    IItemSelectIconSource* icons = context->skin != nullptr ? context->skin->itemSelectIconSource : nullptr;
    createItemSelectElement(
        context->device, context->getDrawer(), context->getPath("Logs/"), 8, 5, 4, -1, false,
        [this](IItemSelectCallback::Action action, IItemOrganizer::Item*, const std::string& path, ItemSelectElement*,
               IItemOrganizer*) {
            if (action != IItemSelectCallback::OPEN) return;
            // The path is copied into the callback, because the format is answered after this
            // browser callback has returned.
            askTrackFormat([this, path](TrackFormat format) { exportTrackOfRecording(path, format); });
        },
        icons, 0.95f, 0.95f, phrases, true, std::regex(".*\\.[dD][aA][tT]"));
}

void LogbookElement::askTrackFormat(std::function<void(TrackFormat)> then) {
    // An open format dialog is put away first, so there is one set of format buttons and one
    // pending callback at a time.
    closeTrackFormatDialog();
    const int cancelStyle = context->skin != nullptr ? context->skin->getButtonStyle("cancellation") : -1;
    formatButtons.clear();
    // The order of the labels matters: OnEvent turns the positions 0 to 2 into formats and treats
    // position 3 as Cancel.
    formatDialog = createChooseFromListDialog(context->device, formatButtons, {-1, -1, -1, cancelStyle},
                                              {L"GPX", L"KML", L"IGC", L"Cancel"}, L"Export the track as", 4, 0,
                                              true, false);
    if (formatDialog == nullptr) return;
    addChild(formatDialog);  // its answers pass through this window
    formatChosen = std::move(then);
}

// Called while a click from one of the dialog's own buttons is still being handled, so the dialog
// is hidden and queued instead of removed. The grab keeps it alive until OnPostRender takes it out
// of the GUI.
void LogbookElement::closeTrackFormatDialog() {
    if (formatDialog == nullptr) return;
    formatDialog->setVisible(false);
    formatDialog->grab();
    answeredDialogs.push_back(formatDialog);
    formatDialog = nullptr;
    // Clearing the list keeps OnEvent from comparing later clicks with buttons of a dialog that is
    // gone.
    formatButtons.clear();
    formatChosen = nullptr;
}

void LogbookElement::openSettings() {
    auto* form = new IniEditor(context, "AutoLog", settings, nullptr);
    auto* element = new IniEditorGUIElement(form, nullptr, true);
    element->drop();  // the GUI root holds it until the form closes
    // The callbacks capture the manager instead of this, because the form hangs under the GUI root
    // and can outlive the logbook window.
    LogbookManager* m = manager;
    element->edit(
        m->getCfg(),
        [m] {
            // The manager takes over the edited values first and then writes them out; Cancel does
            // neither.
            m->reloadCfgSettings();
            m->saveCfg();
        },
        [] {});
}

// The messages are restored first, because remove can release the last reference and destroy this
// object. Callers must return at once and touch no member afterwards.
void LogbookElement::close() {
    if (context->screen != nullptr) context->screen->setMessagesHidden(false);
    remove();
}

void LogbookElement::OnPostRender(u32 timeMs) {
    IGUIElement::OnPostRender(timeMs);
    // The base class has finished walking the children by now, so taking dialogs out cannot
    // disturb that walk. For each one, remove ends the parent's hold and drop gives back the
    // reference from closeTrackFormatDialog.
    for (gui::IGUIElement* dialog : answeredDialogs) {
        dialog->remove();
        dialog->drop();
    }
    answeredDialogs.clear();
    const core::dimension2du now = context->device->getVideoDriver()->getScreenSize();
    // Just a flag is set: closing here could destroy the element while the GUI is still walking
    // its tree. The next event that reaches the end of OnEvent closes the window.
    if (now != screenSize) screenChanged = true;
    // A failed save or a kept-aside file is said in a toast, which this window keeps hidden.
    const std::string notice = manager->takeNotice();
    if (!notice.empty()) showInfo(convertUtf8ToWString(notice), false);
}

// Clicks are told apart by comparing the caller with the stored buttons. Apart from the branches
// that return, a handled event still goes on to the parent at the end.
bool LogbookElement::OnEvent(const SEvent& event) {
    if (event.EventType == EET_GUI_EVENT) {
        const gui::IGUIElement* caller = event.GUIEvent.Caller;
        if (event.GUIEvent.EventType == gui::EGET_BUTTON_CLICKED && caller != nullptr) {
            if (caller == closeButton) {
                close();
                return true;
            }
            for (size_t i = 0; i < formatButtons.size(); ++i) {
                if (caller != formatButtons[i]) continue;
                // The callback is copied out because closing the dialog clears it. Closing also
                // empties formatButtons, so the loop must not go on and returns after this match.
                const std::function<void(TrackFormat)> then = formatChosen;
                closeTrackFormatDialog();
                static const TrackFormat formats[] = {TrackFormat::Gpx, TrackFormat::Kml, TrackFormat::Igc};
                // Position 3 is Cancel: the dialog is closed but no format is passed on.
                if (i < 3 && then) then(formats[i]);
                return true;
            }
            if (caller == exportButton) {
                openFileBrowser(true);
            } else if (caller == exportTrackButton) {
                const int s = selectedRow();
                if (s < 0) {
                    showInfo(L"No entry selected.", true);
                } else {
                    // The key is taken at the click, so the export concerns this flight even if
                    // the table is rebuilt before a format is chosen.
                    const std::string key = lines[static_cast<size_t>(s)].key;
                    askTrackFormat([this, key](TrackFormat format) { exportTrackOfFlight(key, format); });
                }
            } else if (caller == recordingsButton) {
                openRecordingsBrowser();
            } else if (caller == importButton) {
                openFileBrowser(false);
            } else if (caller == addButton) {
                // A new entry comes from a start followed directly by a stop. A recording that is
                // already running is ended first, so that it does not mix with the new entry.
                manager->stopLogging(true, nullptr);
                manager->startLogging(false, nullptr);
                manager->stopLogging(false, nullptr);
                updateStartStopButton();
                recalculateGUI();
            } else if (caller == deleteButton) {
                const int s = selectedRow();
                if (s < 0) {
                    showInfo(L"No entry selected.", true);
                } else {
                    const std::string key = lines[static_cast<size_t>(s)].key;
                    // Rows count from 0 but are shown from 1. The closure deletes by key, so the
                    // flight named in the question is the one removed.
                    confirm(L"Do you really want to delete the selected entry #" + std::to_wstring(s + 1) +
                                L"?\nThis can not be undone.",
                            [this, key] {
                                manager->removeEntry(key);
                                manager->save();
                                updateStartStopButton();
                                recalculateGUI();
                            });
                }
            } else if (caller == mergeUpButton || caller == mergeDownButton) {
                const bool up = caller == mergeUpButton;
                const int s = selectedRow();
                const int other = up ? s - 1 : s + 1;
                // The selection must be tested before the neighbour: with nothing selected s is
                // -1, and merging down would make other 0, a row that may well exist.
                if (s < 0) {
                    showInfo(L"No entry selected.", true);
                } else if (other < 0) {
                    showInfo(L"No entry above the selected.", true);
                } else if (static_cast<size_t>(other) >= lines.size()) {
                    showInfo(L"No entry below the selected.", true);
                } else {
                    // The upper row always goes first, whichever button was pressed. With #3
                    // selected (s = 2), merging up gives first 1 and second 2, merging down gives
                    // first 2 and second 3.
                    const int first = up ? other : s, second = up ? s : other;
                    const std::string firstKey = lines[static_cast<size_t>(first)].key;
                    const std::string secondKey = lines[static_cast<size_t>(second)].key;
                    confirm(L"Do you really want to merge entry #" + std::to_wstring(s + 1) + L" with entry #" +
                                std::to_wstring(other + 1) + L"?\nThis can not be undone.",
                            [this, first, second, firstKey, secondKey] {
                                // A refused merge skips both saving and rebuilding, so the table
                                // and the selection stay as they were behind the message.
                                if (manager->merge(firstKey, secondKey)) {
                                    manager->save();
                                    updateStartStopButton();
                                    recalculateGUI();
                                } else {
                                    showInfo(L"Error while merging #" + std::to_wstring(first + 1) + L" with #" +
                                                 std::to_wstring(second + 1) +
                                                 L".\nThe following fields must be equal for a successful merge:\n" +
                                                 oneLine(LogbookManager::labels[0]) + L", " +
                                                 oneLine(LogbookManager::labels[1]) + L" and " +
                                                 oneLine(LogbookManager::labels[2]),
                                             true);
                                }
                            });
                }
            } else if (caller == deleteAllButton) {
                confirm(L"Do you really want to delete the whole logbook?\nThis can not be undone. Perhaps create a "
                        L"backup first?",
                        [this] {
                            manager->removeAllEntries();
                            manager->save();
                            updateStartStopButton();
                            recalculateGUI();
                        });
            } else if (caller == startStopButton) {
                // One button serves both directions, so its text has to be refreshed after the
                // call. The rebuild then shows what the manager's entries hold.
                if (manager->isLogging())
                    manager->stopLogging(true, nullptr);
                else
                    manager->startLogging(true, nullptr);
                updateStartStopButton();
                recalculateGUI();
            } else if (caller == helpButton) {
                if (context->screen != nullptr) context->screen->showHelpPage("Logbook.hti");
            } else if (caller == settingsButton) {
                openSettings();
            }
        } else if (event.GUIEvent.EventType == gui::EGET_COMBO_BOX_CHANGED && caller == modeBox) {
            const s32 selected = modeBox->getSelected();
            // A selection outside the two items, such as -1 for none, is not cast to a mode.
            if (selected == 0 || selected == 1) manager->setLogMode(static_cast<LogbookManager::Mode>(selected));
            updateStartStopButton();
        }
    }
    // Tested for all kinds of events, after a click has been handled. The layout is fixed to the
    // size at construction, so the window closes instead of adapting, and nothing may touch this
    // object after close.
    if (screenChanged) {
        close();
        return true;
    }
    return Parent != nullptr ? Parent->OnEvent(event) : false;
}
