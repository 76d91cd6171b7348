/*
 * Runs the full-screen editor in which the pilot arranges panels on pages. The constructor builds
 * the button bar and two hidden windows, one listing the panel kinds and one holding the tools,
 * and complete tells whether their definitions supplied the elements needed. selectPanelSettings
 * then runs a modal loop that sends events to handleEvent and draws the current page through
 * drawLayout. Edits work on rectangles stored as fractions of the panel area, with selectedRect as
 * the working copy of the selected one. Only OK writes layoutIni to disk and reloads the panels
 * from it; Cancel or a screen change ends the run without either.
 */
#include "panels/PanelSettingsConfigurator.h"

#include <irrlicht.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "gui/BeautifulListBox.h"
#include "gui/CHyperTextElement.h"
#include "gui/CMBox.h"
#include "core/Context.h"
#include "gui/Drawer2D.h"
#include "gui/GUI.h"
#include "gui/GUIUtils.h"
#include "panels/IPanelFactory.h"
#include "core/Logger.h"
#include "panels/PanelManager.h"
#include "core/ScreenLoop.h"
#include "gui/Skin.h"
#include "common/TextHelpers.h"
#include "common/timing.h"
#include "common/utf8.h"

using namespace irr;

namespace {

constexpr const char* kKindScreen = "media/GUI/panelsetup.gui";
constexpr const char* kToolsScreen = "media/GUI/panelsetup2.gui";

// The tool buttons with the skin style each one shows instead of a caption.
struct StyledTool {
    // The element's name in the window definition, which is also its key in the tools map.
    const char* id;
    const char* style;
};
// This table drives the lookup, the styling, the check in complete, the enabling in updateMoveGUI
// and the dispatch in handleButton. A tool added here must therefore also exist as a button in the
// definition.
constexpr StyledTool kStyledTools[] = {
    {"leftll", "ll"},   {"leftl", "l"},    {"leftr", "r"},   {"leftrr", "rr"},   {"rightll", "ll"}, {"rightl", "l"},
    {"rightr", "r"},    {"rightrr", "rr"}, {"topll", "uu"},  {"topl", "u"},      {"topr", "d"},     {"toprr", "dd"},
    {"bottomll", "uu"}, {"bottoml", "u"},  {"bottomr", "d"}, {"bottomrr", "dd"}, {"movell", "ll"},  {"movel", "l"},
    {"mover", "r"},     {"moverr", "rr"},  {"moveuu", "uu"}, {"moveu", "u"},     {"moved", "d"},    {"movedd", "dd"},
};
// The order left, right, top, bottom must match the values array in updateMoveGUI, which pairs the
// two by index.
constexpr const char* kEditBoxes[] = {"lefttext", "righttext", "toptext", "bottomtext"};
constexpr const char* kLabels[] = {"leftlabel", "rightlabel", "toplabel", "bottomlabel"};
// All of these except tpage must be buttons; tpage only receives a text.
constexpr const char* kOtherTools[] = {"bclose", "tpage", "bhelp", "bduplicate", "ebmovepage", "bdelpage"};

// Edges included.
bool containsPoint(const core::rect<int>& r, const core::vector2d<int>& p) {
    return r.UpperLeftCorner.X <= p.X && p.X <= r.LowerRightCorner.X && r.UpperLeftCorner.Y <= p.Y &&
           p.Y <= r.LowerRightCorner.Y;
}

}  // namespace

PanelSettingsConfigurator::PanelSettingsConfigurator(Context* context)
    : PanelLayoutModel(context),
      device(context->device),
      env(context->device->getGUIEnvironment()),
      driver(context->device->getVideoDriver()) {
    createBarButtons();
    createKindWindow();
    createToolsWindow();
    moveMode = true;
    pendingDeleteIndex = -1;
    recalc();
}

// The GUI objects go first, while the windows they were built in still exist. Each owned element
// was grabbed on creation, so remove only detaches it from its parent and the drop after it gives
// up this class's own reference.
PanelSettingsConfigurator::~PanelSettingsConfigurator() {
    delete kindGui;
    delete toolsGui;
    for (gui::IGUIElement* element : ownedElements) {
        element->remove();
        element->drop();
    }
}

