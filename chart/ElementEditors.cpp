/*
 * Runs a modal dialog that turns settings forms into one chart element. The run method fills a
 * working INI file from the stored element, the fixed root keys and the map position, opens the
 * first form and hands control to the screen loop. Events come back through handleEvent, where a
 * confirmed form either leads to another form or commits the file to the chart. The done flag
 * stops the loop and end carries the outcome.
 */
#include "chart/ElementEditors.h"

#include <IEventReceiver.h>
#include <SColor.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "chart/ElementText.h"
#include "chart/IChart.h"
#include "chart/IChartElement.h"
#include "common/ChartPosition.h"
#include "common/IniFile.h"
#include "core/Context.h"
#include "core/IScreenServices.h"
#include "core/IniEditor.h"
#include "core/Logger.h"
#include "core/ScreenLoop.h"

namespace {

// A form over the root section, built afresh from its table (the form takes the arrays over).
IniEditor* buildForm(Context* context, const ElementForm& table) {
    const std::size_t n = table.count;
    auto* keys = new std::string[n];
    auto* labels = new std::string[n];
    auto* defaults = new std::string[n];
    auto* types = new CommonIniEditor::ValueType[n];
    for (std::size_t i = 0; i < n; ++i) {
        keys[i] = table.fields[i].key;
        labels[i] = table.fields[i].label;
        defaults[i] = table.fields[i].defaultValue;
        types[i] = table.fields[i].kind;
    }
    auto* form = new IniEditor(context, "", static_cast<int>(n), keys, labels, defaults, types, nullptr);
    // Coordinates outside the globe would be stored as typed and drawn nowhere (or wrapped).
    auto endsWith = [](const std::string& key, const std::string& end) {
        // The size test comes first because the subtraction is unsigned: for "Lat" against "Long",
        // 3 - 4 would wrap round and compare would throw.
        return key.size() >= end.size() && key.compare(key.size() - end.size(), end.size(), end) == 0;
    };
    for (std::size_t i = 0; i < n; ++i) {
        const std::string key = table.fields[i].key;
        if (endsWith(key, "Long")) form->setRange(key, -180.0, 180.0);
        if (endsWith(key, "Lat")) form->setRange(key, -90.0, 90.0);
    }
    return form;
}

}  // namespace

ElementEditor::ElementEditor(Context* context, std::vector<ElementForm> forms, bool usesPosition, RootKeys ownRootKeys)
    : context(context), tables(std::move(forms)), usesPosition(usesPosition), ownRootKeys(std::move(ownRootKeys)) {}

// Defined here because destroying the unique_ptr members needs the full IniEditor and IniFile
// types, which the header only declares.
ElementEditor::~ElementEditor() = default;

int ElementEditor::parseCount(const std::string& text) {
    errno = 0;
    const long value = std::strtol(text.c_str(), nullptr, 10);
    // Tested before the overflow check, so a huge negative number gives 0 and not INT_MAX. "12abc"
    // gives 12.
    if (value <= 0) return 0;
    if (errno == ERANGE || value > INT_MAX) return INT_MAX;
    return static_cast<int>(value);
}

