// The chart contents drawn a time slice per frame into a grid of render targets around the view,
// the grid drawn onto the screen, and the same element pass drawn straight onto the screen when
// there are no render targets (direct mode).
#include <ITexture.h>
#include <IVideoDriver.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "chart/IChart.h"
#include "chart/IChartElement.h"
#include "chart/IChartElementRenderer.h"
#include "chart/area/AreaTree.h"
#include "common/mathUtils.h"
#include "common/timing.h"
#include "core/Context.h"
#include "core/Logger.h"
#include "gui/Drawer2D.h"
#include "map2d/Map2D.h"
#include "map2d/Map2DInternal.h"
#include "panels/PanelManager.h"
#include "panels/TargetCopy.h"

using namespace map2d_internal;

namespace {

// Renderers are looked up by type numbers 0 to 9. The loops below skip a number for which the
// lookup returns null, so the numbers need not all be in use.
constexpr int kRendererCount = 10;

// The map's own manager takes precedence over the context's. The result may be null, and the
// functions here that use it test for that before calling it.
PanelManager* managerOf(Map2D* map) {
    if (map->panelManager != nullptr) return map->panelManager;
    return map->context != nullptr ? map->context->panelManager : nullptr;
}

// Latitudes are kept one degree short of the poles: 93.5 becomes 89 and -90 becomes -89.
double clampLatitude(double v) { return std::max(-89.0, std::min(89.0, v)); }

// The element pass filters its textures trilinearly and with anisotropy 16 (continueRender). The
// drawer is shared by everything the program draws; left so, it would filter every later image
// that way, on every page, once a map had drawn a pass. The drawer gets back the filtering it
// had before the slice.
class DrawerFilteringKept {
public:
    // The state is read from texture layer 0 of the drawer's material. With a null drawer the
    // guard does nothing, neither here nor at its end.
    explicit DrawerFilteringKept(Drawer2D* drawer) : drawer(drawer) {
        if (drawer == nullptr) return;
        const irr::video::SMaterialLayer& layer = drawer->getMaterial().TextureLayer[0];
        bilinear = layer.BilinearFilter;
        trilinear = layer.TrilinearFilter;
        anisotropic = layer.AnisotropicFilter;
    }
    ~DrawerFilteringKept() {
        if (drawer != nullptr) drawer->setFiltering(bilinear, trilinear, anisotropic);
    }
    // A copy would put the filtering back a second time, at the end of its own scope and possibly
    // over a setting made since.
    DrawerFilteringKept(const DrawerFilteringKept&) = delete;
    DrawerFilteringKept& operator=(const DrawerFilteringKept&) = delete;

private:
    Drawer2D* drawer;
    bool bilinear = true;
    bool trilinear = true;
    irr::s32 anisotropic = 0;
};

}  // namespace

// ---- The hold-off and the slices ----

bool Map2D::plainFilterAtOwnSize = true;

double Map2D::restartHoldOff() const {
    // Both comparisons are strict, so ratios of exactly 3 and exactly 100 get the middle value:
    // 150 gives 0.35, 100 gives 0.25 and 2.9 gives -1.
    if (currentDegAreaOverScreenArea > 100.0) return 0.35;
    if (currentDegAreaOverScreenArea < 3.0) return -1.0;
    return 0.25;
}

double Map2D::sliceBudget(int framesSinceRestart) {
    // The budget is in seconds and grows by 0.004 per frame up to a ceiling: 0.03 at frame 0, 0.07
    // at frame 10, 0.15 from frame 30 on. The value at frame 0 is also what renderIntoRTTs gives
    // its first slice.
    return std::min(0.15, 0.03 + framesSinceRestart * 0.12 / 30.0);
}

// ---- The grid ----

int Map2D::calcRTTSize(int screenWidth, int screenHeight, unsigned maxTextureWidth, unsigned maxTextureHeight) {
    if (screenWidth <= 0 || screenHeight <= 0) return 0;
    const double W = screenWidth, H = screenHeight;
    const int d = static_cast<int>(std::sqrt(W * W + H * H));
    // This is the smallest power of two greater than the whole-pixel diagonal d. A screen of 1920
    // by 1080 has d = 2202, which rounds down to 2048 and doubles to 4096. The added 0.5 keeps the
    // cast from losing one if pow lands just under the whole number.
    const int a = 2 * static_cast<int>(std::pow(2.0, std::floor(std::log2(static_cast<double>(d)))) + 0.5);
    const double m = 2.0 * std::max(W, H);
    const double p = std::floor(std::log2(m));
    const int lo = static_cast<int>(std::pow(2.0, p) + 0.5);
    const int hi = static_cast<int>(std::pow(2.0, p + 1.0) + 0.5);
    // The second candidate is the power of two nearest to twice the longer side, a tie going to
    // the higher one. It wins on long, narrow screens: 1600 by 100 has a = 2048, but m = 3200 lies
    // nearer to 4096 than to 2048, so the size is 4096.
    int size = std::max(a, (m - lo < hi - m) ? lo : hi);
    // The driver's largest texture, rounded down to a power of two (no limit when unknown).
    const auto limit = [](unsigned edge) {
        return static_cast<int>(std::pow(2.0, std::floor(std::log2(static_cast<double>(edge)))) + 0.5);
    };
    // A limit of 5000 counts as 4096. Since both sides of the minimum are powers of two, the size
    // stays one. Zero is skipped because its logarithm has no finite value.
    if (maxTextureHeight > 0) size = std::min(size, limit(maxTextureHeight));
    if (maxTextureWidth > 0) size = std::min(size, limit(maxTextureWidth));
    return size;
}

