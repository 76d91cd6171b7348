#include "panels/IPanel.h"

#include "panels/IPanelFactory.h"

void IPanel::renderPreview(irr::core::rect<int> rect) {
    if (factory != nullptr) factory->renderPreview(rect, this);
}

bool IPanel::renderOnTop(int pass, const irr::core::rect<int>& rect) {
    return true;
}
