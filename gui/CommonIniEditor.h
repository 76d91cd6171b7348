#pragma once
// The one general-purpose settings form: a list of settings (key, label, default or option list,
// value type) for one section of an IniFile becomes a full-screen window with one row per
// setting. The form loads the section's values, checks typed numbers keystroke by keystroke and
// on "Ok" writes every value back into the in-memory IniFile; saving the file is the caller's
// business. It has no loop of its own: the owner feeds it events and draws it every frame.
//
// "Ok" writes nothing that nobody entered: a number field whose text was changed into one that
// is no number (emptied, or left at "-", "." or "-.") takes its loaded value back, a message box
// names it and the form stays open. Leaving a field empty stays a choice where the record's own
// default is empty (an optional number, such as a calibration point); a text the field was
// loaded with is written back as it was.
#include <irrTypes.h>
#include <rect.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace irr {
struct SEvent;
class IrrlichtDevice;
namespace gui {
class IGUIButton;
class IGUIElement;
class IGUIEnvironment;
class IGUIWindow;
}  // namespace gui
namespace video {
class IVideoDriver;
}
}  // namespace irr
class ICommonAppContext;
class IIniEditorCustomization;
class IniFile;
class ColorSelector;
class AggregateGUIElement;

class CommonIniEditor {
public:
    // The number is the stored value; the name is the keyword of the spec text.
    enum ValueType { INT = 0, DOUBLE, STRING, BOOLEAN, NOT_EDITABLE, ONE_OF, COLOR_RGB, COLOR_RGBA, VALUE_TYPE_COUNT };
    static const char* const valueTypeStr[VALUE_TYPE_COUNT];

    struct Record {
        std::string key;  // UTF-8
        std::wstring label;
        std::string defaultValue;  // UTF-8
        ValueType type = NOT_EDITABLE;
    };

    // Records of a spec text: "key,label,default,TYPE;" per setting. A type that is not one of
    // the keywords exactly (case included) makes the record NOT_EDITABLE.
    static std::vector<Record> parseSpec(const std::wstring& spec);
    // The options of a ONE_OF default: split at every ';', the text after the last one included,
    // so "" gives one empty option and "A;B;" an empty third one.
    static std::vector<std::wstring> splitOptions(const std::string& defaultValue);
    // The R, G, B, A texts of a colour default, split at ','; missing ones are empty, text after a
    // fourth ',' is ignored.
    static std::array<std::string, 4> splitColorComponents(const std::string& defaultValue);
    // ARGB from decimal component texts (each read from its start, empty or no number gives 0).
    static irr::u32 colorFromComponents(const std::array<std::string, 4>& components);
    // The keystroke check of typed text: INT takes an optional leading '-' and digits, DOUBLE also
    // one '.', STRING anything, the other types nothing. The empty text passes for numbers.
    static bool isValidText(const std::wstring& text, ValueType type);
    // The number a whole INT or DOUBLE text spells, read as strtoll (base 10, within 64 bits) or
    // strtod (finite) read it with nothing left over; false for any other text or type.
    static bool readNumber(const std::wstring& text, ValueType type, double& value);

    // Records from a spec text.
    CommonIniEditor(ICommonAppContext* context, std::string section, const std::wstring& spec,
                    IIniEditorCustomization* customization, const char* helpFile);
    // Records from parallel arrays made with new[]: the form keeps keys, defaults and types and
    // deletes them; labels (UTF-8, may be null) are converted and deleted before this returns.
    CommonIniEditor(ICommonAppContext* context, std::string section, int count, std::string* keys, std::string* labels,
                    std::string* defaults, ValueType* types, IIniEditorCustomization* customization,
                    const char* helpFile);
    virtual ~CommonIniEditor();
    CommonIniEditor(const CommonIniEditor&) = delete;
    CommonIniEditor& operator=(const CommonIniEditor&) = delete;

    // Gives the INT or DOUBLE record with the key a range (bounds included). On "Ok" a ranged
    // field that is empty, not a number or outside the range keeps the form open as typed, writes
    // nothing and a message box names the field and the range (the range's check replaces the
    // one for fields without a number).
    void setRange(const std::string& key, double minimum, double maximum);
    // Shows the option stored as `stored` of the ONE_OF record with the key as `shown` (a label
    // spelt otherwise than the value settings files hold); the file keeps getting `stored`.
    void setOptionLabel(const std::string& key, const std::wstring& stored, const std::wstring& shown);
    // The message for a ranged field's text, or "" when the text is a number within the range
    // (or the field has none).
    std::wstring rangeProblem(int index, const std::wstring& text) const;
    // A check of the typed values together (an order between fields, say), run on "Ok" once every
    // field passed its own checks: a non-empty answer is shown in a message box, the form stays
    // open and nothing is written. The check reads the values through fieldText.
    using ValuesCheck = std::function<std::wstring(const CommonIniEditor& form)>;
    void setValuesCheck(ValuesCheck check) { valuesCheck = std::move(check); }
    // The UTF-8 text the edit box of the record with the key holds now ("1" or "0" for a check
    // box, as it is stored); "" while the form is closed and for any other record.
    std::string fieldText(const std::string& key) const;