// Creates the bar buttons and stores each in its member through the field pointer. Later code
// recognises a click by comparing these pointers, because the button ID is taken up by the skin
// style.
void PanelSettingsConfigurator::createBarButtons() {
    int top = 0, bottom = 0;
    getPanelArea(top, bottom);
    const int w = screenWidth;
    const int h = screenHeight;
    struct Bar {
        gui::IGUIButton** field;
        const wchar_t* text;
        const char* style;
    };
    // The order is the order on screen, from left to right. The loop below runs to a fixed 10, so
    // it has to change together with the number of rows.
    const Bar bars[] = {
        {&barCancel, L"Cancel", "cancellation"},
        {&barAdd, L"+", nullptr},
        {&barRemove, L"-", nullptr},
        {&barEdit, L"Edit", nullptr},
        {&barFront, L"", "upNormal"},
        {&barNewPage, L"New Page", nullptr},
        {&barPrevious, L"<", nullptr},
        {&barNext, L">", nullptr},
        {&barTools, L"", "menuNormal"},
        {&barOk, L"OK", "confirmation"},
    };
    for (int k = 0; k < 10; ++k) {
        core::rect<int> area;
        if (context->portrait) {
            // Five buttons in the top bar, five in the bottom bar.
            const int column = k % 5;
            const bool upper = k < 5;
            // Multiplying before dividing lets neighbours share an edge and makes the last button
            // end exactly at the screen edge. In portrait at width 1000, k = 7 is column 2 of the
            // lower bar, from 400 to 600.
            area = core::rect<int>(column * w / 5, upper ? 0 : bottom, (column + 1) * w / 5, upper ? top : h);
        } else {
            area = core::rect<int>(k * w / 10, bottom, (k + 1) * w / 10, h);
        }
        // An ID of -1 stands for a button without a style, also when there is no skin.
        const int id = bars[k].style && context->skin ? context->skin->getButtonStyle(bars[k].style) : -1;
        gui::IGUIButton* button = env->addButton(area, env->getRootGUIElement(), id, bars[k].text);
        // The extra reference keeps the member pointer valid until the destructor drops it.
        button->grab();
        *bars[k].field = button;
        ownedElements.push_back(button);
    }
}

// Builds the list of panel kinds in the left half of the panel area; the tools window takes the
// right half, so both can be open together.
void PanelSettingsConfigurator::createKindWindow() {
    int top = 0, bottom = 0;
    getPanelArea(top, bottom);
    IniFile definition;
    readIniWithAssetSupport(device->getFileSystem(), context->getPath(kKindScreen), definition);
    kindWindow = static_cast<gui::IGUIWindow*>(
        addWindowForRatio(env, &definition, core::rect<int>(0, top, screenWidth / 2, bottom), false, nullptr, -1));
    kindWindow->grab();
    ownedElements.push_back(kindWindow);
    // Irrlicht's own close button removes a window from the GUI. This one is only shown and
    // hidden, so it must stay in place.
    kindWindow->getCloseButton()->setVisible(false);
    kindWindow->setDrawTitlebar(false);
    // The elements become children of the window, so their area starts at 0,0 and not at the
    // window's place on the screen.
    const core::rect<int> inside(0, 0, kindWindow->getRelativePosition().getWidth(),
                                 kindWindow->getRelativePosition().getHeight());
    kindGui = new GUI(env, &definition, inside, kindWindow, true);
    kindAddButton = static_cast<gui::IGUIButton*>(kindGui->getElement("badd"));
    kindCancelButton = static_cast<gui::IGUIButton*>(kindGui->getElement("bcancel"));
    // The window holds the list.
    kindList = new BeautifulListBox(env, 2, 4, 10, 5, 0, kindWindow, kindGui->getSpecialRectangle("slist"), -1, false);
    kindList->setItemHeight(context->getRecommendedButtonHeight());
    // The row number is what handleButton passes to addPanel as the kind, so the rows must keep
    // the order of the factories.
    for (IPanelFactory* factory : panelManager->getPanelFactories())
        kindList->addItem(convertUtf8ToWString(factory->getName()).c_str());
    kindWindow->setVisible(false);
}

