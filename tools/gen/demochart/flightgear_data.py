"""Runways, navaids, fixes and airways of the demo region from FlightGear's navigation data.

The four files of Debian's flightgear-data-base package (the X-Plane formats apt.dat 1000,
nav.dat 810, fix.dat 600 and awy.dat 640 as FlightGear ships them) are read, pinned by their
SHA-256, and turned into chart fixture blocks (the elements' user-made INI form, see
tools/chartfixture/ChartFixture.h):

- runways (with their ILS localizers and glide slopes) and the tower flag for the airports of
  the demo chart that lie in the region, matched by identifier;
- the VORs (VOR, VOR/DME, VORTAC and TACAN stations), NDBs and fixes inside the region;
- the airway segments with at least one end inside the region.

The rules are written out in SOURCES.md (sources_section below); make_description.py calls this.
"""
import gzip
import hashlib
import math
import os

from ini_text import ini_escape, number

PACKAGE = 'flightgear-data-base'
PACKAGE_VERSION = '1:2020.3.16+dfsg-1'
# The files below the package's data folder (/usr/share/games/flightgear), with their SHA-256.
PINNED = {
    'Airports/apt.dat.gz': '754c21b5d5c3412eed5fd31ac55dab2b7d2eac486073762f1aebf17630396a5d',
    'Navaids/nav.dat.gz': '3d0f4a601c28579ea0dc81eecd9903acb68e1bd92def6a5259504674b8d1b0fc',
    'Navaids/fix.dat.gz': '6b723dbdf5794f1d76883ffa1918bcc1a830b6761cd2b8b2313f3461608c5362',
    'Navaids/awy.dat.gz': '3fe7b13582354f4703ff933db29ea2fd021b77085b7effb027e59d410a1fd351',
}

# The region around the demo flight (52.05 N, 10.02 E): Germany and its neighbours, degrees.
SOUTH, NORTH, WEST, EAST = 47.0, 56.0, 2.0, 18.0

# Localizers and glide slopes are read this far around the region (degrees).
ILS_MARGIN = 0.5
FEET_PER_METRE = 1 / 0.3048
# An airport of the chart and the runways of the same identifier lie this close (metres).
AIRPORT_MATCH_METRES = 10000.0
# An airway's end and a navaid or fix of its identifier are the same point this close (metres).
AIRWAY_POINT_METRES = 500.0

# Runway surface codes of apt.dat 1000 and the element's surfaces (0 SOLID, 2 GRASS, 3 WATER,
# 4 UNKNOWN): asphalt and concrete are solid, turf is grass; dirt, gravel, dry lakebed, snow or ice
# and transparent surfaces have no kind of their own and are unknown.
SURFACES = {1: 'SOLID', 2: 'SOLID', 3: 'GRASS', 13: 'WATER'}


class DataError(Exception):
    """The source files are not the pinned ones, or hold a line this reader does not know."""


def inside(lat, lon, margin=0.0):
    return SOUTH - margin <= lat <= NORTH + margin and WEST - margin <= lon <= EAST + margin


def sha256_of(path):
    digest = hashlib.sha256()
    with open(path, 'rb') as f:
        for block in iter(lambda: f.read(1 << 20), b''):
            digest.update(block)
    return digest.hexdigest()


def check_pinned(folder):
    """Refuses a folder whose four files are missing or differ from the pinned package's."""
    for name, expected in PINNED.items():
        path = os.path.join(folder, name)
        if not os.path.isfile(path):
            raise DataError('%s is missing: FLIGHTGEAR_DATA must be the data folder of Debian\'s %s %s '
                            '(usr/share/games/flightgear, unpacked or installed)' % (path, PACKAGE, PACKAGE_VERSION))
        found = sha256_of(path)
        if found != expected:
            raise DataError('%s has SHA-256 %s, not %s of %s %s: the generator reads only the pinned files '
                            '(another data cycle needs new pins, rules and tests)'
                            % (path, found, expected, PACKAGE, PACKAGE_VERSION))


def text_lines(path):
    """The lines of a gzip file; most are ASCII, a few are UTF-8 and a few Latin-1."""
    with gzip.open(path, 'rb') as f:
        for raw in f:
            raw = raw.rstrip(b'\r\n')
            try:
                yield raw.decode('utf-8')
            except UnicodeDecodeError:
                yield raw.decode('latin-1')


