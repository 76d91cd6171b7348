#include "menu/WipeInput.h"

WipeInput::WipeInput(ICommonAppContext* ctx, irr::video::SColor initialColor, int swipeSensitivity)
    : context(ctx), color(initialColor), sensitivity(swipeSensitivity) {}

void WipeInput::render() {}

bool WipeInput::processEvent(const irr::SEvent& event) {
    return true;
}

void WipeInput::OnSelect() {}

void WipeInput::setColor(irr::video::SColor newColor) {
    color = newColor;
}

void WipeInput::OnDeSelect() {}

bool WipeInput::isPreferredInput(int editBoxId) {
    return editBoxId == -1 || editBoxId == -2 || editBoxId == -3 || editBoxId == -6;
}
