// The skin's nine-slice button textures and its table of button styles.
#include <iterator>
#include <utility>

#include "gui/Skin.h"

using namespace irr;

namespace {
struct TextureRow {
    const char* name;
    const char* file;
    float cornerShare;
    float maxCornerShare;
};

// The textures the skin draws with itself come first; the others are for the panels that draw
// labels and frames on their own.
const TextureRow drawnBySkin[] = {
    {"bNormal", "media/button_normal_bright.png", 0.164f, 0.164f},
    {"bPressed", "media/button_normal_pressed_bright.png", 0.164f, 0.164f},
    {"bNormalFlat", "media/button_normal_flat.png", 0.164f, 0.164f},
    {"sunkenPane", "media/sunkenPaneBg.png", 0.33f, 0.01f},
    {"guiRectangle", "media/guiRectangle.png", 0.4f, 0.015f},
    {"sunkenPaneFlat", "media/sunkenPaneFlat.png", 0.33f, 0.01f},
    {"sunkenPaneModern", "media/sunkenPaneModern.png", 0.24f, 0.01f},
    {"windowBg", "media/windowBg.png", 0.4f, 0.1f},
    {"windowBgBright", "media/windowBgBright.png", 0.4f, 0.1f},
    {"windowBgRound", "media/windowBgRound.png", 0.12f, 0.025f},
    {"windowShadow", "media/windowShadow.png", 0.4f, 0.1f},
};
const TextureRow drawnByOthers[] = {
    {"pfdRect", "media/pfdRect.png", 0.3f, 0.05f},     {"pfdLabel", "media/pfdLabel.png", 0.3f, 0.05f},
    {"pfdLabel2", "media/pfdLabel2.png", 0.3f, 0.05f}, {"labelBg", "media/labelBg.png", 0.3f, 0.05f},
    {"label3DBg", "media/label3DBg.png", 0.1f, 0.05f}, {"drawing", "media/drawing.png", 0.22f, 0.05f},
};

// Four equal corner colours.
struct Corners {
    video::SColor c[4];
    explicit Corners(u32 all) : c{all, all, all, all} {}
    Corners(u32 upperLeft, u32 upperRight, u32 lowerLeft, u32 lowerRight)
        : c{upperLeft, upperRight, lowerLeft, lowerRight} {}
};
}  // namespace

void Skin::createButtonTextures() {
    ButtonTexture** direct[] = {&bNormal,        &bPressed,       &bNormalFlat,      &sunkenPane,
                                &guiRectangle,   &sunkenPaneFlat, &sunkenPaneModern, &windowBg,
                                &windowBgBright, &windowBgRound,  &windowShadow};
    ButtonTexture* created[std::size(drawnBySkin)];
    for (size_t i = 0; i < std::size(drawnBySkin); ++i) {
        const TextureRow& row = drawnBySkin[i];
        const std::string path = absolutePath ? absolutePath(row.file) : std::string(row.file);
        created[i] = new ButtonTexture(driver, drawer, path, row.cornerShare, row.maxCornerShare);
        *direct[i] = created[i];
    }
    for (size_t i = 0; i < std::size(drawnBySkin); ++i) buttonTextures[drawnBySkin[i].name].reset(created[i]);
    for (const TextureRow& row : drawnByOthers) {
        const std::string path = absolutePath ? absolutePath(row.file) : std::string(row.file);
        buttonTextures[row.name].reset(new ButtonTexture(driver, drawer, path, row.cornerShare, row.maxCornerShare));
    }
}

