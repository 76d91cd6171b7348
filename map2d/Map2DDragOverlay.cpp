// The overlay above all panels while a procedure point is dragged: the element it would snap to
// with its name, the rubber bands from the neighbouring course points to the finger, the knob
// and drag symbol under the finger, and the garbage area that turns red under it.
#include <IGUIFont.h>
#include <IVideoDriver.h>

#include <string>

#include "chart/IChart.h"
#include "chart/IChartElement.h"
#include "chart/IChartElementRenderer.h"
#include "common/timing.h"
#include "common/utf8.h"
#include "core/Context.h"
#include "gui/Drawer2D.h"
#include "gui/FlexibleFont.h"
#include "map2d/Map2D.h"
#include "map2d/Map2DInternal.h"
#include "procedures/IProcedure.h"

using namespace map2d_internal;

namespace {

constexpr int noElement = -999999999;
const irr::video::SColor white(0xffffffff);

}  // namespace

bool Map2D::renderOnTop(int pass, const irr::core::rect<int>& rect) {
    if (pass != 1) return true;
    if (driver != nullptr) driver->setViewPort(rect);
    if (viewMode == IDLE && draggedProcedure != nullptr) {
        // The element the drop would snap to, drawn again on top with its emphasis.
        IChart* chart = snappedElement != noElement ? getChart() : nullptr;
        IChartElement* element = chart != nullptr ? chart->getChartElement(snappedElement) : nullptr;
        IChartElementRenderer* renderer =
            element != nullptr ? findChartElementRenderer(renderers, element->getType()) : nullptr;
        if (renderer != nullptr) renderer->render2D(element, this, snappedElement, false, true);

        layoutGarbageArea();
        const int b = static_cast<int>(blink() * 5.0 + 250.0);
        const irr::core::vector2d<int> finger(roundHalfAway(dragPos.X), roundHalfAway(dragPos.Y));
        const irr::video::SColor garbageColour =
            garbageRect.isPointInside(finger) ? irr::video::SColor(255, b, 0, 0) : irr::video::SColor(255, b, b, b);
        if (drawer != nullptr && garbageTexture != nullptr) {
            drawer->setColor(garbageColour);
            drawer->draw(garbageTexture, garbageRect);
            drawer->setColor(white);
        }

        const double w = 0.0075 * screenSize;
        const int width = w > 2.0 ? static_cast<int>(w) : 2;
        const auto rubberBand = [&](const ChartPosition& end) {
            const irr::core::vector2d<irr::f32> from = calcClosestVisibleScreenCoordinates(end, dragTarget, false);
            drawLine(irr::core::line2d<irr::f32>(from, dragPos), lineTexture, irr::video::SColor(0xffff0000), 0.5f,
                     false, width, false);
        };
        rubberBand(draggedProcedure->getStartPosition());
        IProcedure* after = dragExisting ? nextProcedure : draggedProcedure;
        if (after != nullptr) rubberBand(after->getFinalPosition());

        if (element != nullptr) {
            std::wstring title, subtitle;
            if (renderer != nullptr)
                renderer->getTitles(title, subtitle, element, context != nullptr ? context->unitConverter : nullptr);
            irr::gui::IGUIFont* font = context != nullptr ? context->getFlexibleFont() : nullptr;
            if (font == nullptr) font = skinFont(device);
            const int height = font != nullptr ? static_cast<int>(font->getDimension(title.c_str()).Height) : 0;
            const irr::core::rect<int> bar(viewportX, viewportY, viewportX + viewportWidth, viewportY + height);
            TextDraw record;
            record.text = convertWStringToUtf8String(title);
            record.x = viewportX + viewportWidth / 2;
            record.y = viewportY + height / 2;
            record.colour = irr::video::SColor(0xff000000);
            record.align = irr::core::vector2d<irr::f32>(0.5f, 0.5f);
            record.hasBackground = true;
            record.background = irr::video::SColor(dragBgColor);
            drawnTexts.push_back(record);
            if (driver != nullptr) {
                const irr::core::dimension2d<irr::u32> screen = driver->getScreenSize();
                driver->setViewPort(irr::core::rect<int>(0, 0, static_cast<int>(screen.Width),
                                                         static_cast<int>(screen.Height)));
                driver->draw2DRectangle(irr::video::SColor(dragBgColor), bar, &rect);
                if (font != nullptr) font->draw(title.c_str(), bar, record.colour, true, true, &rect);
                driver->setViewPort(rect);
            }
        }

        if (drawer != nullptr && procKnobTexture != nullptr)
            drawer->draw(procKnobTexture, dragPos, irr::core::dimension2d<irr::f32>(pickRadius, pickRadius), 0.f,
                         irr::core::vector2d<irr::f32>(0.5f, 0.5f));
        if (drawer != nullptr && dragTexture != nullptr && context != nullptr) {
            const int style = static_cast<int>(context->getStyle2D());
            drawer->setColor(irr::video::SColor(map2dStyle[style >= 0 && style < 3 ? style : 0].dragHandleColor));
            const irr::f32 size = 1.5f * static_cast<irr::f32>(context->getRecommendedButtonHeight());
            drawer->draw(dragTexture, dragPos, irr::core::dimension2d<irr::f32>(size, size), 0.f,
                         irr::core::vector2d<irr::f32>(0.5f, 0.5f));
            drawer->setColor(white);
        }
    }
    if (driver != nullptr) {
        const irr::core::dimension2d<irr::u32> screen = driver->getScreenSize();
        driver->setViewPort(irr::core::rect<int>(0, 0, static_cast<int>(screen.Width), static_cast<int>(screen.Height)));
    }
    return true;
}
