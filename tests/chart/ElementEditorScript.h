#pragma once
// Answers the element editors' forms from inside their modal loop, as a pilot would: each time the
// loop waits for the next frame, the shown form is read (what each field shows), the script's
// texts are typed into it and its button is pressed. The fields are found in display order and
// matched with the form table the element class gives.
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ChartTestContext.h"
#include "GuiTreeSearch.h"
#include "ModalFormClicks.h"
#include "chart/ElementForm.h"
#include "chart/ExtendedChart.h"
#include "chart/IChartElementFactory.h"
#include "common/ChartPosition.h"
#include "common/IniFile.h"
#include "common/utf8.h"
#include "core/EventReceiver.h"
#include "core/IScreenServices.h"
#include "gui/BeautifulCheckBox.h"

// What the screen was asked while an editor ran.
class EditorTestScreen : public IScreenServices {
public:
    void setMessage(void*, std::wstring, MESSAGECOLOR, int) override {}
    void setMessage(void*, std::string, MESSAGECOLOR, int) override {}
    void removeMessage(void*) override {}
    bool getMessagesHidden() const override { return hidden; }
    void setMessagesHidden(bool value) override { hidden = value; }
    void Render() override {}
    void RenderAfterGUI() override {
        ++afterGUI;
        if (onRenderAfterGUI) onRenderAfterGUI();
    }
    void processEvent(const irr::SEvent&) override { ++routed; }
    void updateSensors() override { ++sensorUpdates; }
    void OnSensorChanged() override {}
    void showHelpPage(const std::string&) override {}
    void OnChartChanged() override { ++chartChanges; }

    // Runs in every frame after the GUI, before the frame is shown.
    std::function<void()> onRenderAfterGUI;
    bool hidden = false;
    int afterGUI = 0;
    int routed = 0;
    int sensorUpdates = 0;
    int chartChanges = 0;
};

// One form's answer.
struct FormStep {
    enum Action { OK, CANCEL, SCREEN_CHANGE, STOP_DEVICE };
    ElementForm form;                          // the table the shown form is built from
    std::map<std::string, std::string> typed;  // key -> text; "1"/"0" for boxes, the option for lists
    Action action = OK;
    int extraClicks = 0;  // further clicks on the button, queued behind the first
};

using ShownValues = std::map<std::string, std::string>;

class EditorScript {
public:
    explicit EditorScript(Context& context) : context(context), device(context.device), receiver(&context, 200) {
        context.eventReceiver = &receiver;
        context.screen = &screen;
        device->setEventReceiver(&receiver);
    }
    explicit EditorScript(ChartTestApp& app) : EditorScript(*app.context) {}
    ~EditorScript() {
        device->setEventReceiver(nullptr);
        context.eventReceiver = nullptr;
        context.screen = nullptr;
    }
    EditorScript(const EditorScript&) = delete;
    EditorScript& operator=(const EditorScript&) = delete;

    // Runs the edit, answering the forms with the steps in order. Returns what each answered form
    // showed when it opened. A form beyond the steps counts in unexpectedForms and is cancelled.
    std::vector<ShownValues> run(std::vector<FormStep> steps, const std::function<void()>& edit) {
        std::vector<ShownValues> shown;
        HookedClock clock{1000ull * 1000 * 1000};
        ScopedClock scoped(clock);
        std::size_t next = 0;
        frames = 0;
        clock.onSleep = [&] {
            if (++frames == 2000) device->closeDevice();
            irr::gui::IGUIElement* window = shownForm();
            if (window == nullptr) return;
            if (next >= steps.size()) {
                ++unexpectedForms;
                click(window, L"Cancel", 0);
                return;
            }
            const FormStep& step = steps[next++];
            shown.push_back(answer(window, step));
        };
        edit();
        clock.onSleep = nullptr;
        answeredForms = static_cast<int>(next);
        return shown;
    }

    // The shown settings form's window, or null.
    irr::gui::IGUIElement* shownForm() {
        for (irr::gui::IGUIElement* e : device->getGUIEnvironment()->getRootGUIElement()->getChildren())
            if (e->getType() == irr::gui::EGUIET_WINDOW && e->isVisible() && buttonSaying(e, L"Ok") != nullptr)
                return e;
        return nullptr;
    }

    Context& context;
    irr::IrrlichtDevice* device;
    EventReceiver receiver;
    EditorTestScreen screen;
    int frames = 0;
    int answeredForms = 0;
    int unexpectedForms = 0;

private:
    static bool editable(CommonIniEditor::ValueType kind) {
        return kind != CommonIniEditor::NOT_EDITABLE && kind != CommonIniEditor::COLOR_RGB &&
               kind != CommonIniEditor::COLOR_RGBA;
    }

    // The input widgets of the form in display order.
    static std::vector<irr::gui::IGUIElement*> inputs(irr::gui::IGUIElement* window) {
        std::vector<irr::gui::IGUIElement*> all, found;
        collect(window, all);
        for (irr::gui::IGUIElement* e : all)
            if (e->getType() == irr::gui::EGUIET_EDIT_BOX || e->getType() == irr::gui::EGUIET_COMBO_BOX ||
                dynamic_cast<BeautifulCheckBox*>(e) != nullptr)
                found.push_back(e);
        return found;
    }

