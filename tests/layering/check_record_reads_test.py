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

# What passes: the road itself and a sensor's reads of its own engine (each by its file and the
# expression called on), the tools, the manager's road elsewhere, a getData of another class
# without an argument, and the forms only in comments and texts.
BASE = {
    "sensors/CurrentRecords.cpp": "return sensor->hasCurrentData(type) ? sensor->getData(type) : nullptr;\n",
    "sensors/SensorManager.cpp": "return sensor ? sensor->getData(type) : nullptr;\n",
    "sensors/USBSensor.cpp": "if (auto* r = link->getFusion()->getData(type)) return r;\n",
    "sensors/radio/RTLSDRManager.cpp": "return task != nullptr ? task->getData(n) : nullptr;\n",
    "sensors/UDPForwarder.cpp": "ISensorData* r = currentRecordOf(sensor, type);\n",
    "tools/gen/Demo.cpp": "auto* r = sensor->getData(ISensorData::HEADING);\n",
    "panels/Good.cpp": (
        "// not sensor->getData(type), which may be a start value\n"
        "/* nor m->getDefaultSensor(t)\n   ->getData(t) */\n"
        "auto* p = sensors->currentRecord<Position_Data>(ISensorData::POSITION);\n"
        "void* item = element->getData();\n"
        "const char* why = \"sensor->getData(t) is no reading\"; int n = 1'000; char q = '(';\n"
        "const char* raw = R\"(x->getData(1))\";\n"
        "// nor &ISensor::getData, nor s->ISensor::getData(t)\n"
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
            ("qualified", "auto* d = sensor->ISensor::getData(t);\n", ["panels/Bad.cpp:1:"]),
            ("qualified from the top", "auto* d = sensor.::ISensor::getData(t);\n", ["panels/Bad.cpp:1:"]),
            ("a pointer to the member", "auto read = &ISensor::getData;\nuse((s->*read)(t));\n",
             ["panels/Bad.cpp:1:"]),
            ("a pointer through mem_fn", "auto read = std::mem_fn(& ::ISensor :: getData);\n", ["panels/Bad.cpp:1:"]),
            # The writers inside the sensors are checked as well.
            ("a forwarder", "ISensorData* r = sensor->getData(type);\n", ["sensors/Forwarder.cpp:1:"]),
            ("a sentence builder", "auto* g = gps->getData(ISensorData::GPS);\n", ["sensors/Sentences.cpp:1:"]),
            ("an exempt expression in another file", "auto* r = link->getFusion()->getData(type);\n",
             ["sensors/Other.cpp:1:"]),
            ("another expression in an exempt file", "auto* r = other->getData(type);\n",
             ["sensors/USBSensor.cpp:2:"]),
        ]
        for name, text, expected in cases:
            with self.subTest(name):
                place = expected[0].split(":")[0]
                files = dict(BASE)
                files[place] = files.get(place, "") + text if place in BASE else text
                code, out = run_checker(files)
                self.assertEqual(code, 1, out)
                for e in expected:
                    self.assertIn(e, out)
                self.assertEqual(out.count(": reads a record from a sensor") +
                                 out.count(": takes a pointer to a sensor's record read"), 1, out)

    def test_a_missing_table_is_an_error_of_its_own(self):
        code, out = run_checker({}, "# Nothing\n")
        self.assertEqual(code, 2, out)


if __name__ == "__main__":
    unittest.main()