def header(lines):
    """The file's version line (after the "I" or "A" line): its text up to the copyright."""
    for line in lines:
        if line.strip() in ('I', 'A', ''):
            continue
        return line.strip()
    return ''


# ---- Geodesy (WGS 84, Vincenty's inverse formula: millimetres over a runway) ----

def inverse(lat1, lon1, lat2, lon2):
    """Distance in metres and initial true course in degrees from the first point to the second."""
    a, f = 6378137.0, 1 / 298.257223563
    b = a * (1 - f)
    phi1, phi2 = math.radians(lat1), math.radians(lat2)
    L = math.radians(lon2 - lon1)
    U1, U2 = math.atan((1 - f) * math.tan(phi1)), math.atan((1 - f) * math.tan(phi2))
    sinU1, cosU1, sinU2, cosU2 = math.sin(U1), math.cos(U1), math.sin(U2), math.cos(U2)
    lam = L
    for _ in range(200):
        sinLam, cosLam = math.sin(lam), math.cos(lam)
        sinSigma = math.hypot(cosU2 * sinLam, cosU1 * sinU2 - sinU1 * cosU2 * cosLam)
        if sinSigma == 0:
            return 0.0, 0.0
        cosSigma = sinU1 * sinU2 + cosU1 * cosU2 * cosLam
        sigma = math.atan2(sinSigma, cosSigma)
        sinAlpha = cosU1 * cosU2 * sinLam / sinSigma
        cos2Alpha = 1 - sinAlpha * sinAlpha
        cos2SigmaM = cosSigma - 2 * sinU1 * sinU2 / cos2Alpha if cos2Alpha else 0.0
        C = f / 16 * cos2Alpha * (4 + f * (4 - 3 * cos2Alpha))
        previous = lam
        lam = L + (1 - C) * f * sinAlpha * (
            sigma + C * sinSigma * (cos2SigmaM + C * cosSigma * (-1 + 2 * cos2SigmaM * cos2SigmaM)))
        if abs(lam - previous) < 1e-12:
            break
    else:
        raise DataError('no geodesic between %r and %r' % ((lat1, lon1), (lat2, lon2)))
    u2 = cos2Alpha * (a * a - b * b) / (b * b)
    A = 1 + u2 / 16384 * (4096 + u2 * (-768 + u2 * (320 - 175 * u2)))
    B = u2 / 1024 * (256 + u2 * (-128 + u2 * (74 - 47 * u2)))
    deltaSigma = B * sinSigma * (cos2SigmaM + B / 4 * (cosSigma * (-1 + 2 * cos2SigmaM * cos2SigmaM) - B / 6 * cos2SigmaM * (
        -3 + 4 * sinSigma * sinSigma) * (-3 + 4 * cos2SigmaM * cos2SigmaM)))
    distance = b * A * (sigma - deltaSigma)
    course = math.degrees(math.atan2(cosU2 * math.sin(lam), cosU1 * sinU2 - sinU1 * cosU2 * math.cos(lam)))
    return distance, course % 360.0


# ---- Reading the four files ----

class Runway:
    def __init__(self):
        self.surface = 'UNKNOWN'
        self.width_m = 0.0
        self.lights = False
        self.ends = []  # [(designator, latitude, longitude)] * 2
        self.approaches = ([], [])  # per end: [(name, mhz, khz)]
        self.glide_slopes = [None, None]  # per end: degrees


class Airport:
    def __init__(self, ident, towered):
        self.ident = ident
        self.towered = towered
        self.runways = []