void Skin::createButtonStyles() {
    using S = ButtonStyle;
    const video::SColor black(0xFF000000), white(0xFFFFFFFF);
    auto nine = [](u32 colour, video::ITexture* icon = nullptr, const video::SColor* text = nullptr,
                   float rotation = 0.f) {
        const Corners corners(colour);
        return S(S::NINE_SLICE, corners.c, icon, text, rotation);
    };
    auto stretched = [](const Corners& corners, const video::SColor* text, video::ITexture* icon = nullptr) {
        return S(S::STRETCHED, corners.c, icon, text, 0.f);
    };
    auto icon = [this](const char* file) { return loadTexture(std::string("media/") + file); };

    addButtonStyle("blueVis", {nine(0xFF48A4FF, nullptr, &black), nine(0xFFDAE6FB), nine(0xFF48A4FF, nullptr, &black)});
    addButtonStyle("blueRow", stretched(Corners(0xFFFFFFFF, 0xFF6464FF, 0xFF6464FF, 0xFFFFFFFF), &black));
    addButtonStyle("blueNormal", nine(0xFF388FFF));

    // Map buttons: a transparent pane, so only the icon shows.
    const char* const mapButtons[][2] = {
        {"mapmenu", "mapmenu.png"},
        {"mapsettings", "mapsettings.png"},
        {"maphelp", "maphelp.png"},
        {"mapadd", "mapadd.png"},
        {"mapclose", "mapclose.png"},
        {"mapdirect", "mapdirect.png"},
        {"mapinfo", "mapinfo.png"},
        {"mapprocedure", "mapprocedure.png"},
        {"mapcenter", "centerbutton.png"},
        {"mapsub", "mapsub.png"},
        {"mapalt", "mapalt.png"},
        {"mapextend", "mapextend.png"},
        {"mapfullscreen", "mapfullscreen.png"},
        {"mapbutton", "mapbutton.png"},
    };
    const video::SColor mapButtonText(0xFF434343);
    for (const auto& button : mapButtons) {
        const bool hasText = std::string(button[0]) == "mapbutton";
        addButtonStyle(button[0], nine(0x00000000, icon(button[1]), hasText ? &mapButtonText : nullptr));
    }

    addButtonStyle("confirmation", {nine(0xFF388FFF), nine(0xFF7AB4FF), nine(0xFF9AB7D8)});
    addButtonStyle("greenNormal", {nine(0xFF5CB700), nine(0xFF83FF05), nine(0xFF5CB700)});
    addButtonStyle("greenRow", stretched(Corners(0xFFFFFFFF, 0xFF00FF00, 0xFF00FF00, 0xFFFFFFFF), &black));
    addButtonStyle("redNormal", {nine(0xFFFF2D1C), nine(0xFFFF7166), nine(0xFFFF2D1C)});
    addButtonStyle("cancellation", {nine(0xFFFF2D1C), nine(0xFFFF7166), nine(0xFFCB3F57)});
    addButtonStyle("redRow", stretched(Corners(0xFFFFFFFF, 0xFFFF2D1C, 0xFFFF2D1C, 0xFFFFFFFF), &black));

    // "yellowVis" and "yellowRow" come twice; the later pair takes the names.
    const std::pair<const char*, u32> colourPairs[] = {
        {"yellow", 0xFFE3E336}, {"magenta", 0xFFFF00FF}, {"brown", 0xFFAF9240},
        {"yellow", 0xFFFFFF00}, {"orange", 0xFFFF8000},
    };
    for (const auto& [name, colour] : colourPairs) {
        addButtonStyle(std::string(name) + "Vis", nine(colour, nullptr, &black));
        addButtonStyle(std::string(name) + "Row", stretched(Corners(0xFFFFFFFF, colour, colour, 0xFFFFFFFF), &black));
    }

    addButtonStyle("cyanVis", nine(0xFF00FFFF, nullptr, &black));
    addButtonStyle("cyanRow", stretched(Corners(0xFF00FFFF), &black));
    addButtonStyle("greyRow", stretched(Corners(0xFFFFFFFF), &black));
    addButtonStyle("greyVis", {nine(0xFF808080, nullptr, &white), nine(0xFFC8C8C8), nine(0xFF808080, nullptr, &white)});
    addButtonStyle("stdVis", {nine(0xFF40607D, nullptr, &white), nine(0xFFFFFFFF), nine(0xFF40607D, nullptr, &white)});
    const Corners rowGradient(0xFF434343, 0xFF434343, 0xFF3C3C3C, 0xFF3C3C3C);
    addButtonStyle("stdRow", {stretched(Corners(0xFF2A4053), &white), stretched(Corners(0xFF2A4053), &white),
                              S(S::GRADIENT, rowGradient.c, nullptr, &white, 0.f)});
    addButtonStyle("lightNormal", nine(0xFFFFFFFF));
    defaultStyleIndex = addButtonStyle("stdNormal", {nine(0xFF606060), nine(0xFFFFFFFF), nine(0xFF606060)});
    // Like "stdNormal", with an icon in every mode.
    auto standardWithIcons = [&](video::ITexture* darkAndLight, video::ITexture* modernDark) {
        return std::array<ButtonStyle, 3>{nine(0xFF606060, darkAndLight), nine(0xFFFFFFFF, darkAndLight),
                                          nine(0xFF606060, modernDark)};
    };
    addButtonStyle("menuNormal", standardWithIcons(icon("menu.png"), icon("menu_white.png")));

    const std::pair<const char*, float> arrows[] = {{"u", 0.f}, {"d", 180.f}, {"l", -90.f}, {"r", 90.f}};
    for (const auto& [letter, rotation] : arrows) {
        addButtonStyle(std::string(letter) + letter, nine(0xFF606060, icon("uu.png"), nullptr, rotation));
        addButtonStyle(letter, nine(0xFF606060, icon("u.png"), nullptr, rotation));
    }

    const char* const menuIcons[][3] = {
        {"sensorsNormal", "sensorsIcon.png", "sensorsIconFlat.png"},
        {"gearNormal", "gearIcon.png", "gearIconFlat.png"},
        {"altimeterNormal", "altimeterIcon.png", "altimeterIconFlat.png"},
        {"weatherNormal", "weatherIcon.png", "weatherIconFlat.png"},
        {"downloadChartNormal", "downloadChartIcon.png", "downloadChartIconFlat.png"},
        {"syncNormal", "syncIcon.png", "syncIconFlat.png"},
        {"logbookNormal", "logbook.png", "logbookFlat.png"},
        {"helpNormal", "helpIcon.png", "helpIconFlat.png"},
    };
    for (const auto& row : menuIcons) {
        video::ITexture* raised = icon(row[1]);
        addButtonStyle(row[0], {nine(0xFF606060, raised), nine(0xFFFFFFFF, raised), nine(0x00FFFFFF, icon(row[2]))});
    }

    const char* const iconButtons[][2] = {
        {"eyeNormal", "eyeIcon.png"},         {"eyeCrossedNormal", "eyeIconCrossed.png"},
        {"upNormal", "procArrowUp.png"},      {"downNormal", "procArrowDown.png"},
        {"roll_leftNormal", "roll_left.png"}, {"roll_rightNormal", "roll_right.png"},
        {"yaw_leftNormal", "yaw_left.png"},   {"yaw_rightNormal", "yaw_right.png"},
        {"pitch_upNormal", "pitch_up.png"},   {"pitch_downNormal", "pitch_down.png"},
    };
    for (const auto& row : iconButtons) {
        video::ITexture* picture = icon(row[1]);
        addButtonStyle(row[0], standardWithIcons(picture, picture));
    }

    const char* const procedureButtons[][3] = {
        {"directNormal", "direct.png", "direct_white.png"},
        {"procNormal", "proc.png", "proc_white.png"},
        {"direct2Normal", "direct2.png", "direct2_white.png"},
        {"proc2Normal", "proc2.png", "proc2_white.png"},
    };
    for (const auto& row : procedureButtons) addButtonStyle(row[0], nine(0xFFFF00FF, icon(row[1])));
    addButtonStyle("intermediateNormal", nine(0xFFFF00FF, nullptr, &black));
    for (const auto& row : procedureButtons) setButtonStyleForMode(row[0], MODERN_DARK, nine(0xFFA243CA, icon(row[2])));
    setButtonStyleForMode("intermediateNormal", MODERN_DARK, nine(0xFFA243CA));

    const Corners procedureRow(0xFFFFFFFF, 0xFFA243CA, 0xFFA243CA, 0xFFFFFFFF);
    addButtonStyle("directRow", stretched(procedureRow, nullptr, icon("direct.png")));
    addButtonStyle("procRow", stretched(procedureRow, nullptr, icon("proc.png")));
    auto standardRow = [&](video::ITexture* darkAndLight, video::ITexture* modernDark) {
        return std::array<ButtonStyle, 3>{stretched(Corners(0xFFA9A9A9), nullptr, darkAndLight),
                                          stretched(Corners(0xFFA9A9A9), nullptr, darkAndLight),
                                          S(S::GRADIENT, rowGradient.c, modernDark, nullptr, 0.f)};
    };
    addButtonStyle("procStdRow", standardRow(icon("proc.png"), icon("proc_white.png")));
    addButtonStyle("menuRow",
                   stretched(Corners(0xFFA9A9A9, 0xFFAF9240, 0xFFAF9240, 0xFFA9A9A9), nullptr, icon("menu.png")));
    addButtonStyle("menuStdRow", standardRow(icon("menu.png"), icon("menu_white.png")));
    addButtonStyle("binTransparent", nine(0x80808080, icon("bin.png"), &white));
    addButtonStyle("renameTransparent", nine(0x80808080, icon("rename.png"), &white));
}

