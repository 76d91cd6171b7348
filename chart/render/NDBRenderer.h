#pragma once
// Non-directional beacons: a symbol of the chart style with the identifier as a label on the 2D
// map, by the navaid layer rule (a lower zoom threshold than VORs); a floating label in the 3D
// view; the symbol in sketches; list and title texts.
#include <SColor.h>

#include "chart/IChartElementRenderer.h"

class Context;
namespace irr {
namespace video {
class ITexture;
class IVideoDriver;
}  // namespace video
}  // namespace irr

class NDBRenderer : public IChartElementRenderer {
public:
    struct NDBStyle {
        irr::video::ITexture* symbolTexture = nullptr;  // null when it could not be loaded
        float symbolScale = 1.f;
        irr::video::SColor labelTextColor;
        float labelTextScale = 1.f;
        irr::video::SColor labelBgColor;
        bool labelBoxed = false;
    };

    explicit NDBRenderer(Context* context);

    // The symbol as a square of a tenth of the smaller screen side at most, centred; 1.0.
    float renderSketch(IChartElement* element, irr::core::rect<int> rect) override;
    void render3D(IChartElement* element, Map3D* view, int index) override;
    void render2D(IChartElement* element, Map2D* map, int index, bool rtt, bool selected) override;
    bool isMouseOver2D(Map2D* map, IChartElement* element, int index, const irr::core::vector2d<int>& point) override;
    // Below VORs, above waypoints.
    int getPriority(IChartElement* element) override;
    int getSelectPriority(IChartElement* element) override;
    bool isPotentiallyRenderable(int index, Map2D* map, char* staticData) override;
    bool isPotentiallyRenderable3D(int index, Map3D* view, char* staticData) override;
    // "NDB: " and the identifier.
    std::string getSelectionListLabel(IChartElement* element, units::UnitConverter* converter) override;
    // One line: the frequency in kHz.
    std::vector<std::string> getSelectionListDetails(IChartElement* element, units::UnitConverter* converter,
                                                     bool current) override;
    // Identifier and name; "NDB: " with the frequency.
    void getTitles(std::wstring& title, std::wstring& subtitle, IChartElement* element,
                   units::UnitConverter* converter) override;

    NDBStyle styles[3];
    int screenWidth = 0;
    int screenHeight = 0;
    Context* context;
    irr::video::IVideoDriver* driver;
    irr::video::ITexture* selectedTexture = nullptr;
};
