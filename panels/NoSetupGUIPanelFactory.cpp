#include "panels/NoSetupGUIPanelFactory.h"

#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

#include "core/Context.h"
#include "panels/GaugeDrawing.h"

NoSetupGUIPanelFactory::NoSetupGUIPanelFactory(Context* context, const std::string& previewImagePath,
                                               const std::string& name)
    : IPanelFactory(context), name(name) {
    if (context != nullptr && context->device != nullptr)
        previewTexture = context->device->getVideoDriver()->getTexture(context->getPath(previewImagePath).c_str());
}

void NoSetupGUIPanelFactory::renderPreview(irr::core::rect<int> rect) {
    if (context == nullptr) return;
    const irr::core::vector2d<irr::f32> corner(static_cast<irr::f32>(rect.UpperLeftCorner.X),
                                               static_cast<irr::f32>(rect.UpperLeftCorner.Y));
    const irr::core::dimension2d<irr::f32> size(static_cast<irr::f32>(rect.getWidth()),
                                                static_cast<irr::f32>(rect.getHeight()));
    gauge::drawImage(context->drawer, previewTexture, corner, size, 0.f, irr::core::vector2d<irr::f32>(0.f, 0.f));
}
