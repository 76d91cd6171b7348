#pragma once
// A one-click sensor setup preset, shown as a tile of the sensor preset chooser. The chooser
// lists the name, icon and description; choosing the tile calls OnConfigChosen, and a true result
// makes the chooser save the settings and close.
#include <string>

class IniFile;
namespace irr {
namespace video {
class ITexture;
}
}  // namespace irr

class IConfigOverride {
public:
    virtual ~IConfigOverride() = default;

    // The tile label; may hold line breaks.
    virtual std::wstring getName() = 0;
    // The tile icon, owned by the video driver's texture cache; null lets the chooser use its own
    // gear icon.
    virtual irr::video::ITexture* getIcon() { return nullptr; }
    // The web page of the preset's product; only offered when isApplicableWebsiteURL says so.
    virtual std::string getWebsiteURL() { return std::string(); }
    virtual bool isApplicableWebsiteURL() { return false; }
    // Caption of the details box's web-page button.
    virtual std::wstring getWebsiteButtonLabel() { return L"Website"; }
    // The text of the details box.
    virtual std::wstring getDescription() { return L"No description available."; }
    // Rewrites the sensor entries of config. True: config is final and the chooser saves it;
    // false: the user abandoned a dialog of the preset (the chooser stays open, nothing saved).
    virtual bool OnConfigChosen(IniFile* config) {
        (void)config;
        return true;
    }
};
