// The map's pointer input: view modes, panning by dragging, taps and the double-tap recentre,
// the zoom widget, the compass, centre and lock buttons, the long-tap candidate, the hand-over to
// a procedure drag and to the selection list, and the two-finger pinch.
#include "map2d/Map2D.h"
#include "map2d/Map2DInternal.h"

#include <IGUIEnvironment.h>
#include <IrrlichtDevice.h>

#include <cmath>
#include <iostream>

#include "common/IrrCompat.h"
#include "common/timing.h"
#include "core/Context.h"
#include "core/IScreenServices.h"
#include "core/Logger.h"
#include "panels/PanelManager.h"

using namespace map2d_internal;

namespace {

// True while a GUI element holds the keyboard focus. processEvent then leaves the map itself
// alone, and processTouchEvent ignores the touch altogether. A map without a GUI counts as
// unfocused.
bool guiHasFocus(const Map2D& map) {
    irr::gui::IGUIEnvironment* gui = guiOf(map);
    return gui != nullptr && gui->getFocus() != nullptr;
}

// Both edges inclusive. A rectangle the frame cleared (no button drawn there) hits nothing.
bool hits(const irr::core::rect<int>& r, int x, int y) {
    // The edges below are inclusive, so without this test an all-zero rectangle would still be hit
    // at (0, 0).
    if (r.getWidth() <= 0 && r.getHeight() <= 0) return false;
    return x >= r.UpperLeftCorner.X && x <= r.LowerRightCorner.X && y >= r.UpperLeftCorner.Y &&
           y <= r.LowerRightCorner.Y;
}

// Millisecond clock for lastInteractionMs. The drag, tap and restart times use getSecs() in
// seconds instead, so the two must not be mixed.
uint32_t nowMs() {
    return static_cast<uint32_t>(getMilliSecs());
}

}  // namespace

// With relative set, value is a factor on the current zoom, otherwise it is the new zoom. At zoom
// 0.5 a relative 1.5 gives 0.75. At zoom 1.0 it would give 1.5, which is above 1.25, so the zoom
// stays 1.0.
void Map2D::modifyZoom(double value, bool refresh, bool relative) {
    const double previous = zoom;
    zoom = relative ? value * zoom : value;
    calculateResolutionParameters();
    calculateViewPortParameters();
    // Refused whole, not clamped: the view stays exactly as it was.
    if (!(zoom >= 0.00125 && zoom <= 1.25)) {
        // The derived parameters were already computed for the refused zoom, so both calculations
        // must run again after the old value is back. The negated range test also sends NaN
        // through here.
        zoom = previous;
        calculateResolutionParameters();
        calculateViewPortParameters();
        return;
    }
    // Widget drags and pinches pass refresh = false because they call this on many moves. They
    // request the terrain image and the redraw once, when they end.
    if (!refresh) return;
    redrawRequested = true;
    requestTerrainImage();
    lastInteractionMs = nowMs();
    nextRestartTime = getSecs() + restartHoldOff();
}

// Pointer speed in pixels per second since the last sample: 30 pixels in 0.02 s give 1500. A call
// within 10 ms changes nothing, not even the sample position, so its movement is counted in the
// next sample and no tiny interval is divided by.
void Map2D::updateMouseSpeed(int x, int y) {
    const double now = getSecs();
    const double dt = now - speedSampleTime;
    if (!(dt > 0.01)) return;
    mouseSpeed.X = (x - speedSamplePos.X) / dt;
    mouseSpeed.Y = (y - speedSamplePos.Y) / dt;
    speedSamplePos.set(x, y);
    speedSampleTime = now;
}

// Ends a map drag and forgets the armed tap, so the next tap does not recentre. IDLE and TRACK_UP
// are left as they are; (-1, -1) stands for no drag position.
void Map2D::resetMouseStates() {
    if (viewMode == DRAGGING) viewMode = INTERACTIVE;
    selectedRow = 0;
    tapArmed = false;
    lastDragPos.set(-1, -1);
}

