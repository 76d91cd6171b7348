#!/usr/bin/env python3
"""Checks that no reader or writer takes a record straight from a sensor.

A sensor keeps its last record after its source stopped, and hands out start values before the
first one: a reader that takes `getData(type)` of a sensor must remember to ask whether the record
is current, and each one that forgot showed a reading nothing measured; a writer that forgot sent
it on (a recording, a datagram to a peer, a sentence an autopilot steers on). So the readers take
a record only through `SensorManager::currentRecord`, which answers null while it is not current,
and the last known place through `SensorManager::getLastKnownPlace`; the writers inside the
sensors (the forwarders, the autopilot sentences, the service reports) take the records of the
sensors they are given through `currentRecordOf`, the same road.

The folders checked are those of the "Folder | May use" table in the Layout section of README.md
(the program's own folders), the sensor framework included; only the tools (`tools/...`, which
drive sensors as fixtures and generators) are left out. In their C and C++ files, with comments
and string literals left out, the check fails on every member call of `getData` with an argument
(`sensor->getData(type)`, `getDefaultSensor(type)->getData(type)`, `sensor.getData(type)`, also
qualified, `sensor->ISensor::getData(type)`) and on every pointer to a `getData` member
(`&ISensor::getData`), through which a call escapes the first form. A `getData()` without an
argument is another class's and passes. Exempt are the calls in OWN_READS: the road itself, and a
sensor reading the records of its own engine or radio task, each named by its file and the
expression it calls on.
Every read is printed with its place; the exit status is 0 when there is none, 1 when there are
some and 2 when the table cannot be read.

Usage: check_record_reads.py [--root DIR] [--readme FILE]
"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_layering import folder_of, read_table, run_checker, source_files  # noqa: E402

HEX_DIGITS = set("0123456789abcdefABCDEF")
# A member call of getData whose argument list is not empty, qualified or not.
RECORD_READ = re.compile(r"(->|\.)\s*(?:(?:::\s*)?\w+\s*::\s*)*getData\s*\(\s*[^)\s]")
# A pointer to a getData member.
MEMBER_POINTER = re.compile(r"&\s*(?:::\s*)?(?:\w+\s*::\s*)+getData\b")
# The expression a call is made on: names, calls without arguments, member access.
RECEIVER = re.compile(r"((?:\w+(?:\(\))?\s*(?:->|\.)\s*)*\w+(?:\(\))?)\s*$")

# (file, expression called on): the reads that are the road itself, or a sensor's reads of its own
# engine's or radio task's records, which it judges by the engine's own currency.
OWN_READS = {
    ("sensors/CurrentRecords.cpp", "sensor"): "the road: asks hasCurrentData first",
    ("sensors/SensorManager.cpp", "sensor"): "the default sensor's record, behind currentRecord",
    ("sensors/USBSensor.cpp", "link->getFusion()"): "the unit's own fusion engine",
    ("sensors/USBSensor.cpp", "fusion"): "the unit's own fusion engine",
    ("sensors/FlightStateIMU.cpp", "sensorFusion"): "the sensor's own fusion engine",
    ("sensors/ASensorWithFullCalibration.cpp", "sensorFusion"): "the sensor's own fusion engine",
    ("sensors/radio/RTLSDRManager.cpp", "task"): "a radio's own decoding task",
}


def exempt(folder):
    """Whether a table folder is left out of the check (the tools)."""
    return folder == "tools" or folder.startswith("tools/")


def receiver_of(code, start):
    """The expression a member call found at start is made on, without spaces."""
    line_start = code.rfind("\n", 0, start) + 1
    m = RECEIVER.search(code[line_start:start])
    return re.sub(r"\s+", "", m.group(1)) if m else ""


def code_only(text):
    """The text with comments and the contents of string and character literals blanked out;
    line breaks stay, so line numbers hold."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            end = text.find("\n", i)
            end = n if end < 0 else end
            i = end
            continue
        if text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            out.append("".join("\n" if ch == "\n" else " " for ch in text[i:end]))
            i = end
            continue
        raw = re.match(r'R"([^()\\ ]{0,16})\(', text[i:i + 20])
        if raw and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            closing = ")" + raw.group(1) + '"'
            end = text.find(closing, i + len(raw.group(0)))
            end = n if end < 0 else end + len(closing)
            out.append("".join("\n" if ch == "\n" else " " for ch in text[i:end]))
            i = end
            continue
        # A quote between two (hexadecimal) digits is a digit separator: 1'000, 0xFF'FF.
        separator = c == "'" and 0 < i < n - 1 and text[i - 1] in HEX_DIGITS and text[i + 1] in HEX_DIGITS
        if c == '"' or (c == "'" and not separator):
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(c + " " * (min(j, n) - i - 1) + (c if j < n and text[j] == c else ""))
            i = j + 1 if j < n and text[j] == c else j
            continue
        out.append(c)
        i += 1
    return "".join(out)


def check(root, readme):
    """Returns the list of record reads found in the tree at root, as texts with their place."""
    folders = set(read_table(readme))
    problems = []
    for rel in source_files(root, folders):
        if exempt(folder_of(rel, folders)):
            continue
        try:
            with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
                text = f.read()
        except OSError as e:
            problems.append(f"{rel}: cannot read: {e}")
            continue
        original = text.splitlines()
        code = code_only(text)
        found = [(m.start(), "reads a record from a sensor")
                 for m in RECORD_READ.finditer(code) if (rel, receiver_of(code, m.start())) not in OWN_READS]
        found += [(m.start(), "takes a pointer to a sensor's record read") for m in MEMBER_POINTER.finditer(code)]
        for start, what in sorted(found):
            number = code.count("\n", 0, start) + 1
            problems.append(f"{rel}:{number}: {what}; take SensorManager::currentRecord (or "
                            f"getLastKnownPlace), or currentRecordOf in the sensors: {original[number - 1].strip()}")
    return problems


def main(argv):
    return run_checker(argv, "Checks that no reader or writer reads a sensor's record directly.", check,
                       "record reads",
                       lambda count, readme: f"{count} direct read(s) of a sensor's record",
                       "every reader and writer takes its records through the currency-asking road")


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
