#include "menu/RateMeManager.h"

#include "core/StandardDialogs.h"

RateMeManager::RateMeManager(const std::string& settingsPath, unsigned starts, unsigned days, unsigned repeat,
                             unsigned feedbackDays, irr::IrrlichtDevice* irrDevice,
                             const std::function<void()>& rateCallback,
                             const std::function<bool(const std::string&)>& feedbackCallback)
    : iniPath(settingsPath),
      startParameters{starts, days, repeat, feedbackDays},
      device(irrDevice),
      rate(rateCallback),
      sendFeedback(feedbackCallback) {}

void RateMeManager::showProvideFeedback(const ILanguagePhrases* /*phrases*/) {
    showNotAvailableYet(device, L"Send feedback to developers");
}
