#include "StdProgressCallback.h"

#include "Context.h"
#include "GUIUtils.h"

void StdProgressCallback::nextStep() {
    if (context != nullptr && context->device != nullptr) showState(context->device, L"Please wait...");
}
