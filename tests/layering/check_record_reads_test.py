#!/usr/bin/env python3
"""Checks the record-read checker on small fake source trees."""
import unittest

from fixture_tree import run_on_tree

README = """# Fake

## Layout

| Folder | May use |
|---|---|
| `fusion/` | — |
| `sensors/`, `sensors/radio/` | `fusion/` |
| `panels/` | `fusion/`, `sensors/` |
| `tools/gen/` | `fusion/`, `sensors/` |
"""

# What passes: reads inside the sensor framework and the tools, the manager's road elsewhere,
# a getData of another class without an argument, and the form only in comments and texts.
BASE = {
    "fusion/Engine.cpp": "ISensorData* d = engine.getData(ISensorData::POSITION);\n",
    "sensors/SensorManager.cpp": "return sensor ? sensor->getData(type) : nullptr;\n",
    "sensors/radio/Radio.cpp": "auto* r = radio->getData(0);\n",
    "tools/gen/Demo.cpp": "auto* r = sensor->getData(ISensorData::HEADING);\n",
    "panels/Good.cpp": (
        "// not sensor->getData(type), which may be a start value\n"
        "/* nor m->getDefaultSensor(t)\n   ->getData(t) */\n"
        "auto* p = sensors->currentRecord<Position_Data>(ISensorData::POSITION);\n"
        "void* item = element->getData();\n"
        "const char* why = \"sensor->getData(t) is no reading\"; int n = 1'000; char q = '(';\n"
        "const char* raw = R\"(x->getData(1))\";\n"
    ),
    "other/Outside.cpp": "auto* r = sensor->getData(ISensorData::HEADING);\n",  # not a table folder
}


def run_checker(files, readme=README):
    return run_on_tree("check_record_reads.py", files, readme)


class CheckRecordReadsTest(unittest.TestCase):
    def test_reads_through_the_manager_pass(self):
        code, out = run_checker(BASE)
        self.assertEqual(code, 0, out)

    def test_each_direct_read_is_reported_with_its_place(self):
        cases = [
            ("through the default sensor", "auto* d = m->getDefaultSensor(t)->getData(t);\n", ["panels/Bad.cpp:1:"]),
            ("through a local sensor", "ISensor* s = m->getDefaultSensor(t);\n\nif (s) use(s->getData(t));\n",
             ["panels/Bad.cpp:3:"]),
            ("on an object", "ISensorData* d = sensor.getData(ISensorData::GPS);\n", ["panels/Bad.cpp:1:"]),
            ("over two lines", "auto* d = s->getData(\n    ISensorData::HEADING);\n", ["panels/Bad.cpp:1:"]),
            ("after a comment and a text", "/* a */ f(\"(\"); x = s->getData(1); // b\n", ["panels/Bad.cpp:1:"]),
        ]
        for name, text, expected in cases:
            with self.subTest(name):
                code, out = run_checker({**BASE, "panels/Bad.cpp": text})
                self.assertEqual(code, 1, out)
                for e in expected:
                    self.assertIn(e, out)
                self.assertEqual(out.count("reads a record from a sensor"), 1, out)

    def test_a_missing_table_is_an_error_of_its_own(self):
        code, out = run_checker({}, "# Nothing\n")
        self.assertEqual(code, 2, out)


if __name__ == "__main__":
    unittest.main()