void PanelSettingsConfigurator::createToolsWindow() {
    int top = 0, bottom = 0;
    getPanelArea(top, bottom);
    IniFile definition;
    readIniWithAssetSupport(device->getFileSystem(), context->getPath(kToolsScreen), definition);
    toolsWindow = static_cast<gui::IGUIWindow*>(addWindowForRatio(
        env, &definition, core::rect<int>(screenWidth / 2, top, screenWidth, bottom), false, nullptr, -1));
    toolsWindow->grab();
    ownedElements.push_back(toolsWindow);
    toolsWindow->getCloseButton()->setVisible(false);
    toolsWindow->setDrawTitlebar(false);
    const core::rect<int> inside(0, 0, toolsWindow->getRelativePosition().getWidth(),
                                 toolsWindow->getRelativePosition().getHeight());
    toolsGui = new GUI(env, &definition, inside, toolsWindow, true);
    // Elements that the definition lacks are entered as null, which is how complete finds them.
    for (const StyledTool& tool : kStyledTools) tools[tool.id] = toolsGui->getElement(tool.id);
    for (const char* id : kEditBoxes) tools[id] = toolsGui->getElement(id);
    for (const char* id : kLabels) tools[id] = toolsGui->getElement(id);
    for (const char* id : kOtherTools) tools[id] = toolsGui->getElement(id);
    // Has to follow the lookups above, because toolButton reads the map. Elements that are absent
    // or of another type come back as null and are skipped.
    for (const StyledTool& tool : kStyledTools) setButtonStyle(toolButton(tool.id), tool.style);
    toolsWindow->setVisible(false);
}

// Tells whether both definitions supplied what the editor needs. Null entries are ruled out before
// the edit boxes are asked for their type, so the order of the checks matters.
bool PanelSettingsConfigurator::complete() const {
    // A list without any area counts as missing, since nothing could be picked from it.
    if (!kindAddButton || !kindCancelButton || !kindList || kindList->getRelativePosition().getArea() <= 0)
        return false;
    if (kindAddButton->getType() != gui::EGUIET_BUTTON || kindCancelButton->getType() != gui::EGUIET_BUTTON)
        return false;
    for (const auto& entry : tools)
        if (entry.second == nullptr) return false;
    for (const StyledTool& tool : kStyledTools)
        if (!toolButton(tool.id)) return false;
    for (const char* id : {"bclose", "bhelp", "bduplicate", "ebmovepage", "bdelpage"})
        if (!toolButton(id)) return false;
    for (const char* id : kEditBoxes)
        if (tools.at(id)->getType() != gui::EGUIET_EDIT_BOX) return false;
    return true;
}

// Returns nullptr for an unknown name, an absent element or one of another type, so the cast is
// reached only for buttons.
gui::IGUIButton* PanelSettingsConfigurator::toolButton(const std::string& id) const {
    const auto found = tools.find(id);
    if (found == tools.end() || found->second == nullptr || found->second->getType() != gui::EGUIET_BUTTON)
        return nullptr;
    return static_cast<gui::IGUIButton*>(found->second);
}

void PanelSettingsConfigurator::setButtonStyle(gui::IGUIButton* button, const std::string& style) {
    if (button == nullptr) return;
    button->setText(L"");
    button->setID(context->skin ? context->skin->getButtonStyle(style) : -1);
}

// Coordinates are stored as fractions and shown as percentages: 0.125 is passed on as 12.5.
void PanelSettingsConfigurator::convertForEditBox(gui::IGUIEditBox* box, double value) {
    if (box) box->setText(roundToString<wchar_t>(value * 100.0, 2).c_str());
}

