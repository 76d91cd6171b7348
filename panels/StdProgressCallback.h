#pragma once
// The panel manager's default loading callback: each step draws one frame that says
// "Please wait...".
#include "core/IProgressCallback.h"

class Context;

class StdProgressCallback : public IProgressCallback {
public:
    explicit StdProgressCallback(Context* context) : context(context) {}
    void nextStep() override;

private:
    Context* context;
};
