#pragma once
// Screens built from ".gui" definitions. Placeholder until the screen builder lands: it builds
// no elements, so getElement finds none and callers take their fallbacks.
#include <IEventReceiver.h>
#include <rect.h>

#include <string>

namespace irr {
namespace gui {
class IGUIElement;
class IGUIEnvironment;
}  // namespace gui
}  // namespace irr
class IniFile;

class GUI {
public:
    GUI(irr::gui::IGUIEnvironment* env, IniFile* definition, irr::core::rect<int> rect, irr::gui::IGUIElement* parent,
        bool keepRatio);
    virtual ~GUI();

    // The element registered under that id, or null.
    virtual irr::gui::IGUIElement* getElement(const std::string& id);
    // Lets the definition's own elements react to a GUI event.
    void Update(const irr::SEvent::SGUIEvent& event);
};

// The largest rectangle of the ratio (width / height) centred in area. A ratio that is not
// positive gives the area itself.
irr::core::rect<int> calcRatioRect(irr::core::rect<int> area, double ratio);

// Adds a window, the largest rectangle of the definition's "Ratio" centred in area, with its
// close button hidden and no title bar. The window belongs to the engine's element tree.
irr::gui::IGUIElement* addWindowForRatio(irr::gui::IGUIEnvironment* env, IniFile* definition, irr::core::rect<int> area,
                                         bool modal, irr::gui::IGUIElement* parent, int id);
