#pragma once
// The hardware keyboard and the platform's own soft keyboard as an input method: it draws
// nothing and lets every event pass; being shown only asks the platform for its keyboard.
#include "gui/IInput.h"

class ICommonAppContext;

class KeyInput : public IInput {
public:
    KeyInput(ICommonAppContext* context, bool preferred);

    void render() override {}
    bool processEvent(const irr::SEvent&) override { return true; }
    void OnSelect() override;
    void setColor(irr::video::SColor) override {}
    void OnDeSelect() override;
    // The same answer for every edit box: the preferred flag.
    bool isPreferredInput(int) override { return preferred; }

    void setPreferred(bool value) { preferred = value; }
    bool isPreferred() const { return preferred; }

private:
    ICommonAppContext* context;
    bool preferred;
};
