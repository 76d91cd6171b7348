#!/usr/bin/env python3
"""Writes core/StandardConfig.cpp: the default main configuration ("data/config.ini").

The text holds the general settings, the display units, the sensor counts and the complete panel
layout (twelve pages for landscape screens, twelve for portrait ones). It is emitted in exactly the
form IniFile::toString writes, so loading and writing it again changes nothing.

Run from anywhere:  python3 tools/gen/standard_config.py [OUTPUT]
The generated file is committed; the build never runs this script. A test runs it with OUTPUT (a
scratch file instead of core/StandardConfig.cpp) and compares the two.
"""

import os
import sys

# Panel factories, by their position in the registration list (the stored FactoryIndex).
ATTITUDE, TURN, MAP2D, MAP3D, ALTIMETER, COMPASS, SEGMENT, LAMP, VSI, SPEED = range(10)
GMETER, BATTERY, CHECKLIST, DETAILS, SIDEVIEW, GLIDEINFO, ENGINE = 11, 12, 13, 15, 16, 17, 18
FACTORY_NAMES = {
    ATTITUDE: "AttitudeIndicator",
    TURN: "TurnCoordinator",
    MAP2D: "2D-Map",
    MAP3D: "3D-Map",
    ALTIMETER: "Altimeter",
    COMPASS: "Compass",
    SEGMENT: "OneSegmentPanel",
    LAMP: "WarningLamp",
    VSI: "VerticalSpeedIndicator",
    SPEED: "Ground/AirSpeedIndicator",
    GMETER: "G-Meter",
    BATTERY: "BatteryPanel",
    CHECKLIST: "CheckListPanel",
    DETAILS: "Details",
    SIDEVIEW: "SideViewPanel",
    GLIDEINFO: "GlideInfoPanel",
    ENGINE: "EngineIndicator",
}

GLOBAL = {
    "major": "3",
    "minor": "3",
    "DISTANCE": "NM",
    "ALTITUDE": "ft",
    "SPEED": "knots",
    "VERTICAL_SPEED": "ft/min",
    "PRESSURE": "Hg",
    "TEMPERATURE": "Celcius",
    "units": "ft|nm|knots",
    "SensorCount": "1",
    "ForwarderCount": "0",
    "deriveVerticalSpeedFromPressure": "1",
    "enableTrafficWarnings": "1",
    "trafficWarningAlitude": "10000",
    "trackMode": "True North",
    "PanelCount": None,  # filled in from the layout below
    "skinMode": "Modern Dark",
    "blacklist": "AMA, PROTECT, FIR, O, DO, OTHER, UIR, E, CTA, AOR, AOR-S, MVA, MVA-S, MRVA, ZONE",
    "drawFPS": "0",
    "messagesDisabled": "0",
    "terrainDetailLevel": "HIGH",
    "useColoredButtons": "0",
    "font": "Heebo Medium",
    "fontOffset": "0",
    "inputColor.R": "200",
    "inputColor.G": "200",
    "inputColor.B": "200",
    "inputColor.A": "255",
    "preLandingReminder": "",
    "screenMode": "Auto",
    "orientation": "landscape",
    "optimized": "",
    "showPopups": "0",
}
# The default sensor of each sensor data type.
GLOBAL.update({"D%d" % t: "0" for t in range(23)})

# Chart layers and drawing options of a 2D map. Some panels of other kinds that were set up from a
# map keep these keys; they carry the same values.
MAP_KEYS = {
    "airspaces": "1", "airspacesBelow": "17000", "airways": "0", "chartElements": "1", "cities": "1",
    "closed": "0", "coastlines": "0", "countryborders": "1", "descriptions": "1", "drawNose": "1",
    "glider": "0", "heliports": "0", "highIFR": "0", "highways": "1", "irrelevant": "0", "lowIFR": "0",
    "lowObstacles": "0", "marks": "0", "noseLength": "10", "peaks": "1", "pois": "1",
    "privateAirports": "0", "railways": "1", "succeedingProcedures": "1", "taxiways": "1",
    "terrainEnable": "1", "textSize": "1", "trafficFilterAlt": "0", "water": "1",
}
# View options of a 3D map that a few panels of other kinds keep as well.
VIEW_KEYS = {"renderTrueAirspeed": "0", "renderTrueMagHeading": "0", "standAlone": "0", "terrain": "1"}


