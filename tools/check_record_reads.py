#!/usr/bin/env python3
"""Checks that no reader outside the sensors takes a record straight from a sensor.

A sensor keeps its last record after its source stopped, and hands out start values before the
first one: a reader that takes `getData(type)` of a sensor must remember to ask whether the record
is current, and each one that forgot showed a reading nothing measured. So the readers take a
record only through `SensorManager::currentRecord`, which answers null while it is not current,
and the last known place through `SensorManager::getLastKnownPlace`.

The folders checked are those of the "Folder | May use" table in the Layout section of README.md
(the program's own folders), except the sensor framework itself (`sensors/` with its sub-folders
and `fusion/`) and the tools (`tools/...`, which drive sensors as fixtures and generators). In
their C and C++ files, with comments and string literals left out, the check fails on every
member call of `getData` with an argument (`sensor->getData(type)`,
`getDefaultSensor(type)->getData(type)`, `sensor.getData(type)`): the form of a record read from
a sensor. A `getData()` without an argument is another class's and passes.
Every read is printed with its place; the exit status is 0 when there is none, 1 when there are
some and 2 when the table cannot be read.

Usage: check_record_reads.py [--root DIR] [--readme FILE]
"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_layering import folder_of, read_table, run_checker, source_files  # noqa: E402

SENSOR_FOLDERS = ("sensors", "fusion")
HEX_DIGITS = set("0123456789abcdefABCDEF")
# A member call of getData whose argument list is not empty.
RECORD_READ = re.compile(r"(->|\.)\s*getData\s*\(\s*[^)\s]")


def exempt(folder):
    """Whether a table folder may read records directly."""
    for top in SENSOR_FOLDERS + ("tools",):
        if folder == top or folder.startswith(top + "/"):
            return True
    return False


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
        for m in RECORD_READ.finditer(code):
            number = code.count("\n", 0, m.start()) + 1
            problems.append(f"{rel}:{number}: reads a record from a sensor; take "
                            f"SensorManager::currentRecord (or getLastKnownPlace): {original[number - 1].strip()}")
    return problems


def main(argv):
    return run_checker(argv, "Checks that no reader outside the sensors reads a sensor's record.", check,
                       "record reads",
                       lambda count, readme: f"{count} direct read(s) of a sensor's record outside the sensors",
                       "every reader outside the sensors takes its records through the sensor manager")


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
