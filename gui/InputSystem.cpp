#include "InputSystem.h"

#include <cstdlib>

#include "IInput.h"
#include "IniFile.h"
#include "TouchKeyboard.h"

namespace {
// The low 8 bits of the leading decimal integer of the text; 0 when there is none.
irr::u32 colourByte(const std::string& text) {
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    return static_cast<irr::u32>(static_cast<unsigned long long>(value) & 0xFFu);
}
}  // namespace

InputSystem::InputSystem(ICommonAppContext* context, const std::vector<KeyboardDefinition>& layouts,
                         const std::string& /*changeButtonIcon*/, const std::vector<IInput*>& extraInputs,
                         bool /*platformInputPreferred*/)
    : color(0xFFFFFFFF) {
    for (const KeyboardDefinition& layout : layouts) {
        inputs.push_back(new TouchKeyboard(context, irr::video::SColor(0xA000FF00), layout));
    }
    for (IInput* input : extraInputs) {
        if (input) inputs.push_back(input);
    }
    setColor(color);
}

InputSystem::~InputSystem() {
    for (IInput* input : inputs) delete input;
}

bool InputSystem::OnEvent(const irr::SEvent&) {
    return false;
}

void InputSystem::render() {}

void InputSystem::setColor(irr::video::SColor newColor) {
    color = newColor;
    for (IInput* input : inputs) input->setColor(color);
}

void InputSystem::loadInputSettingsFromIni(IniFile* ini) {
    if (!ini) return;
    const irr::u32 blue = colourByte(ini->get("", "inputColor.B"));
    const irr::u32 green = colourByte(ini->get("", "inputColor.G"));
    const irr::u32 red = colourByte(ini->get("", "inputColor.R"));
    const irr::u32 alpha = colourByte(ini->get("", "inputColor.A"));
    setColor(irr::video::SColor(alpha, red, green, blue));
}