def rect(left, top, right, bottom):
    """A viewport as the texts stored; numbers are written with 6 significant digits."""
    return tuple(v if isinstance(v, str) else "%.6g" % v for v in (left, top, right, bottom))


class Layout:
    def __init__(self):
        self.panels = []  # key maps, in section-number order (later ones are drawn on top)

    def add(self, kind, page, portrait, viewport, keys):
        section = {
            "FactoryIndex": str(kind),
            "FactoryName": FACTORY_NAMES[kind],
            "Page": str(page),
            "Portrait": portrait,
            "ViewPortSX": viewport[0],
            "ViewPortSY": viewport[1],
            "ViewPortTX": viewport[2],
            "ViewPortTY": viewport[3],
        }
        for key, value in keys.items():
            assert key not in section or section[key] == value, (kind, key)
            section[key] = value
        self.panels.append(section)


def map2d(background="none", background2="none", display=True, plane_size="0.1", private_heliports=False):
    keys = {"SensorCount": "2", "Sensor0": "-1", "Sensor1": "-1", "bgType": background, "bgtype": background2}
    keys.update(MAP_KEYS)
    if display:
        keys.update({"mapElementSize": "0.05", "maxElementDrawArea": "10000", "planeSize": plane_size,
                     "transparency": "0", "transpval": "128", "useRTT": "1"})
    if private_heliports:
        keys["privateHeliports"] = "0"
    return keys


def map3d(low_ifr="1", vert_ratio="0.3", bars=True, true_airspeed="0", pfd=True, map_keys=False):
    keys = {}
    if map_keys:
        keys.update(MAP_KEYS)
    keys.update({
        "SensorCount": "0", "altRange": "400", "speedRange": "40", "trackRange": "40", "vSpeedRange": "400",
        "useSkyBox": "1", "terrain": "1", "standAlone": "0", "closed": "0", "glider": "0", "heliports": "0",
        "highIFR": "0", "lowObstacles": "0", "privateAirports": "0", "renderTrueMagHeading": "0",
        "lowIFR": low_ifr, "pfdVertRatio": vert_ratio, "renderTrueAirspeed": true_airspeed,
        "renderBank": "1" if bars else "",
    })
    for bar in ("renderAltBar", "renderSpeedBar", "renderTrackBar", "renderVSpeedBar"):
        keys[bar] = "1" if bars else "0"
    if pfd:
        keys.update({"Sight": "25000", "planeWidth": "20.0", "pfdSize": "0.142857143", "pfdColor.R": "128",
                     "pfdColor.G": "128", "pfdColor.B": "128", "pfdColor.A": "64"})
    return keys


def side_view(max_dist=True, sensor_count="0"):
    keys = {}
    if max_dist:
        keys["maxDist"] = "10000000"
    if sensor_count is not None:
        keys["SensorCount"] = sensor_count
    return keys


def with_keys(*maps):
    merged = {}
    for m in maps:
        merged.update(m)
    return merged


def lamp_and_battery(layout, page, portrait, lamp_rect, battery_rect, fill=False, battery_keys=None):
    fill_keys = {"fillBackground": "1"} if fill else {}
    layout.add(LAMP, page, portrait, lamp_rect, with_keys({"SensorCount": "0", "Type": "DEFAULTSENSORS"}, fill_keys))
    layout.add(BATTERY, page, portrait, battery_rect, with_keys({"SensorCount": "0"}, fill_keys, battery_keys or {}))


