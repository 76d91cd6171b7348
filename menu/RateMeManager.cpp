/*
 * Counts program starts in an ini file and runs the feedback prompt as a GUI element as large as
 * the screen. showProvideFeedback creates the element and gives up its own reference, so the GUI
 * tree keeps it alive from then on. The edit box answers through onFeedbackResult, which ends the
 * prompt, reopens the box with the typed text under a message, or sends the text and shows a
 * success box. The button of that last box comes back through OnEvent, which ends the prompt.
 */
#include "menu/RateMeManager.h"

#include <irrlicht.h>

#include "common/ConstantLanguagePhrases.h"
#include "common/IniFile.h"
#include "common/LanguageManager.h"
#include "common/StringHelpers.h"
#include "common/timing.h"
#include "common/utf8.h"
#include "core/Context.h"
#include "core/Logger.h"
#include "gui/CMBox.h"
#include "gui/EditBoxDialog.h"

using namespace irr;

namespace {
constexpr size_t minimumFeedbackLength = 10;
}

RateMeManager::RateMeManager(const std::string& iniPath, unsigned starts, unsigned days, unsigned repeat,
                             unsigned feedbackDays, IrrlichtDevice* irrDevice, const std::function<void()>& rateCallback,
                             const std::function<bool(const std::string&)>& feedbackCallback)
    : startParameters{starts, days, repeat, feedbackDays},
      device(irrDevice),
      rate(rateCallback),
      sendFeedback(feedbackCallback),
      settings(std::make_unique<IniFile>(iniPath)),
      path(iniPath) {
    // The start under way is included: a stored 4 becomes 5 here, in memory and in the settings to
    // be saved.
    launchTimes = static_cast<unsigned>(convertStringTo<unsigned long>(settings->get("", "launchTimes"))) + 1u;
    settings->set("", "launchTimes", std::to_string(launchTimes));
    // The time is stamped while the stored value still reads as 0, so later starts keep that of
    // the first.
    if (convertStringTo<long long>(settings->get("", "firstLaunchUnixTime")) == 0)
        settings->set("", "firstLaunchUnixTime", std::to_string(getEpochSecs()));
    // A failed save does not stop the start; it is logged and can be asked for through wasSaved.
    saved = settings->save(path);
    if (!saved) logLine("Could not save " + path);
}

RateMeManager::~RateMeManager() = default;

void RateMeManager::showProvideFeedback(const ILanguagePhrases* phrases) {
    if (device == nullptr) return;
    auto* prompt = new RateMeGUIElement(device, rate, sendFeedback, this);
    prompt->setPhrases(phrases);
    prompt->startFeedbackBox(phrases, L"");
    // The root holds the prompt until it removes itself.
    prompt->drop();
}

const ConstantLanguagePhrases& RateMeGUIElement::defaultPhrases() {
    // Built at the first call and kept until the program ends, so the pointers to it that elements
    // hold as their phrase table stay valid.
    static const ConstantLanguagePhrases phrases{
        {L"RateMeGUIElement::CANCEL", L"Cancel"},
        {L"RateMeGUIElement::SEND", L"Send"},
        {L"RateMeGUIElement::FEEDBACK",
         L"Please send feedback directly to the developers to influence future development according to your "
         L"needs:"},
        {L"RateMeGUIElement::SEND_ERROR", L"Error while sending feedback. Please check your internet connection."},
        {L"RateMeGUIElement::SEND_SUCCESS", L"Feedback successfully sent. Thank you for your feedback."},
        {L"RateMeGUIElement::FEEDBACK_TOO_SHORT", L"Feedback too short (less than 10 characters)."},
    };
    return phrases;
}

RateMeGUIElement::RateMeGUIElement(IrrlichtDevice* device, const std::function<void()>& rate,
                                   const std::function<bool(const std::string&)>& sendFeedback,
                                   RateMeManager* manager)
    : IGUIElement(gui::EGUIET_ELEMENT, device->getGUIEnvironment(),
                  device->getGUIEnvironment()->getRootGUIElement(), -1,
                  core::rect<s32>(0, 0, static_cast<s32>(device->getVideoDriver()->getScreenSize().Width),
                                  static_cast<s32>(device->getVideoDriver()->getScreenSize().Height))),
      device(device),
      rate(rate),
      sendFeedback(sendFeedback),
      phrases(&defaultPhrases()),
      manager(manager) {}