void Map2D::calcRTTGrid(int panelWidth, int panelHeight, int size, int& columns, int& rows) {
    columns = rows = 1;
    if (size <= 0) return;
    const double w = panelWidth, h = panelHeight;
    // Each direction gets about twice the panel, rounded to the nearest whole number of targets
    // and at least one. A panel of 1920 by 1080 with targets of 2048 gives 1.875, so 2 columns,
    // and 1.05, so 1 row.
    columns = std::max(1, static_cast<int>(2.0 * w / size + 0.5));
    rows = std::max(1, static_cast<int>(2.0 * h / size + 0.5));
    // Enough targets to cover the panel turned about its centre with the own ship moved down.
    const int z = static_cast<int>(std::ceil((0.25 * h + std::sqrt(w * w + h * h)) / size) + 0.5);
    // The turned panel needs the same reach in both directions, so z applies to columns and rows
    // alike. In the same example z is 2472.9 / 2048 rounded up, which is 2, and the grid grows
    // from 2 by 1 to 2 by 2.
    columns = std::max(columns, z);
    rows = std::max(rows, z);
}

// Gives back the old grid, sizes a new one and requests its targets, all or none. Nothing is drawn
// here: the new targets have no defined chart contents until renderIntoRTTs runs, which
// redrawRequested asks for at the end.
void Map2D::createRTTs() {
    PanelManager* manager = managerOf(this);
    // Each target goes back under the page it was requested for, so that a page change in
    // between cannot leave it held in the pool.
    for (auto& row : rttTiles)
        for (irr::video::ITexture* texture : row)
            if (manager != nullptr && texture != nullptr) manager->removeRequest(texture, this, rttPage);
    rttTiles.clear();
    // The page is remembered with the targets because the release above, on the next call, must
    // name the page of the request and not the page current by then.
    rttPage = manager != nullptr ? manager->getCurrentPage() : 0;

    irr::core::dimension2du maxTexture(0, 0);
    if (driver != nullptr) maxTexture = driver->getMaxTextureSize();
    // The size of a target follows from the whole screen, the number of targets from this map's
    // own viewport. A change of either therefore calls for a new grid.
    rttSize = calcRTTSize(screenWidth, screenHeight, maxTexture.Width, maxTexture.Height);
    logLine("rttSize: " + std::to_string(rttSize));
    calcRTTGrid(viewportWidth, viewportHeight, rttSize, rttColumns, rttRows);

    // The first refused request clears this flag and ends both loops. The rows gathered so far may
    // then be short or empty, and they are released below.
    bool complete = manager != nullptr && rttSize > 0;
    for (int r = 0; r < rttRows && complete; ++r) {
        rttTiles.emplace_back();
        for (int c = 0; c < rttColumns && complete; ++c) {
            irr::video::ITexture* texture = manager->requestRTT(this, rttPage, rttSize);
            if (texture == nullptr)
                complete = false;
            else
                rttTiles.back().push_back(texture);
        }
    }
    // The coverage takes exactly the shape of rttTiles, so one row and column index serves both.
    // Any change to the shape of one must be made to the other.
    rttCoverage.assign(rttTiles.size(), std::vector<RTTCoverage>());
    for (size_t r = 0; r < rttTiles.size(); ++r) rttCoverage[r].resize(rttTiles[r].size());
    if (!complete) {
        // Without every target the grid would show holes: draw the chart directly from now on.
        for (auto& row : rttTiles)
            for (irr::video::ITexture* texture : row)
                if (manager != nullptr) manager->removeRequest(texture, this, rttPage);
        rttTiles.clear();
        rttCoverage.clear();
        useRTT = false;
        // The flag keeps the message to a single line in the log even if later calls fail as well.
        if (!rttShortageLogged) {
            rttShortageLogged = true;
            logLine("Map: no render target of " + std::to_string(rttSize) +
                    " pixels available; the chart is drawn directly in every frame");
        }
    }
    redrawRequested = true;
    // The counter goes up wherever the targets, their contents or the knowledge of their coverage
    // may have changed, so equal values mean that none of the functions here has touched them in
    // between.
    ++rttContent;
}

// Returns null for a cell outside the grid, and also once the coverage has been cleared for direct
// mode. Callers take null as "nothing known" and go on. The pointer lasts until createRTTs
// rebuilds the vectors.
RTTCoverage* Map2D::coverageOf(int row, int column) {
    if (row < 0 || column < 0 || static_cast<size_t>(row) >= rttCoverage.size()) return nullptr;
    std::vector<RTTCoverage>& cells = rttCoverage[static_cast<size_t>(row)];
    return static_cast<size_t>(column) < cells.size() ? &cells[static_cast<size_t>(column)] : nullptr;
}

// Must run while the finished target is still bound and before prepareRender empties the queue,
// since both are read here. On a crowded target or a failed read it returns without setting
// measured, and the target is then drawn without being cut to parts.
void Map2D::measureCoverage(RTTCoverage* coverage) {
    if (coverage == nullptr) return;
    size_t filed = 0;
    for (const auto& priority : renderQueue) filed += priority.second.size();
    if (filed > rttcoverage::maxMeasuredElements) return;
    std::vector<unsigned char> texels;
    if (!rttcoverage::readBoundTarget(driver, rttSize, texels)) return;
    // Looks at the fourth byte of each four-byte texel, hence the offset 3 and the step 4.
    coverage->parts = rttcoverage::coveredParts(texels.data() + 3, rttSize, 4);
    coverage->measured = true;
}