def segment_cells(layout, page, portrait, columns, rows, types, across, font=False, alpha=False,
                  borders=("drawRightBorder", "drawBottomBorder"), first_cell_keys=None):
    """Data cells in reading order. Cells of a strip across the screen draw a right border, cells of a
    column a bottom border; the last cell of each row (or of the column) draws none. `borders` names
    the border keys the cells store; a key left out reads as no border."""
    assert len(types) == (len(columns) - 1) * (len(rows) - 1)
    n = 0
    for r in range(len(rows) - 1):
        for c in range(len(columns) - 1):
            last = (c == len(columns) - 2) if across else (r == len(rows) - 2)
            keys = {"SensorCount": "0", "Type": types[n], "Color.R": "0", "Color.G": "0", "Color.B": "128"}
            values = {"drawRightBorder": "1" if across and not last else "0",
                      "drawBottomBorder": "1" if not across and not last else "0"}
            for key in borders:
                keys[key] = values[key]
            if alpha:
                keys["Color.A"] = "255"
            if font:
                keys["Font"] = "Roboto"
            if n == 0 and first_cell_keys:
                keys.update(first_cell_keys)
            layout.add(SEGMENT, page, portrait, rect(columns[c], rows[r], columns[c + 1], rows[r + 1]), keys)
            n += 1


def edges(start, step, count, end):
    """count + 1 cell edges from start in equal steps; the last edge is exactly `end`."""
    return [start + i * step for i in range(count)] + [end]


# One gauge per engine-unit input: style, scale, green, first yellow and first red ranges (None: off),
# and the rectangles of the landscape band (bottom fifth) and the portrait band (right fifth).
ENGINE_BAND = [
    ("T1", "vertical", "90", "300", ("120", "230"), None, ("230", "240"), (0, 0.8, 0.04, 1), (0.8, 0, 0.85, 0.16)),
    ("T2", "vertical", "90", "300", ("120", "230"), None, ("230", "240"), (0.04, 0.8, 0.08, 1), (0.85, 0, 0.9, 0.16)),
    ("T3", "vertical", "90", "300", ("120", "230"), None, ("230", "240"), (0.08, 0.8, 0.12, 1), (0.9, 0, 0.95, 0.16)),
    ("T4", "vertical", "90", "300", ("120", "230"), None, ("230", "240"), (0.12, 0.8, 0.16, 1), (0.95, 0, 1, 0.16)),
    ("T5", "vertical", "600", "1100", ("790", "800"), None, ("900", "910"),
     (0.16, 0.8, 0.2, 1), (0.8, 0.16, 0.85, 0.32)),
    ("T6", "vertical", "600", "1100", ("790", "800"), None, ("900", "910"),
     (0.2, 0.8, 0.24, 1), (0.85, 0.16, 0.9, 0.32)),
    ("T7", "vertical", "600", "1100", ("790", "800"), None, ("900", "910"),
     (0.24, 0.8, 0.28, 1), (0.9, 0.16, 0.95, 0.32)),
    ("T8", "vertical", "600", "1100", ("790", "800"), None, ("900", "910"),
     (0.28, 0.8, 0.32, 1), (0.95, 0.16, 1, 0.32)),
    ("A8", "text", "0", "", None, None, None, (0.32, 0.8, 0.4, 0.9), (0.8, 0.32, 0.94, 0.365)),
    ("A9", "text", "0", "", None, None, None, (0.4, 0.8, 0.48, 0.9), (0.8, 0.365, 0.94, 0.41)),
    ("A1", "text", "0", "", None, None, None, (0.48, 0.8, 0.56, 0.9), (0.8, 0.41, 0.94, 0.455)),
    ("A7", "text", "0", "", None, None, None, (0.56, 0.8, 0.64, 0.9), (0.8, 0.455, 0.94, 0.5)),
    ("C1", "round", "0", "4000", ("2100", "2690"), None, ("2680", "2720"),
     (0.64, 0.8, 0.73, 0.935), (0.8, 0.725, 1, 0.815)),
    ("C2", "round", "0", "20", None, None, None, (0.73, 0.8, 0.82, 0.935), (0.8, 0.815, 1, 0.91)),
    ("A12", "round", "0", "3000", ("0", "2900"), ("2900", "2980"), ("2980", "3000"),
     (0.82, 0.8, 0.91, 0.935), (0.8, 0.91, 1, 1)),
    ("A2", "vertical", "0", "200", ("20", "200"), ("5", "20"), ("0", "5"),
     (0.91, 0.8, 0.955, 1), (0.94, 0.32, 1, 0.4775)),
    ("A3", "vertical", "0", "200", ("20", "200"), ("5", "20"), ("0", "5"),
     (0.955, 0.8, 1, 1), (0.94, 0.4775, 1, 0.635)),
    ("A4", "horizontal", "0", "500", ("200", "400"), None, ("400", "410"),
     (0.32, 0.9, 0.48, 1), (0.8, 0.635, 1, 0.68)),
    ("A5", "horizontal", "0", "500", ("200", "400"), None, ("400", "410"),
     (0.48, 0.9, 0.64, 1), (0.8, 0.68, 1, 0.725)),
    ("A11", "text", "0", "", None, None, None, (0.64, 0.935, 0.73, 1), (0.8, 0.59, 0.94, 0.635)),
    ("A10", "text", "0", "", None, None, None, (0.73, 0.935, 0.82, 1), (0.8, 0.545, 0.94, 0.59)),
    ("A6", "text", "0", "", None, None, None, (0.82, 0.935, 0.91, 1), (0.8, 0.5, 0.94, 0.545)),
]


