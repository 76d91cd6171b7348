#pragma once
// The factory base of panel kinds without settings: nothing to load, a setup that is always
// confirmed, and a preview image stretched over the preview rectangle. Subclasses create the
// panel.
#include <string>

#include "panels/IPanelFactory.h"

namespace irr {
namespace video {
class ITexture;
}
}  // namespace irr

class NoSetupGUIPanelFactory : public IPanelFactory {
public:
    // The preview image path is resolved through the context and loaded by the video driver,
    // whose texture cache owns it.
    NoSetupGUIPanelFactory(Context* context, const std::string& previewImagePath, const std::string& name);

    void loadSetupFromIni(IniFile* ini, std::string section) override {}
    bool setup(IniFile* ini, std::string section) override { return true; }
    std::string getName() override { return name; }
    void renderPreview(irr::core::rect<int> rect) override;

protected:
    std::string name;
    irr::video::ITexture* previewTexture = nullptr;
};
