#include "panels/TextBarPanels.h"

#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

#include <algorithm>
#include <cmath>

#include "common/IniFile.h"
#include "common/StringHelpers.h"
#include "common/utf8.h"
#include "core/Context.h"
#include "gui/FlexibleFont.h"
#include "panels/PanelManager.h"
#include "sensors/RPCSensorAPI.h"
#include "sensors/SensorManager.h"

using irr::core::rect;
using irr::video::SColor;

namespace {

FlexibleFont* panelFont(Context* context) {
    return context != nullptr && context->panelManager != nullptr ? context->panelManager->getFlexibleFont() : nullptr;
}

RPCSensorAPI::GenericValues* pushedValues(Context* context) {
    return context != nullptr && context->sensorManager != nullptr ? context->sensorManager->getExtraData() : nullptr;
}

// int(v) of the layout: toward zero, kept inside int.
int truncated(double v) {
    if (!std::isfinite(v)) return 0;
    return static_cast<int>(std::clamp(v, -2.0e9, 2.0e9));
}

const SColor kWhite(0xFFFFFFFF);

}  // namespace

// ---- Text panel --------------------------------------------------------------------------------

const wchar_t* const TextPanelFactory::setupSpec = L"label,Label:,,STRING;key,Key for value in rpc structure:,,STRING;";

TextPanel::TextPanel(Context* context, std::wstring label, std::string key)
    : context(context), label(std::move(label)), key(std::move(key)) {}

SColor TextPanel::levelColour(int warningLevel) {
    switch (warningLevel) {
        case 0:
            return SColor(0xFFFFFFFF);
        case 1:
            return SColor(0xFFFFFF00);
        default:
            return SColor(0xFFFF0000);
    }
}

void TextPanel::composeText(const std::wstring& label, const std::string& key,
                            const RPCSensorAPI::GenericValues* values, std::wstring& text, SColor& colour) {
    text = label;
    colour = kWhite;
    if (values == nullptr) return;
    const auto found = values->singleValues.find(key);
    if (found == values->singleValues.end()) return;
    text += convertUtf8ToWString(found->second.value);
    colour = levelColour(found->second.warningLevel);
}

void TextPanel::render(rect<int> r) {
    SColor colour;
    composeText(label, key, pushedValues(context), text, colour);
    if (FlexibleFont* font = panelFont(context)) font->draw(text.c_str(), r, colour, true, true, &r);
}

void TextPanelFactory::loadSetupFromIni(IniFile* ini, std::string section) {
    const IniSectionMap& keys = ini->getSection(section);
    label = getFromIniSection(keys, "label", "");
    key = getFromIniSection(keys, "key", "");
}

bool TextPanelFactory::setup(IniFile* ini, std::string section) {
    if (context == nullptr || context->panelManager == nullptr) return false;
    return context->panelManager->runIniSetup(ini, section, setupSpec);
}

IPanel* TextPanelFactory::Create() {
    auto* panel = new TextPanel(context, convertUtf8ToWString(label), key);
    panel->factory = this;
    return panel;
}

void TextPanelFactory::renderPreview(rect<int> r) {
    const std::wstring text = convertUtf8ToWString(label) + L"\"VALUE\"";
    if (FlexibleFont* font = panelFont(context)) font->draw(text.c_str(), r, kWhite, true, true, &r);
}

// ---- Bar panel ---------------------------------------------------------------------------------

const wchar_t* const BarPanelFactory::setupSpec =
    L"label,Comma separated labels:,,STRING;key,Key for values in rpc structure:,,STRING;";

SColor BarPanelFactory::levelColour(int warningLevel) {
    switch (warningLevel) {
        case 0:
            return SColor(0xFF3B7B56);
        case 1:
            return SColor(0xFFDCB652);
        default:
            return SColor(0xFFCC3B54);
    }
}

