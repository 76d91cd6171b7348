#pragma once
// How long loading routines report that one more stage is done.

class IProgressCallback {
public:
    virtual ~IProgressCallback() = default;
    virtual void nextStep() = 0;
};