def engine_band(layout, page, portrait):
    for name, style, minimum, maximum, green, yellow, red, landscape_rect, portrait_rect in ENGINE_BAND:
        keys = {"SensorCount": "0", "input": name, "style": style, "limits.minimum": minimum,
                "limits.maximum": maximum}
        for stem, span in (("green", green), ("firstYellow", yellow), ("firstRed", red),
                           ("secondYellow", None), ("secondRed", None)):
            keys[stem + ".used"] = "1" if span else "0"
            keys[stem + ".start"] = span[0] if span else ""
            keys[stem + ".end"] = span[1] if span else ""
        layout.add(ENGINE, page, portrait, rect(*(portrait_rect if portrait == "1" else landscape_rect)), keys)


STRIP_TYPES = ["HEADING", "BEARING", "GROUNDSPEED", "ALTITUDE", "NEXTWPT", "DISTANCE", "ETE", "ETA", "UTC",
               "SATCOUNT"]
COLUMN_TYPES = ["HEADING", "BEARING", "GROUNDSPEED", "NEXTWPT", "DISTANCE", "ETE", "ETA", "UTC", "SATCOUNT",
                "HEADING", "ALTITUDE_AGL"]


def landscape(layout):
    # The engine pages keep the orientation key empty, which reads as landscape like "0".
    o = "0"
    lamp, battery = rect(0, 0, 0.056, 0.0946782), rect(0.058, 0, 0.14, 0.0946782)
    strip_columns = edges(1 / 6, 1 / 12, 10, 1)

    layout.add(MAP3D, 0, o, rect(0, 0, 0.5, 1), map3d())
    layout.add(MAP2D, 0, o, rect(0.5, 0, 1, 1), map2d())
    lamp_and_battery(layout, 0, o, lamp, battery, battery_keys=with_keys(MAP_KEYS, VIEW_KEYS))

    layout.add(MAP2D, 1, o, rect(0, 0, "1.0", 0.78), map2d(background2="auto", private_heliports=True))
    layout.add(SIDEVIEW, 1, o, rect(0, 0.78, "1.0", "1.0"), side_view())
    lamp_and_battery(layout, 1, o, rect(0, 0, 0.0620764, 0.092737), rect(0.058, 0, 0.16691, 0.092737))
    segment_cells(layout, 1, o, strip_columns, [0, 0.092737], STRIP_TYPES, across=True,
                  borders=("drawRightBorder",), first_cell_keys=MAP_KEYS)

    layout.add(MAP3D, 2, o, rect(0, 0, 1, 1), map3d(low_ifr="0", true_airspeed="1"))
    lamp_and_battery(layout, 2, o, lamp, battery)

    layout.add(MAP2D, 3, o, rect(0, 0, 1, 1), map2d(background="auto", background2="auto", private_heliports=True))
    lamp_and_battery(layout, 3, o, rect(0, 0, 0.056, 0.0930253), rect(0.0553958, 0, 0.16691, 0.0930253))
    segment_cells(layout, 3, o, strip_columns, [0, 0.092737], STRIP_TYPES, across=True)

    layout.add(MAP3D, 4, o, rect(0, 0, 0.5, 0.781), map3d())
    layout.add(MAP2D, 4, o, rect(0.5, 0, 1, 0.781), map2d())
    layout.add(SIDEVIEW, 4, o, rect(0, 0.781, 1, 1), side_view())
    lamp_and_battery(layout, 4, o, lamp, battery)

    layout.add(SPEED, 5, o, rect(0.121, 0, 0.414, 0.494667),
               {"SensorCount": "0", "deltaDesc": "20", "speedFallOff": "1.0"})
    layout.add(ATTITUDE, 5, o, rect(0.414, 0, 0.707, 0.494667), {"SensorCount": "1", "Sensor0": "-1"})
    layout.add(ALTIMETER, 5, o, rect(0.707, 0, 1, 0.494667),
               with_keys({"SensorCount": "1", "Sensor0": "-1"}, MAP_KEYS, VIEW_KEYS))
    layout.add(TURN, 5, o, rect(0.121, 0.494667, 0.414, 1),
               {"SensorCount": "2", "Sensor0": "-1", "Sensor1": "-1", "DrawText?": "1"})
    layout.add(COMPASS, 5, o, rect(0.414, 0.494667, 0.707, 1), {"SensorCount": "1", "Sensor0": "-1"})
    layout.add(VSI, 5, o, rect(0.707, 0.494667, 1, 1), {"SensorCount": "1", "Sensor0": "-1"})
    lamp_and_battery(layout, 5, o, lamp, battery)
    segment_cells(layout, 5, o, [0, 0.121], edges(0.0946782, (1 - 0.0946782) / 11, 11, 1), COLUMN_TYPES,
                  across=False, font=True)

    layout.add(MAP2D, 6, o, rect(0.5, 0, 1, 1), map2d())
    layout.add(GMETER, 6, o, rect(0, 0.0946782, 0.1, 0.287226), {"SensorCount": "0"})
    layout.add(GLIDEINFO, 6, o, rect(0.1, 0.095742, 0.5, 0.287226),
               {"SensorCount": "0", "Color.R": "0", "Color.G": "0", "Color.B": "128", "Color.A": "255"})
    layout.add(MAP3D, 6, o, rect(0, 0.287226, 0.5, 0.710618),
               map3d(low_ifr="0", bars=False, pfd=False, map_keys=True))
    layout.add(SIDEVIEW, 6, o, rect(0, 0.710618, 0.5, 1), side_view(sensor_count=""))
    lamp_and_battery(layout, 6, o, lamp, battery)
    segment_cells(layout, 6, o, edges(0.15, 0.085, 10, 1), [0, 0.095742], STRIP_TYPES, across=True)

    layout.add(CHECKLIST, 7, o, rect(0, 0, "1.0", 1), {"SensorCount": "0"})

    o = ""
    layout.add(MAP3D, 8, o, rect(0, 0, 1, 0.8), map3d(true_airspeed="1"))
    lamp_and_battery(layout, 8, o, lamp, battery, fill=True)
    engine_band(layout, 8, o)

    layout.add(MAP3D, 9, o, rect(0, 0, 0.5, 0.6), map3d(true_airspeed="1", pfd=False))
    layout.add(MAP2D, 9, o, rect(0.5, 0, 1, 0.6), map2d(display=False))
    layout.add(SIDEVIEW, 9, o, rect(0, 0.6, 1, 0.8), side_view(max_dist=False, sensor_count=None))
    lamp_and_battery(layout, 9, o, lamp, battery, fill=True)
    engine_band(layout, 9, o)

    layout.add(MAP3D, 10, o, rect(0, 0, 0.5, 0.8), map3d(true_airspeed="1"))
    layout.add(MAP2D, 10, o, rect(0.5, 0, 1, 0.8), map2d(display=False))
    lamp_and_battery(layout, 10, o, lamp, battery, fill=True)
    engine_band(layout, 10, o)

    layout.add(DETAILS, 11, "0", rect(0, 0, 1.001, 0.996568), with_keys({"SensorCount": ""}, MAP_KEYS, VIEW_KEYS))


