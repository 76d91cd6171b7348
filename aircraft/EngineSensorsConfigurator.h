#pragma once
// The window in which the pilot sets up the 22 engine inputs of one aircraft profile: a button per
// input opens the settings form over the input's section of the aircraft file in memory. The
// setup window's OK saves the changes, its Cancel drops them.
#include <IGUIElement.h>

#include <string>

class Context;
class GUI;
class IniFile;

class EngineSensorsConfigurator : public irr::gui::IGUIElement {
public:
    static constexpr int buttonCount = 22;
    // Builds the window from "media/GUI/engineSensorConfig.gui"; the GUI root owns the element.
    explicit EngineSensorsConfigurator(Context* context);
    ~EngineSensorsConfigurator() override;

    // Opens the window for the profile at index; an index without a profile opens nothing. The
    // file is only remembered: every edit takes the aircraft manager's current file, since the
    // setup window's Cancel replaces it while this window may be open.
    void activate(IniFile* file, int index);
    bool OnEvent(const irr::SEvent& event) override;
    // Opens the settings form of input k (0 to 21).
    void editSensor(unsigned k);

    irr::gui::IGUIElement* getButton(unsigned k) const { return k < buttonCount ? buttons[k] : nullptr; }
    irr::gui::IGUIElement* getCloseButton() const { return closeButton; }
    irr::gui::IGUIElement* getTitle() const { return title; }
    irr::gui::IGUIElement* getWindow() const { return window; }

private:
    Context* context;
    GUI* screen = nullptr;
    irr::gui::IGUIElement* window = nullptr;
    irr::gui::IGUIElement* title = nullptr;
    irr::gui::IGUIElement* headings[3] = {};
    irr::gui::IGUIElement* closeButton = nullptr;
    IniFile* aircraftFile = nullptr;
    int aircraftIndex = -1;
    irr::gui::IGUIElement* buttons[buttonCount] = {};
};