// Drops what is known of each target's coverage without touching its pixels. The cost is that
// drawRTTGrid can no longer leave out empty parts until the targets are measured again.
void Map2D::forgetCoverage() {
    ++rttContent;
    for (auto& row : rttCoverage)
        for (RTTCoverage& coverage : row) coverage.forget();
}

// Starts a new pass: fixes the geographic frame of the grid, clears the targets and draws the
// first slice. The frame stays fixed for the whole pass, so that targets drawn in later frames
// join the earlier ones without a seam even if the view moves meanwhile.
void Map2D::renderIntoRTTs() {
    ++rttContent;
    handledIndices.clear();
    redrawRequested = false;
    if (viewportWidth <= 0 || viewportHeight <= 0 || rttSize <= 0) return;
    // These two calls come first because the spans and view edges read below belong to the present
    // view only after them.
    calculateResolutionParameters();
    calculateViewPortParameters();
    lonPerPixel = lonSpan / viewportWidth;
    latPerPixel = latSpan / viewportHeight;
    // The grid is centred on the view. Two columns of 2048 over a viewport of 1920 leave 2176
    // pixels to spare, so the grid starts 1088 pixels west of the view. Angle180 brings a result
    // beyond the date line back into range.
    gridWest = Angle180(viewWest - (static_cast<double>(rttSize) * rttColumns - viewportWidth) * 0.5 * lonPerPixel);
    gridNorth =
        clampLatitude(viewNorth + (static_cast<double>(rttSize) * rttRows - viewportHeight) * 0.5 * latPerPixel);
    gridEast = Angle180(rttColumns * static_cast<double>(rttSize) * lonPerPixel + gridWest);
    // Measured from the clamped north edge, so near the pole the grid moves as a whole and keeps
    // its scale.
    gridSouth = gridNorth - static_cast<double>(rttSize) * rttRows * latPerPixel;
    rttLonSpan = lonPerPixel * rttSize;
    rttLatSpan = rttSize * latPerPixel;

    // This hook runs once per grid pass, unlike OnPreRender2D, which prepareRender calls again for
    // each target.
    for (int t = 0; t < kRendererCount; ++t)
        if (IChartElementRenderer* r = renderers != nullptr ? findChartElementRenderer(renderers, t) : nullptr)
            r->OnPreRTTRender2D();

    if (driver != nullptr) {
        const irr::core::rect<irr::s32> viewport = driver->getViewPort();
        // All targets are cleared at once and up front, because the slices bind them without
        // clearing. A target whose turn has not come is thus transparent (alpha 0) and does not
        // show the previous pass at the wrong place.
        for (auto& row : rttTiles)
            for (irr::video::ITexture* texture : row)
                if (texture != nullptr) driver->setRenderTarget(texture, true, false, irr::video::SColor(0x00c0c0c0));
        driver->setRenderTarget(nullptr, false, false, irr::video::SColor(0));
        driver->setViewPort(viewport);
        // A cleared target holds nothing, so it can be skipped when the grid is drawn until its
        // turn comes in the pass.
        for (auto& row : rttCoverage)
            for (RTTCoverage& coverage : row) coverage.setEmpty();
    }
    currentRow = currentColumn = 0;
    newCell = true;
    passComplete = false;
    continueRTTRender(0.03);
}

// Goes on with the pass where the last slice stopped. The place is kept in currentRow,
// currentColumn, newCell and the cursors of continueRender, so none of these may be changed
// between slices except to start a new pass.
void Map2D::continueRTTRender(double budget) {
    ++rttContent;
    if (rttTiles.empty() || rttSize <= 0) {
        passComplete = true;
        return;
    }
    const DrawerFilteringKept filtering(drawer);
    double start = getSecs();
    irr::core::rect<irr::s32> viewport;
    if (driver != nullptr) viewport = driver->getViewPort();
    double remaining = budget;
    while (currentRow < rttRows) {
        // Time is checked before a target is begun, and inside a target by continueRender, so a
        // slice may run over its budget by the work between two checks.
        if (getSecs() - start > remaining) break;
        const double size = rttSize;
        rttWest = Angle180(currentColumn * size * lonPerPixel + gridWest);
        rttNorth = gridNorth - size * currentRow * latPerPixel;
        rttEast = Angle180((currentColumn + 1) * size * lonPerPixel + gridWest);
        rttSouth = gridNorth - (currentRow + 1) * size * latPerPixel;
        if (rttNorth > 89.0) {
            rttSouth -= rttNorth - 89.0;
            rttNorth = 89.0;
        }
        // A box reaching past the southern limit is moved north whole, so its height stays the
        // same: -75 to -95 becomes -69 to -89.
        if (rttSouth < -89.0) {
            rttNorth += -89.0 - rttSouth;
            rttSouth = -89.0;
        }
        // The query reaches symbolRadius pixels beyond the target on each side. An element just
        // outside still draws the part of its symbol that lies inside; otherwise symbols would be
        // cut off at the seams between targets.
        rttQueryWest = Angle180(rttWest - symbolRadius * lonPerPixel);
        rttQueryNorth = clampLatitude(rttNorth + symbolRadius * latPerPixel);
        rttQuerySouth = clampLatitude(rttSouth - symbolRadius * latPerPixel);
        rttQueryEast = Angle180(rttEast + symbolRadius * lonPerPixel);

        irr::video::ITexture* texture = rttTiles[static_cast<size_t>(currentRow)][static_cast<size_t>(currentColumn)];
        if (driver != nullptr) {
            // The second argument is false so that the target keeps what earlier slices have drawn
            // into it.
            driver->setRenderTarget(texture, false, false, irr::video::SColor(0xff000000));
            driver->setViewPort(irr::core::rect<irr::s32>(0, 0, rttSize, rttSize));
        }
        // Preparing resets the queue and the cursors, so it may happen once per target. Doing it
        // in each slice would begin the target anew every time, and a crowded one might never be
        // finished.
        if (newCell) {
            prepareRender(true);
            newCell = false;
        }
        RTTCoverage* coverage = coverageOf(currentRow, currentColumn);
        // Comes before any drawing: a target still marked as empty would be left out by
        // drawRTTGrid although it now holds elements.
        if (coverage != nullptr) coverage->forget();
        if (options.chartElements && currentDegAreaOverScreenArea <= maxDegAreaOverScreenArea) {
            const double before = getSecs();
            const bool done = continueRender(true, remaining);
            // The time spent in continueRender is taken off the remaining budget here, and the
            // clock is restarted below so that it is not counted twice.
            remaining -= getSecs() - before;
            // The cell position and newCell stay as they are, so the next slice binds the same
            // target and resumes it. The closing hooks and the procedures wait until its elements
            // are complete.
            if (!done) break;  // the target goes on in the next slice
            start = getSecs();
        }
        for (int t = 0; t < kRendererCount; ++t)
            if (IChartElementRenderer* r = renderers != nullptr ? findChartElementRenderer(renderers, t) : nullptr)
                r->OnPostRender2D();
        drawAllProcedures(true, 0);
        measureCoverage(coverage);
        // Clearing the list invalidates the cursor into it, so the cursor is set again at once.
        areaList.clear();
        areaCursor = areaList.end();
        newCell = true;
        // Targets are filled row by row: with two columns the order is (0,0), (0,1), (1,0), (1,1).
        if (++currentColumn >= rttColumns) {
            currentColumn = 0;
            ++currentRow;
        }
    }
    // After the last target the position returns to the first one. A further call would draw over
    // the finished targets without clearing them, so callers have to look at passComplete.
    if (currentRow >= rttRows) {
        currentRow = 0;
        passComplete = true;
    }
    if (driver != nullptr) {
        driver->setRenderTarget(nullptr, false, false, irr::video::SColor(0));
        driver->setViewPort(viewport);
    }
}

