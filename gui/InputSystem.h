#pragma once
// The text-input manager: the on-screen keyboards and the other input methods, chosen by the
// kind of the focused edit box. Placeholder until the input layer lands: it owns its methods
// and passes them the input colour, but shows none of them yet.
#include <IEventReceiver.h>
#include <SColor.h>

#include <string>
#include <vector>

#include "KeyboardDefinition.h"

class ICommonAppContext;
class IInput;
class IniFile;

// Edit-box kinds, given to edit boxes as their engine ids; the input method shown for a focused
// edit box is chosen by its id.
constexpr int INT_EDIT = -1;
constexpr int DOUBLE_EDIT = -2;
constexpr int STRING_EDIT = -3;
constexpr int NO_EDIT = -4;
constexpr int MULTILINE_STRING_EDIT = -5;
constexpr int DESTINATION_EDIT = -6;
constexpr int TERMINAL_EDIT = -7;

class InputSystem : public irr::IEventReceiver {
public:
    // One on-screen keyboard per layout plus the given input methods, which it takes over.
    // changeButtonIcon is the relative path of the icon of the key that steps to the next method.
    InputSystem(ICommonAppContext* context, const std::vector<KeyboardDefinition>& layouts,
                const std::string& changeButtonIcon, const std::vector<IInput*>& inputs, bool platformInputPreferred);
    ~InputSystem() override;

    bool OnEvent(const irr::SEvent& event) override;

    // Draws the shown input method over everything else; once per frame after the GUI.
    void render();

    // Stores the colour and passes it to every input method.
    void setColor(irr::video::SColor color);
    irr::video::SColor getColor() const { return color; }

    // Reads the input colour from the section-less keys "inputColor.R", ".G", ".B", ".A"
    // (decimal; a missing or unreadable one counts as 0) and passes it on like setColor.
    void loadInputSettingsFromIni(IniFile* ini);

private:
    std::vector<IInput*> inputs;
    irr::video::SColor color;
};
