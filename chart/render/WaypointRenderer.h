#pragma once
// Waypoints: IFR fixes and visual reporting points. On the 2D map a fix or reporting-point symbol
// with the identifier as a label, by layer rules of zoom, usage, the map's IFR options and the
// current procedure; a floating label in the 3D view; the symbol in sketches.
#include <SColor.h>

#include "chart/IChartElementRenderer.h"

class Context;
namespace irr {
namespace video {
class ITexture;
class IVideoDriver;
}  // namespace video
}  // namespace irr

class WaypointRenderer : public IChartElementRenderer {
public:
    struct WaypointStyle {
        irr::video::ITexture* waypointTexture = nullptr;        // a fix
        irr::video::ITexture* reportingPointTexture = nullptr;  // a reporting point
        float symbolScale = 1.f;
        irr::video::SColor waypointLabelColor;
        irr::video::SColor reportingPointLabelColor;
        float labelTextScale = 1.f;
        irr::video::SColor labelBgColor;
        bool labelBoxed = false;
    };

    explicit WaypointRenderer(Context* context);

    // The symbol as a square of a tenth of the smaller screen side at most, centred; 1.0.
    float renderSketch(IChartElement* element, irr::core::rect<int> rect) override;
    void render3D(IChartElement* element, Map3D* view, int index) override;
    void render2D(IChartElement* element, Map2D* map, int index, bool rtt, bool selected) override;
    bool isMouseOver2D(Map2D* map, IChartElement* element, int index, const irr::core::vector2d<int>& point) override;
    // Below NDBs and VORs.
    int getPriority(IChartElement* element) override;
    // Points that are not public come after the other navigation points.
    int getSelectPriority(IChartElement* element) override;
    bool isPotentiallyRenderable(int index, Map2D* map, char* staticData) override;
    bool isPotentiallyRenderable3D(int index, Map3D* view, char* staticData) override;
    // "WPT: " and the identifier.
    std::string getSelectionListLabel(IChartElement* element, units::UnitConverter* converter) override;
    // The identifier, and "Waypoint".
    void getTitles(std::wstring& title, std::wstring& subtitle, IChartElement* element,
                   units::UnitConverter* converter) override;

    // The 2D layer rule. index decides the user-made case (negative: always shown), elementIndex
    // the procedure-target test; the renderer passes the element's id for both.
    bool shallDrawWaypoint(int index, Context* context, Map2D* map, int elementIndex, bool isReportingPoint,
                           bool usedByAirways, bool lowAltUsage, bool highAltUsage, bool isPublic);
    // The 3D layer rule.
    bool hlp_isRenderable3D(Map3D* view, bool isProcedureTarget, bool isPublic, bool usedByAirways, bool lowAltUsage,
                            bool highAltUsage, bool isReportingPoint);

    WaypointStyle styles[3];
    int screenWidth = 0;
    int screenHeight = 0;
    Context* context;
    irr::video::IVideoDriver* driver;
    // Null when a picture could not be loaded: then it is not drawn.
    irr::video::ITexture* selectedTexture = nullptr;
};
