#!/usr/bin/env python3
"""The demo chart generator's reading of FlightGear's navigation data (tools/gen/demochart/
flightgear_data.py) on an excerpt of the four source files: lines copied from the package's files
(data cycle 2013.10), plus a few made-up neighbours that show what is left out. The committed
chart itself is checked against the full files by tests/chart/DemoChartTest.cpp."""
import gzip
import hashlib
import os
import sys
import tempfile
import unittest

# The generator folder stays as committed.
sys.dont_write_bytecode = True

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', 'tools', 'gen',
                                'demochart'))
import flightgear_data as fg  # noqa: E402

APT = """I
1000 Version - data cycle 2013.10, build 20131335, metadata AptXP1000.  Copyright (c) 2013, Robin A. Peel.

1      183 1 0 EDDV Hannover
100   45.11   2   2 0.25 0 3 0 09R  52.45482105  009.67702104    0.00    0.00 3  1 0 1 27L  52.45386605  009.71140204    0.00    0.00 3  1 0 1
100   22.86   1   0 0.25 0 0 0 09C  52.46466605  009.68401904   64.92    0.00 2  0 0 0 27C  52.46435705  009.69539604  164.90    0.00 2  0 0 0
100   45.11   2   0 0.25 1 3 0 09L  52.46819905  009.64853804  299.92    0.00 3  1 1 1 27R  52.46666005  009.70438804  299.92    0.00 3  1 1 1
21   52.46839291  009.65782889  2  92.60   3.00 09L PAPI-4L
54 12017 HANNOVER TWR

1      295 1 0 EDVE Braunschweig-Wolfsburg
100   29.87   1   0 0.25 0 3 1 08   52.31842500  010.54210300  299.92    0.00 3 10 0 1 26   52.31973900  010.56664700  180.14   57.91 3 12 0 1
100   29.87   3   0 0.25 0 0 0 08R  52.31740600  010.54852500    0.00    0.00 1  0 0 0 26L  52.31817200  010.56169200    0.00    0.00 1  0 0 0

1       40 0 0 EDXX [X] CLOSED Made-up field
100   30.00   3   0 0.25 0 0 0 09   52.00000000  010.00000000    0.00    0.00 1  0 0 0 27   52.00000000  010.01000000    0.00    0.00 1  0 0 0

1       40 0 0 EDYY Made-up field far from the chart's position
100   30.00   4   0 0.25 0 0 0 09   53.00000000  010.00000000    0.00    0.00 1  0 0 0 27   53.00000000  010.01000000    0.00    0.00 1  0 0 0
99
"""

NAV = """I
810 Version - data cycle 2013.10, build 20131334, metadata NavXP810.  Copyright (c) 2013, Robin A. Peel.

2  52.46851400  009.54644400      0   358  15    0.0 HW   HANNOVER NDB
2  55.73616900  009.01858300     50   395  15    0.0 GE   Billund LOM
3  52.36339400  010.79521900    413 11730 130    1.0 HLZ  HEHLINGEN VOR-DME
3  52.25032200  009.88349700    398 11520 130    1.0 DLE  LEINE VOR-DME
3  51.32775800  007.17698300    879 11360  60    0.0 BAM  BARMEN VORTAC
3  29.07752800  058.45758300   3231 11490 130    2.0 BAM  BAM VOR-DME
4  52.46657900  009.70734000    167 10830  18      92.600 IHNE EDDV 09L ILS-cat-III
4  52.45375500  009.71539800    172 10870  18      92.600 IHSE EDDV 09R ILS-cat-I
4  52.45490800  009.67362500    179 10950  18     272.600 IHSW EDDV 27L ILS-cat-I
4  52.46829100  009.64523900    169 10890  18     272.600 IHNW EDDV 27R ILS-cat-III
4  52.31834100  010.54102100    295 10850  18     264.890 BWG  EDVE 26  ILS-cat-I
6  52.46958400  009.65789600    159 10830  10  300092.600 IHNE EDDV 09L GS
6  52.32042500  010.55933600    269 10850  10  350264.995 BWG  EDVE 26  GS
6  40.75644400  016.94085000   1184        10  300321.163  LIBV 32L GS
7  52.46851400  009.54644400    183     0   0      92.600 ---- EDDV 09L OM
12  52.36339400  010.79521900    413 11730 130    0.0 HLZ  HEHLINGEN VOR-DME
13  52.46876100  009.69481100    184 11395  25    0.0 HAD  HANNOVER DME
13  52.46033300  009.44483300    202 11485  80    0.0 WUN  WUNSTORF TACAN
99
"""

FIX = "I\r\n600 Version - data cycle 2013.10.\r\n\r\n 52.282778  010.138333 ATROS\r\n 52.000000  010.523889 GITEX\r\n" \
      " 46.990000  010.000000 SOUTH\r\n99\r\n"

