#include "gui/IAggregatableSkinExtension.h"

#include <IGUISkin.h>

#include "gui/IExtendableSkin.h"

using namespace irr;

const std::string aggregatableSkinExtensionName = "AggregatableSkin";

IAggregatableSkinExtension::IAggregatableSkinExtension(IExtendableSkin* extendableSkin, bool drawHighlight,
                                                       bool drawPressedHighlight)
    : skin(extendableSkin), highlightOn(drawHighlight), pressedHighlightOn(drawPressedHighlight) {}

IAggregatableSkinExtension::~IAggregatableSkinExtension() = default;

const std::string& IAggregatableSkinExtension::getName() const {
    return aggregatableSkinExtensionName;
}

// Both highlights go through the skin's own rectangle drawing, so the application skin's rounded
// look applies.
void IAggregatableSkinExtension::drawHighlight(gui::IGUIElement* element, const core::rect<s32>& rect,
                                               const core::rect<s32>* clip) {
    if (!highlightOn || !skin) return;
    skin->draw2DRectangle(element, skin->getColor(gui::EGDC_HIGH_LIGHT), rect, clip);
}

void IAggregatableSkinExtension::drawPressedHighlight(gui::IGUIElement* element, const core::rect<s32>& rect,
                                                      const core::rect<s32>* clip) {
    if (!pressedHighlightOn || !skin) return;
    skin->draw2DRectangle(element, skin->getColor(gui::EGDC_ICON_HIGH_LIGHT), rect, clip);
}
