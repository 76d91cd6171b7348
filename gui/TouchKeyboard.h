#pragma once
// The on-screen keyboard of one layout. Placeholder until the key widgets land: it keeps its
// layout and colour and answers which edit boxes it prefers, but draws no keys yet.
#include "IInput.h"
#include "KeyboardDefinition.h"

class ICommonAppContext;

class TouchKeyboard : public IInput {
public:
    TouchKeyboard(ICommonAppContext* context, irr::video::SColor color, const KeyboardDefinition& layout);

    void render() override {}
    bool processEvent(const irr::SEvent&) override { return true; }
    void OnSelect() override {}
    void setColor(irr::video::SColor newColor) override { color = newColor; }
    void OnDeSelect() override {}
    // True when the id is in the layout's preferred set.
    bool isPreferredInput(int editBoxId) override;

    irr::video::SColor getColor() const { return color; }

private:
    irr::video::SColor color;
    KeyboardDefinition layout;
};
