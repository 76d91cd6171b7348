// The 3D view's input: the view buttons, dragging and tapping the look direction, zooming by
// buttons and pinches, and the options window.
#include <IGUIButton.h>
#include <IGUICheckBox.h>
#include <IGUIEnvironment.h>
#include <IGUIWindow.h>

#include <algorithm>
#include <cmath>

#include "common/IrrCompat.h"
#include "common/mathUtils.h"
#include "common/timing.h"
#include "core/Context.h"
#include "core/EventReceiver.h"
#include "map3d/Map3D.h"
#include "panels/IMainMenu.h"
#include "panels/PanelManager.h"
#include "panels/UsageProfileOptions.h"

namespace {


// Turns clicks, mouse input and touches into changes of look direction, zoom and drawing options.
// processEvent sends button clicks to zooming, recentring or the options window and hands mouse
// input to handleMouse, while processTouchEvent follows two fingers for pinch zoom. The two paths
// share singlePointerActive, which keeps handleMouse idle from the start of a pinch until both
// fingers are up. Clicks and pinches change the same viewMode, chaseZoom, cockpitZoom and
// fieldOfView, the last set in radians through this helper. The live offsets follow a running
// drag; the view offsets hold what has been committed.
float fovDegrees(double degrees) {
    return static_cast<float>(degrees / kDegreesPerRadian);
}

// The count keeps 32 bits of the milliseconds and so wraps about every 49.7 days; compare two of
// these times by their unsigned difference, not by which is larger.
uint32_t now32() {
    return static_cast<uint32_t>(getMilliSecs());
}

}  // namespace

// Unlike hideViewButtons this has no early return, so the buttons are hidden even when
// buttonsShown is already false, and the options window goes with them.
void Map3D::OnHideGUI() {
    buttonsShown = false;
    setButtonsVisibility(false);
    tapArmed = false;
    if (optionsWindow != nullptr) optionsWindow->setVisible(false);
}

// With tapArmed cleared, the next tap in viewMode 0 only brings the buttons back: its press shows
// them, its release arms tapping, and the tap after that turns the view.
void Map3D::hideViewButtons() {
    if (!buttonsShown) return;
    buttonsShown = false;
    setButtonsVisibility(false);
    tapArmed = false;
}

void Map3D::layoutButtons() {
    const int s = context != nullptr ? context->recommendedButtonWidth : 0;
    const int a = s / 2;
    const int g = s / 10;
    // One column at the left edge, from the bottom up: left of the speed tape (a seventh of the
    // view's width in from the edge) no tape is drawn, only the angle-of-attack scale of an
    // angle-of-attack sensor, while at the right edge the vertical-speed tape reaches to a tenth
    // of a tape's width from it.
    const int left = panelRect.UpperLeftCorner.X;
    const int bottom = panelRect.UpperLeftCorner.Y + panelRect.getHeight();
    irr::gui::IGUIButton* column[] = {helpButton, settingsButton, zoomOutButton, zoomInButton, altButton, centerButton};
    for (int i = 0; i < 6; ++i) {
        if (column[i] == nullptr) continue;
        // The slot comes from the array index, so a null button leaves a gap and the others keep
        // their places. With s = 200, a is 100 and g is 20: helpButton spans bottom - 120 to
        // bottom - 20, settingsButton bottom - 240 to bottom - 140, with 20 pixels between them.
        const int k = i + 1;
        column[i]->setRelativePosition(
            irr::core::rect<int>(left + g, bottom - k * a - k * g, left + g + a, bottom - (k - 1) * a - k * g));
    }
}

// Reads altButton's visibility as the sign that the buttons are up, so it has to run after
// setButtonsVisibility. It tests only the committed offsets: during a first drag from the centre
// centerButton stays hidden until the release commits the turn.
void Map3D::applyRecentreRule() {
    if (centerButton == nullptr) return;
    const bool offCentre = std::fabs(viewElevationOffset) > 0.0001f || std::fabs(viewAzimuthOffset) > 0.00001f;
    centerButton->setVisible(altButton != nullptr && altButton->isVisible() && offCentre);
}