// Projects the geographic corners of the last pass with the view of this moment. The grid
// therefore follows a pan or zoom at once, before its contents are redrawn. With corners at X
// -1088 and 3008 and two columns, each target is 2048 pixels wide.
Map2D::GridPlacement Map2D::gridPlacementNow() {
    GridPlacement placement;
    const irr::core::vector2d<irr::f32> p1 = calcScreenCoordinatesf32(gridEast, gridSouth, false);
    placement.corner = calcScreenCoordinatesf32(gridWest, gridNorth, false);
    if (rttColumns > 0) placement.width = (p1.X - placement.corner.X) / rttColumns;
    if (rttRows > 0) placement.height = (p1.Y - placement.corner.Y) / rttRows;
    return placement;
}

void Map2D::drawRTTs() {
    if (drawer == nullptr || rttTiles.empty() || rttColumns <= 0 || rttRows <= 0) return;
    drawRTTGrid(gridPlacementNow(), irr::core::position2d<int>(viewportX, viewportY), nullptr);
}

// The placement is relative to the viewport, while origin and limit count the pixels of the
// surface drawn into. With mirrored set the picture goes upside down onto that surface, and limit
// is compared after the flip, so it must be given in flipped rows.
void Map2D::drawRTTGrid(const GridPlacement& placement, irr::core::position2d<int> origin,
                        const irr::core::rect<int>* limit, bool mirrored) {
    if (drawer == nullptr || rttTiles.empty() || rttColumns <= 0 || rttRows <= 0) return;
    const irr::core::vector2d<irr::f32> p0 = placement.corner;
    const irr::f32 width = placement.width;
    const irr::f32 height = placement.height;
    PanelManager* manager = managerOf(this);
    const bool mirror = manager != nullptr && manager->shallMirrorRTTsVertically();
    if (mirror) drawer->setMirroring(false, true);
    const irr::video::E_MATERIAL_TYPE material = drawer->getMaterialType();
    if (translucent) {
        drawer->setMaterialType(static_cast<irr::video::E_MATERIAL_TYPE>(materialVertexAlpha));
        // The opacity goes into the top byte and white into the rest, so the texture's colours are
        // kept: an alpha of 128 gives 0x80ffffff.
        drawer->setColor(irr::video::SColor((static_cast<irr::u32>(translucentAlpha) << 24) | 0xffffffu));
    }
    const double w = viewportWidth, h = viewportHeight;
    const double t = topTrack / degreesPerRadian;
    // A target is drawn only inside the parts that hold anything (see RTTCoverage.h) while it
    // lands at about its own size with the whole texture upright on it; stretched far during a
    // zoom, the filter could reach beyond the parts' margin.
    const irr::f32 scale = rttSize > 0 ? width / static_cast<irr::f32>(rttSize) : 0.f;
    const irr::f32 scaleY = rttSize > 0 ? height / static_cast<irr::f32>(rttSize) : 0.f;
    // The targets are filtered as the pass that drew them filters its images. At their own size
    // (the map not being zoomed) one texel lands on one pixel, and the trilinear and anisotropic
    // filters sample a target without mip levels as the bilinear one does, for several times
    // its price on a software rasteriser: then the bilinear filter alone.
    const DrawerFilteringKept filtering(drawer);
    // Within one percent counts as own size: for a target of 2048 pixels, a drawn width or height
    // between about 2028 and 2068.
    const bool ownSize = std::fabs(scale - 1.f) < 0.01f && std::fabs(scaleY - 1.f) < 0.01f;
    if (ownSize && plainFilterAtOwnSize)
        drawer->setFiltering(true, false, 0);
    else
        drawer->setFiltering(true, true, 16);
    static const irr::core::vector2d<irr::f32> upright[4] = {{0.f, 0.f}, {1.f, 0.f}, {0.f, 1.f}, {1.f, 1.f}};
    const irr::core::vector2d<irr::f32>* coords = drawer->getTextureCoordinates();
    // screenBoxesOf turns texels into pixels by scaling from the upper left corner. That holds
    // only with the texture coordinates in their plain order, so other coordinates or a mirroring
    // drawer rule out cutting.
    const bool mayCut = !mirror && scale >= 0.5f && scale <= 2.f && scaleY >= 0.5f && scaleY <= 2.f &&
                        std::equal(coords, coords + 4, upright);
    std::unique_ptr<targetcopy::ScreenScissor> scissor;
    const int rows = driver != nullptr ? static_cast<int>(driver->getCurrentRenderTargetSize().Height) : 0;
    // Upside down: a rectangle of the view lands on the rows mirrored about the target's middle.
    const auto placed = [&](irr::core::rect<int> box) {
        // The two edges change places so that the upper one stays above the lower: on a surface of
        // 1000 rows, rows 100 to 300 become 700 to 900.
        if (mirrored) box = irr::core::rect<int>(box.UpperLeftCorner.X, rows - box.LowerRightCorner.Y,
                                                 box.LowerRightCorner.X, rows - box.UpperLeftCorner.Y);
        return box;
    };
    // The pixels drawn into: the panel's, or fewer.
    irr::core::rect<int> panel = placed(
        irr::core::rect<int>(origin.X, origin.Y, origin.X + viewportWidth, origin.Y + viewportHeight));
    if (limit != nullptr) {
        panel.clipAgainst(*limit);
        if (panel.getWidth() <= 0 || panel.getHeight() <= 0) return;
        scissor = std::make_unique<targetcopy::ScreenScissor>(driver);
        // Without the scissor test the limit cannot be kept.
        if (!scissor->ok()) return;
    }
    for (int r = 0; r < rttRows && r < static_cast<int>(rttTiles.size()); ++r) {
        for (int c = 0; c < rttColumns && c < static_cast<int>(rttTiles[static_cast<size_t>(r)].size()); ++c) {
            irr::video::ITexture* texture = rttTiles[static_cast<size_t>(r)][static_cast<size_t>(c)];
            if (texture == nullptr) continue;
            irr::core::vector2d<irr::f32> p(p0.X + c * width, p0.Y + r * height);
            irr::f32 rotation = 0.f;
            if (viewMode == TRACK_UP) {
                const double x = p.X - w / 2, y = p.Y - h / 2;
                // The target's corner is turned about the view's centre and then moved down by a
                // quarter of the height. In a view of 1000 by 800 with the track at 90 degrees,
                // the point (500, 300), 100 above the centre, lands at (400, 600): 100 to the left
                // and 200 down.
                p = irr::core::vector2d<irr::f32>(
                    static_cast<irr::f32>(std::cos(t) * x + std::sin(t) * y + w / 2),
                    static_cast<irr::f32>(y * std::cos(t) - std::sin(t) * x + h / 2 + 0.25 * h));
                // The drawer is given degrees here, whereas t above is the same angle in radians.
                rotation = static_cast<irr::f32>(topTrack);
            }
            const irr::core::dimension2d<irr::f32> size(width, height);
            const RTTCoverage* coverage = mayCut ? coverageOf(r, c) : nullptr;
            // The drawer counts the viewport's pixels: the panel's on the screen, the whole
            // target (of the panel's size) in a kept picture.
            const auto drawTarget = [&] {
                drawMaybeMirrored(drawer, texture, p, size, rotation, irr::core::vector2d<irr::f32>(0.f, 0.f),
                                  mirrored, rows);
            };
            if (coverage == nullptr || !coverage->measured) {
                if (limit != nullptr) scissor->cut(panel);
                drawTarget();
                continue;
            }
            if (!scissor) scissor = std::make_unique<targetcopy::ScreenScissor>(driver);
            // Reached only when no limit was given, since with one the function has already
            // returned. Leaving out the cut costs time but does not change the picture.
            if (!scissor->ok()) {
                drawTarget();
                continue;
            }
            // The same quad each time, cut to the screen pixels of one part: a pixel is shaded
            // as the whole draw would shade it, or left as it is where the target holds nothing.
            for (const irr::core::rect<int>& box : screenBoxesOf(*coverage, p, scale, scaleY, rotation)) {
                // The boxes lie in the panel's viewport, the scissor counts the pixels drawn into.
                irr::core::rect<int> cut = placed(box + origin);
                // A target usually reaches beyond the panel, and so do its boxes. Clipping them
                // keeps the drawing within the panel and within the limit already worked into it.
                cut.clipAgainst(panel);
                if (cut.getWidth() <= 0 || cut.getHeight() <= 0) continue;
                scissor->cut(cut);
                drawTarget();
            }
        }
    }
    scissor.reset();
    if (translucent) {
        drawer->setMaterialType(material);
        drawer->setColor(irr::video::SColor(0xffffffff));
    }
    if (mirror) drawer->setMirroring(false, true);
}

