#pragma once
// The feedback prompt: RateMeManager counts the program's starts in "data/rateMe.ini" and opens
// the prompt when the menu asks; RateMeGUIElement is one prompt on the screen (the feedback box,
// its messages) and removes itself when the prompt is over.
#include <IGUIElement.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class ILanguagePhrases;
namespace irr {
class IrrlichtDevice;
}
class Context;
class ILanguagePhrases;
class IniFile;
class ConstantLanguagePhrases;
class CMBox;

class RateMeManager {
public:
    // iniPath: the resolved path of data/rateMe.ini. The four numbers are the rating prompt's
    // timing thresholds, kept for it; the feedback prompt does not use them.
    RateMeManager(const std::string& iniPath, unsigned threshold1, unsigned threshold2, unsigned threshold3,
                  unsigned feedbackOnlyDays, irr::IrrlichtDevice* device, const std::function<void()>& rate,
                  const std::function<bool(const std::string&)>& sendFeedback);
    ~RateMeManager();
    RateMeManager(const RateMeManager&) = delete;
    RateMeManager& operator=(const RateMeManager&) = delete;

    // Opens the feedback box with the phrase table (English defaults as the fallback). Nothing
    // is counted or written.
    void showProvideFeedback(const ILanguagePhrases* phrases);

    unsigned getLaunchTimes() const { return launchTimes; }
    // False when data/rateMe.ini could not be saved at this start (logged).
    bool wasSaved() const { return saved; }

private:
    unsigned startParameters[4];
    irr::IrrlichtDevice* device;
    std::function<void()> rate;
    std::function<bool(const std::string&)> sendFeedback;
    unsigned launchTimes = 0;
    std::unique_ptr<IniFile> settings;
    std::string path;
    bool saved = false;
};


class RateMeGUIElement : public irr::gui::IGUIElement {
public:
    // The English defaults, under keys that begin with "RateMeGUIElement::".
    static const ConstantLanguagePhrases& defaultPhrases();

    RateMeGUIElement(irr::IrrlichtDevice* device, const std::function<void()>& rate,
                     const std::function<bool(const std::string&)>& sendFeedback, RateMeManager* manager);
    ~RateMeGUIElement() override;

    void setPhrases(const ILanguagePhrases* phrases) { this->phrases = phrases; }
    // The feedback box (multi-line, half the screen high) holding initialText.
    void startFeedbackBox(const ILanguagePhrases* phrases, const wchar_t* initialText);
    // The success message's answer ends the prompt; everything else goes to the parent.
    bool OnEvent(const irr::SEvent& event) override;

private:
    std::wstring phrase(const wchar_t* key) const;
    void onFeedbackResult(const wchar_t* text, bool accepted);
    void end();

    irr::IrrlichtDevice* device;
    std::function<void()> rate;
    std::function<bool(const std::string&)> sendFeedback;
    const ILanguagePhrases* phrases;
    CMBox* resultBox = nullptr;
    [[maybe_unused]] RateMeManager* manager;
};
