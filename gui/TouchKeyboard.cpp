#include "TouchKeyboard.h"

TouchKeyboard::TouchKeyboard(ICommonAppContext*, irr::video::SColor colorIn, const KeyboardDefinition& layoutIn)
    : color(colorIn), layout(layoutIn) {}

bool TouchKeyboard::isPreferredInput(int editBoxId) {
    return layout.preferredEditBoxIds.count(editBoxId) != 0;
}