// A mouse event is offered to the compass, centre and lock buttons, then to the zoom widget, then
// to the selection list, and only then to the map. The order matters: consumed keeps a later
// control from acting on an event that an earlier one has used.
bool Map2D::processEvent(irr::SEvent event) {
    switch (event.EventType) {
        case irr::EET_MOUSE_INPUT_EVENT:
            break;
        case irr::EET_GUI_EVENT:
            return processMapGUIEvent(event.GUIEvent);
        default:
            return true;
    }
    // processTouchEvent clears this flag while two fingers are down, so that mouse events arriving
    // during a pinch do not drag the map as well.
    if (!mouseAccepted) return true;

    const irr::SEvent::SMouseInput& mouse = event.MouseInput;
    const int X = mouse.X;
    const int Y = mouse.Y;
    const bool press = mouse.Event == irr::EMIE_LMOUSE_PRESSED_DOWN;
    const bool release = mouse.Event == irr::EMIE_LMOUSE_LEFT_UP;
    const bool move = mouse.Event == irr::EMIE_MOUSE_MOVED;
    const bool leftHeld = mouse.isLeftPressed();
    const double now = getSecs();
    const int w = viewportWidth;
    const int h = viewportHeight;
    // Two coordinate systems are in use. The compass, centre and lock rectangles and pressPos are
    // relative to the viewport and go with p; the zoom widget, the list rows and longTapPos are in
    // window coordinates and go with X and Y.
    const irr::core::vector2d<int> p(X - viewportX, Y - viewportY);
    PanelManager* panels = panelsOf(*this);

    if (!press && !release && !move && (panOffset.longitude != 0.0 || panOffset.latitude != 0.0)) savedMode = IDLE;

    const bool onCompass = hits(compassRect, p.X, p.Y);
    const bool onCentre = !onCompass && hits(centreRect, p.X, p.Y);
    const bool onLock = hits(lockRect, p.X, p.Y);
    // The widget is ignored while a procedure is being dragged, so a drag passing over it neither
    // zooms nor is withheld from the procedure.
    const bool onZoomWidget = draggedProcedure == nullptr && hits(zoomWidgetRect, X, Y);
    // Taken before the widget code below can clear zoomDragActive. The release that ends a zoom
    // drag may lie outside the widget, and this copy keeps it from reaching the map.
    const bool zoomWasActive = zoomDragActive;

    // The on-map buttons. A release on the compass that did not start there may count for the
    // centre button lying under it.
    bool consumed = false;
    if (onCompass && press) {
        compassPressed = true;
        consumed = true;
    } else if (onCompass && release && compassPressed) {
        // A press and a release on the compass switch TRACK_UP on or off. Switching it on drops
        // the pan, the live drag and the speed, because the map is not panned by pointer in that
        // mode; switching it off leaves these values alone.
        if (viewMode == TRACK_UP) {
            viewMode = IDLE;
        } else {
            viewMode = TRACK_UP;
            selectedRow = 0;
            releaseOffset = ChartPosition();
            mouseSpeed.set(0.0, 0.0);
            panOffset = ChartPosition();
            liveDragOffset = ChartPosition();
            nextRestartTime = now + restartHoldOff();
        }
        calculateResolutionParameters();
        calculateViewPortParameters();
        requestTerrainImage();
        compassPressed = false;
        consumed = true;
    }
    const bool onCentreButton = onCentre || (onCompass && release && hits(centreRect, p.X, p.Y));
    if (!consumed && onCentreButton) {
        if (press) {
            std::cout << "centerPressed" << std::endl;
            centrePressed = true;
            consumed = true;
        } else if (release && centrePressed) {
            viewMode = INTERACTIVE;
            lastInteractionMs = nowMs();
            centrePressed = false;
            releaseOffset = ChartPosition();
            mouseSpeed.set(0.0, 0.0);
            if (std::fabs(panOffset.longitude) > 1e-8 && std::fabs(panOffset.latitude) > 1e-8) {
                // Only the start, the target and the start time are recorded here. panOffset keeps
                // its value in this branch, whereas the other branch sets it to zero at once.
                recentreFrom = panOffset;
                recentreTo = ChartPosition();
                recentreStart = now;
                recentreActive = true;
            } else {
                panOffset = ChartPosition();
            }
            selectedRow = 0;
            liveDragOffset = ChartPosition();
            nextRestartTime = now + restartHoldOff();
            consumed = true;
        }
    }
    if (!consumed && onLock) {
        if (press) {
            lockPressed = true;
            // The toggle needs a press and a release on the lock outside TRACK_UP. In TRACK_UP the
            // release is not consumed, but onLock still keeps it from the map.
            consumed = true;
        } else if (release && viewMode != TRACK_UP && lockPressed) {
            if (panels != nullptr) {
                const bool locked = !panels->isAccidentalChangeLocked();
                panels->setAccidentalChangeLock(locked);
                panels->setMessage(this, std::string("Leg/Procedure dragging ") + (locked ? "disabled" : "enabled"),
                                   IScreenServices::GREY, 1000);
            }
            lockPressed = false;
            consumed = true;
        }
    }
    // Once a drag has begun on the widget, zoomDragActive keeps events coming here even when the
    // pointer has left it.
    if (!consumed && (onZoomWidget || zoomDragActive)) {
        if (press) {
            zoomDragActive = true;
            zoomTapCandidate = true;
            zoomPressY = Y;
            zoomAtWidgetPress = zoom;
        } else if (move && leftHeld && zoomDragActive) {
            // The zoom is computed from its value at the press, so rounding does not add up over
            // many moves. With h = 600, dragging up 300 pixels gives exp(1.007), about 2.74: a
            // zoom of 0.2 becomes about 0.55.
            const int dy = Y - zoomPressY;
            // Once the pointer has strayed by tapTolerance the gesture stays a drag, even if it
            // returns to where it began.
            zoomTapCandidate = zoomTapCandidate && std::abs(dy) < tapTolerance;
            // -ln 7.5: a drag over the whole panel height changes the scale 7.5-fold, upwards in.
            const double z = h > 0 ? std::exp(dy * -2.0149030205422647 / h) * zoomAtWidgetPress : zoom;
            // Changes of up to one percent are skipped to save recalculation: at zoom 0.5, 0.504
            // is ignored and 0.506 applied. Slow drags still take effect, since z is measured from
            // the press and not from the last move.
            if (std::fabs(z - zoom) > 0.01 * zoom) modifyZoom(z, false, false);
        } else if ((release || !leftHeld) && zoomDragActive) {
            zoomDragActive = false;
            requestTerrainImage();
            redrawRequested = true;
            nextRestartTime = now + restartHoldOff();
            if (zoomTapCandidate && std::abs(Y - zoomPressY) < tapTolerance) {
                const int y1 = zoomWidgetRect.UpperLeftCorner.Y;
                const int y2 = zoomWidgetRect.LowerRightCorner.Y;
                // A tap counts in a square at either end of the widget, but never beyond its
                // middle. From y1 = 100 to y2 = 400 with width 40, Y below 140 zooms in by 1.5 and
                // Y above 360 zooms out by 2/3; in between nothing happens. One tap at each end
                // cancels out.
                const int width = zoomWidgetRect.LowerRightCorner.X - zoomWidgetRect.UpperLeftCorner.X;
                const int half = (y2 - y1) / 2;
                if (Y < y1 + half && Y < y1 + width)
                    modifyZoom(1.5, true, true);
                else if (Y > y2 - half && Y > y2 - width)
                    modifyZoom(2.0 / 3.0, true, true);
            }
            zoomTapCandidate = false;
        }
    }

    // The selection list's rules run only while the user works with the map.
    processSelectionListInput(event);

    // The buttons and the widget shield the map under them whether or not they consumed the event.
    const bool mapSkipped = guiHasFocus(*this) || onCompass || onCentreButton || onLock || onZoomWidget ||
                            zoomDragActive || zoomWasActive;
    if (!mapSkipped) {
        // A press may grab a procedure (an existing location first, else the closest course).
        const bool grabbed = press && (viewMode == INTERACTIVE || viewMode == IDLE) && !coasting && grabProcedure(p);
        if (press && !grabbed) {
            // In INTERACTIVE the armed tap must survive this press, or the second tap of a pair
            // could not recentre. From other modes the state is reset, so the first tap there only
            // arms.
            if (viewMode != INTERACTIVE) resetMouseStates();
            pressPos = p;
            speedSamplePos = p;
            pressTime = now;
            speedSampleTime = now;
            mouseSpeed.set(0.0, 0.0);
        }

        const bool inside = X > viewportX && X < viewportX + w && Y > viewportY && Y < viewportY + h;
        auto startLongTap = [&] {
            longTapCandidate = true;
            longTapPos.set(X, Y);
            longTapTime = now;
        };
        bool longTapStarted = false;

        if (draggedProcedure == nullptr && (press || viewMode == INTERACTIVE || viewMode == DRAGGING)) {
            if (inside && viewMode != TRACK_UP) {
                // The first press on an idle map changes the mode here and goes on into the
                // INTERACTIVE branch below, so the same press can already start a drag.
                if (viewMode == IDLE) {
                    savedMode = IDLE;
                    viewMode = INTERACTIVE;
                }
                lastInteractionMs = nowMs();
            }
            // In TRACK_UP the map is not panned; a press can only begin a long tap.
            if (inside && viewMode == TRACK_UP) {
                liveDragOffset = ChartPosition();
                if (press) {
                    startLongTap();
                    longTapStarted = true;
                }
            } else {
                // The live offset is rebuilt from pressPos on each move and is zero by the time a
                // release adds the whole distance to panOffset. The drag is therefore never
                // counted twice.
                liveDragOffset = ChartPosition();
                if (viewMode == DRAGGING) {
                    if (listScrollState != 2 && w > 0 && h > 0) {
                        if (release) {
                            // A tap may stray by 1.5 percent of the view height, 12 pixels at h =
                            // 800, and must end within a second. Its small movement is not added
                            // to the pan.
                            const double moved = std::hypot(double(pressPos.X - p.X), double(pressPos.Y - p.Y));
                            const bool tap = moved <= 0.015 * h && now - pressTime < 1.0;
                            if (tap) {
                                if (!coasting && tapArmed) {
                                    recentreFrom = panOffset;
                                    // The tapped point becomes the new centre. With w = 800,
                                    // lonSpan = 2 and a tap at p.X = 600, the longitude offset
                                    // grows by 200 / 800 * 2 = 0.5 degrees.
                                    recentreTo.longitude =
                                        panOffset.longitude - (std::floor(0.5 * w) - p.X) / w * lonSpan;
                                    recentreTo.latitude =
                                        panOffset.latitude - (p.Y - std::floor(0.5 * h)) / h * latSpan;
                                    recentreStart = now;
                                    recentreActive = true;
                                    selectedRow = 0;
                                    mouseSpeed.set(0.0, 0.0);
                                }
                            } else {
                                selectedRow = 0;
                                // The chart follows the pointer: 200 pixels to the right at w =
                                // 800 and lonSpan = 2 change the offset by -0.5 degrees. The
                                // latitude difference is taken the other way round because screen
                                // Y grows downwards and latitude northwards.
                                panOffset.longitude += double(pressPos.X - p.X) / w * lonSpan;
                                panOffset.latitude += double(p.Y - pressPos.Y) / h * latSpan;
                                releaseOffset = panOffset;
                                updateMouseSpeed(p.X, p.Y);
                            }
                            tapArmed = true;
                            viewMode = INTERACTIVE;
                            lastDragPos.set(-1, -1);
                            nextRestartTime = now + restartHoldOff();
                            longTapCandidate = false;
                        } else if (move) {
                            lastDragPos = p;
                            // A move without the button held means the release did not arrive
                            // here, so the drag ends now.
                            if (!leftHeld) viewMode = INTERACTIVE;
                            liveDragOffset.longitude = double(pressPos.X - p.X) / w * lonSpan;
                            liveDragOffset.latitude = double(p.Y - pressPos.Y) / h * latSpan;
                            nextRestartTime = now + restartHoldOff();
                            updateMouseSpeed(p.X, p.Y);
                        }
                    }
                } else if (viewMode == INTERACTIVE) {
                    bool onRows = false;
                    if (!listRowRects.empty()) {
                        // One box spans from the first row to the last, so gaps between rows also
                        // belong to the list and do not start a map drag.
                        const irr::core::rect<int> box(listRowRects.front().UpperLeftCorner,
                                                       listRowRects.back().LowerRightCorner);
                        onRows = hits(box, X, Y);
                    }
                    if (leftHeld && !onRows && inside && listScrollState == 0) {
                        // A tap passes through DRAGGING too; the release above tells it from a
                        // drag by distance and time.
                        viewMode = DRAGGING;
                        selectedRow = 0;
                        if (press) {
                            startLongTap();
                            longTapStarted = true;
                        }
                    } else if (press && inside) {
                        startLongTap();
                        longTapStarted = true;
                    }
                }
            }
        } else if (draggedProcedure != nullptr && !grabbed) {
            // The press that grabbed the procedure does not get here, as grabbed is set; only
            // later events move or drop it.
            if (move)
                moveProcedureDrag(p);
            else if (release)
                dropProcedure(p);
        }

        // The event that started the candidate is left out. Afterwards a release, or a move
        // reaching the tolerance, cancels it; squared distances are compared, which saves the
        // root.
        if (longTapCandidate && !longTapStarted) {
            if (release) {
                longTapCandidate = false;
            } else if (move) {
                const double dx = X - longTapPos.X;
                const double dy = Y - longTapPos.Y;
                if (!(dx * dx + dy * dy < longTapTolerance2)) longTapCandidate = false;
            }
        }
    }

    syncSelectionListScroll();
    return true;
}

