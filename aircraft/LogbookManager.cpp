#include "aircraft/LogbookManager.h"

// Placeholder until the logbook lands.

LogbookManager::LogbookManager(Context* context) : context(context) {}

LogbookManager::~LogbookManager() = default;