def read_airports(path, wanted):
    """The land and water runways of the airports whose identifiers are in `wanted`, as lists of
    Airport (an identifier may stand for several airports of the file)."""
    found = {}
    current = None
    for line in text_lines(path):
        fields = line.split()
        if not fields:
            continue
        code = fields[0]
        if code in ('1', '16', '17'):
            # Row: code, elevation (ft), tower flag, (deprecated), identifier, name.
            current = None
            if len(fields) >= 5 and fields[4] in wanted:
                # "[X]" in the name marks an airport closed in the source.
                if '[X]' not in line:
                    current = Airport(fields[4], fields[2] == '1')
                    found.setdefault(fields[4], []).append(current)
        elif current is None:
            continue
        elif code == '100':
            if len(fields) < 26:
                raise DataError('%s: short land runway row of %s: %r' % (path, current.ident, line))
            r = Runway()
            r.width_m = float(fields[1])
            r.surface = SURFACES.get(int(fields[2]), 'UNKNOWN')
            # Centre-line lights, or edge lights of any intensity.
            r.lights = fields[5] == '1' or fields[6] != '0'
            r.ends = [(fields[8], float(fields[9]), float(fields[10])),
                      (fields[17], float(fields[18]), float(fields[19]))]
            current.runways.append(r)
        elif code == '101':
            if len(fields) < 9:
                raise DataError('%s: short water runway row of %s: %r' % (path, current.ident, line))
            r = Runway()
            r.width_m = float(fields[1])
            r.surface = 'WATER'
            r.ends = [(fields[3], float(fields[4]), float(fields[5])), (fields[6], float(fields[7]), float(fields[8]))]
            current.runways.append(r)
        elif code == '99':
            break
    return found


VOR_KINDS = {'VOR': 'VOR', 'VOR-DME': 'VORDME', 'VORTAC': 'VORTAC'}
APPROACH_KINDS = {'4': 'ILS', '5': 'LOC'}


def tacan_channel(mhz, khz):
    """The TACAN channel paired with a VHF frequency (the standard pairing of DME channels with
    VOR and localizer frequencies: 17X to 59Y from 108.00 to 112.25 MHz, 70X to 126Y from 112.30
    to 117.95 MHz, Y on the 50 kHz between), or '' outside the paired bands."""
    f = mhz * 1000 + khz
    if f % 50:
        return ''
    step, suffix = (f - 108000) // 100, 'Y' if f % 100 else 'X'
    if 0 <= step <= 42:
        return '%d%s' % (17 + step, suffix)
    if 43 <= step <= 99:
        return '%d%s' % (70 + step - 43, suffix)
    return ''


def frequency_parts(ten_khz):
    """nav.dat's frequencies in units of 10 kHz as whole megahertz and thousandths."""
    value = int(ten_khz)
    return value // 100, value % 100 * 10