    // The next edit uses this section.
    virtual void setSection(std::string section);
    virtual bool isCorrectType(std::wstring text, ValueType type);
    // Builds the rows, loads the section's values and shows the window.
    virtual void edit(IniFile* file);
    // Feeds one input event; the event is never consumed.
    virtual void processEvent(const irr::SEvent& event);
    // Whether the form is open.
    virtual bool isVisible();
    // Whether the form was last closed with "Ok".
    virtual bool lastSuccess();
    // Draws the colour picker when it is open; the rows are drawn with the GUI environment.
    virtual void render();
    // Closes without storing; colours already confirmed in the picker stay written.
    virtual void cancelEdit();
    virtual irr::gui::IGUIEnvironment* getGUIEnvironment();
    virtual irr::video::IVideoDriver* getVideoDriver();
    virtual ICommonAppContext* getContext();
    virtual irr::gui::IGUIWindow* getWindow();
    // Hooks run after the form closed.
    virtual void OnCancel() {}
    virtual void OnSuccess() {}

    int getRecordCount() const { return static_cast<int>(records.size()); }
    const Record& getRecord(int index) const { return records[static_cast<size_t>(index)]; }
    // The row's widget (engine edit box, check box, text, engine combo box, colour button), null
    // while the form is closed or for a record without a widget.
    irr::gui::IGUIElement* getElement(int index) const { return elements[static_cast<size_t>(index)]; }
    irr::gui::IGUIButton* getOkButton() const { return okButton; }
    irr::gui::IGUIButton* getCancelButton() const { return cancelButton; }
    // Null without a help file.
    irr::gui::IGUIButton* getHelpButton() const { return helpButton; }
    AggregateGUIElement* getRowsLayout() const { return rowsLayout; }
    // The scrolling column of the rows, null while the form is closed.
    AggregateGUIElement* getRowsList() const { return rowsList; }
    // The record whose colour is being picked, -1 when none.
    int getColorRow() const { return colorRow; }
    ColorSelector* getColorSelector() const { return colorSelector.get(); }

protected:
    void init(const char* helpFile);
    void createGUI();
    void removeGUI();

private:
    void store();
    // Sets every changed number field that holds no number back to its loaded value; the message
    // naming them, "" when there was none.
    std::wstring restoreFieldsWithoutNumber();
    void showProblem(const std::wstring& text);
    void openColorPicker(int index);
    void closeColorPicker();
    void setRowsEnabled(bool enabled);
    void screenRect(irr::s32& width, irr::s32& height) const;

    ICommonAppContext* context;
    IIniEditorCustomization* customization;
    irr::gui::IGUIEnvironment* environment = nullptr;
    irr::video::IVideoDriver* driver = nullptr;
    std::string section;
    std::vector<Record> records;
    std::vector<irr::gui::IGUIElement*> elements;
    std::vector<std::wstring> lastValidValues;
    std::vector<std::wstring> loadedValues;  // as edit found them (the section's, else the default)
    bool success = false;
    irr::core::rect<irr::s32> windowRect;
    irr::gui::IGUIWindow* window = nullptr;
    irr::core::rect<irr::s32> rowsArea;
    AggregateGUIElement* rowsLayout = nullptr;
    AggregateGUIElement* rowsList = nullptr;  // the scrolling column of rows inside rowsLayout
    irr::gui::IGUIButton* cancelButton = nullptr;
    irr::gui::IGUIButton* helpButton = nullptr;
    irr::gui::IGUIButton* okButton = nullptr;
    std::unique_ptr<ColorSelector> colorSelector;
    int colorRow = -1;
    bool hasHelp = false;
    std::string helpFile;
    IniFile* file = nullptr;
    std::map<std::string, std::pair<double, double>> ranges;
    // key -> stored option -> label shown for it
    std::map<std::string, std::map<std::wstring, std::wstring>> optionLabels;
    std::wstring shownOption(const std::string& key, const std::wstring& stored) const;
    std::wstring storedOption(const std::string& key, const std::wstring& shown) const;
    ValuesCheck valuesCheck;
};