void BarPanelFactory::calcLayout(const rect<int>& r, int h, const std::vector<std::wstring>& labels,
                                 const std::string& key, const RPCSensorAPI::GenericValues* values, BarLayout& out) {
    out.labels.clear();
    out.bars.clear();
    out.values.clear();
    const int left = r.UpperLeftCorner.X, top = r.UpperLeftCorner.Y, width = r.getWidth();
    int bottom = r.LowerRightCorner.Y;
    const int m = truncated(0.01 * width);
    if (!labels.empty()) {
        const double n = static_cast<double>(labels.size());
        const double c = (width - (n + 1) * m) / n;
        for (size_t i = 0; i < labels.size(); ++i) {
            const int x1 = truncated(i * c + (left + (i + 1.0) * m));
            const int x2 = truncated((i + 1.0) * c + (left + (i + 1.0) * m));
            if (x2 - x1 < 1) continue;  // margins wider than the panel: nothing readable
            out.labels.push_back({rect<int>(x1, bottom - h - m, x2, bottom - m), labels[i]});
        }
        bottom -= m + h;
    }
    if (top + h + 2 * m >= bottom || values == nullptr) return;
    const auto found = values->multiValues.find(key);
    if (found == values->multiValues.end() || found->second.empty()) return;
    const std::vector<RPCSensorAPI::ValueWithFill>& list = found->second;
    const double n = static_cast<double>(list.size());
    const double b = (width - (n + 1) * m) / n;
    const double a = bottom - top - 2.0 * m;
    for (size_t j = 0; j < list.size(); ++j) {
        const int x1 = truncated(j * b + (left + (j + 1.0) * m));
        const int x2 = truncated((j + 1.0) * b + (left + (j + 1.0) * m));
        if (x2 - x1 < 1) continue;
        // Fills come from outside: the bar never leaves its space (nor becomes an integer overflow).
        double fill = list[j].fill;
        fill = std::isnan(fill) ? 0.0 : std::clamp(fill, 0.0, 1.0);
        out.bars.push_back(
            {rect<int>(x1, truncated((m + top) + (1.0 - fill) * a), x2, bottom - m), levelColour(list[j].warningLevel)});
        out.values.push_back({rect<int>(x1, bottom - h - 2 * m, x2, bottom - 2 * m), convertUtf8ToWString(list[j].value)});
    }
}

int BarPanelFactory::textHeight(Context* context) {
    FlexibleFont* font = panelFont(context);
    return font != nullptr ? static_cast<int>(font->getDimension(L"I").Height) : 0;
}

void BarPanelFactory::draw(Context* context, const rect<int>& r, const BarLayout& layout) {
    FlexibleFont* font = panelFont(context);
    irr::video::IVideoDriver* driver =
        context != nullptr && context->getIrrlichtDevice() != nullptr ? context->getIrrlichtDevice()->getVideoDriver()
                                                                      : nullptr;
    if (font != nullptr)
        for (const BarLayout::Text& t : layout.labels) font->draw(t.text.c_str(), t.box, kWhite, true, true, &r);
    if (driver != nullptr)
        for (const BarLayout::Bar& bar : layout.bars) driver->draw2DRectangle(bar.colour, bar.box);
    if (font != nullptr)
        for (const BarLayout::Text& t : layout.values) font->draw(t.text.c_str(), t.box, kWhite, true, true, &r);
}

BarPanel::BarPanel(Context* context, std::vector<std::wstring> labels, std::string key)
    : context(context), labels(std::move(labels)), key(std::move(key)) {}

void BarPanel::render(rect<int> r) {
    BarPanelFactory::calcLayout(r, BarPanelFactory::textHeight(context), labels, key, pushedValues(context), layout);
    BarPanelFactory::draw(context, r, layout);
}

void BarPanelFactory::loadSetupFromIni(IniFile* ini, std::string section) {
    const IniSectionMap& keys = ini->getSection(section);
    labels.clear();
    for (const std::string& piece : parseSeparatedString(getFromIniSection(keys, "label", ""), ',', false))
        labels.push_back(convertUtf8ToWString(piece));
    key = getFromIniSection(keys, "key", "");
}

bool BarPanelFactory::setup(IniFile* ini, std::string section) {
    if (context == nullptr || context->panelManager == nullptr) return false;
    return context->panelManager->runIniSetup(ini, section, setupSpec);
}

IPanel* BarPanelFactory::Create() {
    auto* panel = new BarPanel(context, labels, key);
    panel->factory = this;
    return panel;
}

void BarPanelFactory::render(rect<int> r, RPCSensorAPI::GenericValues* values) {
    calcLayout(r, textHeight(context), labels, key, values, layout);
    draw(context, r, layout);
}

void BarPanelFactory::renderPreview(rect<int> r) {
    RPCSensorAPI::GenericValues preview;
    std::vector<RPCSensorAPI::ValueWithFill>& list = preview.multiValues[key];
    for (size_t i = 0; i < labels.size(); ++i) {
        RPCSensorAPI::ValueWithFill full;
        full.fill = 1.0f;
        full.value = "100%";
        full.warningLevel = 0;
        list.push_back(full);
    }
    render(r, &preview);
}
