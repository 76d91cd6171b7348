#pragma once
// Points of interest (countries, cities, islands, seas, peaks, lakes ...) on the 2D map: per kind
// a small coloured symbol and the name as a label below the point, each kind from its own zoom
// level on, switched in groups by the map's options. Never in the 3D view.
#include <SColor.h>
#include <dimension2d.h>

#include <string>
#include <vector>

#include "chart/IChartElementRenderer.h"

class Context;
class Drawer2D;
namespace irr {
namespace video {
class ITexture;
class IVideoDriver;
}  // namespace video
}  // namespace irr

class POIRenderer : public IChartElementRenderer {
public:
    // One kind's look in one style.
    struct POIStyle {
        irr::video::ITexture* symbolTexture;  // null: the kind has no symbol
        irr::video::SColor symbolColor;       // drawer colour while the symbol is drawn
        float labelFactor;                    // passed with labels that carry an elevation
        irr::video::SColor labelTextColor;
    };
    static constexpr int typeCount = 25;

    explicit POIRenderer(Context* context);
    ~POIRenderer() override = default;
    POIRenderer(const POIRenderer&) = delete;
    POIRenderer& operator=(const POIRenderer&) = delete;

    float renderSketch(IChartElement* element, irr::core::rect<int> rect) override;
    void render3D(IChartElement* /*element*/, Map3D* /*view*/, int /*index*/) override {}
    void render2D(IChartElement* element, Map2D* map, int index, bool rtt, bool highlight) override;
    bool isMouseOver2D(Map2D* map, IChartElement* element, int index, const irr::core::vector2d<int>& point) override;
    int getPriority(IChartElement* element) override;
    int getSelectPriority(IChartElement* element) override;
    bool isPotentiallyRenderable(int index, Map2D* map, char* staticData) override;
    bool isPotentiallyRenderable3D(int /*index*/, Map3D* /*view*/, char* /*staticData*/) override { return false; }
    std::string getSelectionListLabel(IChartElement* element, units::UnitConverter* converter) override;

    // A long name laid out for a map label: broken at a blank, tab, line feed, "-" or "_" near its
    // 14th character, or cut with two full stops.
    static std::wstring layoutName(std::wstring name);

    irr::video::ITexture* poiTexture = nullptr;
    irr::video::ITexture* icaoPoiTexture = nullptr;
    // Indexed by the 2D style, then by the kind.
    std::vector<POIStyle> styles[3];

private:
    const POIStyle& styleOf(int type) const;

    Context* context;
    irr::video::IVideoDriver* driver = nullptr;
    Drawer2D* drawer = nullptr;
    irr::core::dimension2d<int> screenSize;
};