// Each click moves one step from viewMode 0 through 1 to 2, or back. In mode 2 the field of view
// is 70 - 10 * cockpitZoom degrees, so levels 1 to 6 give 60 down to 10.
void Map3D::handleZoom(bool zoomIn) {
    if (zoomIn) {
        if (viewMode == 0) {
            chaseZoom -= modelSize;
            // With modelSize 10 and doubleModelSize 20 the switch comes at a chaseZoom of -10 or
            // less: one click from 0, three from 20.
            if (chaseZoom + doubleModelSize <= modelSize) viewMode = 1;
        } else if (viewMode == 1) {
            viewMode = 2;
            fieldOfView = fovDegrees(60.0);
            cockpitZoom = 1.0;
        } else {
            cockpitZoom += 1.0;
            // Pinches leave fractional levels, so this must also catch an overshoot: 5.3 becomes
            // 6.3 and is set back to 6.
            if (cockpitZoom >= 6.0) {
                cockpitZoom = 6.0;
                fieldOfView = fovDegrees(10.0);
            } else {
                fieldOfView = fovDegrees(70.0 - 10.0 * cockpitZoom);
            }
        }
    } else {
        if (viewMode == 0) {
            chaseZoom += modelSize;
        } else if (viewMode == 1) {
            // The value left from zooming in can still meet the test for entering mode 1, so it is
            // reset on the way back.
            chaseZoom = 0.0;
            viewMode = 0;
        } else {
            cockpitZoom -= 1.0;
            // A fractional level can leave mode 2 early: 1.5 drops to 0.5 and ends in mode 1 with
            // 70 degrees.
            if (cockpitZoom < 1.0) {
                cockpitZoom = 0.0;
                fieldOfView = fovDegrees(70.0);
                viewMode = 1;
            } else {
                fieldOfView = fovDegrees(70.0 - 10.0 * cockpitZoom);
            }
        }
    }
    lastInteractionTime = now32();
}

void Map3D::showHelp(const char* page) {
    if (context != nullptr && context->panelManager != nullptr) context->panelManager->showHelpPage(page);
}

// The boxes are reloaded from the settings in force at each opening, which discards ticks that
// were changed and then cancelled. The context must exist once there is an options window.
void Map3D::openOptionsWindow() {
    if (optionsWindow == nullptr) return;
    optionsWindow->setVisible(true);
    if (irr::gui::IGUIElement* parent = optionsWindow->getParent()) parent->bringToFront(optionsWindow);
    if (context->eventReceiver != nullptr && cancelButton != nullptr &&
        cancelButton->getType() == irr::gui::EGUIET_BUTTON)
        context->eventReceiver->setBackButton(static_cast<irr::gui::IGUIButton*>(cancelButton));
    // Focus on the window also blocks the view behind it: mouse and touch input is ignored while
    // any element has focus.
    if (guiEnvironment != nullptr) guiEnvironment->setFocus(optionsWindow);
    auto set = [](irr::gui::IGUICheckBox* box, bool value) {
        if (box != nullptr) box->setChecked(value);
    };
    set(terrainCheck, activeFilter.terrain);
    set(lowObstaclesCheck, activeFilter.lowObstacles);
    set(privateAirportsCheck, activeFilter.privateAirports);
    set(heliportsCheck, activeFilter.heliports);
    set(gliderCheck, activeFilter.glider);
    set(closedCheck, activeFilter.closed);
    set(lowIFRCheck, activeFilter.lowIFR);
    set(highIFRCheck, activeFilter.highIFR);
    set(standAloneCheck, activeFilter.standAlone);
    set(trueMagHeadingCheck, renderTrueMagHeading);
    set(trueAirspeedCheck, renderTrueAirspeed);
    set(tunnelCheck, renderTunnel);
}