def portrait(layout):
    o = "1"
    lamp, battery = rect(0, 0, 0.1, 0.06), rect(0.1, 0, 0.225, 0.06)
    top_columns = [0.225, 0.355, 0.485, 0.615, 0.745, 0.875, 1]
    top_types = STRIP_TYPES + ["PRESSURE_ALTITUDE_INSIDE", "ALTITUDE_AGL"]

    layout.add(MAP3D, 0, o, rect(0, 0, 1, 0.5), map3d())
    layout.add(MAP2D, 0, o, rect(0, 0.5, 1, 1), map2d(plane_size="0.09"))
    lamp_and_battery(layout, 0, o, lamp, battery, battery_keys=MAP_KEYS)

    layout.add(MAP2D, 1, o, rect(0, 0.12, 1, 0.8), map2d())
    layout.add(SIDEVIEW, 1, o, rect(0, 0.8, 1, "1.0"), side_view())
    lamp_and_battery(layout, 1, o, lamp, battery)
    segment_cells(layout, 1, o, top_columns, [0, 0.06, 0.12], top_types, across=True, alpha=True)

    layout.add(MAP3D, 2, o, rect(0, 0, 1, 1), map3d(low_ifr="0", true_airspeed="1"))
    lamp_and_battery(layout, 2, o, lamp, battery)

    layout.add(MAP2D, 3, o, rect(0, 0.12, 1, 1), map2d(background2="auto", private_heliports=True))
    lamp_and_battery(layout, 3, o, lamp, battery)
    segment_cells(layout, 3, o, top_columns, [0, 0.06, 0.12],
                  [t if t != "PRESSURE_ALTITUDE_INSIDE" else "PRESSURE_ALTITUDE" for t in top_types], across=True)

    layout.add(MAP3D, 4, o, rect(0, 0, 1, 0.4125), map3d(vert_ratio="0.325", pfd=False))
    layout.add(MAP2D, 4, o, rect(0, 0.4125, 1, 0.825), map2d(plane_size="0.09"))
    layout.add(SIDEVIEW, 4, o, rect(0, 0.825, 1, 1), side_view())
    lamp_and_battery(layout, 4, o, lamp, battery)

    layout.add(SPEED, 5, o, rect(0.13, 0, 0.565, 0.333),
               {"SensorCount": "0", "deltaDesc": "20", "speedFallOff": "1.0"})
    layout.add(ATTITUDE, 5, o, rect(0.565, 0, 1, 0.333), {"SensorCount": "1", "Sensor0": "-1"})
    layout.add(TURN, 5, o, rect(0.13, 0.333, 0.565, 0.667),
               {"SensorCount": "2", "Sensor0": "-1", "Sensor1": "-1", "DrawText?": "1"})
    layout.add(COMPASS, 5, o, rect(0.565, 0.333, 1, 0.667), {"SensorCount": "1", "Sensor0": "-1"})
    layout.add(ALTIMETER, 5, o, rect(0.13, 0.667, 0.565, 1), {"SensorCount": "1", "Sensor0": "-1"})
    layout.add(VSI, 5, o, rect(0.565, 0.667, 1, 1), {"SensorCount": "1", "Sensor0": "-1"})
    lamp_and_battery(layout, 5, o, lamp, battery)
    segment_cells(layout, 5, o, [0, 0.13], edges(0.06, 0.06, 11, 0.72), COLUMN_TYPES, across=False, font=True)

    layout.add(MAP3D, 6, o, rect(0, 0, 1, 0.18), map3d(low_ifr="0", bars=False, pfd=False, map_keys=True))
    layout.add(GMETER, 6, o, rect(0.13, 0.18, 0.32, 0.3), {"SensorCount": "0"})
    layout.add(GLIDEINFO, 6, o, rect(0.32, 0.18, 1, 0.3),
               {"SensorCount": "0", "Color.R": "0", "Color.G": "0", "Color.B": "128", "Color.A": "255"})
    layout.add(SIDEVIEW, 6, o, rect(0.13, 0.3, 1, 0.48), side_view(max_dist=False, sensor_count=None))
    layout.add(MAP2D, 6, o, rect(0, 0.48, 1, 1), map2d(plane_size="0.09"))
    lamp_and_battery(layout, 6, o, lamp, battery)
    segment_cells(layout, 6, o, [0, 0.13], edges(0.06, 0.06, 7, 0.48),
                  ["HEADING", "BEARING", "GROUNDSPEED", "ALTITUDE", "DISTANCE", "ETE", "ALTITUDE_AGL"],
                  across=False, font=True, borders=("drawBottomBorder",))

    layout.add(CHECKLIST, 7, o, rect(0, 0, 1, 1), {"SensorCount": "0"})

    layout.add(MAP3D, 8, o, rect(0, 0, 0.8, 1), map3d())
    lamp_and_battery(layout, 8, o, lamp, battery, fill=True)
    engine_band(layout, 8, o)

    layout.add(MAP3D, 9, o, rect(0, 0, 0.8, 0.42), map3d(pfd=False))
    layout.add(MAP2D, 9, o, rect(0, 0.42, 0.8, 0.84), map2d(display=False))
    layout.add(SIDEVIEW, 9, o, rect(0, 0.84, 0.8, 1), side_view(max_dist=False, sensor_count=None))
    lamp_and_battery(layout, 9, o, lamp, battery, fill=True)
    engine_band(layout, 9, o)

    layout.add(MAP3D, 10, o, rect(0, 0, 0.8, 0.5), map3d())
    layout.add(MAP2D, 10, o, rect(0, 0.5, 0.8, 1), map2d(display=False))
    lamp_and_battery(layout, 10, o, lamp, battery, fill=True)
    engine_band(layout, 10, o)

    layout.add(DETAILS, 11, o, rect("0.0", "0.0", 1, 1), {"SensorCount": ""})


