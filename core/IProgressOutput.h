#pragma once
// Where long work reports how far it got, without knowing how (or whether) that is shown.
class IProgressOutput {
public:
    virtual ~IProgressOutput() = default;
    // fraction runs from 0 to 1; text says what is being done.
    virtual void putOutProgress(const wchar_t* text, double fraction) = 0;
};
