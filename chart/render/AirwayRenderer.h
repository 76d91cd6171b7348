#pragma once
// Airway segments on the 2D map: a textured line coloured by the airway's designator, with the
// map's direction arrow on one-way segments, shown with the IFR layer the segment belongs to;
// hit along the line; a short line through the centre of a sketch. Not shown in the 3D view.
#include <SColor.h>

#include <unordered_set>

#include "chart/IChartElementRenderer.h"

class Context;
namespace irr {
namespace video {
class ITexture;
class IVideoDriver;
}  // namespace video
}  // namespace irr

class AirwayRenderer : public IChartElementRenderer {
public:
    explicit AirwayRenderer(Context* context);

    // The segment's course as a line through the centre, pixels per metre of the drawing; NaN
    // for a segment without length, which has no scale.
    float renderSketch(IChartElement* element, irr::core::rect<int> rect) override;
    void render3D(IChartElement* element, Map3D* view, int index) override;
    void render2D(IChartElement* element, Map2D* map, int index, bool rtt, bool selected) override;
    bool isMouseOver2D(Map2D* map, IChartElement* element, int index, const irr::core::vector2d<int>& point) override;
    // Below all airspaces.
    int getPriority(IChartElement* element) override;
    int getSelectPriority(IChartElement* element) override;
    // Forgets the segments drawn in the previous pass.
    void OnPreRender2D() override;
    bool isPotentiallyRenderable(int index, Map2D* map, char* staticData) override;
    bool isPotentiallyRenderable3D(int index, Map3D* view, char* staticData) override;
    // The airway's name, and "Airway".
    void getTitles(std::wstring& title, std::wstring& subtitle, IChartElement* element,
                   units::UnitConverter* converter) override;

    // The display rule for explicit usage flags: zoomed in to 30 at most, the map's airways on,
    // and the segment in a chosen IFR layer.
    bool hlp_isRenderable(Map2D* map, bool low, bool high);
    // The colour of an airway by the first letter of its designator.
    static irr::video::SColor airwayColour(const std::string& name);
    // The line width in pixels, from the screen width.
    int lineWidth() const;

    int screenWidth = 0;
    int screenHeight = 0;
    Context* context;
    irr::video::IVideoDriver* driver;
    // Null when a picture could not be loaded: then what it draws is skipped.
    irr::video::ITexture* glowTexture = nullptr;
    irr::video::ITexture* airwayTexture = nullptr;
    irr::video::ITexture* oneDirTexture = nullptr;
    // The segments drawn in the current 2D pass: a segment in several render-target tiles, or in
    // several area leaves, is drawn once.
    std::unordered_set<int> drawnIndices;
};