def escape(text):
    """The settings format's escaping of names, keys and values."""
    table = {" ": "\\ ", "#": "\\#", ";": "\\;", "\\": "\\\\", "[": "\\0", "]": "\\1", "=": "\\2",
             "\n": "\\n", "\r": "\\r", "\t": "\\t"}
    return "".join(table.get(c, c) for c in text)


def ini_text(sections):
    """The writer's form: sections and keys in byte order, " = ", a blank line after every section."""
    out = []
    for name in sorted(sections, key=lambda s: s.encode()):
        if name:
            out.append("[" + escape(name) + "]\n")
        pairs = sections[name]
        for key in sorted(pairs, key=lambda k: k.encode()):
            out.append(escape(key) + " = " + escape(pairs[key]) + "\n")
        out.append("\n")
    return "".join(out)


# Characters of a literal that fit in the 120 columns after the indent and both quotes.
LITERAL_WIDTH = 120 - 6


def c_literal_lines(text):
    lines = []
    for line in text.splitlines(keepends=True):
        body = line.replace("\\", "\\\\").replace('"', '\\"').replace("\n", "\\n")
        # Long lines are split after a space, where clang-format would split them too.
        while len(body) > LITERAL_WIDTH:
            cut = body.rfind(" ", 0, LITERAL_WIDTH) + 1
            assert cut > 0, line
            lines.append('    "' + body[:cut] + '"')
            body = body[cut:]
        lines.append('    "' + body + '"')
    return lines