AWY = """I
640 Version - data cycle 2013.10, build 20131334, metadata AwyXP700.

DLE    52.250322  009.883497 HLZ    52.363394  010.795219 1 045 240 L179
ATROS  52.282778  010.138333 HLZ    52.363394  010.795219 2 250 660 UL980
ABAMI  51.425000  007.280556 BAM    51.327758  007.176983 1 045 240 Y841
SOUTH  46.990000  010.000000 ATROS  52.282778  010.138333 1 045 240 X1
SOUTH  46.990000  010.000000 FARAW  46.500000  010.000000 1 045 240 X2
99
"""

CHART_AIRPORTS = [{'ident': 'EDDV', 'lat': 52.461102, 'lon': 9.68508}, {'ident': 'EDVE', 'lat': 52.319199, 'lon': 10.5561},
                  {'ident': 'EDXX', 'lat': 52.0, 'lon': 10.005}, {'ident': 'EDYY', 'lat': 52.0, 'lon': 10.005},
                  {'ident': 'EDBN', 'lat': 53.6022, 'lon': 13.306}, {'ident': 'LIBV', 'lat': 40.76, 'lon': 16.93}]


def block_keys(block):
    return dict(line.split(' = ', 1) for line in block.strip().split('\n'))


class Excerpt(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.TemporaryDirectory()
        for name, text in zip(fg.PINNED, (APT, NAV, FIX, AWY)):
            path = os.path.join(cls.dir.name, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with gzip.open(path, 'wb') as f:
                f.write(text.encode('utf-8'))
        cls.region = fg.RegionData(cls.dir.name, CHART_AIRPORTS)

    @classmethod
    def tearDownClass(cls):
        cls.dir.cleanup()

    def test_the_pins_refuse_other_files(self):
        with self.assertRaises(fg.DataError) as refused:
            fg.check_pinned(self.dir.name)
        apt = os.path.join(self.dir.name, 'Airports/apt.dat.gz')
        with open(apt, 'rb') as f:
            found = hashlib.sha256(f.read()).hexdigest()
        self.assertIn(apt, str(refused.exception))
        self.assertIn(found, str(refused.exception))
        self.assertIn(fg.PINNED['Airports/apt.dat.gz'], str(refused.exception))
        with tempfile.TemporaryDirectory() as empty:
            with self.assertRaises(fg.DataError) as missing:
                fg.check_pinned(empty)
            self.assertIn('is missing', str(missing.exception))

    def test_eddv_runways_with_their_ils(self):
        lines = self.region.airport_keys['EDDV']
        self.assertEqual(lines[:2], ['Towered = 1', 'RunCnt = 3'])
        run2 = lines[lines.index('[Run2]') + 1:]
        keys = dict(line.split(' = ', 1) for line in run2 if ' = ' in line)
        # 3799.450 m at 92.561 degrees by GeodSolve; 45.11 m wide; concrete with edge lights.
        self.assertEqual((keys['Len'], keys['Dir'], keys['Width'], keys['Type'], keys['Light']),
                         ('12465', '93', '148', 'SOLID', '1'))
        self.assertEqual((keys['Name0'], keys['Long0'], keys['Lat0']), ('09L', '9.64853804', '52.46819905'))
        self.assertEqual((keys['Name1'], keys['Long1'], keys['Lat1']), ('27R', '9.70438804', '52.46666005'))
        self.assertEqual((keys['App0[0].Name'], keys['App0[0].MHZ'], keys['App0[0].KHZ']),
                         ('ILS\\ CAT\\ III\\ IHNE', '108', '300'))
        self.assertEqual((keys['App1[0].Name'], keys['App1[0].MHZ'], keys['App1[0].KHZ']),
                         ('ILS\\ CAT\\ III\\ IHNW', '108', '900'))
        # The glide slope of 09L only (the excerpt holds no other of EDDV's); PAPIs are no ILS.
        self.assertEqual((keys['Slope0'], keys['Slope1']), ('3.0', ''))
        self.assertEqual((keys['Ele0'], keys['Ele1'], keys['TP0'], keys['TP1']), ('', '', '2', '2'))
        # The asphalt runway 09C/27C without lights.
        run1 = lines[lines.index('[Run1]') + 1:lines.index('[Run2]')]
        self.assertIn('Light = 0', run1)
        self.assertIn('App0Cnt = 0', run1)

    def test_edve_glide_slope_and_grass(self):
        lines = self.region.airport_keys['EDVE']
        self.assertIn('Slope1 = 3.5', lines)
        run1 = lines[lines.index('[Run1]') + 1:]
        self.assertIn('Type = GRASS', run1)
        self.assertIn('Len = 2959', run1)  # 901.903 m

    def test_airports_left_without_runways(self):
        # Closed in the source, runways too far from the chart's position, no entry, outside.
        for ident in ('EDXX', 'EDYY', 'EDBN', 'LIBV'):
            self.assertNotIn(ident, self.region.airport_keys)
        self.assertEqual(self.region.unmatched, ['EDXX', 'EDYY', 'EDBN'])

    def test_navaids_of_the_region_with_their_airway_use(self):
        vors = {block_keys(b)['Ident']: block_keys(b) for b in self.region.blocks if b.startswith('Type = VOR')}
        self.assertEqual(sorted(vors), ['BAM', 'DLE', 'HLZ', 'WUN'])  # not Iran's BAM, no DME alone
        hlz = vors['HLZ']
        self.assertEqual((hlz['Name'], hlz['MHZ'], hlz['KHZ'], hlz['VORType'], hlz['Tacan'], hlz['magneticVariation']),
                         ('HEHLINGEN', '117', '300', 'VORDME', '', '1.0'))
        self.assertEqual((hlz['usedByAirways'], hlz['lowAltUsage'], hlz['highAltUsage']), ('1', '1', '1'))
        self.assertEqual((vors['BAM']['VORType'], vors['BAM']['Tacan'], vors['BAM']['lowAltUsage'],
                          vors['BAM']['highAltUsage']), ('VORTAC', '83X', '1', '0'))
        self.assertEqual((vors['WUN']['VORType'], vors['WUN']['Tacan'], vors['WUN']['MHZ'],
                          vors['WUN']['magneticVariation'], vors['WUN']['usedByAirways']), ('TACAN', '95Y', '0', '-2000', '0'))
        ndbs = [block_keys(b) for b in self.region.blocks if b.startswith('Type = NDB')]
        self.assertEqual([(n['Ident'], n['Name'], n['Freq']) for n in ndbs], [('HW', 'HANNOVER', '358'), ('GE', 'Billund\\ LOM', '395')])
        fixes = {block_keys(b)['Ident']: block_keys(b) for b in self.region.blocks if b.startswith('Type = WAYPOINT')}
        self.assertEqual(sorted(fixes), ['ATROS', 'GITEX'])
        self.assertEqual((fixes['ATROS']['usedByAirways'], fixes['ATROS']['lowAltUsage'], fixes['ATROS']['highAltUsage'],
                          fixes['ATROS']['pub'], fixes['ATROS']['rp']), ('1', '1', '1', '1', '0'))
        self.assertEqual(fixes['GITEX']['usedByAirways'], '0')

    def test_airway_segments_with_an_end_in_the_region(self):
        airways = [block_keys(b) for b in self.region.blocks if b.startswith('Type = AIRWAY_SEGMENT')]
        self.assertEqual([a['Name'] for a in airways], ['L179', 'UL980', 'Y841', 'X1'])
        l179 = airways[0]
        self.assertEqual((l179['startLong'], l179['startLat'], l179['endLong'], l179['endLat']),
                         ('9.883497', '52.250322', '10.795219', '52.363394'))
        self.assertEqual((l179['lowAltUsage'], l179['highAltUsage'], l179['SD'], l179['meaAvail']), ('1', '0', '0', '0'))
        self.assertEqual(l179['Rem'], 'DLE\\ -\\ HLZ,\\ base\\ 4500\\ ft,\\ top\\ 24000\\ ft')


class Computations(unittest.TestCase):
    def test_tacan_channels_of_the_pairing_bands(self):
        cases = [(108, 0, '17X'), (108, 50, '17Y'), (112, 200, '59X'), (112, 250, '59Y'), (112, 300, '70X'),
                 (113, 600, '83X'), (114, 850, '95Y'), (117, 900, '126X'), (117, 950, '126Y'), (107, 950, ''),
                 (118, 0, ''), (113, 610, '')]
        for mhz, khz, channel in cases:
            self.assertEqual(fg.tacan_channel(mhz, khz), channel, (mhz, khz))

    def test_geodesics_match_geodsolve(self):
        # GeodSolve -i of the ends of EDDV 09L/27R and 09R/27L, and of a long line.
        cases = [((52.46819905, 9.64853804, 52.46666005, 9.70438804), 3799.450, 92.56124528),
                 ((52.45482105, 9.67702104, 52.45386605, 9.71140204), 2339.654, 92.58967568),
                 ((52.250322, 9.883497, 52.363394, 10.795219), 63445.813, 78.20150135)]
        for points, metres, course in cases:
            distance, bearing = fg.inverse(*points)
            self.assertAlmostEqual(distance, metres, delta=0.005)
            self.assertAlmostEqual(bearing, course, delta=1e-6)


if __name__ == '__main__':
    unittest.main()