// Brings the tools window in line with the selection: without one, the tools, edit boxes and
// labels are disabled. Passing false leaves the contents of the edit boxes alone, while the page
// number is updated either way.
void PanelSettingsConfigurator::updateMoveGUI(bool refreshEditBoxes) {
    if (tools.empty()) return;  // the model's first page is built before the tools exist
    const bool hasSelection = selected >= 0 && selected < static_cast<int>(pageRects.size());
    auto enable = [&](const char* id) {
        const auto found = tools.find(id);
        if (found != tools.end() && found->second) found->second->setEnabled(hasSelection);
    };
    for (const StyledTool& tool : kStyledTools) enable(tool.id);
    for (const char* id : kEditBoxes) enable(id);
    for (const char* id : kLabels) enable(id);
    enable("bduplicate");
    enable("ebmovepage");
    if (hasSelection && refreshEditBoxes) {
        // The boxes show the rectangle stored for the page, not selectedRect, which may be ahead
        // of it during a drag.
        const Rect& stored = pageRects[static_cast<size_t>(selected)];
        const double values[] = {stored.UpperLeftCorner.X, stored.LowerRightCorner.X, stored.UpperLeftCorner.Y,
                                 stored.LowerRightCorner.Y};
        for (int i = 0; i < 4; ++i) {
            gui::IGUIElement* box = tools[kEditBoxes[i]];
            if (box && box->getType() == gui::EGUIET_EDIT_BOX)
                convertForEditBox(static_cast<gui::IGUIEditBox*>(box), values[i]);
        }
    }
    if (gui::IGUIElement* page = tools["tpage"])
        page->setText(convertUtf8ToWString("Page: " + std::to_string(currentPage)).c_str());
}

// ---- The run ----

bool PanelSettingsConfigurator::selectPanelSettings() {
    // Clears what an earlier run may have left behind, so a half-finished drag or an old selection
    // cannot carry over.
    moveMode = true;
    selected = -1;
    dragState = 0;
    currentPage = 0;

    // The square root of width times height comes out the same in portrait and landscape. For 1600
    // by 900 it is 1200, which gives a drag threshold of 6 pixels and outlines 2.4 wide.
    const double diagonal = std::sqrt(static_cast<double>(screenWidth) * static_cast<double>(screenHeight));
    dragThreshold = static_cast<float>(std::max(1.0, 0.005 * diagonal));
    outlineWidth = static_cast<float>(0.002 * diagonal);
    backgroundColor = context->skin ? context->skin->getColor("bg") : video::SColor(0xFF000000);

    // Stays locked until the reload further down has finished; both OK and Cancel pass the
    // matching unlock.
    panelManager->setLock(true);
    panelManager->removeAllMessages();
    // Messages are keyed by address, so whoever replaces or removes this one must pass the same
    // base class pointer.
    panelManager->setMessage(static_cast<PanelLayoutModel*>(this),
                             std::string(context->portrait ? "Editing portrait mode" : "Editing landscape mode"),
                             PanelManager::GREY, 5000);
    if (IMainMenu* menu = panelManager->getMenu()) menu->setVisible(false);
    // Kept for drawLayout, which paints the bars behind the buttons from these two values.
    getPanelArea(barTop, barBottom);

    running = true;
    saved = false;
    ScreenLoopOptions loop;
    loop.clearColour = backgroundColor;
    loop.keepRunning = [this] { return running; };
    loop.events = ModalEvents::AllQueued;
    loop.onEvent = [this](const SEvent& event) {
        // The result is not looked at: the editor handles the event as well, whatever the panel
        // manager did with it.
        panelManager->processEvent(event);
        handleEvent(event);
    };
    loop.afterEvents = [this] {
        if (idlePassHook && running) idlePassHook();
    };
    loop.onFrameWork = [this](int screenChange) {
        // The bar and the windows were laid out in the constructor for the old screen, so a change
        // ends the run like Cancel.
        if (screenChange != 0) {
            running = false;
            saved = false;
        }
        return false;
    };
    // Drawn before the GUI, so that buttons and windows lie on top of the previews.
    loop.drawBeforeGUI = [this] { drawLayout(); };
    // Also draws the toast box.
    loop.drawAfterGUI = [this] { panelManager->RenderAfterGUI(); };
    loop.textInput = true;
    loop.screenshot = true;
    loop.passEnd = [this] { keepWindowsOnScreen(); };
    for (;;) {
        runScreenLoop(context, loop);
        // After Cancel the first test already leaves the loop, so saveLayout is called only when
        // OK was pressed.
        if (!saved || saveLayout()) break;
        // The layout could not be written: the pilot keeps the editor and every change, and may
        // try again or cancel.
        saved = false;
        running = true;
        // The device is shutting down and nobody could answer any more. With saved already false,
        // the reload is skipped and the caller gets false.
        if (!device->run()) break;
    }

    if (IMainMenu* menu = panelManager->getMenu()) menu->setVisible(true);
    if (saved) {
        // The old panels go before the new ones are built. These come from layoutIni in memory,
        // which has just been written, so the file is not read again.
        panelManager->unload(false);
        panelManager->loadPanelSettingsFromIni(&layoutIni, nullptr, false, true);
    }
    panelManager->setLock(false);
    return saved;
}