def main():
    layout = Layout()
    landscape(layout)
    portrait(layout)

    sections = {"": dict(GLOBAL)}
    sections[""]["PanelCount"] = str(len(layout.panels))
    for n, panel in enumerate(layout.panels):
        sections["P%d" % n] = panel
    text = ini_text(sections)

    # The counts the rest of the program and the users' files were built around.
    assert len(layout.panels) == 311, len(layout.panels)
    assert text.count("\n") == 7665, text.count("\n")

    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "core", "StandardConfig.cpp")
    source = "\n".join([
        "// Generated by tools/gen/standard_config.py from the layout tables there; change the script",
        "// and run it again rather than editing this file.",
        '#include "core/StandardConfig.h"',
        "",
        "// The text is far longer than the 65536 characters a string literal is guaranteed to hold;",
        "// GCC and Clang take it, so only that pedantic reminder is switched off here.",
        "#pragma GCC diagnostic push",
        '#pragma GCC diagnostic ignored "-Woverlength-strings"',
        "const char* const standardConfigINI =",
    ] + c_literal_lines(text)) + ";\n#pragma GCC diagnostic pop\n"
    with open(target, "w", encoding="ascii", newline="\n") as f:
        f.write(source)
    print("wrote %s: %d panels, %d lines" % (target, len(layout.panels), text.count("\n")))


if __name__ == "__main__":
    sys.exit(main())
