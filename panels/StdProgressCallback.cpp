#include "panels/StdProgressCallback.h"

#include "core/Context.h"
#include "gui/GUIUtils.h"

void StdProgressCallback::nextStep() {
    if (context != nullptr && context->device != nullptr) showState(context->device, L"Please wait...");
}
