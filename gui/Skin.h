#pragma once
// The application's GUI skin: three colour modes on top of a wrapped engine skin, named colours,
// sizes that follow the screen, the skin extensions of the layout elements, the nine-slice button
// textures and button styles, and the drawing of engine buttons, panes, windows and ticks in the
// application's look.
#include <EMaterialTypes.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "gui/ButtonStyle.h"
#include "gui/IExtendableSkin.h"

namespace irr {
class IrrlichtDevice;
namespace video {
class ITexture;
class IVideoDriver;
}  // namespace video
}  // namespace irr
class IItemSelectIconSource;

// The sizes that follow a screen of width x height pixels, in pixels.
struct SkinSizes {
    int buttonWidth;
    int buttonHeight;
    int checkBoxWidth;  // also the size of the modern tick
    int tickSize;       // the classic tick, always odd
    int textDistance;   // the engine's horizontal text distance
};
SkinSizes computeSkinSizes(irr::u32 width, irr::u32 height);

// Where an icon of iconSize goes on a button pane: kept in proportion and centred in the pane
// moved in by 4 pixels, or pressed, one pixel further right and down.
irr::core::rect<irr::s32> skinIconRect(const irr::core::rect<irr::s32>& pane,
                                       const irr::core::dimension2d<irr::u32>& iconSize, bool pressed);
// Where the icon goes on a button pane that also shows a text of textSize, which the engine
// centres on the pane: beside the text, on its left, in proportion, as tall as the pane allows
// and no wider than the room left of the text. Empty when that room is too narrow for an icon:
// the text alone says what the button does. Without a text, skinIconRect.
irr::core::rect<irr::s32> skinIconBesideTextRect(const irr::core::rect<irr::s32>& pane,
                                                 const irr::core::dimension2d<irr::u32>& iconSize, bool pressed,
                                                 const irr::core::dimension2d<irr::u32>& textSize);
// How far a window's shadow reaches beyond its right and bottom edges.
int skinWindowShadowDepth(const irr::core::rect<irr::s32>& window, const irr::core::dimension2d<irr::u32>& screen);
// The tint of a nine-slice pane of the style: a disabled pane at rest is darker, a pressed one
// never.
irr::video::SColor skinPaneTint(const ButtonStyle& style, bool enabled, bool pressed);

class Skin : public IExtendableSkin {
public:
    enum Mode : irr::s32 { DARK = 0, LIGHT = 1, MODERN_DARK = 2 };

    // Turns the relative name of an image (such as "media/button.png") into the path to load.
    // Empty: names are loaded as they are.
    using AbsolutePathFunction = std::function<std::string(const std::string&)>;

    // Background colour of each mode, indexed by Mode.
    static const irr::video::SColor bgColor[3];

    // Takes over the caller's reference to the wrapped skin.
    Skin(irr::gui::IGUISkin* parent, irr::IrrlichtDevice* device, Drawer2D* drawer, AbsolutePathFunction absolutePath,
         Skin::Mode mode);
    ~Skin() override;
    Skin(const Skin&) = delete;
    Skin& operator=(const Skin&) = delete;

    // --- modes and colours ---
    void setMode(Skin::Mode mode);
    // By display name, exactly as getModeName gives it; any other name selects Modern Dark.
    void setMode(const std::string& name);
    Skin::Mode getMode() const { return mode; }
    static const std::wstring& getModeName(Skin::Mode mode);

    // The colour with which the screen is cleared.
    irr::video::SColor getBackgroundColor() const;
    // The current mode's three window colours.
    const irr::video::SColor* getWindowColor() const;

    using IExtendableSkin::setColor;
    // Setting the button text colour also recolours every text that follows the standard colour.
    void setColor(irr::gui::EGUI_DEFAULT_COLOR which, irr::video::SColor colour) override;
    // A named colour; an unknown name gives the wrapped skin's "3DHighlight" colour.
    irr::video::SColor getColor(const std::string& name) const;
    void setColor(const std::string& name, irr::video::SColor colour);

    // Puts alpha (0..255) into every colour of the wrapped skin, keeping red, green and blue.
    void setGUITransparency(int alpha);
    // Red, green and blue of every colour become those the wrapped skin had at construction times
    // factor (truncated, low 8 bits: above 1 a channel wraps around); alpha stays.
    void setGUIBrightness(float factor);

    // --- sizes and drawing state ---
    // Recomputes the sizes that follow the screen size.
    void OnScreenChanged();
    // The material under which nine-slice button backgrounds are drawn.
    void setButtonMaterialType(irr::video::E_MATERIAL_TYPE type) { buttonMaterialType = type; }
    irr::video::E_MATERIAL_TYPE getButtonMaterialType() const { return buttonMaterialType; }

    // --- button styles and textures ---
    // Appends an entry (Dark, Light, Modern Dark) and points the name at it; returns its index.
    // An older entry of the same name stays reachable by its index.
    int addButtonStyle(const std::string& name, const std::array<ButtonStyle, 3>& styles);
    int addButtonStyle(const std::string& name, const ButtonStyle& style);
    // Replaces one mode's style of the named entry, or adds an entry with style in all modes.
    int setButtonStyleForMode(const std::string& name, Skin::Mode mode, const ButtonStyle& style);
    // The index of the named entry, or -1. An element whose GUI id is that index takes the style.
    int getButtonStyle(const std::string& name) const;
    // The current mode's style of entry index ("stdNormal" for an index that is no entry).
    const ButtonStyle& getButtonStyle(unsigned int index) const;
    unsigned int getButtonStyleCount() const { return static_cast<unsigned int>(styles.size()); }
    // The named nine-slice texture or null; it stays the skin's.
    ButtonTexture* getButtonTexture(const std::string& name) const;

