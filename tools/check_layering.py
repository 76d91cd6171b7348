#!/usr/bin/env python3
"""Checks the include rules between the source folders.

The rules come from the "Folder | May use" table in the Layout section of README.md, so the
README stays the one place that says which folder may use which. Every `#include "..."` of a
C or C++ file in a folder of that table is mapped to the folder of the included file; the check
fails on
  - an include of a folder the table does not allow,
  - an include of one of our headers written without its folder ("Foo.h" or "../x/Foo.h"
    instead of "sensors/Foo.h"; the source root is the one include path),
  - a circle between folders, in the includes or in the table itself.
Every violation is printed; the exit status is 0 when there is none, 1 when there are some and 2
when the table cannot be read.

Usage: check_layering.py [--root DIR] [--readme FILE]
"""
import argparse
import os
import re
import sys

SOURCE_SUFFIXES = (".h", ".hpp", ".hh", ".inl", ".c", ".cc", ".cpp", ".cxx")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
NONE_MARKS = {"", "-", "\u2014", "\u2013", "nothing"}


class TableError(Exception):
    pass


def folder_names(cell):
    """The folder names of a table cell: its `code` spans, without a trailing slash."""
    return [name.strip().rstrip("/") for name in re.findall(r"`([^`]+)`", cell)]


def read_table(readme_path):
    """Reads {folder: set of folders it may use} from the Layout section of the README."""
    try:
        with open(readme_path, encoding="utf-8") as f:
            lines = f.read().splitlines()
    except OSError as e:
        raise TableError(f"cannot read {readme_path}: {e}")
    in_layout = False
    in_table = False
    table = {}
    for line in lines:
        if line.startswith("## "):
            if in_layout:
                break
            in_layout = line[3:].strip().lower() == "layout"
            continue
        if not in_layout:
            continue
        cells = [c.strip() for c in line.strip().strip("|").split("|")] if line.lstrip().startswith("|") else None
        if cells is None:
            if in_table:
                break
            continue
        if not in_table:
            if len(cells) >= 2 and cells[0].lower() == "folder" and cells[1].lower() == "may use":
                in_table = True
            continue
        if set(cells[0]) <= set("-: "):
            continue  # the separator row
        folders = folder_names(cells[0])
        if not folders:
            raise TableError(f"a row of the layering table names no folder: {line.strip()}")
        uses = folder_names(cells[1]) if len(cells) > 1 else []
        if not uses and (len(cells) < 2 or cells[1].strip().lower() not in NONE_MARKS):
            raise TableError(f"a row of the layering table names no folder it may use: {line.strip()}")
        for folder in folders:
            if folder in table:
                raise TableError(f"the layering table names {folder} twice")
            table[folder] = set(uses)
    if not table:
        raise TableError(f"no 'Folder | May use' table in the Layout section of {readme_path}")
    for folder, uses in table.items():
        unknown = sorted(uses - set(table))
        if unknown:
            raise TableError(f"the layering table lets {folder} use {', '.join(unknown)}, which has no row")
    return table


def folder_of(path, folders):
    """The table folder a root-relative path lies in (the longest match), or None."""
    best = None
    for folder in folders:
        if path == folder or path.startswith(folder + "/"):
            if best is None or len(folder) > len(best):
                best = folder
    return best


def source_files(root, folders):
    for folder in sorted(folders):
        base = os.path.join(root, folder)
        if not os.path.isdir(base):
            continue
        for dirpath, dirnames, filenames in os.walk(base):
            dirnames[:] = sorted(d for d in dirnames if not d.startswith("."))
            for name in sorted(filenames):
                if name.endswith(SOURCE_SUFFIXES):
                    rel = os.path.relpath(os.path.join(dirpath, name), root).replace(os.sep, "/")
                    # A file of a nested table folder is checked as that folder's.
                    if folder_of(rel, folders) == folder:
                        yield rel


