#pragma once
// Obstacles, shown relative to the own altitude: on the 2D map a symbol (two narrow ones side by
// side for a group) tinted from red to green by the clearance above the top, and only while that
// clearance is at most 1100 ft unless low obstacles are asked for; in the 3D view a textured,
// tinted mesh standing at the obstacle with its true height; in sketches the symbol. Since the
// look depends on the own altitude, it tells the map when an altitude change makes its drawn
// tiles stale. Obstacles have no map label.
#include <SColor.h>
#include <dimension2d.h>

#include <unordered_set>

#include "chart/IChartElementRenderer.h"

class Context;
class ObstructionElement;
namespace irr {
namespace scene {
class IMesh;
class IMeshSceneNode;
class ISceneManager;
}  // namespace scene
namespace video {
class ITexture;
class IVideoDriver;
}  // namespace video
}  // namespace irr

class ObstructionRenderer : public IChartElementRenderer {
public:
    explicit ObstructionRenderer(Context* context);
    ~ObstructionRenderer() override;
    ObstructionRenderer(const ObstructionRenderer&) = delete;
    ObstructionRenderer& operator=(const ObstructionRenderer&) = delete;

    float renderSketch(IChartElement* element, irr::core::rect<int> rect) override;
    void render3D(IChartElement* element, Map3D* view, int index) override;
    void render2D(IChartElement* element, Map2D* map, int index, bool rtt, bool highlight) override;
    bool isMouseOver2D(Map2D* map, IChartElement* element, int index, const irr::core::vector2d<int>& point) override;
    int getPriority(IChartElement* element) override;
    int getSelectPriority(IChartElement* element) override;
    void OnPreRender2D() override {}
    void OnPostPriority2D(Map2D* /*map*/, int /*priority*/) override {}
    bool will2DMapChange(Map2D* map, IChartElement* element, double drawnAltitude, double currentAltitude) override;
    bool may2DMapPotentiallyChange(Map2D* map, char* staticData, double drawnAltitude,
                                   double currentAltitude) override;
    bool isPotentiallyRenderable(int index, Map2D* map, char* staticData) override;
    bool isPotentiallyRenderable3D(int index, Map3D* view, char* staticData) override;
    std::string getSelectionListLabel(IChartElement* element, units::UnitConverter* converter) override;
    void getTitles(std::wstring& title, std::wstring& subtitle, IChartElement* element,
                   units::UnitConverter* converter) override;

    // The clearance colour: red up to 76.5 m above the top (and below it), through yellow at
    // 137.5 m to green from 229 m on; opaque, no blue.
    static irr::video::SColor calcColor(double clearanceMetres);
    // Ambient, diffuse, emissive and specular colour of every material of the 3D node.
    void setColor3D(irr::video::SColor colour);

    // The 2D symbol's textures, the selection ring and the 3D node (null where a file could not
    // be loaded: that drawing is then skipped).
    irr::video::ITexture* highObstacleTexture = nullptr;
    irr::video::ITexture* lowObstacleTexture = nullptr;
    irr::video::ITexture* selectedTexture = nullptr;
    irr::scene::IMeshSceneNode* obstacleNode = nullptr;

private:
    // The symbol of an obstacle of that height above ground.
    irr::video::ITexture* symbolFor(const ObstructionElement* obstacle) const;

    Context* context;
    irr::video::IVideoDriver* driver = nullptr;
    irr::scene::ISceneManager* sceneManager = nullptr;
    irr::core::dimension2d<int> screenSize;
    irr::scene::IMesh* obstacleMesh = nullptr;
    // Obstacles too low to draw that were already reported on the console.
    std::unordered_set<int> reportedSmallObstacles;
};
