#pragma once
// The rating and feedback prompt, with its timing rules kept in its own settings file. For now
// it only keeps what it is given; the prompt grows here later.
#include <functional>
#include <string>

class ILanguagePhrases;
namespace irr {
class IrrlichtDevice;
}

class RateMeManager {
public:
    // The four numbers are the prompt's timing thresholds; the fourth is the feedback-only
    // interval in days.
    RateMeManager(const std::string& iniPath, unsigned threshold1, unsigned threshold2, unsigned threshold3,
                  unsigned feedbackOnlyDays, irr::IrrlichtDevice* device, const std::function<void()>& rate,
                  const std::function<bool(const std::string&)>& sendFeedback);
    RateMeManager(const RateMeManager&) = delete;
    // The feedback box (stand-in until the prompt lands: says it comes later).
    void showProvideFeedback(const ILanguagePhrases* phrases);
    RateMeManager& operator=(const RateMeManager&) = delete;

private:
    std::string iniPath;
    unsigned startParameters[4];
    [[maybe_unused]] irr::IrrlichtDevice* device;
    std::function<void()> rate;
    std::function<bool(const std::string&)> sendFeedback;
};