def find_circles(graph):
    """The strongly connected components with more than one folder (Tarjan), each sorted."""
    index = {}
    low = {}
    stack = []
    on_stack = set()
    circles = []
    counter = [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on_stack.add(v)
        for w in sorted(graph.get(v, ())):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            component = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                component.append(w)
                if w == v:
                    break
            if len(component) > 1:
                circles.append(sorted(component))

    for v in sorted(graph):
        if v not in index:
            visit(v)
    return sorted(circles)


def one_cycle(graph, component):
    """A shortest closed path through the first folder of a circle, as a list of folders."""
    members = set(component)
    start = component[0]
    previous = {start: None}
    queue = [start]
    while queue:
        v = queue.pop(0)
        for w in sorted(graph.get(v, ())):
            if w not in members:
                continue
            if w == start:
                path = [v]
                while previous[path[-1]] is not None:
                    path.append(previous[path[-1]])
                return list(reversed(path)) + [start]
            if w not in previous:
                previous[w] = v
                queue.append(w)
    return component + [start]


def check(root, readme):
    """Returns the list of violation texts of the tree at root."""
    table = read_table(readme)
    folders = set(table)
    problems = []

    for circle in find_circles(table):
        problems.append("the layering table itself has a circle: " + " -> ".join(one_cycle(table, circle)))

    files = list(source_files(root, folders))
    by_name = {}
    for rel in files:
        by_name.setdefault(os.path.basename(rel), []).append(rel)

    graph = {}
    example = {}
    for rel in files:
        here = folder_of(rel, folders)
        try:
            with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
                text = f.read().splitlines()
        except OSError as e:
            problems.append(f"{rel}: cannot read: {e}")
            continue
        for number, line in enumerate(text, 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            name = m.group(1)
            where = f"{rel}:{number}"
            if os.path.isfile(os.path.join(root, name)) and not name.startswith("."):
                target = os.path.normpath(name).replace(os.sep, "/")
            else:
                beside = os.path.normpath(os.path.join(os.path.dirname(rel), name)).replace(os.sep, "/")
                if os.path.isfile(os.path.join(root, beside)):
                    problems.append(f'{where}: "{name}" is written without its folder; write "{beside}"')
                    target = beside
                elif os.path.basename(name) in by_name:
                    candidates = ", ".join(f'"{c}"' for c in by_name[os.path.basename(name)])
                    problems.append(f'{where}: "{name}" is written without its folder; write {candidates}')
                    continue
                else:
                    continue  # not one of ours (a library header written with quotes)
            there = folder_of(target, folders)
            if there is None:
                problems.append(f'{where}: "{name}" lies outside the source folders of the layering table')
                continue
            if there == here:
                continue
            graph.setdefault(here, set()).add(there)
            example.setdefault((here, there), f'{where} includes "{name}"')
            if there not in table[here]:
                problems.append(f'{where}: {here} may not use {there} (includes "{name}")')

    for circle in find_circles(graph):
        path = one_cycle(graph, circle)
        steps = "; ".join(example[(a, b)] for a, b in zip(path, path[1:]))
        problems.append(f"circle between the folders {', '.join(circle)}, for one: " + " -> ".join(path) + f" ({steps})")
    return problems


def run_checker(argv, description, check_tree, name, failed, passed):
    """The command line of a checker over the folders of the table: --root and --readme, each
    problem check_tree(root, readme) finds printed on a line of its own, then a summary under the
    checker's name (failed(count, readme relative to the root), or passed). Returns the exit
    status: 0 without problems, 1 with some, 2 when the table cannot be read."""
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("--root", default=os.path.dirname(here), help="the source root")
    parser.add_argument("--readme", help="the README with the layering table (default: ROOT/README.md)")
    args = parser.parse_args(argv)
    readme = args.readme or os.path.join(args.root, "README.md")
    try:
        problems = check_tree(args.root, readme)
    except TableError as e:
        print(f"{name}: {e}", file=sys.stderr)
        return 2
    for p in problems:
        print(p)
    if problems:
        print(f"{name}: {failed(len(problems), os.path.relpath(readme, args.root))}")
        return 1
    print(f"{name}: {passed}")
    return 0


def main(argv):
    return run_checker(argv, "Checks the include rules between the source folders.", check, "layering",
                       lambda count, readme: f"{count} violation(s) of the table in {readme}",
                       "every include follows the table")


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