// Returning false makes selectPanelSettings start its loop again, where the pilot sees the box
// with the notice.
bool PanelSettingsConfigurator::saveLayout() {
    const std::string path = context->getPath("data/config.ini");
    if (layoutIni.save(path)) return true;
    logLine("Could not save the panel layout to " + path);
    new CMBox(device, L"The panel layout could not be saved. Your changes are still open: try OK again or Cancel.",
              0.75f, 0.75f, L"OK", nullptr, -1, -1, true, gui::EGUIA_UPPERLEFT, gui::EGUIA_UPPERLEFT);
    return false;
}

// Routes pointer input, clicks, lost focus and Yes or No answers. The notices with a single OK
// button need no case here, because nothing depends on their answer.
void PanelSettingsConfigurator::handleEvent(const SEvent& event) {
    if (event.EventType == EET_MOUSE_INPUT_EVENT) {
        handlePointer(event.MouseInput.X, event.MouseInput.Y, event.MouseInput.Event);
        return;
    }
    if (event.EventType != EET_GUI_EVENT) return;
    gui::IGUIElement* caller = event.GUIEvent.Caller;
    switch (event.GUIEvent.EventType) {
        case gui::EGET_BUTTON_CLICKED:
            handleButton(caller);
            break;
        case gui::EGET_ELEMENT_FOCUS_LOST:
            handleFocusLost(caller);
            break;
        case gui::EGET_MESSAGEBOX_YES:
            handleAnswer(caller, true);
            break;
        case gui::EGET_MESSAGEBOX_NO:
            handleAnswer(caller, false);
            break;
        default:
            break;
    }
}

// The selection is cleared last because the first two calls still work on the selected panel.
// updateMoveGUI then finds nothing selected and disables the tools.
void PanelSettingsConfigurator::deselect() {
    sanitizeSelected();
    rewind(true);
    selected = -1;
    updateMoveGUI(true);
}