int Skin::addButtonStyle(const std::string& name, const std::array<ButtonStyle, 3>& modeStyles) {
    styles.push_back(modeStyles);
    const int index = static_cast<int>(styles.size()) - 1;
    styleIndex[name] = index;
    return index;
}

int Skin::addButtonStyle(const std::string& name, const ButtonStyle& style) {
    return addButtonStyle(name, std::array<ButtonStyle, 3>{style, style, style});
}

int Skin::setButtonStyleForMode(const std::string& name, Skin::Mode forMode, const ButtonStyle& style) {
    const auto found = styleIndex.find(name);
    if (found == styleIndex.end()) return addButtonStyle(name, style);
    if (forMode >= DARK && forMode <= MODERN_DARK) styles[found->second][forMode] = style;
    return found->second;
}

int Skin::getButtonStyle(const std::string& name) const {
    const auto found = styleIndex.find(name);
    return found != styleIndex.end() ? found->second : -1;
}

const ButtonStyle& Skin::getButtonStyle(unsigned int index) const {
    static const ButtonStyle plain;
    if (index >= styles.size()) {
        if (defaultStyleIndex < 0 || static_cast<size_t>(defaultStyleIndex) >= styles.size()) return plain;
        index = static_cast<unsigned int>(defaultStyleIndex);
    }
    return styles[index][mode];
}

ButtonTexture* Skin::getButtonTexture(const std::string& name) const {
    const auto found = buttonTextures.find(name);
    return found != buttonTextures.end() ? found->second.get() : nullptr;
}