    static std::string valueOf(irr::gui::IGUIElement* e) {
        if (auto* box = dynamic_cast<BeautifulCheckBox*>(e)) return box->isChecked() ? "1" : "0";
        if (e->getType() == irr::gui::EGUIET_COMBO_BOX) {
            auto* combo = static_cast<irr::gui::IGUIComboBox*>(e);
            const irr::s32 selected = combo->getSelected();
            return selected < 0 ? std::string()
                                : convertWStringToUtf8String(combo->getItem(static_cast<irr::u32>(selected)));
        }
        return convertWStringToUtf8String(e->getText());
    }

    void post(irr::gui::IGUIElement* caller, irr::gui::EGUI_EVENT_TYPE type) {
        irr::SEvent event{};
        event.EventType = irr::EET_GUI_EVENT;
        event.GUIEvent.Caller = caller;
        event.GUIEvent.EventType = type;
        device->postEventFromUser(event);
    }

    void click(irr::gui::IGUIElement* window, const wchar_t* text, int extra) {
        irr::gui::IGUIButton* button = buttonSaying(window, text);
        for (int i = 0; button != nullptr && i <= extra; ++i) post(button, irr::gui::EGET_BUTTON_CLICKED);
    }

    ShownValues answer(irr::gui::IGUIElement* window, const FormStep& step) {
        const std::vector<irr::gui::IGUIElement*> widgets = inputs(window);
        std::vector<const ElementFormField*> fields;
        for (const ElementFormField& f : step.form)
            if (editable(f.kind)) fields.push_back(&f);
        ShownValues shown;
        if (widgets.size() != fields.size()) {
            ADD_FAILURE() << "the shown form has " << widgets.size() << " inputs, its table " << fields.size();
            click(window, L"Cancel", 0);
            return shown;
        }
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const std::string key = fields[i]->key;
            shown[key] = valueOf(widgets[i]);
            const auto typed = step.typed.find(key);
            if (typed == step.typed.end()) continue;
            irr::gui::IGUIElement* e = widgets[i];
            if (auto* box = dynamic_cast<BeautifulCheckBox*>(e)) {
                box->setChecked(typed->second == "1");
            } else if (e->getType() == irr::gui::EGUIET_COMBO_BOX) {
                auto* combo = static_cast<irr::gui::IGUIComboBox*>(e);
                for (irr::u32 k = 0; k < combo->getItemCount(); ++k)
                    if (convertWStringToUtf8String(combo->getItem(k)) == typed->second)
                        combo->setSelected(static_cast<irr::s32>(k));
            } else {
                e->setText(convertUtf8ToWString(typed->second).c_str());
                post(e, irr::gui::EGET_EDITBOX_CHANGED);
            }
        }
        for (const auto& [key, text] : step.typed)
            if (shown.count(key) == 0) ADD_FAILURE() << "no input for " << key;
        switch (step.action) {
            case FormStep::OK:
                click(window, L"Ok", step.extraClicks);
                break;
            case FormStep::CANCEL:
                click(window, L"Cancel", step.extraClicks);
                break;
            case FormStep::SCREEN_CHANGE:
                device->getVideoDriver()->OnResize(irr::core::dimension2du(640, 480));
                break;
            case FormStep::STOP_DEVICE:
                device->closeDevice();
                break;
        }
        return shown;
    }
};

using Section = std::map<std::string, std::string>;

inline Section sectionOf(const IniFile& ini, const std::string& name) {
    const auto& s = ini.getSection(name);
    return Section(s.begin(), s.end());
}

// A chart in a fresh folder with an editor script on its context.
struct EditorRig {
    ChartTestApp app;
    EditorScript script{app};
    std::unique_ptr<ExtendedChart> chart =
        std::make_unique<ExtendedChart>(app.context.get(), true, nullptr, 100000, 80);
};

class ChartEditorFixture : public ::testing::Test {
protected:
    // Starts again in a new folder.
    void fresh() {
        rig.reset();
        rig = std::make_unique<EditorRig>();
        chart = rig->chart.get();
        script = &rig->script;
    }
    void SetUp() override { fresh(); }

    IChartElementFactory* factory(IChartElement::Type type) { return chart->getChartElementFactory(type); }
    std::string customFile(int id) { return rig->app.dir / ("customElements/e" + std::to_string(id) + ".ini"); }
    IniFile stored(int id) { return IniFile(customFile(id)); }

    // Runs the factory's editor, answering its forms with the steps.
    std::vector<ShownValues> edit(IChartElement::Type type, bool isNew, int id, ChartPosition* position,
                                  std::vector<FormStep> steps) {
        IChartElementFactory* f = factory(type);
        return script->run(std::move(steps), [&] { f->edit(chart, isNew, id, position); });
    }

    int addFromIni(const std::string& text) {
        IniFile ini;
        ini.setFromString(text.c_str());
        return chart->addCustomChartElementFromIni(&ini);
    }

    // The root section (or another) of what the element under the id writes of itself: the
    // stored file as its element class has read it.
    Section readBack(int id, const std::string& section = "") {
        IChartElement* element = chart->getChartElement(id);
        if (element == nullptr) return {{"<no element>", ""}};
        IniFile ini;
        element->writeToIni(&ini);
        return sectionOf(ini, section);
    }

    std::unique_ptr<EditorRig> rig;
    ExtendedChart* chart = nullptr;
    EditorScript* script = nullptr;
};