// Pointer handling in three states: 0 idle, 1 pressed, 2 dragging. A first tap on a panel selects
// it for moving, a second tap on it switches to dragging corners, and a third deselects it. A tap
// outside the selected panel only deselects, so choosing another panel takes one more tap.
void PanelSettingsConfigurator::handlePointer(int x, int y, int kind) {
    const core::vector2d<int> point(x, y);
    // Taps on the bar, a shown window or an open question belong to the GUI.
    if (isOverlayedByGUIElements(env->getRootGUIElement(), point)) return;
    const bool hasSelection = selected >= 0 && selected < static_cast<int>(pageRects.size());

    if (dragState == 0) {
        if (kind == EMIE_LMOUSE_PRESSED_DOWN) {
            dragState = 1;
            pressPoint = point;
        }
        return;
    }

    if (dragState == 1) {
        if (kind == EMIE_LMOUSE_LEFT_UP) {
            dragState = 0;
            if (hasSelection) {
                // The point of the press decides, not that of the release, so a slight slip of the
                // finger does not change what was tapped.
                if (containsPoint(convertToScreenRectS32(selectedRect), pressPoint) && moveMode)
                    moveMode = false;
                else
                    deselect();
                return;
            }
            moveMode = true;
            // The smallest panel under the tap wins; on equal areas the earlier one.
            long long bestArea = 2LL * screenWidth * screenHeight;
            int best = -1;
            for (size_t i = 0; i < pageRects.size(); ++i) {
                const core::rect<int> r = convertToScreenRectS32(pageRects[i]);
                if (!containsPoint(r, pressPoint)) continue;
                // Widened before multiplying, so the area is computed in 64 bits.
                const long long area = static_cast<long long>(r.getWidth()) * r.getHeight();
                if (area < bestArea) {
                    bestArea = area;
                    best = static_cast<int>(i);
                }
            }
            if (best < 0) return;
            selected = best;
            // From here on drags change this copy, while the entry in pageRects serves as their
            // starting point.
            selectedRect = pageRects[static_cast<size_t>(best)];
            setSelectedToast();
            updateMoveGUI(true);
            return;
        }
        if (kind == EMIE_MOUSE_MOVED && hasSelection &&
            std::hypot(static_cast<double>(x - pressPoint.X), static_cast<double>(y - pressPoint.Y)) > dragThreshold) {
            dragState = 2;
            // Measured from here and not from the press, so the panel does not jump by the
            // threshold when the drag begins.
            dragReference = point;
            const core::rect<int> stored = convertToScreenRectS32(pageRects[static_cast<size_t>(selected)]);
            const int cx = (stored.UpperLeftCorner.X + stored.LowerRightCorner.X) / 2;
            const int cy = (stored.UpperLeftCorner.Y + stored.LowerRightCorner.Y) / 2;
            const int w = screenWidth, h = screenHeight;
            // The quarter around the panel's centre picks the corner: 0 upper left, 1 upper right,
            // 2 lower left, 3 lower right. The quarters reach to the screen edges, so the drag may
            // start outside the panel. For a panel from 100,200 to 300,400 the centre is 200,300,
            // and a pointer at 250,250 takes corner 1.
            if (0 <= x && x <= cx && 0 <= y && y <= cy)
                dragCorner = 0;
            else if (cx <= x && x <= w && 0 <= y && y <= cy)
                dragCorner = 1;
            else if (0 <= x && x <= cx && cy <= y && y <= h)
                dragCorner = 2;
            else
                dragCorner = 3;
        }
        return;
    }

    // dragState 2: the selected panel follows the pointer.
    if (!hasSelection) {
        // The selection is gone, so there is nothing left to drag.
        dragState = 0;
        return;
    }
    if (kind == EMIE_MOUSE_MOVED) {
        int top = 0, bottom = 0;
        getPanelArea(top, bottom);
        // Turns pixels into fractions, horizontally of the screen width and vertically of the area
        // between the bars. With width 1000 and an area from 100 to 900, a move by 50,40 gives
        // 0.05 for both. The tests avoid a division by zero.
        const double dx = screenWidth > 0 ? static_cast<double>(x - dragReference.X) / screenWidth : 0.0;
        const double dy = bottom > top ? static_cast<double>(y - dragReference.Y) / (bottom - top) : 0.0;
        // Each move starts again from the stored rectangle plus the whole distance since
        // dragReference, so rounding errors do not add up over many events.
        const Rect& stored = pageRects[static_cast<size_t>(selected)];
        const double sx1 = stored.UpperLeftCorner.X + dx, sx2 = stored.LowerRightCorner.X + dx;
        const double sy1 = stored.UpperLeftCorner.Y + dy, sy2 = stored.LowerRightCorner.Y + dy;
        if (moveMode) {
            selectedRect = Rect(sx1, sy1, sx2, sy2);
        } else {
            // Only the two edges that meet in the dragged corner change; the opposite two keep
            // their values in selectedRect.
            const bool left = dragCorner == 0 || dragCorner == 2;
            const bool upper = dragCorner == 0 || dragCorner == 1;
            (left ? selectedRect.UpperLeftCorner.X : selectedRect.LowerRightCorner.X) = left ? sx1 : sx2;
            (upper ? selectedRect.UpperLeftCorner.Y : selectedRect.LowerRightCorner.Y) = upper ? sy1 : sy2;
        }
        sanitizeSelected();
    } else if (kind == EMIE_LMOUSE_LEFT_UP) {
        dragState = 0;
        sanitizeSelected();
        rewind(true);
    }
}

