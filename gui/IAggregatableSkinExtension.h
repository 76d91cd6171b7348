#pragma once
// The highlight of active and pressed layout elements. Every extension of the GUI library derives
// from it and files under its name, so an element finds its look by its GUI id alone.
#include <irrTypes.h>
#include <rect.h>

#include <string>

#include "gui/ISkinExtension.h"

namespace irr {
namespace gui {
class IGUIElement;
}
}  // namespace irr
class IExtendableSkin;

// "AggregatableSkin": the one name under which all extensions of this family are registered.
extern const std::string aggregatableSkinExtensionName;

class IAggregatableSkinExtension : public ISkinExtension {
public:
    // skin: the extendable skin the extension draws with, not owned.
    IAggregatableSkinExtension(IExtendableSkin* skin, bool drawHighlight, bool drawPressedHighlight);
    ~IAggregatableSkinExtension() override;

    const std::string& getName() const override;

    // Fills rect (cut by clip) in the skin's highlight colour, if this extension draws highlights.
    virtual void drawHighlight(irr::gui::IGUIElement* element, const irr::core::rect<irr::s32>& rect,
                               const irr::core::rect<irr::s32>* clip);
    // The same in the skin's icon-highlight colour, for a pressed element that is not active.
    virtual void drawPressedHighlight(irr::gui::IGUIElement* element, const irr::core::rect<irr::s32>& rect,
                                      const irr::core::rect<irr::s32>* clip);

protected:
    IExtendableSkin* skin;
    bool highlightOn;
    bool pressedHighlightOn;
};
