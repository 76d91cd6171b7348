"""Runs a source checker of tools/ on a small fake source tree: the files and a README.md with
the layering table, written to a fresh temporary folder."""
import os
import subprocess
import sys
import tempfile

TOOLS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools")


def run_on_tree(checker, files, readme):
    """The exit status and the whole output of tools/<checker> run with --root on the tree."""
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w", encoding="utf-8") as f:
                f.write(text)
        with open(os.path.join(root, "README.md"), "w", encoding="utf-8") as f:
            f.write(readme)
        done = subprocess.run([sys.executable, os.path.join(TOOLS, checker), "--root", root],
                              capture_output=True, text=True)
        return done.returncode, done.stdout + done.stderr
