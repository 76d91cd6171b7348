#include "AMLGUIElement.h"

const AMLGUIElement::NavButtons AMLGUIElement::defaultNavButtons = {L"<", -1, L">", -1, L"1",  -1,
                                                                    L"-", -1, L"+", -1, 0.05f, -1.0f};

bool AMLGUIElement::setCode(const std::string& codeIn, bool flag) {
    code = codeIn;
    codeFlag = flag;
    return true;
}
