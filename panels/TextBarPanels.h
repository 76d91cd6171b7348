#pragma once
// Values an outside sensor service pushes ("setGenericValues" of the RPC sensor), shown without
// knowing what they mean: the text panel shows its label followed by one single value, coloured
// by the value's warning level; the bar panel a row of bars, one per value of a list, filled to
// the value's fraction and inscribed with its text, above a row of configured labels. Both read
// the sensor manager's pushed values every frame and keep no copies.
#include <SColor.h>

#include <string>
#include <vector>

#include "panels/IPanel.h"
#include "panels/IPanelFactory.h"

namespace RPCSensorAPI {
struct GenericValues;
}
class Context;

class TextPanel : public IPanel {
public:
    TextPanel(Context* context, std::wstring label, std::string key);
    void OnPageChange() override {}
    void render(irr::core::rect<int> rect) override;
    bool processEvent(irr::SEvent event) override { return true; }
    std::string getName() override { return "TextPanel"; }

    // The text shown for the pushed values (null: none) and its colour.
    static void composeText(const std::wstring& label, const std::string& key, const RPCSensorAPI::GenericValues* values,
                            std::wstring& text, irr::video::SColor& colour);
    static irr::video::SColor levelColour(int warningLevel);

private:
    Context* context;
    std::wstring label;
    std::string key;
    std::wstring text;  // kept between frames
};

class TextPanelFactory : public IPanelFactory {
public:
    static const wchar_t* const setupSpec;
    explicit TextPanelFactory(Context* context) : IPanelFactory(context) {}
    void loadSetupFromIni(IniFile* ini, std::string section) override;
    bool setup(IniFile* ini, std::string section) override;
    IPanel* Create() override;
    std::string getName() override { return "TextPanel"; }
    void renderPreview(irr::core::rect<int> rect) override;

    const std::string& getLabel() const { return label; }
    const std::string& getKey() const { return key; }

private:
    std::string label;
    std::string key;
};

// Where a bar panel draws what, for its labels, key and pushed values.
struct BarLayout {
    struct Text {
        irr::core::rect<int> box;
        std::wstring text;
    };
    struct Bar {
        irr::core::rect<int> box;
        irr::video::SColor colour;
    };
    std::vector<Text> labels;
    std::vector<Bar> bars;
    std::vector<Text> values;  // one per bar, at its foot
};

class BarPanel : public IPanel {
public:
    BarPanel(Context* context, std::vector<std::wstring> labels, std::string key);
    void OnPageChange() override {}
    void render(irr::core::rect<int> rect) override;
    bool processEvent(irr::SEvent event) override { return true; }
    std::string getName() override { return "BarPanel"; }

private:
    Context* context;
    std::vector<std::wstring> labels;
    std::string key;
    BarLayout layout;  // kept between frames
};

class BarPanelFactory : public IPanelFactory {
public:
    static const wchar_t* const setupSpec;
    static irr::video::SColor levelColour(int warningLevel);
    explicit BarPanelFactory(Context* context) : IPanelFactory(context) {}
    void loadSetupFromIni(IniFile* ini, std::string section) override;
    bool setup(IniFile* ini, std::string section) override;
    IPanel* Create() override;
    std::string getName() override { return "BarPanel"; }
    void renderPreview(irr::core::rect<int> rect) override;
    // A bar panel's content with the factory's labels and key from the values.
    void render(irr::core::rect<int> rect, RPCSensorAPI::GenericValues* values);

    // The layout for a text height (pixels); values null: the labels alone. A fill outside 0..1
    // is drawn clamped to 0..1 (infinity too), one that is not a number as 0; labels and bars
    // narrower than a pixel are left out.
    static void calcLayout(const irr::core::rect<int>& rect, int textHeight, const std::vector<std::wstring>& labels,
                           const std::string& key, const RPCSensorAPI::GenericValues* values, BarLayout& out);
    // Draws a layout with the panel manager's font, clipped to rect.
    static void draw(Context* context, const irr::core::rect<int>& rect, const BarLayout& layout);
    // The height of the text "I" in the panel manager's font; 0 without it.
    static int textHeight(Context* context);

    const std::vector<std::wstring>& getLabels() const { return labels; }
    const std::string& getKey() const { return key; }

private:
    std::vector<std::wstring> labels;
    std::string key;
    BarLayout layout;
};