// Turns the covered parts of one target, given in texels, into pixel boxes relative to the
// viewport. An empty list of parts gives no box, and the caller then does not draw the target at
// all.
std::vector<irr::core::rect<int>> Map2D::screenBoxesOf(const RTTCoverage& coverage,
                                                       irr::core::vector2d<irr::f32> corner, irr::f32 scaleX,
                                                       irr::f32 scaleY, irr::f32 rotation) {
    std::vector<irr::core::rect<int>> boxes;
    if (coverage.parts.empty()) return boxes;
    if (rotation == 0.f) {
        // Neighbouring parts share their edges, and so do their boxes: no pixel is drawn twice.
        auto x = [&](int texel) { return static_cast<int>(std::floor(corner.X + texel * scaleX + 0.5f)); };
        // Edges are rounded to the nearest pixel, and the same texel edge gives the same pixel for
        // both neighbours: with the corner at -1088.3 and scale 1, texel 1100 lies at 11.7 and
        // becomes pixel 12.
        auto y = [&](int texel) { return static_cast<int>(std::floor(corner.Y + texel * scaleY + 0.5f)); };
        for (const irr::core::rect<int>& part : coverage.parts)
            boxes.emplace_back(x(part.UpperLeftCorner.X), y(part.UpperLeftCorner.Y), x(part.LowerRightCorner.X),
                               y(part.LowerRightCorner.Y));
        return boxes;
    }
    // Turned, the parts' boxes would overlap: one box around all of them. The corners are
    // turned as the drawer turns the quad about its corner.
    const double radians = rotation / degreesPerRadian;
    const double cs = std::cos(radians), sn = std::sin(radians);
    double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
    for (const irr::core::rect<int>& part : coverage.parts)
        for (int k = 0; k < 4; ++k) {
            // The two low bits of k pick the corner: bit 0 chooses right over left, bit 1 lower
            // over upper, so 0 to 3 visit all four.
            const double u = (k & 1 ? part.LowerRightCorner.X : part.UpperLeftCorner.X) * scaleX;
            const double v = (k & 2 ? part.LowerRightCorner.Y : part.UpperLeftCorner.Y) * scaleY;
            // The same turn as for the target's corner in drawRTTGrid. If one of them changes
            // sense, the other must follow, or the box would cut away parts of the quad.
            const double sx = corner.X + u * cs + v * sn;
            const double sy = corner.Y - u * sn + v * cs;
            left = std::min(left, sx);
            right = std::max(right, sx);
            top = std::min(top, sy);
            bottom = std::max(bottom, sy);
        }
    // Rounded outwards so that pixels covered in part stay inside: 10.2 to 19.1 becomes 10 to 20.
    boxes.emplace_back(static_cast<int>(std::floor(left)), static_cast<int>(std::floor(top)),
                       static_cast<int>(std::ceil(right)), static_cast<int>(std::ceil(bottom)));
    return boxes;
}

