#pragma once
// The AML view. Stand-in until the markup view lands: it keeps the code it was given and the
// navigation-bar settings type, enough for the code that builds pages to be written and tested.
#include <irrTypes.h>

#include <string>

class AMLGUIElement {
public:
    // The navigation bar of a view: one button per non-empty text, left to right.
    struct NavButtons {
        std::wstring backText;  // history back
        irr::s32 backId;
        std::wstring forwardText;  // history forward
        irr::s32 forwardId;
        std::wstring zoomResetText;  // zoom back to 1
        irr::s32 zoomResetId;
        std::wstring zoomOutText;  // zoom divided by 1.1
        irr::s32 zoomOutId;
        std::wstring zoomInText;  // zoom multiplied by 1.1
        irr::s32 zoomInId;
        float barSpace;  // the bar's share of the view's height
        float barId;     // id of the bar's container, a whole number; -1 gives it the view's id
    };
    static const NavButtons defaultNavButtons;

    // Replaces the view's content by the code. The stand-in only stores it and reports success.
    bool setCode(const std::string& code, bool flag);

    const std::string& getCode() const { return code; }
    bool getCodeFlag() const { return codeFlag; }

private:
    std::string code;
    bool codeFlag = false;
};
