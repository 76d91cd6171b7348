/*
 * Turns a list of records (key, label, default, type) into a full-screen form that edits one
 * section of an ini file. init() builds the window, its bottom buttons and the colour picker once;
 * edit() builds the rows anew and fills them from the file or the defaults, and closing the form
 * removes them. The vectors elements, lastValidValues and loadedValues run parallel to records, so
 * one index names a row in each of them. The owner passes events to processEvent(), which keeps
 * number fields well-formed, runs the colour picker and ends in store() or cancelEdit(). store()
 * makes its checks first and writes afterwards, so a refused form leaves its row values unwritten.
 * Colours are the exception in timing: a confirmed pick goes into the file when the picker closes.
 */
#include "gui/CommonIniEditor.h"

#include <IGUIButton.h>
#include <IGUIComboBox.h>
#include <IGUIEnvironment.h>
#include <IGUIFont.h>
#include <IGUISkin.h>
#include <IGUIWindow.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <iomanip>
#include <locale>
#include <sstream>
#include <climits>
#include <cstdlib>
#include <utility>

#include "gui/AggregatableGUIElementAdapter.h"
#include "gui/AggregateGUIElement.h"
#include "gui/BeautifulCheckBox.h"
#include "gui/BeautifulGUIButton.h"
#include "gui/BeautifulGUIText.h"
#include "gui/CMBox.h"
#include "gui/ColorSelector.h"
#include "common/ICommonAppContext.h"
#include "gui/IIniEditorCustomization.h"
#include "common/IniFile.h"
#include "gui/ScrollBar.h"
#include "common/StringHelpers.h"
#include "common/UnicodeCfgParser.h"
#include "gui/WordWrap.h"
#include "common/utf8.h"

using namespace irr;

// The position of a name is the numeric value of its ValueType, because parseSpec() casts the
// index it finds. Names and enumerators have to change together.
const char* const CommonIniEditor::valueTypeStr[VALUE_TYPE_COUNT] = {
    "INT", "DOUBLE", "STRING", "BOOLEAN", "NOT_EDITABLE", "ONE_OF", "COLOR_RGB", "COLOR_RGBA"};

namespace {

// Same order as the components of a default colour: red, green, blue, alpha. The picker code and
// store() index both with one counter.
const char* const colorSuffixes[4] = {".R", ".G", ".B", ".A"};

// Base-10 integer from the start of a text (blanks and a sign allowed); 0 without a number.
long leadingInteger(const std::string& text) {
    return readInteger(text, LONG_MIN, LONG_MAX);
}

bool isDigit(wchar_t c) {
    return c >= L'0' && c <= L'9';
}

}  // namespace

// Each record has four fields: key, label, default and type name. A type name missing from
// valueTypeStr leaves the record with the type it was constructed with.
std::vector<CommonIniEditor::Record> CommonIniEditor::parseSpec(const std::wstring& spec) {
    UnicodeCfgParser parser(4);
    parser.parse(spec);
    std::vector<Record> out;
    out.reserve(parser.getResult().size());
    for (const UnicodeCfgParser::Record& fields : parser.getResult()) {
        Record record;
        record.key = convertWStringToUtf8String(fields[0]);
        record.label = fields[1];
        record.defaultValue = convertWStringToUtf8String(fields[2]);
        const std::string typeName = convertWStringToUtf8String(fields[3]);
        for (int t = 0; t < VALUE_TYPE_COUNT; ++t) {
            if (typeName == valueTypeStr[t]) {
                record.type = static_cast<ValueType>(t);
                break;
            }
        }
        out.push_back(std::move(record));
    }
    return out;
}

