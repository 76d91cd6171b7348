#pragma once
// What a settings form asks of the program around it: the ids that choose the skin's looks for
// its buttons and layout parts, the colour picker's background and the reaction to "Help".
namespace irr {
namespace video {
class ITexture;
}
}  // namespace irr

class IIniEditorCustomization {
public:
    virtual int getCancelButtonId() = 0;
    virtual int getOkButtonId() = 0;
    virtual void OnHelpButtonPressed(const char* helpFile) = 0;
    // Shown under the picker's swatch so that transparency can be seen.
    virtual irr::video::ITexture* getAlphaBackground() = 0;
    // A plain white texture for users of the interface; the form itself does not use it.
    virtual irr::video::ITexture* getWhiteBackground() = 0;
    // Id of the list and of the outer layout.
    virtual int getAggregationID() = 0;
    // Id of the per-row layouts (label with widget).
    virtual int getInvisibleAggregationID() = 0;
    // Id of the blank spacers.
    virtual int getAggregatableID() = 0;
    virtual int getScrollBarID() = 0;

protected:
    // Not deleted through this interface.
    ~IIniEditorCustomization() = default;
};