// Tells whether the grid can still serve the present view. It fails if the altitude has changed
// enough to alter what some element shows, or if the grid no longer covers the viewport.
bool Map2D::areRTTsFitting() {
    const double altitude = getAltitude();
    if (currentDegAreaOverScreenArea <= 15.0 && std::fabs(rttAltitude - altitude) > 76.2 && viewportWidth > 0 &&
        viewportHeight > 0) {
        // Half a target in degrees. With a span of 2 degrees over 1000 pixels and targets of 2048,
        // the margin is 2 * 1024 / 1000 = 2.048 degrees on each side.
        const double lonMargin = lonSpan * (rttSize / 2.0) / viewportWidth;
        const double latMargin = latSpan * (rttSize / 2.0) / viewportHeight;
        const ChartPosition northWest{Angle360(gridWest - lonMargin), clampLatitude(gridNorth + latMargin)};
        const ChartPosition southEast{Angle360(rttColumns * rttLonSpan + gridWest + lonMargin),
                                      clampLatitude(gridNorth - rttRows * rttLatSpan - latMargin)};
        bool changed = false;
        if (IChart* chart = getChart()) {
            for (int area : chart->getBestFittingAreaList(northWest, southEast, 0.5)) {
                if (checkChange(chart, area, northWest, southEast, altitude)) {
                    changed = true;
                    break;
                }
            }
        }
        // Stored whether or not something changed, so the next comparison starts from here. Small
        // steps add up until then: with steps of 50, the first does not trigger the search and the
        // second does. A change is reported once, so the caller must act on the false result.
        rttAltitude = altitude;
        if (changed) return false;
    }
    const irr::core::vector2d<irr::f32> p0 = calcScreenCoordinatesf32(gridWest, gridNorth, false);
    const irr::core::vector2d<irr::f32> p1 = calcScreenCoordinatesf32(gridEast, gridSouth, false);
    // All four edges must reach the viewport's border or lie beyond it; a single uncovered strip
    // makes the grid unfit.
    return p0.X <= 0.f && p0.Y <= 0.f && p1.X >= viewportWidth && p1.Y >= viewportHeight;
}

