#pragma once
// One engine input of the current aircraft profile as a gauge: a 270-degree dial, a bar across
// or up the panel, or plain text, with a scale from a minimum to a maximum and up to five coloured
// ranges. Each frame the panel reads the engine record of the default engine sensor and lets the
// profile's indication of its input turn it into a smoothed value.
#include <SColor.h>

#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "gui/Drawer2D.h"
#include "panels/IPanel.h"
#include "panels/IPanelFactory.h"

namespace irr {
namespace video {
class ITexture;
class IVideoDriver;
}  // namespace video
}  // namespace irr
class Aircraft;
class FlexibleFont;
class Context;
class IEngineSensorIndication;

class EngineIndicator : public IPanel {
public:
    enum Style { ROUND = 0, HORIZONTAL = 1, VERTICAL = 2, TEXT = 3 };
    static const std::map<std::string, Style> string2style;

    struct Range {
        double start = 0.0;
        double end = 0.0;
        bool used = false;
    };
    enum RangeKind { GREEN = 0, FIRST_YELLOW = 1, SECOND_YELLOW = 2, FIRST_RED = 3, SECOND_RED = 4 };
    static constexpr int rangeCount = 5;
    struct Limits {
        double minimum = 0.0;
        double maximum = 4.0;
        Range ranges[rangeCount];
    };
    static const irr::video::SColor arcColors[rangeCount];
    static const char* const limitType2String[rangeCount];
    static const char* const limitType2Name[rangeCount];
    static const float barWidthFactors[rangeCount];
    static const float arcThickness[rangeCount];
    static const irr::video::SColor greyColor;

    EngineIndicator(Context* context, IPanelFactory* factory, const Limits& limits, Style style, int input);
    ~EngineIndicator() override;

    void OnPageChange() override {}
    void render(irr::core::rect<int> rect) override;
    bool processEvent(irr::SEvent event) override { return true; }
    std::string getName() override { return "EngineIndicator"; }

    // The value as the gauge writes it: 2 decimals below 10, 1 below 100, none from 100 (and for
    // a value that is not a number), chosen by the unrounded value.
    static std::wstring valueText(double value);
    // The settings form's spec for the profile (null: inputs "None" only).
    static std::wstring calcGUICode(Aircraft* aircraft);

    // The round style's dial for the first rectangle an indication is drawn in.
    struct Dial {
        irr::core::vector2d<irr::f32> centre;
        irr::f32 radius = 0.f;
        irr::core::rect<int> nameRect, valueRect;
    };
    static Dial dialFor(const irr::core::rect<int>& rect);

    // The least height, in pixels, in which the gauge shows its name and reading at the
    // readable size: two lines of text (for the dial in the half above its centre, for the bar
    // across one line above the bar); 0 without a font.
    int leastHeight() const;
    Style getStyle() const { return style; }

private:
    struct Arcs {
        Drawer2DMeshBuffer* ring = nullptr;
        Drawer2DMeshBuffer* ranges[rangeCount] = {};
        Dial dial;
    };
    void drawFrame(double value, bool valid, IEngineSensorIndication* indication, const irr::core::rect<int>& rect);
    void drawText(double value, IEngineSensorIndication* indication, const irr::core::rect<int>& rect);
    void drawBar(double value, IEngineSensorIndication* indication, const irr::core::rect<int>& rect, bool upright);
    void drawRound(double value, IEngineSensorIndication* indication, const irr::core::rect<int>& rect);
    Arcs& arcsFor(IEngineSensorIndication* indication, const irr::core::rect<int>& rect);
    // The text as large as it fits the box: its lines as given, all on one line, or each word on
    // a line of its own, whichever comes out largest; never below the readable size, standing
    // out of the box into the panel where the box is too small for that (clipped to the panel).
    // slot: which of the fittings kept between frames serves the text (a dial shows two).
    // Returns the rectangles of the shown text's lines on the screen, one a line, from the tops
    // of its capitals to the bottoms of its descenders.
    const std::vector<irr::core::rect<int>>& drawFitted(const std::wstring& text, const irr::core::rect<int>& box,
                                                        const irr::core::rect<int>& panel, int slot = 0);
    // The dial's needle turned to the angle, left out where it would cross one of the texts'
    // lines: it shows from the hub up to the first text it meets and again beyond the last.
    void drawNeedle(const Dial& dial, double angle, const std::vector<irr::core::rect<int>>& name,
                    const std::vector<irr::core::rect<int>>& value);
    // The least height a box as wide as width needs for the text at the readable size, in its
    // best arrangement.
    int readableHeight(const std::wstring& text, int width);
    // The arrangement of the text the box shows largest, in arranged; its scale. Scales above
    // most count as most, so that of the arrangements reaching it the first in the order tried
    // (the lines as given first) is taken.
    float arrange(const std::wstring& text, irr::core::dimension2d<unsigned> box,
                  float most = std::numeric_limits<float>::max());
    // The name, the separator and the value text, in textBuffer.
    const std::wstring& joined(const std::wstring& name, const wchar_t* separator, double value);
    // valueText into out, reusing its storage.
    static void valueTextInto(std::wstring& out, double value);
    // The texts of the frame, kept so that a frame allocates nothing once they have their length.
    std::wstring valueBuffer, textBuffer, arranged, candidate;
    // The last fittings of drawFitted (the arrangement shown, its scale and area), one a slot, and
    // the last answer of readableHeight, with what they were worked out from.
    struct Fitting {
        const FlexibleFont* font = nullptr;
        float readable = -1.f;
        irr::core::rect<int> box, panel;
        std::wstring text;
        float scale = 1.f;
        irr::core::rect<int> area;
        std::vector<irr::core::rect<int>> lines;  // the shown text's lines on the screen
        std::wstring shown;
    } fittings[2];
    struct ReadableHeight {
        const FlexibleFont* font = nullptr;
        float readable = -1.f;
        int width = -1;
        std::wstring text;
        int height = 0;
    } heightOfText;
    // The needle's parts that are shown, as distances from the hub along it (reused every frame).
    std::vector<std::pair<double, double>> needleCovered;

    Context* context;
    irr::video::IVideoDriver* driver;
    Drawer2D* drawer;
    std::map<IEngineSensorIndication*, Arcs> arcs;
    irr::video::ITexture* needle;
    irr::video::ITexture* pointer;
    irr::video::ITexture* line;
    float pointerRatio = 1.f;
    Limits limits;
    Style style;
    int input;
    double screenScale;
};

class EngineIndicatorFactory : public IPanelFactory {
public:
    explicit EngineIndicatorFactory(Context* context) : IPanelFactory(context) {}

    void loadSetupFromIni(IniFile* ini, std::string section) override;
    bool setup(IniFile* ini, std::string section) override;
    IPanel* Create() override;
    std::string getName() override { return "EngineIndicator"; }
    void renderPreview(irr::core::rect<int> rect) override;

    const EngineIndicator::Limits& getLimits() const { return limits; }
    EngineIndicator::Style getStyle() const { return style; }
    int getInput() const { return input; }

private:
    Aircraft* currentAircraft() const;
    EngineIndicator::Limits limits;
    EngineIndicator::Style style = EngineIndicator::ROUND;
    int input = -1;
};
