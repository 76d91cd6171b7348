#!/usr/bin/env python3
"""Checks the include-rule checker on small fake source trees."""
import unittest

from fixture_tree import run_on_tree

# low may use nothing; mid may use low; top and tools/x may use both.
README = """# Fake

## Layout

| Folder | Contents |
|---|---|
| `low/` | not the rule table |

| Folder | May use |
|---|---|
| `low/` | — |
| `mid/` | `low/` |
| `top/`, `tools/x/` | `low/`, `mid/` |

## Next section
| Folder | May use |
|---|---|
| `low/` | `top/` |
"""

BASE = {
    "low/Low.h": "#pragma once\n#include <vector>\n#include \"zlib.h\"\n",
    "mid/Mid.h": "#include \"low/Low.h\"\n",
    "mid/Mid.cpp": "#include \"mid/Mid.h\"\n",
    "top/Top.cpp": "#include \"mid/Mid.h\"\n  #  include \"low/Low.h\"\n",
    "tools/x/Tool.cpp": "#include \"mid/Mid.h\"\n",
}


def run_checker(files, readme=README):
    return run_on_tree("check_layering.py", files, readme)


class CheckLayeringTest(unittest.TestCase):
    def test_a_tree_that_follows_the_table_passes(self):
        code, out = run_checker(BASE)
        self.assertEqual(code, 0, out)

    def test_each_fault_is_reported_with_its_place(self):
        cases = [
            # (name, extra files, texts the report must contain)
            ("upward include", {"low/Bad.cpp": "#include \"mid/Mid.h\"\n"},
             ["low/Bad.cpp:1: low may not use mid", "circle between the folders low, mid"]),
            ("skipping a folder not in the row", {"mid/Up.cpp": "\n#include \"top/Top.cpp\"\n"},
             ["mid/Up.cpp:2: mid may not use top"]),
            ("header written without its folder", {"top/Near.cpp": "#include \"Top.cpp\"\n"},
             ['top/Near.cpp:1: "Top.cpp" is written without its folder; write "top/Top.cpp"']),
            ("header of another folder by bare name", {"top/Far.cpp": "#include \"Low.h\"\n"},
             ['top/Far.cpp:1: "Low.h" is written without its folder; write "low/Low.h"']),
            ("relative path upwards", {"mid/Rel.cpp": "#include \"../low/Low.h\"\n"},
             ['mid/Rel.cpp:1: "../low/Low.h" is written without its folder; write "low/Low.h"']),
            ("file outside the table's folders", {"other/Else.h": "", "mid/Out.cpp": "#include \"other/Else.h\"\n"},
             ['mid/Out.cpp:1: "other/Else.h" lies outside the source folders']),
            ("tool reaching a folder not in its row", {"tools/x/Up.cpp": "#include \"top/Top.cpp\"\n"},
             ["tools/x/Up.cpp:1: tools/x may not use top"]),
            ("circle the table allows", {"twin/A.h": "#include \"pair/B.h\"\n", "pair/B.h": "#include \"twin/A.h\"\n"},
             ["the layering table itself has a circle: pair -> twin -> pair",
              "circle between the folders pair, twin, for one: pair -> twin -> pair "
              '(pair/B.h:1 includes "twin/A.h"; twin/A.h:1 includes "pair/B.h")'],
             README.replace("| `top/`", "| `twin/` | `pair/` |\n| `pair/` | `twin/` |\n| `top/`")),
        ]
        for name, extra, expected, *readme in cases:
            with self.subTest(name):
                code, out = run_checker({**BASE, **extra}, *readme)
                self.assertEqual(code, 1, out)
                for text in expected:
                    self.assertIn(text, out)

    def test_a_nested_folder_follows_its_own_row(self):
        # mid/sub/ (a library of its own inside mid/) may use low/ only; mid/ may use it.
        readme = README.replace("| `mid/` | `low/` |", "| `mid/sub/` | `low/` |\n| `mid/` | `low/`, `mid/sub/` |")
        files = {**BASE, "mid/sub/Sub.h": "#include \"low/Low.h\"\n", "mid/Uses.cpp": "#include \"mid/sub/Sub.h\"\n"}
        code, out = run_checker(files, readme)
        self.assertEqual(code, 0, out)
        code, out = run_checker({**files, "mid/sub/Up.cpp": "#include \"mid/Mid.h\"\n"}, readme)
        self.assertEqual(code, 1, out)
        self.assertIn("mid/sub/Up.cpp:1: mid/sub may not use mid", out)
        # A folder that does not list the nested one may not reach it through its parent's row.
        code, out = run_checker({**files, "top/Deep.cpp": "#include \"mid/sub/Sub.h\"\n"}, readme)
        self.assertEqual(code, 1, out)
        self.assertIn("top/Deep.cpp:1: top may not use mid/sub", out)

    def test_every_violation_is_listed_not_only_the_first(self):
        code, out = run_checker({**BASE, "low/A.cpp": "#include \"mid/Mid.h\"\n#include \"top/Top.cpp\"\n"})
        self.assertEqual(code, 1, out)
        self.assertIn("low/A.cpp:1: low may not use mid", out)
        self.assertIn("low/A.cpp:2: low may not use top", out)

    def test_an_unreadable_table_is_an_error_of_its_own(self):
        cases = [
            ("no table", "# Fake\n\n## Layout\n\nNothing here.\n"),
            ("table outside the Layout section", "## Other\n\n| Folder | May use |\n|---|---|\n| `a/` | — |\n"),
            ("a folder used without a row", "## Layout\n\n| Folder | May use |\n|---|---|\n| `a/` | `b/` |\n"),
            ("an empty may-use cell", "## Layout\n\n| Folder | May use |\n|---|---|\n| `a/` | some |\n"),
        ]
        for name, readme in cases:
            with self.subTest(name):
                code, out = run_checker(BASE, readme)
                self.assertEqual(code, 2, out)


if __name__ == "__main__":
    unittest.main()