void Map3D::confirmOptions(bool applyToAll) {
    // An existing box sets the active and the stored value alike; a missing one leaves both
    // untouched.
    auto read = [](irr::gui::IGUICheckBox* box, bool& a, bool& b) {
        if (box != nullptr) a = b = box->isChecked();
    };
    read(terrainCheck, activeFilter.terrain, storedFilter.terrain);
    read(lowObstaclesCheck, activeFilter.lowObstacles, storedFilter.lowObstacles);
    read(privateAirportsCheck, activeFilter.privateAirports, storedFilter.privateAirports);
    read(heliportsCheck, activeFilter.heliports, storedFilter.heliports);
    read(gliderCheck, activeFilter.glider, storedFilter.glider);
    read(closedCheck, activeFilter.closed, storedFilter.closed);
    read(lowIFRCheck, activeFilter.lowIFR, storedFilter.lowIFR);
    read(highIFRCheck, activeFilter.highIFR, storedFilter.highIFR);
    read(standAloneCheck, activeFilter.standAlone, storedFilter.standAlone);
    if (trueMagHeadingCheck != nullptr) renderTrueMagHeading = trueMagHeadingCheck->isChecked();
    if (trueAirspeedCheck != nullptr) renderTrueAirspeed = trueAirspeedCheck->isChecked();
    read(tunnelCheck, renderTunnel, storedTunnel);
    if (optionsWindow != nullptr) optionsWindow->setVisible(false);
    // The back button is cleared only while it is still this window's, so one registered by
    // something else in the meantime survives.
    if (context->eventReceiver != nullptr && cancelButton != nullptr &&
        context->eventReceiver->getBackButton() == cancelButton)
        context->eventReceiver->setBackButton(nullptr);
    setProfilePreference(context, IPanel::DEFAULT);
    PanelManager* panels = context->panelManager;
    // Applying to all views rebuilds the layout, which deletes this view: after that call only
    // locals are used, and the view's address serves only as the message's owner key.
    void* owner = this;
    if (panels == nullptr) return;
    if (applyToAll) {
        panels->applyToConfiguration(
            {{"FactoryName", "3D-Map"}},
            [this](IniFile* ini, const std::string& section) { applyCurrentConfiguration(ini, section); }, true);
    } else {
        // These member calls belong to this branch alone, because here the view is not deleted by
        // the layout being rebuilt.
        panels->applyToConfiguration();
        OnTerrainNodesDelete();
        OnWideTerrainNodesDelete();
        OnTerrainMeshExchanged();
        OnWideTerrainMeshExchanged();
    }
    panels->setMessage(owner, std::string("Changes successfully saved in \"Custom\" profile."), IScreenServices::GREY,
                       10000);
}

bool Map3D::processEvent(irr::SEvent event) {
    if (bare) return true;
    if (event.EventType == irr::EET_GUI_EVENT) {
        if (event.GUIEvent.EventType != irr::gui::EGET_BUTTON_CLICKED) return true;
        irr::gui::IGUIElement* caller = event.GUIEvent.Caller;
        if (caller == nullptr) return true;
        if (caller == zoomInButton || caller == zoomOutButton) {
            handleZoom(caller == zoomInButton);
            return false;
        }
        if (caller == centerButton) {
            // Both pairs are cleared, otherwise a drag still in progress would keep the view
            // turned.
            viewElevationOffset = viewAzimuthOffset = 0.f;
            liveElevationOffset = liveAzimuthOffset = 0.f;
            lastInteractionTime = now32();
            centerButton->setVisible(false);
            return false;
        }
        if (caller == settingsButton) {
            openOptionsWindow();
            hideViewButtons();
            return true;
        }
        if (caller == helpButton) {
            hideViewButtons();
            showHelp("Map3D.hti");
            return true;
        }
        if (caller == altButton) {
            hideViewButtons();
            if (context->panelManager != nullptr && context->panelManager->getMenu() != nullptr)
                context->panelManager->getMenu()->showAltimeterSettings();
            return true;
        }
        if (caller == cancelButton && cancelButton != nullptr) {
            if (optionsWindow != nullptr) optionsWindow->setVisible(false);
            if (context->eventReceiver != nullptr && context->eventReceiver->getBackButton() == cancelButton)
                context->eventReceiver->setBackButton(nullptr);
            hideViewButtons();
            return true;
        }
        if (caller == optionsHelpButton && optionsHelpButton != nullptr) {
            hideViewButtons();
            showHelp("Map3DOptions.hti");
            return true;
        }
        if ((caller == okButton && okButton != nullptr) || (caller == applyAllButton && applyAllButton != nullptr)) {
            // The view may no longer exist when this returns, so nothing after it may touch a
            // member.
            confirmOptions(caller == applyAllButton);
            return false;
        }
        hideViewButtons();
        return true;
    }
    if (event.EventType != irr::EET_MOUSE_INPUT_EVENT) return true;
    if (guiEnvironment != nullptr && guiEnvironment->getFocus() != nullptr) return true;
    return handleMouse(event.MouseInput);
}