RateMeGUIElement::~RateMeGUIElement() = default;

std::wstring RateMeGUIElement::phrase(const wchar_t* key) const {
    // setPhrases stores a null pointer as it comes, so the table is checked at each lookup. The
    // defaults also go along as the fallback for a single key.
    const ILanguagePhrases* table = phrases != nullptr ? phrases : &defaultPhrases();
    return table->getPhrase(key, &defaultPhrases());
}

void RateMeGUIElement::startFeedbackBox(const ILanguagePhrases* newPhrases, const wchar_t* initialText) {
    phrases = newPhrases != nullptr ? newPhrases : &defaultPhrases();
    const core::dimension2du size = device->getVideoDriver()->getScreenSize();
    core::rect<int> area(0, 0, static_cast<int>(size.Width), static_cast<int>(size.Height) / 2);
    const std::wstring title = phrase(L"RateMeGUIElement::FEEDBACK");
    const std::wstring send = phrase(L"RateMeGUIElement::SEND");
    const std::wstring cancel = phrase(L"RateMeGUIElement::CANCEL");
    auto* dialog = new EditBoxDialog(
        [this](EditBoxDialog*, const wchar_t* text, bool accepted) { onFeedbackResult(text, accepted); }, device,
        title.c_str(), send.c_str(), cancel.c_str(), initialText, true, false, L'\u00B7', &area);
    addChild(dialog);
    dialog->enableMultLineEditing(1.3f);
    // The input system's multi-line text keyboard.
    if (dialog->getEditBox() != nullptr) dialog->getEditBox()->setID(-5);
}

void RateMeGUIElement::onFeedbackResult(const wchar_t* text, bool accepted) {
    if (!accepted) {
        end();
        return;
    }
    const std::wstring typed = text != nullptr ? text : L"";
    // Characters, not UTF-8 bytes, are counted.
    if (typed.size() < minimumFeedbackLength) {
        // Nine characters bring the box back with the text still in it, ten go on to the sending.
        // The message box is added after the new edit box, so it is drawn on top of it.
        startFeedbackBox(phrases, typed.c_str());
        auto* box = new CMBox(device, phrase(L"RateMeGUIElement::FEEDBACK_TOO_SHORT"), 0.75f, 0.75f, L"OK", nullptr);
        addChild(box);
        return;
    }
    // A missing callback counts as a failed sending; calling an empty std::function would throw.
    // The reopened box keeps the text for another try.
    if (!sendFeedback || !sendFeedback(convertWStringToUtf8String(typed))) {
        startFeedbackBox(phrases, typed.c_str());
        auto* box = new CMBox(device, phrase(L"RateMeGUIElement::SEND_ERROR"), 0.75f, 0.75f, L"OK", nullptr);
        addChild(box);
        return;
    }
    // Only this box is remembered in resultBox, so the OK of the two error messages does not end
    // the prompt in OnEvent.
    resultBox = new CMBox(device, phrase(L"RateMeGUIElement::SEND_SUCCESS"), 0.75f, 0.75f, L"OK", nullptr);
    addChild(resultBox);
}

void RateMeGUIElement::end() {
    // The parent's reference goes with the removal; ours keeps the element alive until the
    // current call has returned through it.
    grab();
    remove();
    drop();
}

bool RateMeGUIElement::OnEvent(const SEvent& event) {
    if (event.EventType == EET_GUI_EVENT && resultBox != nullptr && event.GUIEvent.Caller == resultBox &&
        (event.GUIEvent.EventType == gui::EGET_MESSAGEBOX_YES || event.GUIEvent.EventType == gui::EGET_MESSAGEBOX_NO)) {
        resultBox = nullptr;
        // This may delete the element, so no member is used after it; the same holds after the
        // call in onFeedbackResult.
        end();
        return true;
    }
    return Parent != nullptr ? Parent->OnEvent(event) : false;
}
