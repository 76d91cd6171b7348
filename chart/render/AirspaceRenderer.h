#pragma once
// Draws airspaces: on the 2D map a textured band along the outline (with a translucent fill for
// the ground-based classes that need one), a white glow around the selected one and a frequency
// or transponder label; the hit test, the details sketch, the side-view cross-section and the
// texts of the selection list. The look of every class comes from three style tables, one per
// 2D chart style, built once from the screen size at start-up.
#include <SColor.h>
#include <irrArray.h>
#include <vector2d.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "chart/IChartElementRenderer.h"

class AirspaceElement;
class Context;
namespace irr {
namespace video {
class ITexture;
class IVideoDriver;
}  // namespace video
}  // namespace irr

class AirspaceRenderer : public IChartElementRenderer {
public:
    // How one airspace class looks.
    struct Style {
        struct ClassStyle {
            irr::video::ITexture* texture = nullptr;  // of the outline band
            irr::video::SColor color;                 // band; side view: label and base of the fill
            float textureRepeat = 1.f;
            float width = 1.f;             // of the band, pixels
            bool continuousBand = true;    // one strip round the corners, else one quad per edge
            bool fillGroundBased = false;  // surface-based airspaces: translucent fill, centred band
            irr::video::SColor fillColor;
            bool fillSideView = false;
        };
        std::unordered_map<std::string, ClassStyle> classes;
    };

    explicit AirspaceRenderer(Context* context);
    ~AirspaceRenderer() override;
    AirspaceRenderer(const AirspaceRenderer&) = delete;
    AirspaceRenderer& operator=(const AirspaceRenderer&) = delete;

    // The class name, always NaN (the sketch has no distance scale).
    float renderSketch(IChartElement* element, irr::core::rect<int> rect) override;
    void render3D(IChartElement* element, Map3D* view, int index) override;
    void render2D(IChartElement* element, Map2D* map, int index, bool rtt, bool highlight) override;
    bool isMouseOver2D(Map2D* map, IChartElement* element, int index, const irr::core::vector2d<int>& point) override;
    int getPriority(IChartElement* element) override;
    int getSelectPriority(IChartElement* element) override;
    void OnPreRender2D() override;
    bool isPotentiallyRenderable(int index, Map2D* map, char* staticData) override;
    bool isPotentiallyRenderable3D(int index, Map3D* view, char* staticData) override;
    std::string getSelectionListLabel(IChartElement* element, units::UnitConverter* converter) override;
    std::vector<std::string> getSelectionListDetails(IChartElement* element, units::UnitConverter* converter,
                                                     bool current) override;
    void getTitles(std::wstring& title, std::wstring& subtitle, IChartElement* element,
                   units::UnitConverter* converter) override;

    // The style entry of the element in the current 2D style.
    Style::ClassStyle& getStyle(AirspaceElement* element);
    // Whether the loaded element is shown on this map (options, zoom, blacklist).
    bool isEnabled2D(AirspaceElement* element, Map2D* map);
    // The side view's cross-section between screen columns x0 and x1: tops and bottoms are the
    // screen y of the upper and lower limit, equally spaced along that span.
    void renderSide(IChartElement* element, int x0, int x1, const irr::core::array<int>& tops,
                    const irr::core::array<int>& bottoms) override;

    const Style& getStyleTable(Style2D style) const { return styles[style]; }
    float getScreenScale() const { return static_cast<float>(screenScale); }

    // The classes in drawing order, highest first, and their ranks (the first one 32).
    static const std::vector<std::string> classPriorities;
    static const std::unordered_map<std::string, unsigned>& classPriorityMap();

private:
    bool isIrrelevant(const std::string& name) const;
    void projectVertices(AirspaceElement* element, Map2D* map, bool rtt);
    float textureScale(const Style::ClassStyle& style) const;

    uint32_t screenWidth = 0;
    uint32_t screenHeight = 0;
    double screenScale = 0.0;
    Context* context;
    irr::video::IVideoDriver* driver = nullptr;
    irr::video::ITexture* dashed = nullptr;
    irr::video::ITexture* dashedStrong = nullptr;
    irr::video::ITexture* white = nullptr;
    irr::video::ITexture* glow = nullptr;
    irr::video::ITexture* line = nullptr;
    irr::video::ITexture* icaoCD = nullptr;
    irr::video::ITexture* lineDashed = nullptr;
    irr::video::ITexture* noShadeDashed = nullptr;
    irr::video::ITexture* icaoRA = nullptr;
    irr::video::ITexture* icaoTMZ = nullptr;
    // Airspaces already drawn in this pass (one airspace sits in several area leaves).
    std::unordered_set<int> drawnIndices;
    irr::core::array<irr::core::vector2d<irr::f32>> screenPoints;
    irr::core::array<irr::core::vector2d<irr::f32>> sidePoints;
    Style styles[3];
};
