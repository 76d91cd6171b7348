/*
 * Supplies the neutral answers a renderer inherits: empty drawing and pass hooks, zero ranks, no
 * change with altitude, and texts taken from the element's short label. The lookup at the end
 * turns a type into its renderer, and its callers have to expect null.
 */
#include "chart/IChartElementRenderer.h"

#include <limits>

#include "chart/IChartElement.h"
#include "common/utf8.h"

void IChartElementRenderer::renderSide(IChartElement*, int, int, const irr::core::array<int>&,
                                      const irr::core::array<int>&) {}

float IChartElementRenderer::renderSketch(IChartElement*, irr::core::rect<int>) {
    // NaN is unequal even to itself, so callers must test with isnan, not ==.
    return std::numeric_limits<float>::quiet_NaN();
}

void IChartElementRenderer::render2DText(IChartElement*, Map2D*, int, bool, bool) {}

int IChartElementRenderer::getPriority(IChartElement*) {
    return 0;
}

int IChartElementRenderer::getSelectPriority(IChartElement*) {
    return 0;
}

void IChartElementRenderer::OnPreRender2D() {}

void IChartElementRenderer::OnPreRTTRender2D() {}

void IChartElementRenderer::OnPostRender2D() {}

void IChartElementRenderer::OnPostPriority2D(Map2D*, int) {}

bool IChartElementRenderer::will2DMapChange(Map2D*, IChartElement*, double, double) {
    return false;
}

bool IChartElementRenderer::may2DMapPotentiallyChange(Map2D*, char*, double, double) {
    return false;
}

std::string IChartElementRenderer::getSelectionListLabel(IChartElement* element, units::UnitConverter* converter) {
    return element->getIndicatedLabel(false, converter);
}

std::vector<std::string> IChartElementRenderer::getSelectionListDetails(IChartElement*, units::UnitConverter*, bool) {
    return {};
}

void IChartElementRenderer::getTitles(std::wstring& title, std::wstring& subtitle, IChartElement* element,
                                      units::UnitConverter* converter) {
    title = convertUtf8ToWString(element->getIndicatedLabel(false, converter));
    // The caller's string may still hold an earlier text.
    subtitle.clear();
}

IChartElementRenderer* findChartElementRenderer(IChartElementRenderer* const* table, int type) {
    // The range is tested before the table is read: type 63 returns null here, while a type in
    // range returns its slot, which may itself be null.
    if (table == nullptr || type < IChartElement::AIRSPACE || type > IChartElement::POI) return nullptr;
    return table[type];
}
