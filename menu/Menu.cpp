#include "menu/Menu.h"

#include "core/Context.h"

Menu::Menu(Context* context, bool colouredButtons) : context(context), colouredButtons(colouredButtons) {}

int Menu::getPanelTop() const {
    return context->portrait ? context->recommendedButtonHeight : 0;
}

int Menu::getPanelBottom() const {
    return static_cast<int>(context->screenSize.Height) - context->recommendedButtonHeight;
}