// Handles pinches only. Panning with one finger is left to the mouse events, which this method
// lets through or holds back by mouseAccepted.
bool Map2D::processTouchEvent(const irrcompat::STouchInput& touch) {
    // touchPos and touchDown are indexed by the ID, and only 0 and 1 are used; further fingers are
    // ignored.
    if (touch.ID < 0 || touch.ID > 1) return true;
    if (guiHasFocus(*this)) return true;
    const int id = touch.ID;
    const double now = getSecs();
    auto midpoint = [this] {
        return irr::core::vector2d<int>((touchPos[0].X + touchPos[1].X) / 2, (touchPos[0].Y + touchPos[1].Y) / 2);
    };
    auto distance = [this] {
        return std::hypot(double(touchPos[0].X - touchPos[1].X), double(touchPos[0].Y - touchPos[1].Y));
    };

    switch (touch.Event) {
        case irrcompat::ETIE_PRESSED_DOWN: {
            const bool inside = touch.X >= viewportX && touch.X < viewportX + viewportWidth && touch.Y >= viewportY &&
                                touch.Y < viewportY + viewportHeight;
            if (!inside) return true;
            touchPos[id].set(touch.X, touch.Y);
            // With the first finger these values still contain the other finger's old position.
            // That has no effect, since moves are ignored until the second press takes them again.
            pinchCentre = midpoint();
            pinchStartDistance = distance();
            zoomAtPinchStart = zoom;
            touchDown[id] = true;
            if (touchDown[0] && touchDown[1]) {
                // The second finger ends mouse input and lets go of a dragged procedure without
                // calling dropProcedure.
                mouseAccepted = false;
                draggedProcedure = nullptr;
            } else {
                mouseAccepted = true;
            }
            break;
        }
        case irrcompat::ETIE_MOVED: {
            if (!(touchDown[0] && touchDown[1])) return true;
            // Stored first, because distance() and midpoint() read it. The zoom follows half the
            // relative change in distance: fingers going from 200 to 400 pixels apart give 1.5
            // times the starting zoom, not twice.
            touchPos[id].set(touch.X, touch.Y);
            // Two fingers on one point give no scale to work with.
            if (pinchStartDistance > 0.0)
                modifyZoom((0.5 * (distance() - pinchStartDistance) / pinchStartDistance + 1.0) * zoomAtPinchStart,
                           false, false);
            if (viewMode != TRACK_UP) {
                const irr::core::vector2d<int> c = midpoint();
                const irr::core::vector2d<int> delta = c - pinchCentre;
                // The midpoint must first move beyond a threshold, so that a plain pinch does not
                // shift the map.
                if (!pinchPanning) {
                    pinchPanning = double(delta.X) * delta.X + double(delta.Y) * delta.Y > pinchPanThreshold2;
                    if (logger != nullptr) logger->log(pinchPanning ? 1 : 0, 3, 0);
                    if (pinchPanning) {
                        // Half of the movement made so far is swallowed, which softens the jump
                        // when panning sets in: a midpoint that went from 100 to 120 continues
                        // from 110.
                        pinchCentre.X += (c.X - pinchCentre.X) / 2;
                        pinchCentre.Y += (c.Y - pinchCentre.Y) / 2;
                    }
                    liveDragOffset = ChartPosition();
                } else if (viewportWidth > 0 && viewportHeight > 0) {
                    liveDragOffset.longitude = -double(delta.X) / viewportWidth * lonSpan;
                    liveDragOffset.latitude = double(delta.Y) / viewportHeight * latSpan;
                    nextRestartTime = now + restartHoldOff();
                }
            }
            lastInteractionMs = nowMs();
            break;
        }
        case irrcompat::ETIE_LEFT_UP: {
            // The first finger lifted ends the pinch. Its live offset moves into panOffset and is
            // then cleared, so it is not applied twice.
            if (touchDown[0] && touchDown[1]) {
                requestTerrainImage();
                redrawRequested = true;
                nextRestartTime = now + restartHoldOff();
                selectedRow = 0;
                tapArmed = false;
                lastDragPos.set(-1, -1);
                if (viewMode == DRAGGING) viewMode = INTERACTIVE;
                if (viewMode != TRACK_UP) {
                    panOffset.longitude += liveDragOffset.longitude;
                    panOffset.latitude += liveDragOffset.latitude;
                    liveDragOffset = ChartPosition();
                }
                pinchPanning = false;
            } else {
                tapArmed = true;
            }
            touchDown[id] = false;
            // The mouse comes back only when both fingers are up; otherwise the finger left over
            // from a pinch would drag the map.
            if (!touchDown[0] && !touchDown[1]) mouseAccepted = true;
            break;
        }
    }
    return true;
}