ElementEditor::End ElementEditor::run(IChart* editedChart, bool editNew, int editedIndex,
                                      const ChartPosition* position) {
    // Empty tables are refused too, since the first form is opened without a further check.
    if (context == nullptr || context->device == nullptr || editedChart == nullptr || tables.empty()) {
        logLine("Chart element editor: no chart to edit");
        return End::NO_ELEMENT;
    }
    chart = editedChart;
    isNew = editNew;
    elementIndex = editedIndex;
    done = false;
    // Closing a form sets no result of its own, so this value stands unless a commit, a screen
    // change or a device stop replaces it.
    end = End::CANCELLED;
    ini = std::make_unique<IniFile>();

    if (!isNew) {
        // Only user-made elements (negative ids) can be replaced; the callers list only existing
        // ones, and an id that has gone is not edited.
        IChartElement* element = elementIndex < 0 ? chart->getChartElement(elementIndex) : nullptr;
        if (element == nullptr) {
            logLine("Chart element editor: there is no user-made element " + std::to_string(elementIndex) + " to edit");
            ini.reset();
            return End::NO_ELEMENT;
        }
        element->writeToIni(ini.get());
        // The element belongs to the cache; it is not used after this.
        chart->deleteCache();
    }
    for (const auto& [key, value] : ownRootKeys) ini->set("", key, value);
    // Comes after the stored element's own keys, so a given position also moves an existing
    // element.
    if (usesPosition && position != nullptr) {
        ini->set("", "Long", elementtext::numberText(position->longitude));
        ini->set("", "Lat", elementtext::numberText(position->latitude));
    }
    prepareFile();

    forms.clear();
    for (const ElementForm& table : tables) forms.emplace_back(buildForm(context, table));
    open(0, "");

    ScreenLoopOptions loop;
    loop.clearColour = irr::video::SColor(255, 128, 128, 128);
    loop.deviceFirst = true;
    // A form closed without being confirmed ends the dialog with the frame in progress.
    loop.keepRunning = [this] { return !done && anyFormVisible(); };
    loop.sensors = ScreenLoopOptions::SENSORS_BEFORE_EVENTS;
    loop.events = ModalEvents::AllQueued;
    loop.onEvent = [this](const irr::SEvent& event) { handleEvent(event); };
    loop.onFrameWork = [this](int screenChange) {
        // The done test keeps a commit made earlier in the same frame from being reported as
        // aborted.
        if (screenChange != 0 && !done) {
            cancelAll();
            done = true;
            end = End::ABORTED;
        }
        return false;
    };
    loop.drawAfterGUI = [this] {
        for (auto& form : forms)
            if (form->isVisible()) form->render();
    };
    loop.renderAfterGUI = true;
    loop.textInput = true;
    const bool deviceRunning = runScreenLoop(context, loop);
    // A commit stands even when the device stops; any other outcome becomes DEVICE_STOPPED.
    if (!deviceRunning && end != End::COMMITTED) end = End::DEVICE_STOPPED;

    // The forms go first because open handed them a plain pointer to the working file.
    forms.clear();
    ini.reset();
    chart = nullptr;
    return end;
}

void ElementEditor::handleEvent(const irr::SEvent& event) {
    // Events after the end (in the same frame) are taken and do nothing.
    if (done) return;
    for (std::size_t i = 0; i < forms.size(); ++i) {
        IniEditor* form = forms[i].get();
        if (!form->isVisible()) continue;
        form->processEvent(event);
        // onConfirmed may open a later form. The return below then keeps that form from receiving
        // the event that confirmed this one.
        if (form->lastSuccess() && onConfirmed(i)) commit();
        return;
    }
    // Reached only when no form is visible; end keeps its value.
    done = true;
}

bool ElementEditor::onConfirmed(std::size_t /*form*/) {
    return true;
}

// The index follows the order of the tables and must lie within it; forms and file exist only
// while run is active.
void ElementEditor::open(std::size_t form, const std::string& section) {
    forms[form]->setSection(section);
    forms[form]->edit(ini.get());
}

void ElementEditor::commit() {
    // Must precede the hand-over, so that keys moved by a subclass are in the file the chart
    // receives.
    finishFile();
    if (isNew)
        chart->addCustomChartElementFromIni(ini.get());
    else
        chart->setCustomChartElementFromIni(ini.get(), elementIndex);
    if (context->screen != nullptr) context->screen->OnChartChanged();
    done = true;
    end = End::COMMITTED;
}

void ElementEditor::cancelAll() {
    for (auto& form : forms)
        if (form->isVisible()) form->cancelEdit();
}

bool ElementEditor::anyFormVisible() const {
    for (const auto& form : forms)
        if (form->isVisible()) return true;
    return false;
}