    // --- drawing ---
    void draw3DButtonPaneStandard(irr::gui::IGUIElement* element, const irr::core::rect<irr::s32>& rect,
                                  const irr::core::rect<irr::s32>* clip = nullptr) override;
    void draw3DButtonPanePressed(irr::gui::IGUIElement* element, const irr::core::rect<irr::s32>& rect,
                                 const irr::core::rect<irr::s32>* clip = nullptr) override;
    void draw3DSunkenPane(irr::gui::IGUIElement* element, irr::video::SColor bgcolor, bool flat, bool fillBackGround,
                          const irr::core::rect<irr::s32>& rect,
                          const irr::core::rect<irr::s32>* clip = nullptr) override;
    irr::core::rect<irr::s32> draw3DWindowBackground(irr::gui::IGUIElement* element, bool drawTitleBar,
                                                     irr::video::SColor titleBarColor,
                                                     const irr::core::rect<irr::s32>& rect,
                                                     const irr::core::rect<irr::s32>* clip = nullptr,
                                                     irr::core::rect<irr::s32>* checkClientArea = nullptr) override;
    void drawIcon(irr::gui::IGUIElement* element, irr::gui::EGUI_DEFAULT_ICON icon,
                  const irr::core::position2di position, irr::u32 starttime = 0, irr::u32 currenttime = 0,
                  bool loop = false, const irr::core::rect<irr::s32>* clip = nullptr) override;
    void draw2DRectangle(irr::gui::IGUIElement* element, const irr::video::SColor& color,
                         const irr::core::rect<irr::s32>& pos,
                         const irr::core::rect<irr::s32>* clip = nullptr) override;
    irr::gui::EGUI_SKIN_TYPE getType() const override { return irr::gui::EGST_UNKNOWN; }
    // The engine's button reads its text colour from the skin right after its pane is drawn; a
    // button whose style has a text colour gets that one in that read.
    irr::video::SColor getColor(irr::gui::EGUI_DEFAULT_COLOR which) const override;

    // A nine-slice button background without an element or style, tinted with colour (null:
    // white).
    // Both button panes: the style of the element's id, at rest or pressed.
    void drawButtonPane(irr::gui::IGUIElement* element, const irr::core::rect<irr::s32>& rect,
                        const irr::core::rect<irr::s32>* clip, bool pressed);
    void drawStandardButton(const irr::core::rect<irr::s32>& rect, const irr::core::rect<irr::s32>* clip, bool pressed,
                            irr::video::SColor* colour);

    // The file browser's icons; owned by the skin.
    IItemSelectIconSource* itemSelectIconSource = nullptr;

private:
    irr::video::ITexture* loadTexture(const std::string& relativePath) const;
    double screenUnit() const;
    void createButtonTextures();
    void createButtonStyles();
    void registerModeExtensions();
    int styleIndexOf(irr::gui::IGUIElement* element) const;
    void drawStyleIcon(const ButtonStyle& style, const irr::core::rect<irr::s32>& area,
                       const irr::core::rect<irr::s32>* clip);
    void drawNineSlice(ButtonTexture* texture, const irr::core::rect<irr::s32>& rect,
                       const irr::core::rect<irr::s32>* clip, const irr::video::SColor* tint, bool buttonMaterial);

    void armButtonText(irr::gui::IGUIElement* element, const ButtonStyle& style);

    AbsolutePathFunction absolutePath;
    irr::video::IVideoDriver* driver = nullptr;
    irr::video::ITexture* tickTexture = nullptr;
    irr::video::ITexture* modernTickTexture = nullptr;
    irr::video::ITexture* buttonImage = nullptr;
    irr::video::ITexture* buttonPressedImage = nullptr;
    std::unordered_map<std::string, int> styleIndex;
    std::vector<std::array<ButtonStyle, 3>> styles;
    std::unordered_map<std::string, std::unique_ptr<ButtonTexture>> buttonTextures;
    std::unordered_map<std::string, irr::video::SColor> namedColors;
    ButtonTexture* bNormal = nullptr;
    ButtonTexture* bPressed = nullptr;
    ButtonTexture* bNormalFlat = nullptr;
    ButtonTexture* sunkenPane = nullptr;
    ButtonTexture* sunkenPaneFlat = nullptr;
    ButtonTexture* sunkenPaneModern = nullptr;
    ButtonTexture* guiRectangle = nullptr;
    ButtonTexture* windowBg = nullptr;
    ButtonTexture* windowBgBright = nullptr;
    ButtonTexture* windowBgRound = nullptr;
    ButtonTexture* windowShadow = nullptr;
    irr::video::E_MATERIAL_TYPE buttonMaterialType = irr::video::EMT_TRANSPARENT_ALPHA_CHANNEL;
    int defaultStyleIndex = -1;
    irr::video::SColor windowColors[9];
    std::vector<irr::video::SColor> baseColors;
    SkinSizes sizes = {};
    Skin::Mode mode = MODERN_DARK;
    // The text colour for the one read by the button whose pane was drawn last.
    mutable bool buttonTextPending = false;
    irr::video::SColor pendingButtonText;
};