void PanelSettingsConfigurator::handleButton(gui::IGUIElement* caller) {
    // Needed before the comparisons: a null caller would match any element that is itself null.
    if (caller == nullptr) return;
    const bool hasSelection = selected >= 0 && selected < static_cast<int>(pageSections.size());
    if (caller == barCancel) {
        running = false;
        saved = false;
    } else if (caller == barPrevious) {
        previousPage();
    } else if (caller == barNext) {
        nextPage();
    } else if (caller == barNewPage) {
        newPage();
    } else if (caller == barOk) {
        // Only asks for saving. The file is written in selectPanelSettings after the loop has
        // ended.
        running = false;
        saved = true;
    } else if (caller == barAdd) {
        kindWindow->setVisible(!kindWindow->isVisible());
    } else if (caller == kindCancelButton) {
        kindWindow->setVisible(false);
    } else if (caller == kindAddButton) {
        // With no row selected nothing is added, but the window closes all the same.
        const int kind = kindList ? kindList->getSelected() : -1;
        if (kind >= 0) addPanel(kind);
        kindWindow->setVisible(false);
    } else if (caller == barRemove) {
        if (hasSelection) askToRemovePanel();
    } else if (caller == barEdit) {
        if (hasSelection) openSelectedSettings();
    } else if (caller == barFront) {
        if (hasSelection) bringSelectedToFront();
    } else if (caller == tools["bhelp"]) {
        showHelp();
    } else if (caller == barTools) {
        toolsWindow->setVisible(!toolsWindow->isVisible());
        updateMoveGUI(true);
    } else if (caller == tools["bclose"]) {
        toolsWindow->setVisible(false);
    } else if (caller == tools["bduplicate"]) {
        if (hasSelection) duplicateSelected();
    } else if (caller == tools["ebmovepage"]) {
        if (hasSelection) moveSelectedToNextPage();
    } else if (caller == tools["bdelpage"]) {
        askToRemovePage();
    } else if (hasSelection) {
        std::string id;
        // Finds the name that belongs to the clicked button, since applyTool works by name and not
        // by pointer.
        for (const StyledTool& tool : kStyledTools)
            if (caller == tools[tool.id]) id = tool.id;
        applyTool(id);
        rewind(true);
    }
}

// A typed coordinate takes effect when its box loses the focus, not with each key. If
// applyTypedCoordinate refuses it, a box tells the pilot why.
void PanelSettingsConfigurator::handleFocusLost(gui::IGUIElement* caller) {
    if (caller == nullptr || selected < 0 || selected >= static_cast<int>(pageRects.size())) return;
    for (const char* id : kEditBoxes) {
        if (caller != tools[id]) continue;
        const ToolResult result = applyTypedCoordinate(id, caller->getText() ? caller->getText() : L"");
        rewind(result == ToolResult::Refused);
        if (result == ToolResult::Refused)
            new CMBox(device, typedCoordinateRefusal(id), 0.75f, 0.75f, L"OK", nullptr, -1, -1, true,
                      gui::EGUIA_UPPERLEFT, gui::EGUIA_UPPERLEFT);
        return;
    }
}

void PanelSettingsConfigurator::handleAnswer(gui::IGUIElement* caller, bool yes) {
    // The box has already removed itself: the pointer is only compared.
    if (caller == nullptr) return;
    if (caller == deletePanelBox) {
        // Cleared at once because the box no longer exists and must not be matched again.
        deletePanelBox = nullptr;
        if (yes && pendingDeleteIndex >= 0) removePendingPanel();
    } else if (caller == deletePageBox) {
        deletePageBox = nullptr;
        if (yes) removeCurrentPage();
    }
}

