#pragma once
// One aircraft profile: name, V-speeds, glide ratio, own identification, checklists and the 22
// engine inputs. It lives in one section of the aircraft file; its engine inputs keep their
// settings in sections named by the profile's engineSensorLink, so they do not move when the
// profile's position in the list changes.
#include <rect.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace irr {
namespace gui {
class IGUIButton;
class IGUIEditBox;
class IGUIEnvironment;
class IGUIStaticText;
class IGUIWindow;
}  // namespace gui
namespace video {
class IVideoDriver;
}
}  // namespace irr
class Context;
class IniEditor;
class IniFile;
class IEngineSensorIndication;
class ConstantLanguagePhrases;

struct CheckList {
    std::string name;                // UTF-8
    std::vector<std::string> items;  // in display order
};

class Aircraft {
public:
    static constexpr unsigned indicationCount = 22;
    // A stored count outside 0..this is damaged; see readCount.
    static constexpr long maxStoredCount = 1000;

    // A new profile with the values of a new aircraft and a fresh engine link; with a context on a
    // device it also builds its hidden checklist editor.
    explicit Aircraft(Context* context = nullptr);
    // A profile read from a section of the aircraft file.
    Aircraft(Context* context, IniFile* file, const std::string& section);
    ~Aircraft();
    Aircraft(const Aircraft&) = delete;
    Aircraft& operator=(const Aircraft&) = delete;

    void readFromIni(IniFile* file, const std::string& section);
    // Stores the profile's keys into the section; the engine sections and the file are not written.
    void writeToIni(IniFile* file, const std::string& section);
    void initIndications();
    // The settings section of engine input index (below 22): the link, a dot and its INI name.
    std::string getSectionForEngineSensorIndication(unsigned index);

    int getCheckListCount() const { return static_cast<int>(checkLists.size()); }
    CheckList* getCheckList(int index);
    void removeCheckList(int index);
    int createCheckList();

    // The checklist editor on checklist index; true when OK stored the edit.
    bool editCheckList(int index);
    // The profile form over the section; true when OK stored the values, read back into the profile.
    bool edit(IniFile* file, std::string section);
    // The form edit runs: the profile's records, and on OK the check of the speeds' order.
    std::unique_ptr<IniEditor> makeEditForm(const std::string& section) const;
    // The speeds out of their order, one line each (Vso above Vs, Vno not below Vne, Vfe above
    // Vne), under a heading; "" when they are in order. text gives a key's value, read as the
    // profile reads it. A speed of 0 or below is not set (the airspeed dial draws no arc or line
    // from it) and is left out.
    static std::wstring speedOrderProblem(const std::function<std::string(const std::string& key)>& text);
    // The profile form's spec text with the current phrases.
    std::wstring buildEditSpec() const;
    void initGUI();
    void OnLanguageChanged();
    void OnScreenChanged();

    // The built-in engine settings as INI text (23 sections, named without a link).
    static const char* standardEngineSensorConfigINI();
    static const ConstantLanguagePhrases& defaultPhrases();
    // A fresh link text: one above the last one made (the first run's counter starts at the clock).
    static std::string makeEngineSensorLink();
    // A stored count read as a decimal number; outside 0..maxStoredCount it becomes the number of
    // consecutive entries present (present(0), present(1), ...), logged once.
    template <typename Present>
    static long readCount(const std::string& text, const char* what, Present present);

    // The phrase of key in the current language, the profile module's English as the fallback.
    static std::wstring phrase(const wchar_t* key);

    // The checklist editor's widgets (null without a device).
    irr::gui::IGUIWindow* getCheckListWindow() const { return checkListWindow; }
    irr::gui::IGUIEditBox* getCheckListNameEdit() const { return checkListNameEdit; }
    irr::gui::IGUIEditBox* getCheckListItemsEdit() const { return checkListItemsEdit; }
    irr::gui::IGUIButton* getCancelButton() const { return cancelButton; }
    irr::gui::IGUIButton* getHelpButton() const { return helpButton; }
    irr::gui::IGUIButton* getOkButton() const { return okButton; }

    Context* context = nullptr;
    irr::gui::IGUIEnvironment* guiEnvironment = nullptr;
    irr::video::IVideoDriver* videoDriver = nullptr;
    std::vector<CheckList> checkLists;
    int32_t screenWidth = 0, screenHeight = 0;
    irr::core::rect<int32_t> windowRect;
    irr::gui::IGUIWindow* checkListWindow = nullptr;
    irr::gui::IGUIStaticText* checkListNameLabel = nullptr;
    irr::gui::IGUIEditBox* checkListNameEdit = nullptr;
    irr::gui::IGUIStaticText* checkListItemsLabel = nullptr;
    irr::gui::IGUIEditBox* checkListItemsEdit = nullptr;
    irr::gui::IGUIButton* cancelButton = nullptr;
    irr::gui::IGUIButton* helpButton = nullptr;
    irr::gui::IGUIButton* okButton = nullptr;
    std::vector<IEngineSensorIndication*> indications;

    std::string name;  // UTF-8
    // V-speeds in knots; -1 when not applicable.
    int Vso = 0;   // stall speed in landing configuration (lower end of the white arc)
    int Vs = 0;    // stall speed clean (lower end of the green arc)
    int Vfe = 0;   // maximum speed with flaps extended (upper end of the white arc)
    int Vno = 0;   // maximum structural cruising speed (lower end of the yellow arc)
    int Vne = 0;   // never exceed (red line)
    int Vsse = 0;  // safe single-engine speed (blue line)
    int Vbe = 0;   // minimum sink speed
    int Vbg = 0;   // best glide speed
    // 1 / glide ratio; -1 when not set.
    double inverseGlideRatio = 0.0;
    // The aircraft's own 24-bit ICAO address; -1 when not set.
    int icaoAddress = 0;
    std::string callsign;  // UTF-8
    std::string engineSensorLink;

private:
    void removeGUI();
};

void logAircraftFileOnce(const std::string& text);
// Copies every section of from into to under the name link + "." + its name, replacing whole
// sections of those names.
void copyEngineSections(const IniFile& from, IniFile* to, const std::string& link);

template <typename Present>
long Aircraft::readCount(const std::string& text, const char* what, Present present) {
    long n = 0;
    bool digits = false;
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        digits = true;
        if (n <= maxStoredCount) n = n * 10 + (text[i] - '0');
    }
    if (!digits) return 0;
    if (!negative && n <= maxStoredCount) return n;
    if (negative && n == 0) return 0;
    long present_ = 0;
    while (present_ < 1000000 && present(present_)) ++present_;
    logAircraftFileOnce(std::string(what) + " = " + text + " is out of range; taking the " +
                        std::to_string(present_) + " entries present");
    return present_;
}