def read_navaids(path):
    """VORs, TACANs and NDBs inside the region; localizers and glide slopes of every runway
    (keyed by airport and runway designator)."""
    vors, ndbs = [], []
    localizers, glide_slopes = {}, {}
    for line in text_lines(path):
        fields = line.split()
        if len(fields) < 9 or not fields[0].isdigit():
            continue
        if fields[1] == 'Version':
            continue
        code = fields[0]
        lat, lon = float(fields[1]), float(fields[2])
        if code in ('4', '5', '6'):
            # The localizers and glide slopes of the region's runways (some stand a little
            # outside it); a few rows elsewhere lack a field.
            if not inside(lat, lon, ILS_MARGIN):
                continue
            # Row: code, lat, lon, elevation, frequency, range, course (glide slope: the angle in
            # degrees times 100000 plus the course), identifier, airport, runway, kind.
            if len(fields) < 11:
                raise DataError('%s: short ILS row: %r' % (path, line))
            key = (fields[8], fields[9])
            if code == '6':
                glide_slopes.setdefault(key, []).append(int(float(fields[6])) // 1000 / 100.0)
            else:
                kind = ' '.join(fields[10:])
                # "ILS-cat-III" reads "ILS CAT III"; a localizer alone is named by its kind.
                words = kind.replace('-cat-', ' CAT ').replace('-', ' ') if code == '4' else kind
                mhz, khz = frequency_parts(fields[4])
                localizers.setdefault(key, []).append(('%s %s' % (words, fields[7]), mhz, khz))
            continue
        if not inside(lat, lon):
            continue
        ident, words = fields[7], fields[8:]
        if code == '3':
            kind = VOR_KINDS.get(words[-1])
            if kind is None:
                raise DataError('%s: a VOR of unknown kind: %r' % (path, line))
            mhz, khz = frequency_parts(fields[4])
            vors.append({'lat': lat, 'lon': lon, 'ident': ident, 'name': ' '.join(words[:-1]), 'kind': kind,
                         'mhz': mhz, 'khz': khz, 'tacan': tacan_channel(mhz, khz) if kind == 'VORTAC' else '',
                         'variation': float(fields[6])})
        elif code == '13' and 'TACAN' in words:
            # A TACAN alone: its channel is that of the paired frequency in the row; it offers
            # no VOR frequency.
            mhz, khz = frequency_parts(fields[4])
            vors.append({'lat': lat, 'lon': lon, 'ident': ident, 'name': ' '.join(words[:words.index('TACAN')]),
                         'kind': 'TACAN', 'mhz': 0, 'khz': 0, 'tacan': tacan_channel(mhz, khz), 'variation': None})
        elif code == '2':
            name = ' '.join(words[:-1]) if words[-1] == 'NDB' else ' '.join(words)
            ndbs.append({'lat': lat, 'lon': lon, 'ident': ident, 'name': name, 'khz': int(fields[4])})
    return vors, ndbs, localizers, glide_slopes


def read_fixes(path):
    fixes = []
    for line in text_lines(path):
        fields = line.split()
        if len(fields) != 3:
            continue
        try:
            lat, lon = float(fields[0]), float(fields[1])
        except ValueError:
            continue
        if inside(lat, lon):
            fixes.append({'lat': lat, 'lon': lon, 'ident': fields[2]})
    return fixes


def read_airways(path):
    """Every segment of the file: (name, kind 1 low / 2 high, base, top, start, end), each end
    (identifier, latitude, longitude)."""
    segments = []
    for line in text_lines(path):
        fields = line.split()
        if len(fields) != 10:
            continue
        try:
            start = (fields[0], float(fields[1]), float(fields[2]))
            end = (fields[3], float(fields[4]), float(fields[5]))
            kind, base, top = int(fields[6]), int(fields[7]), int(fields[8])
        except ValueError:
            continue
        if kind not in (1, 2):
            raise DataError('%s: an airway of unknown kind: %r' % (path, line))
        segments.append((fields[9], kind, base, top, start, end))
    return segments


# ---- The blocks ----

def runway_section(index, runway, length_ft, direction):
    (d0, lat0, lon0), (d1, lat1, lon1) = runway.ends
    lines = ['[Run%d]' % index,
             'Type = ' + runway.surface,
             'Len = %d' % length_ft,
             'Width = %d' % round(runway.width_m * FEET_PER_METRE),
             'Dir = %d' % direction,
             # The data give no pattern side.
             'TP0 = 2',
             'TP1 = 2',
             'Light = %d' % runway.lights,
             'Long0 = ' + number(lon0), 'Lat0 = ' + number(lat0),
             'Long1 = ' + number(lon1), 'Lat1 = ' + number(lat1),
             # No threshold elevations: the ends take the airport's.
             'Ele0 = ', 'Ele1 = ',
             'Slope0 = ' + ('' if runway.glide_slopes[0] is None else repr(runway.glide_slopes[0])),
             'Slope1 = ' + ('' if runway.glide_slopes[1] is None else repr(runway.glide_slopes[1])),
             'Name0 = ' + ini_escape(d0),
             'Name1 = ' + ini_escape(d1)]
    for end in (0, 1):
        approaches = runway.approaches[end]
        lines.append('App%dCnt = %d' % (end, len(approaches)))
        for j, (name, mhz, khz) in enumerate(approaches):
            prefix = 'App%d[%d]' % (end, j)
            lines += ['%s.Name = %s' % (prefix, ini_escape(name)), '%s.MHZ = %d' % (prefix, mhz),
                      '%s.KHZ = %d' % (prefix, khz)]
    return lines


def runway_geometry(runway):
    """Length in whole feet and course from end 0 to end 1 in whole degrees (0 to 359)."""
    (_, lat0, lon0), (_, lat1, lon1) = runway.ends
    metres, course = inverse(lat0, lon0, lat1, lon1)
    return round(metres * FEET_PER_METRE), round(course) % 360


class RegionData:
    """What the generator adds to the chart: per airport identifier the runway keys, and the
    blocks of the new elements, with counts."""

    def __init__(self, folder, chart_airports):
        """`folder` holds the four files under their names in the package (Airports/apt.dat.gz,
        ...); `chart_airports` are the chart's airports as dicts of ident, lat and lon."""
        apt, nav, fix, awy = (os.path.join(folder, name) for name in PINNED)
        self.headers = {name: header(text_lines(os.path.join(folder, name))) for name in PINNED}
        self.counts = {}
        region_airports = [a for a in chart_airports if inside(a['lat'], a['lon'])]
        source = read_airports(apt, {a['ident'] for a in region_airports})
        vors, ndbs, localizers, glide_slopes = read_navaids(nav)
        fixes = read_fixes(fix)
        segments = read_airways(awy)
        self.airport_keys = {}
        self.unmatched = []
        self._match_airports(region_airports, source, localizers, glide_slopes)
        self._airways(segments, vors, ndbs, fixes)
        self.blocks = ([vor_block(v) for v in vors] + [ndb_block(n) for n in ndbs] +
                       [waypoint_block(w) for w in fixes] + [airway_block(s) for s in self.segments])
        self.counts.update({'vors': sum(v['kind'] != 'TACAN' for v in vors),
                            'tacans': sum(v['kind'] == 'TACAN' for v in vors), 'ndbs': len(ndbs),
                            'fixes': len(fixes), 'airway_segments': len(self.segments),
                            'low_segments': sum(s[1] == 1 for s in self.segments),
                            'high_segments': sum(s[1] == 2 for s in self.segments)})
        for kind in ('VOR', 'VORDME', 'VORTAC'):
            self.counts['vor_kind_' + kind] = sum(v['kind'] == kind for v in vors)
        for name, points in (('vors', vors), ('ndbs', ndbs), ('fixes', fixes)):
            self.counts[name + '_on_airways'] = sum(p.get('usedByAirways', 0) for p in points)

    def _match_airports(self, region_airports, source, localizers, glide_slopes):
        counts = {'region_airports': len(region_airports), 'airports_with_runways': 0, 'airports_unmatched': 0,
                  'airports_towered': 0, 'runways': 0, 'ils_approaches': 0, 'loc_approaches': 0, 'glide_slopes': 0}
        for airport in region_airports:
            best, best_distance = None, AIRPORT_MATCH_METRES
            for candidate in source.get(airport['ident'], []):
                for runway in candidate.runways:
                    for _, lat, lon in runway.ends:
                        distance, _ = inverse(airport['lat'], airport['lon'], lat, lon)
                        if distance < best_distance:
                            best, best_distance = candidate, distance
            if best is None:
                counts['airports_unmatched'] += 1
                self.unmatched.append(airport['ident'])
                continue
            lines = ['Towered = %d' % best.towered, 'RunCnt = %d' % len(best.runways)]
            for i, runway in enumerate(best.runways):
                for end in (0, 1):
                    key = (best.ident, runway.ends[end][0])
                    runway.approaches[end].extend(localizers.get(key, []))
                    slopes = glide_slopes.get(key, [])
                    runway.glide_slopes[end] = slopes[0] if slopes else None
                    for name, _, _ in runway.approaches[end]:
                        counts['ils_approaches' if name.startswith('ILS') else 'loc_approaches'] += 1
                    counts['glide_slopes'] += bool(slopes)
                length, direction = runway_geometry(runway)
                lines += runway_section(i, runway, length, direction)
            self.airport_keys[airport['ident']] = lines
            counts['airports_with_runways'] += 1
            counts['airports_towered'] += best.towered
            counts['runways'] += len(best.runways)
        self.counts.update(counts)

    def _airways(self, segments, vors, ndbs, fixes):
        """The region's segments, without repeats (the same two points, name and kind in either
        order), and the usage of the navaids and fixes at their ends."""
        seen = set()
        self.segments = []
        repeats = 0
        by_ident = {}
        for points in (vors, ndbs, fixes):
            for p in points:
                by_ident.setdefault(p['ident'], []).append(p)
        for segment in segments:
            name, kind, _, _, start, end = segment
            if not (inside(start[1], start[2]) or inside(end[1], end[2])):
                continue
            key = (name, kind) + tuple(sorted((start, end)))
            if key in seen:
                repeats += 1
                continue
            seen.add(key)
            self.segments.append(segment)
            for ident, lat, lon in (start, end):
                for p in by_ident.get(ident, []):
                    if inverse(lat, lon, p['lat'], p['lon'])[0] < AIRWAY_POINT_METRES:
                        p['usedByAirways'] = 1
                        p['lowAltUsage' if kind == 1 else 'highAltUsage'] = 1
        self.counts['airway_repeats'] = repeats


def from_package(folder, chart_airports):
    """The region's data from the pinned files of the package's data folder."""
    check_pinned(folder)
    return RegionData(folder, chart_airports)


def usage_lines(point):
    return ['highAltUsage = %d' % point.get('highAltUsage', 0), 'lowAltUsage = %d' % point.get('lowAltUsage', 0),
            'usedByAirways = %d' % point.get('usedByAirways', 0)]


def vor_block(v):
    lines = ['Type = VOR', 'Long = ' + number(v['lon']), 'Lat = ' + number(v['lat']),
             'MHZ = %d' % v['mhz'], 'KHZ = %d' % v['khz'], 'Ident = ' + ini_escape(v['ident']),
             'Name = ' + ini_escape(v['name']), 'FSS = ', 'Rem = ', 'Tacan = ' + v['tacan'],
             'VORType = ' + v['kind']] + usage_lines(v)
    # The variation the VOR's radials are aligned to (east positive); none for a TACAN.
    lines.append('magneticVariation = ' + (repr(v['variation']) if v['variation'] is not None else '-2000'))
    return '\n'.join(lines) + '\n'


def ndb_block(n):
    lines = ['Type = NDB', 'Long = ' + number(n['lon']), 'Lat = ' + number(n['lat']), 'Freq = %d' % n['khz'],
             'Ident = ' + ini_escape(n['ident']), 'Name = ' + ini_escape(n['name']), 'Rem = '] + usage_lines(n)
    lines.append('magneticVariation = -2000')
    return '\n'.join(lines) + '\n'


def waypoint_block(w):
    lines = ['Type = WAYPOINT', 'Long = ' + number(w['lon']), 'Lat = ' + number(w['lat']),
             'Ident = ' + ini_escape(w['ident']), 'Rem = '] + usage_lines(w) + ['pub = 1', 'rp = 0']
    return '\n'.join(lines) + '\n'


def airway_block(segment):
    name, kind, base, top, start, end = segment
    lines = ['Type = AIRWAY_SEGMENT', 'startLong = ' + number(start[2]), 'startLat = ' + number(start[1]),
             'endLong = ' + number(end[2]), 'endLat = ' + number(end[1]), 'Name = ' + ini_escape(name),
             'Rem = ' + ini_escape('%s - %s, base %d ft, top %d ft' % (start[0], end[0], base * 100, top * 100)),
             'SD = 0', 'mea = 0', 'meaAvail = 0', 'moca = 0', 'mocaAvail = 0', 'maa = 0', 'maaAvail = 0',
             'highAltUsage = %d' % (kind == 2), 'lowAltUsage = %d' % (kind == 1)]
    return '\n'.join(lines) + '\n'


def sources_section(region):
    """The data table row, rules, counts and licence notice of SOURCES.md for this data."""
    c = dict(region.counts, package=PACKAGE, version=PACKAGE_VERSION, south=SOUTH, north=NORTH, west=WEST,
             east=EAST, match_km=AIRPORT_MATCH_METRES / 1000, point_m=AIRWAY_POINT_METRES,
             unmatched=', '.join(region.unmatched) or 'none')
    row = ('| `{package}` (Debian) | {version} | `Airports/apt.dat.gz`, `Navaids/nav.dat.gz`, `Navaids/fix.dat.gz`, '
           '`Navaids/awy.dat.gz` of `/usr/share/games/flightgear`: runways, navaids, fixes and airways of the '
           'region | X-Plane navigation data as FlightGear ships them, data cycle 2013.10 (the files\' headers), '
           'GPL version 2 or later |').format(**c)
    pins = '\n'.join('| `%s` | `%s` | %s |' % (name, digest, region.headers[name].split('.  Copyright')[0])
                      for name, digest in PINNED.items())
    rules = """### The region: FlightGear's navigation data

The region around the demo flight, {south:g} to {north:g} degrees north and {west:g} to {east:g} degrees east (Germany and
its neighbours, bounds included), gets its runways, navaids, fixes and airways from the four files
of the Debian package `{package}` {version} (checked against these SHA-256 sums; the generator
refuses other files):

| file | SHA-256 | version line of its header |
|---|---|---|
{pins}

- Airports: each airport of the chart inside the region takes the runways of the apt.dat airport
  of the same identifier (not one marked closed, "[X]") whose runway ends lie within {match_km:g} km
  of it; its own identifier, name, position and elevation stay. The apt.dat tower flag becomes its
  towered flag. Frequencies (rows 50 to 56) are not taken: the format keeps them in 10 kHz steps,
  so 25 and 8.33 kHz channels would read wrong.
- Runways: the land and water runways (rows 100 and 101) in file order; helipads are left out.
  End 0 is the row's first end. The two runway end positions are the two thresholds (a displaced
  threshold, given as a distance, is not kept: the element has no field for it). Length: the
  geodesic distance of the ends on WGS 84 in whole feet; direction: the true course from end 0 to
  end 1 in whole degrees; width: metres in whole feet. Surface: asphalt and concrete solid, turf
  grass, water water; dirt, gravel, dry lakebed, snow and ice and transparent surfaces unknown (the
  element has no kind for them). Lights: centre-line or edge lights. No threshold elevations (the
  airport's elevation stands for them), no pattern side and no pattern altitude: the data hold none
  for the region.
- ILS: each localizer of nav.dat (row 4 ILS, row 5 localizer alone) of the airport's identifier
  and a runway end's designator is an approach to that end, named by its kind and identifier (such
  as "ILS CAT III IHNW"), with its frequency; each glide slope (row 6) gives the end's glide slope
  angle. Marker beacons and the DMEs of ILS have no element and are left out.
- VORs: the VOR, VOR-DME and VORTAC rows (3) inside the region: identifier, the name without the
  kind word, frequency, kind VOR, VORDME or VORTAC, and the row's slaved variation as magnetic
  variation (degrees, east positive). A VORTAC's TACAN channel is the one the standard DME pairing
  gives its frequency. A TACAN alone (a DME row, 13, named TACAN) is a VOR element of kind TACAN
  with the channel of the row's paired frequency, no VOR frequency and no variation. Other DMEs
  have no element and are left out.
- NDBs: the NDB rows (2) inside the region: identifier, name without a last word "NDB" (LOM and
  NDB-DME stay), frequency in kHz, no magnetic variation.
- Fixes: every fix of fix.dat inside the region, a public waypoint that is no reporting point.
- Airways: every segment of awy.dat with at least one end inside the region, as the row gives it:
  start and end, airway name, low (kind 1) or high (kind 2) altitude network; the remark names the
  two ends and the segment's base and top (given in hundreds of feet). No MEA, MOCA or MAA and no
  one-way flag: the data hold none.
- A VOR, NDB or fix within {point_m:g} m of an airway end of its identifier is used by airways, in
  the network(s) of those segments.""".format(pins=pins, **c)
    counts = """| airports of the chart inside the region | {region_airports} |
| of them with runways from apt.dat / towered | {airports_with_runways} / {airports_towered} |
| of them without runways: no apt.dat airport of the identifier near them ({unmatched}) | {airports_unmatched} |
| runways | {runways} |
| ILS / localizer approaches, glide slopes | {ils_approaches} / {loc_approaches}, {glide_slopes} |
| VORs (VOR / VOR-DME / VORTAC), TACANs | {vors} ({vor_kind_VOR} / {vor_kind_VORDME} / {vor_kind_VORTAC}), {tacans} |
| NDBs | {ndbs} |
| fixes | {fixes} |
| airway segments (low / high) | {airway_segments} ({low_segments} / {high_segments}) |
| VORs, NDBs, fixes on airways | {vors_on_airways}, {ndbs_on_airways}, {fixes_on_airways} |""".format(**c)
    notice = region.headers['Navaids/nav.dat.gz']
    licence = """### {package} {version}, licence GPL version 2 or later

The files' own notice (the header of nav.dat; apt.dat, fix.dat and awy.dat carry the same):

```
{notice}
```

Debian's `copyright` file of the package names the FlightGear data "Copyright: 1999-2017 Curtis L.
Olson and the FlightGear team", licence GPL-2+. The chart's records of the region are made from
these data, so the sub-chart `demo.sci` with `demo/` is distributed under the GNU General Public
License, version 2 or (at your option) any later version (the licence's text: `GPL-2` beside this
file); its source is the package named above (from the Debian archive) with the generator in
`tools/gen/demochart/`.""".format(notice=wrap(notice), **c)
    return row, rules, counts, licence


def wrap(text, width=100):
    words, lines, line = text.split(), [], ''
    for word in words:
        if line and len(line) + 1 + len(word) > width:
            lines.append(line)
            line = word
        else:
            line = word if not line else line + ' ' + word
    if line:
        lines.append(line)
    return '\n'.join(lines)
