#include "menu/HWInputManager.h"

#include <sstream>
#include <string>

#include "core/Context.h"
#include "common/IniFile.h"

namespace {
// An integer read the way a stream extracts it: leading blanks skipped, trailing text ignored,
// unreadable text gives 0.
int readInt(const std::string& text) {
    std::istringstream in(text);
    int value = 0;
    in >> value;
    return in.fail() ? 0 : value;
}
}  // namespace

bool readAutoSensorsSetting(const std::string& path) {
    const IniFile settings(path);
    return readInt(settings.get("", "autoSensors", "0")) != 0;
}

HWInputManager::HWInputManager(Context* ctx)
    : context(ctx), autoSensors(readAutoSensorsSetting(ctx->getPath("data/builtInConfig.ini"))) {
    const IniFile settings(ctx->getPath("data/builtInConfig.ini"));
    removeFullBattery = readInt(settings.get("", "removeFullBattery", "0")) != 0;
    shutdownForExit = readInt(settings.get("", "shutdownForExit", "0")) != 0;
    startPage = readInt(settings.get("", "startPage", "0"));
}

void HWInputManager::update() {}