bool Map3D::handleMouse(const irr::SEvent::SMouseInput& mouse) {
    if (!singlePointerActive) return true;
    const int x = panelRect.UpperLeftCorner.X, y = panelRect.UpperLeftCorner.Y;
    const int w = panelRect.getWidth(), h = panelRect.getHeight();
    if (w <= 0 || h <= 0) return true;
    const irr::core::vector2d<int> p(mouse.X, mouse.Y);
    const irr::core::vector2d<int> r(p.X - x, p.Y - y);
    const bool press = mouse.Event == irr::EMIE_LMOUSE_PRESSED_DOWN;
    const bool release = mouse.Event == irr::EMIE_LMOUSE_LEFT_UP;
    const bool move = mouse.Event == irr::EMIE_MOUSE_MOVED;
    const bool inPanel = x < p.X && p.X < x + w && y < p.Y && p.Y < y + h;
    const float fw = static_cast<float>(w);

    // While the buttons are hidden only a press gets further; moves and releases just drop any
    // live turn.
    if (!press && !buttonsShown) {
        liveElevationOffset = liveAzimuthOffset = 0.f;
        applyRecentreRule();
        return true;
    }
    if (inPanel) {
        buttonsShown = true;
        lastInteractionTime = now32();
        layoutButtons();
        setButtonsVisibility(true);
        applyRecentreRule();
    }
    if (press) pressPoint = r;
    // Cleared on each event that gets here and set again only by a move during a drag. On release
    // the committed offset thus replaces the live one instead of adding to it.
    liveElevationOffset = liveAzimuthOffset = 0.f;
    if (buttonsShown && viewMode == 0) {
        if (!dragging) {
            // A press on a visible button must not start a drag, or its release would also count
            // as a drag or tap on the view.
            bool overButton = false;
            for (irr::gui::IGUIButton* b :
                 {altButton, zoomInButton, centerButton, zoomOutButton, settingsButton, helpButton})
                if (b != nullptr && b->isVisible()) {
                    const irr::core::rect<int> br = b->getAbsolutePosition();
                    if (p.X >= br.UpperLeftCorner.X && p.X <= br.LowerRightCorner.X && p.Y >= br.UpperLeftCorner.Y &&
                        p.Y <= br.LowerRightCorner.Y)
                        overButton = true;
                }
            if (mouse.isLeftPressed() && inPanel && !overButton) dragging = true;
        } else if (release) {
            const float d = static_cast<float>(std::hypot(pressPoint.X - r.X, pressPoint.Y - r.Y));
            // Movement up to 2% of the height counts as a tap, 12 pixels in a view 600 high.
            // Beyond that the turn is committed at the live rate: 200 pixels right in a view 800
            // wide adds 11.25 degrees. Vertical movement is divided by the width too, so a pixel
            // turns equally far both ways.
            if (d > 0.02f * static_cast<float>(h)) {
                viewAzimuthOffset -= (static_cast<float>(pressPoint.X - r.X) / fw) * 45.f;
                viewElevationOffset -= (static_cast<float>(pressPoint.Y - r.Y) / fw) * 45.f;
            } else if (tapArmed) {
                // A tap turns by its distance from the centre, with the opposite sign to a drag:
                // in a view 800 wide, a tap at 600 gives (400 - 600) / 800 * 45 = -11.25 degrees.
                viewAzimuthOffset += (static_cast<float>(w / 2 - r.X) / fw) * 45.f;
                viewElevationOffset += (static_cast<float>(h / 2 - r.Y) / fw) * 45.f;
            }
            tapArmed = true;
            dragging = false;
            lastDragPoint = irr::core::vector2d<int>(-1, -1);
        } else if (move) {
            dragging = mouse.isLeftPressed();
            lastDragPoint = r;
            liveAzimuthOffset = (static_cast<float>(r.X - pressPoint.X) / fw) * 45.f;
            liveElevationOffset = (static_cast<float>(r.Y - pressPoint.Y) / fw) * 45.f;
        } else if (press) {
            viewAzimuthOffset -= (static_cast<float>(pressPoint.X - lastDragPoint.X) / fw) * 45.f;
            viewElevationOffset -= (static_cast<float>(pressPoint.Y - lastDragPoint.Y) / fw) * 45.f;
        }
    }
    applyRecentreRule();
    return true;
}