// Walks down the area tree and stops at the first element whose look differs between rttAltitude
// and the given altitude. A missing area is logged and counts as unchanged.
bool Map2D::checkChange(IChart* chart, int areaIndex, ChartPosition northWest, ChartPosition southEast,
                        double altitude) {
    IArea* area = chart != nullptr ? chart->getArea(areaIndex) : nullptr;
    if (area == nullptr) {
        if (logger != nullptr)
            logger->log("Error in worldwide Area Tree.\n", 3, 0);
        else
            logLine("Error in worldwide Area Tree.");
        return false;
    }
    if (!areaOverlapsBox(area, northWest, southEast)) return false;
    if (!area->isLeaf()) {
        for (int child : static_cast<AreaNode*>(area)->children)
            if (checkChange(chart, child, northWest, southEast, altitude)) return true;
        return false;
    }
    auto* leaf = static_cast<AreaLeaf*>(area);
    double west, east;
    // The edges are made continuous so that the width is right across the date line too.
    unwrapBounds(northWest.longitude, southEast.longitude, west, east);
    const double boxWidth = east - west;
    for (size_t i = 0; i < leaf->elementIds.size(); ++i) {
        char staticData[3] = {0, 0, 0};
        // Each element has three bytes in the leaf, so element 2 uses bytes 6 to 8 and needs at
        // least 9. If the leaf holds too few, zeros stand in.
        if (leaf->staticData.size() >= 3 * i + 3) std::copy_n(&leaf->staticData[3 * i], 3, staticData);
        IChartElementRenderer* r =
            renderers != nullptr ? findChartElementRenderer(renderers, staticDataType(staticData)) : nullptr;
        // The question is first put with the leaf's bytes alone, so most of the cost of fetching
        // elements falls on candidates that could really change.
        if (r == nullptr || !r->may2DMapPotentiallyChange(this, staticData, rttAltitude, altitude)) continue;
        const int id = leaf->elementIds[i];
        IChartElement* element = chart->getChartElement(id);
        if (element == nullptr) continue;
        const ChartPosition position = element->getPosition();
        const double east0 = transformLongitude(position.longitude, northWest.longitude);
        // Elements on the border of the box, to within 1e-8 degrees, count as outside, here and
        // for the latitude below.
        if (east0 <= 1e-8 || east0 >= boxWidth - 1e-8) continue;
        if (position.latitude <= southEast.latitude + 1e-8 || position.latitude >= northWest.latitude - 1e-8) continue;
        if (r->will2DMapChange(this, element, rttAltitude, altitude)) return true;
    }
    return false;
}

// ---- The element pass ----

bool Map2D::isPotentiallyRenderable(AreaLeaf* leaf, int i) {
    char staticData[3] = {0, 0, 0};
    const size_t k = static_cast<size_t>(i);
    if (leaf->staticData.size() >= 3 * k + 3) std::copy_n(&leaf->staticData[3 * k], 3, staticData);
    IChartElementRenderer* r =
        renderers != nullptr ? findChartElementRenderer(renderers, staticDataType(staticData)) : nullptr;
    // An unknown type passes this filter. pushMapElementsToRenderQueue decides again by the type
    // of the element itself and drops it there if no renderer exists.
    return r == nullptr || r->isPotentiallyRenderable(leaf->elementIds[k], this, staticData);
}

// Answers from the leaf's bytes without loading the element. Without a renderer the answer is
// true, unlike in checkChange, which passes over such elements.
bool Map2D::mayPotentiallyChangeMap(AreaLeaf* leaf, int i, double oldAltitude, double newAltitude) {
    char staticData[3] = {0, 0, 0};
    const size_t k = static_cast<size_t>(i);
    if (leaf->staticData.size() >= 3 * k + 3) std::copy_n(&leaf->staticData[3 * k], 3, staticData);
    IChartElementRenderer* r =
        renderers != nullptr ? findChartElementRenderer(renderers, staticDataType(staticData)) : nullptr;
    return r == nullptr || r->may2DMapPotentiallyChange(this, staticData, oldAltitude, newAltitude);
}

// Sets up one target or one direct pass: picks the query box, collects the areas and puts the
// cursors of continueRender at the start. It draws no elements itself.
void Map2D::prepareRender(bool intoRTT) {
    for (int t = 0; t < kRendererCount; ++t)
        if (IChartElementRenderer* r = renderers != nullptr ? findChartElementRenderer(renderers, t) : nullptr)
            r->OnPreRender2D();
    queryBoxWest = intoRTT ? rttQueryWest : queryWest;
    queryBoxNorth = intoRTT ? rttQueryNorth : queryNorth;
    queryBoxEast = intoRTT ? rttQueryEast : queryEast;
    queryBoxSouth = intoRTT ? rttQuerySouth : querySouth;
    areaList.clear();
    if (IChart* chart = getChart())
        areaList = chart->getBestFittingAreaList(ChartPosition{queryBoxWest, queryBoxNorth},
                                                 ChartPosition{queryBoxEast, queryBoxSouth}, 0.5);
    // Refreshed here because callers compare this ratio with the maximum right after preparing.
    // With a zero screenAreaRatio the former value stays.
    if (screenAreaRatio > 0.0) currentDegAreaOverScreenArea = std::fabs(lonSpan * latSpan) / screenAreaRatio;
    renderQueue.clear();
    priorityCursor = renderQueue.end();
    fillPending = true;
    drawPending = false;
    listStart = true;
    // Set only now that the list is filled, as assigning to the list would leave an earlier cursor
    // invalid.
    areaCursor = areaList.begin();
}

