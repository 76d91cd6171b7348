#pragma once
// Draws airports: a symbol with marks and a label on the 2D map, the runways at true scale when
// zoomed in close, the final approach courses towards the next airport of the flight plan, the
// airport diagram of the details panel, textured runways in the 3D view, and the texts of the
// selection list and the long-tap menu.
#include <SColor.h>
#include <dimension2d.h>
#include <irrArray.h>
#include <vector2d.h>

#include <map>
#include <string>
#include <vector>

#include "chart/IChartElement.h"
#include "chart/IChartElementRenderer.h"

class AirportElement;
class Context;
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

class AirportRenderer : public IChartElementRenderer {
public:
    // How an airport that is not drawn as its runways looks on the map; one per 2D chart style.
    class IStyle {
    public:
        virtual ~IStyle() = default;
        // The symbol, its marks and (when firstTime) its label, centred on position (pixels of
        // the pass's frame); size is the symbol's.
        virtual void render2DIcon(Map2D* map, AirportElement* airport, bool highlighted, bool hasWater, bool hasHard,
                                  bool towered, irr::core::dimension2d<int> size, bool firstTime,
                                  irr::core::vector2d<int> position) = 0;
        // Colours of the runway labels; raster: a background chart lies under them.
        virtual irr::video::SColor getRunwayLabelColor(bool raster) const = 0;
        // Points at a colour that lives as long as the program.
        virtual irr::video::SColor* getRunwayLabelBgColor(bool raster) const = 0;
    };

    explicit AirportRenderer(Context* context);
    ~AirportRenderer() override;
    AirportRenderer(const AirportRenderer&) = delete;
    AirportRenderer& operator=(const AirportRenderer&) = delete;

    float renderSketch(IChartElement* element, irr::core::rect<int> area) override;
    void render3D(IChartElement* element, Map3D* view, int index) override;
    void render2D(IChartElement* element, Map2D* map, int index, bool rtt, bool highlighted) override;
    void render2DText(IChartElement* element, Map2D* map, int index, bool rtt, bool highlighted) override;
    bool isMouseOver2D(Map2D* map, IChartElement* element, int index, const irr::core::vector2d<int>& point) override;
    int getPriority(IChartElement* element) override;
    int getSelectPriority(IChartElement* element) override;
    bool isPotentiallyRenderable(int index, Map2D* map, char* staticData) override;
    bool isPotentiallyRenderable3D(int index, Map3D* view, char* staticData) override;
    std::string getSelectionListLabel(IChartElement* element, units::UnitConverter* converter) override;
    std::vector<std::string> getSelectionListDetails(IChartElement* element, units::UnitConverter* converter,
                                                     bool current) override;
    void getTitles(std::wstring& title, std::wstring& subtitle, IChartElement* element,
                   units::UnitConverter* converter) override;

    // Whether the loaded airport is shown on the map; inProcedure: it is part of what the pilot
    // flies to, which shows it whatever the options hide.
    bool shallDrawAirport(bool inProcedure, Map2D* map, AirportElement* airport, int index);
    // The airport's map label (UTF-8): name and identifier when zoomed in, else the identifier.
    static std::string createAirportLabel(AirportElement* airport, Map2D* map);

    // The style of each Style2D value.
    IStyle* getStyle(int style2D) const { return styles[style2D >= 0 && style2D < 3 ? style2D : 0]; }

    Context* context;
    irr::video::IVideoDriver* driver = nullptr;
    irr::scene::ISceneManager* sceneManager = nullptr;
    irr::scene::IMeshSceneNode* airportNode = nullptr;
    irr::scene::IMesh* airportMesh = nullptr;
    irr::video::ITexture* hardSurfaceTexture = nullptr;
    irr::video::ITexture* softSurfaceTexture = nullptr;
    irr::video::ITexture* hardSurfaceToweredTexture = nullptr;
    irr::video::ITexture* softSurfaceToweredTexture = nullptr;
    irr::video::ITexture* privateLabelTexture = nullptr;
    irr::video::ITexture* heliportLabelTexture = nullptr;
    irr::video::ITexture* gliderLabelTexture = nullptr;
    irr::video::ITexture* closedLabelTexture = nullptr;
    irr::video::ITexture* selectedTexture = nullptr;
    irr::video::ITexture* georefTexture = nullptr;
    irr::video::ITexture* lineTexture = nullptr;
    irr::video::ITexture* patternArrowTexture = nullptr;
    irr::video::ITexture* finalLineTexture = nullptr;
    irr::video::ITexture* runwayTextures[36] = {};
    irr::core::dimension2d<int> screenSize;
    double screenDiagonal = 0.0;
    irr::core::array<irr::core::vector2d<irr::f32>> linePoints;
    IStyle* styles[3] = {};

private:
    void renderCenterLines(AirportElement* airport, Map2D* map, bool rtt, bool firstTime, IStyle* style, bool raster);
    void renderDiagramMode(AirportElement* airport, Map2D* map, bool rtt, bool highlighted, bool firstTime,
                           irr::core::vector2d<int> p, int s, bool hasHard, IStyle* style, bool raster);
    void queueWeather(Map2D* map, int index, AirportElement* airport, int s);
    float renderSymbolSketch(AirportElement* airport, irr::core::rect<int> area);
    float renderDiagramSketch(AirportElement* airport, irr::core::rect<int> area);
    bool isProcedureTarget(int index) const;
    bool isInFlightplan(int index) const;
};

// The texture of a file under the program's "media/" folder through the driver's cache; null
// (logged once per name) when it cannot be loaded.
irr::video::ITexture* loadAirportTexture(Context* context, const std::string& name);

// The frequency group that best serves as the airport's contact frequency, or the end of its
// map without groups (tower before information before the airport's own name before radio; then
// the shortest name; then map order).
std::map<std::string, std::vector<Frequency>>::iterator findBestFrequencyForIndication(AirportElement* airport);
// Whether word occurs in text as a whole word (byte-wise; separators are punctuation and blanks).
bool isWordInside(const std::string& text, const std::string& word);
// The colour of a runway line by its surface (water blue, grass green, hard black, else brown).
irr::video::SColor airportSurfaceColour(int surface);
// A frequency group's list as pilots read it: "118.500, 121.750".
std::string formatAirportFrequencies(const std::vector<Frequency>& frequencies);