std::vector<std::wstring> CommonIniEditor::splitOptions(const std::string& defaultValue) {
    std::vector<std::wstring> options;
    size_t start = 0;
    for (;;) {
        const size_t end = defaultValue.find(';', start);
        // Without a further semicolon end is npos, and the length then reaches past the text, so
        // substr() takes the rest. "a;b" gives two options, "a;" gives "a" and an empty one, and
        // an empty default gives a single empty option.
        options.push_back(convertUtf8ToWString(defaultValue.substr(start, end - start)));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return options;
}

// Components that are not given stay empty, and what follows a fourth comma is dropped: "255,128"
// becomes "255", "128", "" and "".
std::array<std::string, 4> CommonIniEditor::splitColorComponents(const std::string& defaultValue) {
    std::array<std::string, 4> components;
    size_t index = 0;
    for (char c : defaultValue) {
        if (c == ',') {
            if (++index >= components.size()) break;
        } else {
            components[index] += c;
        }
    }
    return components;
}

u32 CommonIniEditor::colorFromComponents(const std::array<std::string, 4>& components) {
    u32 value[4];
    // Keeps the low eight bits instead of limiting the value: 256 becomes 0 and -1 becomes 255. An
    // empty component counts as 0.
    for (size_t i = 0; i < 4; ++i) value[i] = static_cast<u32>(leadingInteger(components[i])) & 255u;
    // Packs alpha, red, green, blue from the top byte down, as SColor expects: "255", "128", "0",
    // "64" give 0x40FF8000.
    return (value[3] << 24) | (value[0] << 16) | (value[1] << 8) | value[2];
}

// Runs on each change of a field, so it has to accept what a number looks like while it is being
// typed: an empty text, a lone "-" or a lone "." all pass. Whether the finished text is a number
// is settled by readNumber() when the form is stored.
bool CommonIniEditor::isValidText(const std::wstring& text, ValueType type) {
    switch (type) {
        case STRING:
            return true;
        case INT:
            for (size_t i = 0; i < text.size(); ++i)
                if (!isDigit(text[i]) && !(i == 0 && text[i] == L'-')) return false;
            return true;
        case DOUBLE: {
            bool point = false;
            for (size_t i = 0; i < text.size(); ++i) {
                const wchar_t c = text[i];
                if (c == L'.') {
                    if (point) return false;
                    point = true;
                } else if (!isDigit(c) && !(i == 0 && c == L'-')) {
                    return false;
                }
            }
            return true;
        }
        default:
            return false;
    }
}

CommonIniEditor::CommonIniEditor(ICommonAppContext* context, std::string section, const std::wstring& spec,
                                 IIniEditorCustomization* customization, const char* helpFile)
    : context(context), customization(customization), section(std::move(section)), records(parseSpec(spec)) {
    // Needs the records in place, because init() sizes the parallel vectors from them.
    init(helpFile);
}

// The four arrays must come from new[], since they are freed here. Each of them may be null: the
// missing part then keeps its initial value, and without types the rows cannot be edited. Labels
// are given as UTF-8.
CommonIniEditor::CommonIniEditor(ICommonAppContext* context, std::string section, int count, std::string* keys,
                                 std::string* labels, std::string* defaults, ValueType* types,
                                 IIniEditorCustomization* customization, const char* helpFile)
    : context(context), customization(customization), section(std::move(section)) {
    // The arrays are taken over as a whole; copying them out keeps one representation of the
    // records and frees the caller's memory here rather than at destruction.
    const size_t n = count > 0 ? static_cast<size_t>(count) : 0;
    records.resize(n);
    for (size_t i = 0; i < n; ++i) {
        if (keys) records[i].key = keys[i];
        if (labels) records[i].label = convertUtf8ToWString(labels[i]);
        if (defaults) records[i].defaultValue = defaults[i];
        const int t = types ? static_cast<int>(types[i]) : NOT_EDITABLE;
        // A value outside the enumeration becomes NOT_EDITABLE, which keeps the switches over the
        // type within known cases.
        records[i].type = t >= 0 && t < VALUE_TYPE_COUNT ? static_cast<ValueType>(t) : NOT_EDITABLE;
    }
    delete[] keys;
    delete[] labels;
    delete[] defaults;
    delete[] types;
    init(helpFile);
}

CommonIniEditor::~CommonIniEditor() {
    if (!window) return;
    window->remove();
    // Releases the reference taken in init(), after remove() has detached the window from the GUI.
    window->drop();
}

void CommonIniEditor::init(const char* helpFileName) {
    success = false;
    IrrlichtDevice* device = context->getIrrlichtDevice();
    environment = device->getGUIEnvironment();
    driver = environment->getVideoDriver();
    s32 w = 0, h = 0;
    screenRect(w, h);
    const s32 bw = context->getRecommendedButtonWidth();
    const s32 bh = context->getRecommendedButtonHeight();

    windowRect = core::rect<s32>(0, 0, w, h);
    window = environment->addWindow(windowRect, false, L"", nullptr, -1);
    // Our own reference: a form kept for later use (a sensor kind's settings) may outlive a
    // clearing of the GUI.
    window->grab();
    window->getCloseButton()->setVisible(false);
    window->setDrawTitlebar(false);
    window->setDraggable(false);

    const s32 top = h - 10 - bh, bottom = h - 10;
    // The buttons are centred at 3/14, 1/2 and 11/14 of the width. On a screen 1400 wide with
    // buttons of 200, "Cancel" runs from 200 to 400, "Help" from 600 to 800 and "Ok" from 1000 to
    // 1200.
    cancelButton = environment->addButton(core::rect<s32>(3 * w / 14 - bw / 2, top, 3 * w / 14 + bw / 2, bottom),
                                          window, customization->getCancelButtonId(), L"Cancel");
    hasHelp = helpFileName != nullptr;
    if (hasHelp) {
        helpButton =
            environment->addButton(core::rect<s32>(w / 2 - bw / 2, top, w / 2 + bw / 2, bottom), window, -1, L"Help");
        helpFile = helpFileName;
    }
    okButton = environment->addButton(core::rect<s32>(11 * w / 14 - bw / 2, top, 11 * w / 14 + bw / 2, bottom), window,
                                      customization->getOkButtonId(), L"Ok");

    // Ends 10 pixels above the buttons: with a height of 800 and buttons of 50 the rows stop at
    // 730 and the buttons start at 740.
    rowsArea = core::rect<s32>(10, 10, w - 25, h - 20 - bh);
    rowsLayout = nullptr;
    elements.assign(records.size(), nullptr);
    lastValidValues.assign(records.size(), std::wstring());
    loadedValues.assign(records.size(), std::wstring());
    // The picker's window has no parent given here, so it is not a child of the form. Closing the
    // form does not hide it, which is why cancelEdit() does so itself.
    colorSelector.reset(
        new ColorSelector(context, customization->getAlphaBackground(), video::SColor(0xFFFFFFFF), true));
    window->setVisible(false);
}

void CommonIniEditor::screenRect(s32& width, s32& height) const {
    const core::dimension2d<u32> size = driver->getScreenSize();
    width = static_cast<s32>(size.Width);
    height = static_cast<s32>(size.Height);
}

// Builds the rows without their values; edit() fills those in afterwards. Sizes are shares of the
// enclosing element, so the pixel sizes of button and area are first turned into fractions.
void CommonIniEditor::createGUI() {
    gui::IGUIFont* font = environment->getSkin()->getFont();
    const s32 bh = context->getRecommendedButtonHeight();
    const s32 textWidth = static_cast<s32>(0.95f * static_cast<float>(rowsArea.getWidth()));
    const s32 halfWidth = static_cast<s32>(0.5f * static_cast<float>(textWidth));
    const float rowShare = static_cast<float>(bh) / static_cast<float>(std::max(rowsArea.getHeight(), 1));
    const float gapShare = 0.5f * rowShare;
    // A page with n rows has n + 1 gaps, so n * rowShare + (n + 1) * gapShare = 1, solved for n.
    // With an area 500 high and buttons of 50 the shares are 0.1 and 0.05, which gives 0.95 /
    // 0.15, about 6.3 rows.
    const float rowsPerPage = (1.f - gapShare) / (rowShare + gapShare);

    const s32 aggregationId = customization->getAggregationID();
    const s32 rowId = customization->getInvisibleAggregationID();
    const s32 blankId = customization->getAggregatableID();
    const core::rect<s32> none;
    auto blank = [&](float space) {
        return new EmptyGUIElement(environment, space, 1.f, space, 1.f, false, false, blankId, nullptr, nullptr, none);
    };
    auto wrap = [&](const std::wstring& text, s32 width) {
        // The width is limited to zero before the cast, since a negative one would turn into a
        // huge unsigned value and the text would not wrap.
        return makeWordWrappedText(text, static_cast<unsigned>(std::max(width, 0)), font, true, true);
    };

    AggregateGUIElement* list = new AggregateGUIElement(environment, 0.95f, 1.f, 0.95f, 1.f, false, false, true, {}, {},
                                                        false, aggregationId, nullptr, nullptr, none);
    // The bar appears once the records fill more than half a page: with 6.3 rows per page, from
    // four records on.
    const bool withScrollBar = static_cast<float>(records.size()) > 0.5f * rowsPerPage;
    IAggregatableGUIElement* lastColumn = nullptr;
    if (withScrollBar) {
        ScrollBar* bar =
            new ScrollBar(environment, 0.0125f, false, customization->getScrollBarID(), nullptr, nullptr, none, true);
        bar->linkToScrollable(list);
        lastColumn = bar;
    } else {
        // Takes the bar's place with the same share, so the list keeps its width with or without a
        // bar.
        lastColumn = blank(0.0125f);
    }
    IAggregatableGUIElement* firstBlank = blank(0.025f);
    IAggregatableGUIElement* middleBlank = blank(0.0125f);
    // The four columns add up to the full width: 0.025 + 0.95 + 0.0125 + 0.0125 = 1. This layout
    // is attached to the window, so removing it is enough to clear the rows.
    rowsLayout = new AggregateGUIElement(environment, 1.f, 1.f, 1.f, 1.f, false, true, false,
                                         {firstBlank, list, middleBlank, lastColumn}, {}, false, aggregationId, nullptr,
                                         window, rowsArea);

    auto labelledRow = [&](const Record& record, IAggregatableGUIElement* widget) {
        BeautifulGUIText* label = new BeautifulGUIText(wrap(record.label, halfWidth).c_str(), 0.f, nullptr, false, true,
                                                       environment, 0.5f, -1, 1.f, nullptr, nullptr, none);
        return new AggregateGUIElement(environment, rowShare, 1.f, rowShare, 1.f, false, true, false, {label, widget},
                                       {}, false, rowId, nullptr, nullptr, none);
    };

    for (size_t i = 0; i < records.size(); ++i) {
        const Record& record = records[i];
        IAggregatableGUIElement* row = nullptr;
        gui::IGUIElement* element = nullptr;
        // Each case sets two pointers. element is the widget that holds the value and appears as
        // the caller in events; row is what goes into the list, often a wrapper with the label
        // beside that widget.
        switch (record.type) {
            case INT:
            case DOUBLE:
            case STRING: {
                const s32 editId = record.type == INT ? -1 : record.type == DOUBLE ? -2 : -3;
                AggregatableGUIElementAdapter* edit = addAggregatableEditBox(environment, L"", 0.5f, true, editId);
                // The edit box inside the adapter is kept, because its text is read and events
                // name it as their caller.
                element = getFirstGUIElementChild(edit);
                row = labelledRow(record, edit);
                break;
            }
            case BOOLEAN: {
                BeautifulCheckBox* box =
                    new BeautifulCheckBox(wrap(record.label, 4 * textWidth / 5).c_str(), 0.f, nullptr, false, true,
                                          environment, rowShare, -1, 1.f, nullptr, nullptr, none);
                element = box;
                row = box;
                break;
            }
            case NOT_EDITABLE: {
                // Shows the default, not the file's value: edit() leaves this row alone, and
                // store() writes the same default back.
                const std::wstring text = record.label + convertUtf8ToWString(record.defaultValue);
                BeautifulGUIText* shown = new BeautifulGUIText(text.c_str(), 0.f, nullptr, true, true, environment,
                                                               rowShare, -1, 1.f, nullptr, nullptr, none);
                element = shown;
                row = shown;
                break;
            }
            case ONE_OF: {
                AggregatableGUIElementAdapter* adapter = addAggregatableComboBox(environment, 0.5f, -1);
                gui::IGUIComboBox* combo = static_cast<gui::IGUIComboBox*>(getFirstGUIElementChild(adapter));
                // The options carry no data of their own. They are recognised by their text, which
                // storedOption() translates back.
                for (const std::wstring& option : splitOptions(record.defaultValue))
                    combo->addItem(shownOption(record.key, option).c_str(), 0);
                element = combo;
                row = labelledRow(record, adapter);
                break;
            }
            case COLOR_RGB:
            case COLOR_RGBA: {
                const float labelWidth =
                    font ? static_cast<float>(font->getDimension(record.label.c_str()).Width) : 0.f;
                // The button is as wide as its label plus a tenth of the row: a label of 190
                // pixels in a text width of 950 gives 0.2 + 0.1 = 0.3, and the blank beside it
                // takes the other 0.7. The limit of 1 keeps that blank from going negative.
                const float share = std::min(labelWidth / static_cast<float>(std::max(textWidth, 1)) + 0.1f, 1.f);
                BeautifulGUIText* caption = new BeautifulGUIText(record.label.c_str(), 0.f, nullptr, true, true,
                                                                 environment, 1.f, -1, 1.f, nullptr, nullptr, none);
                BeautifulGUIButton* button = new BeautifulGUIButton(environment, share, 1.f, false, true, false,
                                                                    {caption}, {}, -1, nullptr, nullptr, none);
                element = button;
                row = new AggregateGUIElement(environment, rowShare, 1.f, rowShare, 1.f, false, true, false,
                                              {button, blank(1.f - share)}, {}, false, rowId, nullptr, nullptr, none);
                break;
            }
            default:
                break;
        }
        // Stays null for a type without a widget, so code that walks the elements has to test for
        // null.
        elements[i] = element;
        list->addSubElement(blank(gapShare));
        if (row) list->addSubElement(row);
    }
    // The list scrolls as far as its last row, with the gap below it: no page beyond its end.
    list->addSubElement(blank(gapShare));
    rowsList = list;
}

void CommonIniEditor::removeGUI() {
    // rowsList and the entries of elements point into this layout, so they are cleared together
    // with it. Event handling and fieldText() take null as a form without rows.
    if (rowsLayout) rowsLayout->remove();
    rowsLayout = nullptr;
    rowsList = nullptr;
    // The row widgets went with the layout.
    std::fill(elements.begin(), elements.end(), nullptr);
}

void CommonIniEditor::setSection(std::string newSection) {
    section = std::move(newSection);
}

bool CommonIniEditor::isCorrectType(std::wstring text, ValueType type) {
    return isValidText(text, type);
}

// Keeps the pointer to the file for the later writes, so the file has to live until the form is
// closed. With a null file the form shows the defaults, and "Ok" closes it with success without
// writing.
void CommonIniEditor::edit(IniFile* editedFile) {
    removeGUI();  // a form opened again without having been closed
    createGUI();
    // -1 means that no colour is being picked; otherwise it is the index of the record whose
    // picker is open.
    colorRow = -1;
    success = false;
    file = editedFile;
    window->setVisible(true);
    window->setRelativePosition(windowRect);
    environment->setFocus(window);

    for (size_t i = 0; i < records.size(); ++i) {
        const Record& record = records[i];
        const std::string value =
            file && file->isAvailable(section, record.key) ? file->get(section, record.key) : record.defaultValue;
        // Two copies with different lives: lastValidValues follows the typing and undoes a bad
        // keystroke, while loadedValues keeps the starting text, to which store() returns a field
        // that holds no number.
        lastValidValues[i] = convertUtf8ToWString(value);
        loadedValues[i] = lastValidValues[i];
        gui::IGUIElement* element = elements[i];
        if (!element) continue;
        switch (record.type) {
            case INT:
            case DOUBLE:
            case STRING:
                element->setText(lastValidValues[i].c_str());
                break;
            case BOOLEAN:
                static_cast<BeautifulCheckBox*>(element)->setChecked(leadingInteger(value) != 0);
                break;
            case ONE_OF: {
                gui::IGUIComboBox* combo = static_cast<gui::IGUIComboBox*>(element);
                for (u32 k = 0; k < combo->getItemCount(); ++k) {
                    // The file holds stored values, not labels, so the shown text is translated
                    // back before comparing. A value that matches no option leaves the combo box
                    // as it was built.
                    if (convertWStringToUtf8String(storedOption(record.key, combo->getItem(k))) == value) {
                        combo->setSelected(static_cast<s32>(k));
                        break;
                    }
                }
                break;
            }
            // Colour rows show no value here; their channels are read when the picker opens.
            default:
                break;
        }
    }
}

void CommonIniEditor::processEvent(const SEvent& event) {
    window->setRelativePosition(windowRect);
    // A closed form has no rows: an "Ok" reaching it now would write empty values.
    if (!window->isVisible()) return;
    // While a colour is being picked the picker gets the events and the form ignores them. Its
    // window becoming hidden is the sign that the pick has ended, by either button.
    if (colorRow >= 0) {
        colorSelector->processEvent(event);
        if (!colorSelector->isVisible()) closeColorPicker();
        return;
    }
    if (event.EventType == EET_MOUSE_INPUT_EVENT && event.MouseInput.Event == EMIE_MOUSE_WHEEL && rowsList) {
        // The engine gives the wheel to the focused element, which is the form's window until a
        // field is used: the rows scroll under the pointer from the start. A focus inside the rows
        // has had the wheel already.
        // With no focus at all the engine gives it to the element under the pointer.
        gui::IGUIElement* focus = environment->getFocus();
        bool inside = focus == nullptr;
        for (gui::IGUIElement* e = focus; e != nullptr && !inside; e = e->getParent()) inside = e == rowsList;
        if (!inside && rowsList->getAbsoluteClippingRect().isPointInside(
                           core::position2d<s32>(event.MouseInput.X, event.MouseInput.Y)))
            rowsList->OnEvent(event);
        return;
    }
    if (event.EventType != EET_GUI_EVENT) return;
    gui::IGUIElement* caller = event.GUIEvent.Caller;
    switch (event.GUIEvent.EventType) {
        case gui::EGET_EDITBOX_CHANGED:
            for (size_t i = 0; i < records.size(); ++i) {
                const ValueType type = records[i].type;
                if (!caller || elements[i] != caller || (type != INT && type != DOUBLE && type != STRING)) continue;
                const std::wstring text = caller->getText();
                // Typing "a" after "12" in an INT field puts "12" back. Accepted texts, incomplete
                // ones such as "-" included, become the new fallback.
                if (isCorrectType(text, type))
                    lastValidValues[i] = text;
                else
                    caller->setText(lastValidValues[i].c_str());
            }
            break;
        case gui::EGET_ELEMENT_FOCUSED:
        case gui::EGET_ELEMENT_HOVERED:
            if (!records.empty() && caller) bringToFrontRecursive(caller);
            break;
        case gui::EGET_BUTTON_CLICKED:
            if (!caller) break;
            for (size_t i = 0; i < records.size(); ++i) {
                if (elements[i] == caller && (records[i].type == COLOR_RGB || records[i].type == COLOR_RGBA)) {
                    openColorPicker(static_cast<int>(i));
                    break;
                }
            }
            if (caller == okButton) {
                store();
            } else if (caller == cancelButton) {
                cancelEdit();
            } else if (helpButton && caller == helpButton) {
                customization->OnHelpButtonPressed(helpFile.c_str());
            }
            break;
        default:
            break;
    }
}

void CommonIniEditor::openColorPicker(int index) {
    const Record& record = records[static_cast<size_t>(index)];
    colorRow = index;
    // The defaults are replaced channel by channel: with the default "10,20,30" and just the .G
    // key in the file, set to 99, the picker starts at 10, 99, 30.
    std::array<std::string, 4> components = splitColorComponents(record.defaultValue);
    for (size_t c = 0; c < 4; ++c) {
        const std::string key = record.key + colorSuffixes[c];
        if (file && file->isAvailable(section, key)) components[c] = file->get(section, key);
    }
    colorSelector->setColor(video::SColor(colorFromComponents(components)));
    // Must follow setColor(), since select() is what copies the colour into the controls. For
    // COLOR_RGB it also makes the colour opaque.
    colorSelector->select(record.type == COLOR_RGBA);
    setRowsEnabled(false);
}

// Runs once the picker has hidden itself. After "Ok" the four channels go straight into the file,
// alpha included for COLOR_RGB, where it is 255; store() later just adds channels that have no key
// yet.
void CommonIniEditor::closeColorPicker() {
    if (colorSelector->lastSuccess() && file) {
        const Record& record = records[static_cast<size_t>(colorRow)];
        const u32 c = colorSelector->getColor().color;
        // Taken apart in the order of colorSuffixes: 0xFF336699 gives 51, 102, 153 and alpha 255.
        const u32 parts[4] = {(c >> 16) & 255u, (c >> 8) & 255u, c & 255u, c >> 24};
        for (size_t k = 0; k < 4; ++k) file->set(section, record.key + colorSuffixes[k], std::to_string(parts[k]));
    }
    setRowsEnabled(true);
    colorRow = -1;
}

void CommonIniEditor::setRowsEnabled(bool enabled) {
    for (gui::IGUIElement* element : elements)
        if (element) element->setEnabled(enabled);
}

// Takes effect when the rows are next built, so it belongs before edit(). The file keeps the
// stored text; the label is for display.
void CommonIniEditor::setOptionLabel(const std::string& key, const std::wstring& stored, const std::wstring& shown) {
    optionLabels[key][stored] = shown;
}

std::wstring CommonIniEditor::shownOption(const std::string& key, const std::wstring& stored) const {
    const auto labels = optionLabels.find(key);
    if (labels == optionLabels.end()) return stored;
    const auto found = labels->second.find(stored);
    return found == labels->second.end() ? stored : found->second;
}

// The reverse of shownOption(). A text without a label stands for itself. Labels should be unique
// within a key: of two stored values with the same label, the first one met is returned.
std::wstring CommonIniEditor::storedOption(const std::string& key, const std::wstring& shown) const {
    const auto labels = optionLabels.find(key);
    if (labels != optionLabels.end())
        for (const auto& [stored, label] : labels->second)
            if (label == shown) return stored;
    return shown;
}

// Both limits belong to the range. It is checked for INT and DOUBLE records, and a second call for
// the same key replaces the first.
void CommonIniEditor::setRange(const std::string& key, double minimum, double maximum) {
    ranges[key] = {minimum, maximum};
}

namespace {

std::wstring boundText(double value) {
    std::wostringstream out;
    // The classic locale keeps the point as decimal sign and adds no thousands separators,
    // whatever the program's locale. With 15 digits 1234567 is written in full, where the default
    // of 6 would give 1.23457e+06.
    out.imbue(std::locale::classic());
    out << std::setprecision(15) << value;
    return out.str();
}

}  // namespace

// True only when the whole text is one number of the given type: "12x" fails on the leftover
// character, "-" because nothing was read, "1.5" as an INT at the point. Numbers too large to
// represent fail through errno, which is why it is reset first. After false, value must not be
// used.
bool CommonIniEditor::readNumber(const std::wstring& text, ValueType type, double& value) {
    if (text.empty() || (type != INT && type != DOUBLE)) return false;
    const std::string utf8 = convertWStringToUtf8String(text);
    char* end = nullptr;
    errno = 0;
    if (type == INT)
        value = static_cast<double>(std::strtoll(utf8.c_str(), &end, 10));
    else
        value = std::strtod(utf8.c_str(), &end);
    return end != nullptr && end != utf8.c_str() && *end == '\0' && errno == 0 && std::isfinite(value);
}

namespace {

// A label as a message names it: without the trailing colon and blanks.
std::wstring labelInMessage(std::wstring label) {
    while (!label.empty() && (label.back() == L' ' || label.back() == L':')) label.pop_back();
    return label;
}

}  // namespace

// An empty result means no objection, also for records without a range. A field with a range has
// to hold a number: an empty one is refused as well. With 1 to 10 set for "Count:", the text "12"
// gives "Error: Count must be a number from 1 to 10."
std::wstring CommonIniEditor::rangeProblem(int index, const std::wstring& text) const {
    if (index < 0 || index >= static_cast<int>(records.size())) return L"";
    const Record& record = records[static_cast<size_t>(index)];
    const auto range = ranges.find(record.key);
    if (range == ranges.end() || (record.type != INT && record.type != DOUBLE)) return L"";
    double value = 0.0;
    if (readNumber(text, record.type, value) && value >= range->second.first && value <= range->second.second)
        return L"";
    return L"Error: " + labelInMessage(record.label) + L" must be a number from " + boundText(range->second.first) +
           L" to " + boundText(range->second.second) + L".";
}

// Gives what the form shows now, before it is stored, so that valuesCheck can compare fields with
// each other. Works while the rows exist; a closed form, an unknown key, a list or a colour gives
// an empty text.
std::string CommonIniEditor::fieldText(const std::string& key) const {
    for (size_t i = 0; i < records.size(); ++i) {
        const ValueType type = records[i].type;
        if (records[i].key != key || elements[i] == nullptr) continue;
        // A check box as the file gets it.
        if (type == BOOLEAN) return static_cast<BeautifulCheckBox*>(elements[i])->isChecked() ? "1" : "0";
        if (type != INT && type != DOUBLE && type != STRING) continue;
        return convertWStringToUtf8String(elements[i]->getText());
    }
    return std::string();
}

// Puts number fields that hold no number back to the text they were loaded with and returns one
// message line for each. Fields with a range are left to rangeProblem(), which refuses them
// without changing them.
std::wstring CommonIniEditor::restoreFieldsWithoutNumber() {
    std::wstring message;
    for (size_t i = 0; i < records.size(); ++i) {
        const Record& record = records[i];
        gui::IGUIElement* element = elements[i];
        if (element == nullptr || (record.type != INT && record.type != DOUBLE) || ranges.count(record.key) != 0)
            continue;
        const std::wstring text = element->getText();
        double value = 0.0;
        // A text that was already in the file is accepted even if it is no number, so that old
        // content does not keep the user from storing the other rows.
        if (readNumber(text, record.type, value) || text == loadedValues[i]) continue;
        // An empty default marks the field as optional, so clearing it is allowed.
        if (text.empty() && record.defaultValue.empty()) continue;
        // With "5" loaded and "-" typed, the field shows 5 again and the message says that the
        // previous value 5 is kept.
        element->setText(loadedValues[i].c_str());
        lastValidValues[i] = loadedValues[i];
        if (!message.empty()) message += L"\n";
        message += L"Error: " + labelInMessage(record.label) + L" holds no number; " +
                   (loadedValues[i].empty() ? std::wstring(L"it is left empty as before.")
                                            : L"its previous value " + loadedValues[i] + L" is kept.");
    }
    return message;
}

void CommonIniEditor::showProblem(const std::wstring& text) {
    new CMBox(context->getIrrlichtDevice(), text, 0.75f, 0.75f, L"OK", nullptr);
}

// Three checks run in turn: fields without a number, ranges, then the owner's valuesCheck. The
// first one that objects shows its message and ends the call. Since the first check has already
// restored its fields, a second "Ok" gets past it.
void CommonIniEditor::store() {
    // Every check before anything is written: one that fails keeps the form open.
    const std::wstring withoutNumber = restoreFieldsWithoutNumber();
    if (!withoutNumber.empty()) {
        showProblem(withoutNumber);
        return;
    }
    for (size_t i = 0; i < records.size(); ++i) {
        if (elements[i] == nullptr) continue;
        const std::wstring problem = rangeProblem(static_cast<int>(i), elements[i]->getText());
        if (problem.empty()) continue;
        showProblem(problem);
        return;
    }
    if (valuesCheck) {
        const std::wstring problem = valuesCheck(*this);
        if (!problem.empty()) {
            showProblem(problem);
            return;
        }
    }
    success = true;
    // Without a file the loop is skipped, and the form still closes as a success.
    for (size_t i = 0; i < records.size() && file; ++i) {
        const Record& record = records[i];
        gui::IGUIElement* element = elements[i];
        std::string value;
        switch (record.type) {
            case INT:
            case DOUBLE:
            case STRING:
                value = element ? convertWStringToUtf8String(element->getText()) : std::string();
                break;
            case BOOLEAN:
                value = element && static_cast<BeautifulCheckBox*>(element)->isChecked() ? "1" : "0";
                break;
            case ONE_OF: {
                gui::IGUIComboBox* combo = static_cast<gui::IGUIComboBox*>(element);
                if (combo && combo->getItemCount() > 0) {
                    const s32 selected = combo->getSelected();
                    // With nothing selected the first option is written; a combo box without
                    // entries leaves the value empty.
                    value = convertWStringToUtf8String(
                        storedOption(record.key, combo->getItem(selected >= 0 ? static_cast<u32>(selected) : 0)));
                }
                break;
            }
            case COLOR_RGB:
            case COLOR_RGBA: {
                const std::array<std::string, 4> components = splitColorComponents(record.defaultValue);
                const size_t count = record.type == COLOR_RGBA ? 4 : 3;
                for (size_t c = 0; c < count; ++c) {
                    const std::string key = record.key + colorSuffixes[c];
                    // Fills in the defaults just for channels without a key, so a colour already
                    // in the file or picked in this form is kept. COLOR_RGB gets three keys here,
                    // without alpha.
                    if (!file->isAvailable(section, key)) file->set(section, key, components[c]);
                }
                // Skips the common write below: a colour lives in its suffixed keys and has no
                // value under the plain one.
                continue;
            }
            default:  // NOT_EDITABLE
                value = record.defaultValue;
                break;
        }
        file->set(section, record.key, value);
    }
    window->setVisible(false);
    // The values have been read by now, so the row widgets can go. OnSuccess() comes last and
    // finds the form closed, so it may open it again with edit().
    removeGUI();
    OnSuccess();
}

// Closes the form without writing the rows. success keeps the false that edit() gave it, and as in
// store() the notification comes after the form has been taken down.
void CommonIniEditor::cancelEdit() {
    // A pick still open when the form is closed from outside (screen change) is forgotten: its
    // answer must not reach a file the owner may already have let go.
    if (colorRow >= 0 && colorSelector->getWindow()) colorSelector->getWindow()->setVisible(false);
    colorRow = -1;
    window->setVisible(false);
    removeGUI();
    OnCancel();
}

bool CommonIniEditor::isVisible() {
    return window->isVisible();
}

bool CommonIniEditor::lastSuccess() {
    return success;
}

void CommonIniEditor::render() {
    // The form itself is drawn by the GUI environment; just the picker needs a call per frame, for
    // its swatch and its hold on the focus.
    if (colorSelector->isVisible()) colorSelector->render();
}

gui::IGUIEnvironment* CommonIniEditor::getGUIEnvironment() {
    return environment;
}

video::IVideoDriver* CommonIniEditor::getVideoDriver() {
    return driver;
}

ICommonAppContext* CommonIniEditor::getContext() {
    return context;
}

gui::IGUIWindow* CommonIniEditor::getWindow() {
    return window;
}
