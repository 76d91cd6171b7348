#include "aircraft/LogbookManager.h"

#include "core/Context.h"
#include "core/StandardDialogs.h"

// Placeholder until the logbook lands.

LogbookManager::LogbookManager(Context* context) : context(context) {}

LogbookManager::~LogbookManager() = default;

void LogbookManager::showLogbook() {
    showNotAvailableYet(context != nullptr ? context->device : nullptr, L"Logbook");
}
