#include "weather/FISDataManager.h"

#include "core/Context.h"
#include "core/StandardDialogs.h"

void FISDataManager::OnShowWeatherDialog() {
    showNotAvailableYet(context != nullptr ? context->device : nullptr, L"Weather");
}