// Works in three stages: it files elements by priority, draws them, then draws their texts. False
// means the time ran out; the pending flags and cursors then lead the next call back to the same
// spot. Time is checked after each step, so a call with work left always gets at least one step
// done.
bool Map2D::continueRender(bool intoRTT, double budget) {
    const double start = getSecs();
    const auto outOfTime = [&] { return getSecs() - start > budget + 0.001; };
    const auto rendererOf = [&](int type) {
        return renderers != nullptr ? findChartElementRenderer(renderers, type) : nullptr;
    };
    if (drawer != nullptr) drawer->setFiltering(true, true, 16);
    IChart* chart = getChart();

    if (fillPending) {
        if (options.chartElements && currentDegAreaOverScreenArea <= maxDegAreaOverScreenArea && chart != nullptr) {
            const ChartPosition northWest{Angle0to360(queryBoxWest), Latitudinize(queryBoxNorth)};
            const ChartPosition southEast{Angle0to360(queryBoxEast), Latitudinize(queryBoxSouth)};
            while (areaCursor != areaList.end()) {
                pushMapElementsToRenderQueue(chart, *areaCursor, northWest, southEast, intoRTT);
                // The cursor moves on before the time check, so a resumed call does not file the
                // same area twice. The same order protects the elements and texts below from being
                // drawn twice.
                ++areaCursor;
                if (outOfTime()) return false;
            }
        }
        priorityCursor = renderQueue.begin();
        fillPending = false;
        drawPending = true;
        listStart = true;
    }

    if (drawPending) {
        while (priorityCursor != renderQueue.end()) {
            std::list<int>& ids = priorityCursor->second;
            // listStart tells entering a new list from resuming one in the middle. Without it each
            // slice would set idCursor back to the front of the list.
            if (listStart) {
                idCursor = ids.begin();
                listStart = false;
            }
            while (idCursor != ids.end()) {
                const int id = *idCursor;
                if (IChartElement* element = chart != nullptr ? chart->getChartElement(id) : nullptr)
                    if (IChartElementRenderer* r = rendererOf(element->getType()))
                        r->render2D(element, this, id, intoRTT, false);
                ++idCursor;
                if (outOfTime()) return false;
            }
            listStart = true;
            // Runs once the whole list is done. If time ran out on the last element, the next call
            // finds idCursor at the end and comes straight here, so the hook is neither lost nor
            // repeated.
            for (int t = 0; t < kRendererCount; ++t)
                if (IChartElementRenderer* r = rendererOf(t)) r->OnPostPriority2D(this, priorityCursor->first);
            ++priorityCursor;
        }
        // The texts go through the same queue with the same cursors, which therefore have to be
        // rewound.
        priorityCursor = renderQueue.begin();
        drawPending = false;
        listStart = true;
    }

    // Texts come after the elements of all priorities, so no symbol of this pass is drawn over a
    // label. A resumed call reaches this stage directly, as both pending flags are then false.
    if (options.descriptions && currentDegAreaOverScreenArea <= 6.0) {
        while (priorityCursor != renderQueue.end()) {
            std::list<int>& ids = priorityCursor->second;
            if (listStart) {
                idCursor = ids.begin();
                listStart = false;
            }
            while (idCursor != ids.end()) {
                const int id = *idCursor;
                if (IChartElement* element = chart != nullptr ? chart->getChartElement(id) : nullptr)
                    if (IChartElementRenderer* r = rendererOf(element->getType()))
                        r->render2DText(element, this, id, intoRTT, false);
                ++idCursor;
                if (outOfTime()) return false;
            }
            listStart = true;
            ++priorityCursor;
        }
    }
    return true;
}

// Files the elements of one area and its descendants. Inner nodes are followed without an overlap
// test; the test is made at the leaves. The whole subtree is filed in one go, with no time check
// in between.
void Map2D::pushMapElementsToRenderQueue(IChart* chart, int areaIndex, ChartPosition northWest,
                                         ChartPosition southEast, bool intoRTT) {
    IArea* area = chart != nullptr ? chart->getArea(areaIndex) : nullptr;
    if (area == nullptr) return;
    if (!area->isLeaf()) {
        for (int child : static_cast<AreaNode*>(area)->children)
            pushMapElementsToRenderQueue(chart, child, northWest, southEast, intoRTT);
        return;
    }
    if (!areaOverlapsBox(area, northWest, southEast)) return;
    auto* leaf = static_cast<AreaLeaf*>(area);
    for (size_t i = 0; i < leaf->elementIds.size(); ++i) {
        if (!isPotentiallyRenderable(leaf, static_cast<int>(i))) continue;
        const int id = leaf->elementIds[i];
        IChartElement* element = chart->getChartElement(id);
        if (element == nullptr) continue;
        IChartElementRenderer* r = renderers != nullptr ? findChartElementRenderer(renderers, element->getType()) : nullptr;
        if (r == nullptr) continue;
        // The first element of a priority creates its list; later ones are appended and so are
        // drawn in the order they were found.
        renderQueue[r->getPriority(element)].push_back(id);
    }
}

// The closing steps of a direct pass, in the same order in which continueRTTRender closes each
// target: the renderers' hooks, then the procedures, then the area list.
void Map2D::finishRender(bool intoRTT) {
    for (int t = 0; t < kRendererCount; ++t)
        if (IChartElementRenderer* r = renderers != nullptr ? findChartElementRenderer(renderers, t) : nullptr)
            r->OnPostRender2D();
    drawAllProcedures(intoRTT, 0);
    areaList.clear();
    areaCursor = areaList.end();
}

void Map2D::renderChartContents(bool intoRTT) {
    // Every direct pass is a whole pass: the labels and the once-per-pass marks start afresh.
    clearLabels();
    handledIndices.clear();
    const DrawerFilteringKept filtering(drawer);
    prepareRender(intoRTT);
    // The budget of 300 seconds is meant to be out of reach, so all stages run in this one call
    // and the result is not looked at.
    if (options.chartElements && currentDegAreaOverScreenArea <= maxDegAreaOverScreenArea)
        continueRender(intoRTT, 300.0);
    finishRender(intoRTT);
    // A complete pass has just been drawn, so requests for a redraw or a restart made before it
    // are settled.
    redrawRequested = false;
    restartPending = false;
    passComplete = true;
}