bool Map3D::processTouchEvent(const irrcompat::STouchInput& touch) {
    // The ID indexes the two-element touch state, so other fingers are dropped before any access.
    if (touch.ID < 0 || touch.ID > 1) return true;
    if (guiEnvironment != nullptr && guiEnvironment->getFocus() != nullptr) return true;
    const int x = panelRect.UpperLeftCorner.X, y = panelRect.UpperLeftCorner.Y;
    const int w = panelRect.getWidth(), h = panelRect.getHeight();
    const irr::core::vector2d<int> p(touch.X, touch.Y);
    const int f = touch.ID;
    auto distance = [this]() {
        return std::hypot(static_cast<double>(touchPoint[0].X - touchPoint[1].X),
                          static_cast<double>(touchPoint[0].Y - touchPoint[1].Y));
    };
    if (touch.Event == irrcompat::ETIE_PRESSED_DOWN) {
        if (!(x <= p.X && p.X < x + w && y <= p.Y && p.Y < y + h)) return true;
        touchPoint[f] = p;
        // After the first finger this distance rests on an old point of the other one; it is used
        // only with both down, and the second press measures it anew.
        pinchStartDistance = distance();
        pinchStartChaseZoom = chaseZoom;
        pinchStartZoom = cockpitZoom;
        touchDown[f] = true;
        singlePointerActive = !touchDown[0] || !touchDown[1];
        return true;
    }
    if (touch.Event == irrcompat::ETIE_LEFT_UP) {
        // Must be tested before touchDown is cleared. Ending a pinch cancels the drag its first
        // finger may have begun and disarms tapping, so the lift does not turn the view.
        if (touchDown[0] && touchDown[1]) {
            tapArmed = false;
            dragging = false;
            lastDragPoint = irr::core::vector2d<int>(-1, -1);
        }
        touchDown[f] = false;
        // Single-pointer input returns only when both fingers are up, whichever leaves first; the
        // one remaining after a pinch cannot start a drag.
        if (!singlePointerActive && !touchDown[0]) singlePointerActive = !touchDown[1];
        return true;
    }
    if (!(touchDown[0] && touchDown[1])) return true;
    touchPoint[f] = p;
    // The start distance is the divisor below, so two fingers on the same point give no zoom.
    if (pinchStartDistance <= 0.0) return true;
    const double delta = distance() - pinchStartDistance;
    if (viewMode == 0) {
        double v = delta * (-modelSize) / pinchStartDistance;
        // Closing the fingers can reach a ratio of -1 at most, while spreading has no such limit,
        // so this direction counts double. From 100 to 50 pixels apart adds one modelSize; from
        // 100 to 150 takes off half of one.
        if (v > 0) v *= 2.0;
        chaseZoom = pinchStartChaseZoom + v;
        if (chaseZoom + doubleModelSize <= modelSize) viewMode = 1;
    } else if (viewMode == 1) {
        const double q = delta / pinchStartDistance;
        if (q > 0.5) {
            viewMode = 2;
            fieldOfView = fovDegrees(60.0);
            cockpitZoom = 1.0;
        } else if (q < -0.5) {
            chaseZoom = 0.0;
            viewMode = 0;
        }
    } else {
        double q = delta / pinchStartDistance;
        if (q < 0) q *= 2.0;
        const double z = pinchStartZoom + q;
        if (z < 0) {
            cockpitZoom = 0.0;
            fieldOfView = fovDegrees(70.0);
            viewMode = 1;
        } else {
            // Levels stay fractional here: starting at 2, spreading from 100 to 150 pixels gives
            // 2.5 and 45 degrees. Below 0.75 the view returns to mode 1 but keeps the level.
            cockpitZoom = std::min(z, 6.0);
            if (cockpitZoom < 0.75) {
                fieldOfView = fovDegrees(70.0);
                viewMode = 1;
            } else {
                fieldOfView = fovDegrees(70.0 - 10.0 * cockpitZoom);
            }
        }
    }
    return true;
}