// The answer arrives later as an event, so the index is remembered now. The caller must make sure
// that a panel is selected, as handleButton does.
void PanelSettingsConfigurator::askToRemovePanel() {
    const std::string name = kindNameOfSection(getSection(selected));
    const std::wstring text =
        L"Do you want to delete " + convertUtf8ToWString(name) + L" from page " + std::to_wstring(currentPage) + L"?";
    pendingDeleteIndex = selected;
    deletePanelBox =
        new CMBox(device, text, 0.75f, 0.75f, L"Yes", L"No", -1, -1, true, gui::EGUIA_UPPERLEFT, gui::EGUIA_UPPERLEFT);
}

// No page number is remembered here: a Yes removes the page that is current when the answer
// arrives.
void PanelSettingsConfigurator::askToRemovePage() {
    const std::wstring text = L"Do you want to delete the entire page" + std::to_wstring(currentPage) + L" ?";
    deletePageBox =
        new CMBox(device, text, 0.75f, 0.75f, L"Yes", L"No", -1, -1, true, gui::EGUIA_UPPERLEFT, gui::EGUIA_UPPERLEFT);
}

void PanelSettingsConfigurator::showHelp() {
    panelManager->showHelpPage("PanelSetup.hti");
}

// ---- The frame ----

void PanelSettingsConfigurator::drawLayout() {
    // renderPreview receives nothing but the rectangle, so the setup of this section has to be
    // loaded right before it. A section without a factory gets no preview, but the second loop
    // still draws its outline.
    for (size_t i = 0; i < pageSections.size(); ++i) {
        const std::string section = getSection(static_cast<int>(i));
        IPanelFactory* factory = factoryOfSection(section);
        if (factory == nullptr) continue;
        factory->loadSetupFromIni(&layoutIni, section);
        // The selected panel is drawn from the working copy, which makes a drag visible while it
        // is still going on.
        factory->renderPreview(convertToScreenRectS32(static_cast<int>(i) == selected ? selectedRect : pageRects[i]));
    }

    Drawer2D* drawer = context->drawer;
    // A second pass, so that the outlines also lie above previews drawn later than their own.
    for (size_t i = 0; i < pageRects.size(); ++i) {
        if (static_cast<int>(i) == selected) {
            const core::rect<int> r = convertToScreenRectS32(selectedRect);
            // The fill pulses with blink: a value of 0 gives alpha 64 and a value of 1 gives 191.
            const int alpha = static_cast<int>(std::trunc(blink() * 127.0 + 64.0));
            // White shows that a drag moves the panel, black that it pulls a corner.
            const int grey = moveMode ? 255 : 0;
            driver->draw2DRectangle(video::SColor(static_cast<u32>(alpha), grey, grey, grey), r);
            if (drawer) drawer->drawRectOutline(r, video::SColor(0xC8DCB652), outlineWidth, 1.f, nullptr, 0.f, true);
        } else if (drawer) {
            drawer->drawRectOutline(convertToScreenRectS32(pageRects[i]), video::SColor(0xC8FFFFFF), outlineWidth, 1.f,
                                    nullptr, 0.f, true);
        }
    }

    // The bars behind the buttons.
    if (context->portrait)
        driver->draw2DRectangle(video::SColor(0xFF000000), core::rect<int>(0, 0, screenWidth, barTop));
    // The lower bar is there in both orientations; the upper one is drawn only in portrait, where
    // half of the buttons sit in it.
    driver->draw2DRectangle(video::SColor(0xFF000000), core::rect<int>(0, barBottom, screenWidth, screenHeight));
}

// Called at the end of each pass of the loop, so a window dragged too far is put back at once.
// Hidden windows are corrected too and are in place when they are shown.
void PanelSettingsConfigurator::keepWindowsOnScreen() {
    const core::rect<int> screen = env->getRootGUIElement()->getAbsolutePosition();
    for (gui::IGUIElement* window :
         {static_cast<gui::IGUIElement*>(kindWindow), static_cast<gui::IGUIElement*>(toolsWindow)})
        window->setRelativePosition(limitRect(window->getRelativePosition(), screen));
}
