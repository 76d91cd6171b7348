#pragma once
// Swipe character input for short identifiers and numbers on a touch screen. For now it only
// claims the edit boxes it serves and keeps its colour; the strip and its keys grow here later.
#include <SColor.h>

#include "gui/IInput.h"

class ICommonAppContext;

class WipeInput : public IInput {
public:
    WipeInput(ICommonAppContext* context, irr::video::SColor color, int sensitivity);

    void render() override;
    bool processEvent(const irr::SEvent& event) override;
    void OnSelect() override;
    void setColor(irr::video::SColor newColor) override;
    void OnDeSelect() override;
    // Integer, decimal, text and destination fields.
    bool isPreferredInput(int editBoxId) override;

private:
    [[maybe_unused]] ICommonAppContext* context;
    irr::video::SColor color;
    [[maybe_unused]] int sensitivity;
};
