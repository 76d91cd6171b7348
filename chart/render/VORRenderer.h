#pragma once
// VOR, VOR/DME, VORTAC and TACAN stations: a symbol by kind with the identifier as a label on the
// 2D map, by a layer rule of zoom, airway usage, the map's IFR options and the procedure; a
// floating label in the 3D view; the symbol in sketches; list and title texts.
#include <SColor.h>

#include "chart/IChartElementRenderer.h"

class Context;
class VORElement;
namespace irr {
namespace video {
class ITexture;
class IVideoDriver;
}  // namespace video
}  // namespace irr

class VORRenderer : public IChartElementRenderer {
public:
    struct VORStyle {
        irr::video::SColor symbolTint;
        float symbolScale;
        irr::video::SColor labelTextColor;
        float labelTextScale;
        irr::video::SColor labelBgColor;
        bool labelBoxed;
    };
    // By Style2D.
    static const VORStyle vstyle[3];

    explicit VORRenderer(Context* context);

    // The symbol centred, a tenth of the smaller screen side wide at most, 74 : 64; 1.0.
    float renderSketch(IChartElement* element, irr::core::rect<int> rect) override;
    void render3D(IChartElement* element, Map3D* view, int index) override;
    void render2D(IChartElement* element, Map2D* map, int index, bool rtt, bool selected) override;
    bool isMouseOver2D(Map2D* map, IChartElement* element, int index, const irr::core::vector2d<int>& point) override;
    // Above NDBs and waypoints.
    int getPriority(IChartElement* element) override;
    int getSelectPriority(IChartElement* element) override;
    bool isPotentiallyRenderable(int index, Map2D* map, char* staticData) override;
    bool isPotentiallyRenderable3D(int index, Map3D* view, char* staticData) override;
    // The kind word, ": " and the identifier.
    std::string getSelectionListLabel(IChartElement* element, units::UnitConverter* converter) override;
    // One line: the frequency and the TACAN channel.
    std::vector<std::string> getSelectionListDetails(IChartElement* element, units::UnitConverter* converter,
                                                     bool current) override;
    // Identifier and name; the kind's name with frequency and channel.
    void getTitles(std::wstring& title, std::wstring& subtitle, IChartElement* element,
                   units::UnitConverter* converter) override;

    // The symbol of the station's kind (a plain VOR for a kind outside the four).
    irr::video::ITexture* symbolFor(const VORElement* vor) const;

    int screenWidth = 0;
    int screenHeight = 0;
    Context* context;
    irr::video::IVideoDriver* driver;
    // Null when a picture could not be loaded: then it is not drawn.
    irr::video::ITexture* vorTexture = nullptr;
    irr::video::ITexture* vorDmeTexture = nullptr;
    irr::video::ITexture* vortacTexture = nullptr;
    irr::video::ITexture* tacanTexture = nullptr;
    irr::video::ITexture* selectedTexture = nullptr;
};
