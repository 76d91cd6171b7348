#pragma once
// The user's marks on the 2D map: a flag with the mark's name beside it while the map's "marks"
// option is on. Marks are not shown in the 3D view.
#include "chart/IChartElementRenderer.h"

class Context;
namespace irr {
namespace video {
class ITexture;
class IVideoDriver;
}  // namespace video
}  // namespace irr

class MarkRenderer : public IChartElementRenderer {
public:
    explicit MarkRenderer(Context* context);

    // The flag as a square of a tenth of the smaller screen side at most, centred; 1.0.
    float renderSketch(IChartElement* element, irr::core::rect<int> rect) override;
    void render3D(IChartElement* element, Map3D* view, int index) override;
    void render2D(IChartElement* element, Map2D* map, int index, bool rtt, bool selected) override;
    bool isMouseOver2D(Map2D* map, IChartElement* element, int index, const irr::core::vector2d<int>& point) override;
    // Above airways and airspaces.
    int getPriority(IChartElement* element) override;
    int getSelectPriority(IChartElement* element) override;
    bool isPotentiallyRenderable(int index, Map2D* map, char* staticData) override;
    bool isPotentiallyRenderable3D(int index, Map3D* view, char* staticData) override;

    int screenWidth = 0;
    int screenHeight = 0;
    Context* context;
    irr::video::IVideoDriver* driver;
    // Null when the picture could not be loaded: then it is not drawn.
    irr::video::ITexture* flagTexture = nullptr;
    irr::video::ITexture* selectedTexture = nullptr;
};
