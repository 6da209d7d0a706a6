#!/usr/bin/env python3
# The include checker on small trees: what it must find and what it must let pass.
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

CHECKER = Path(__file__).resolve().parent / "check_includes.py"


def check(files):
    with tempfile.TemporaryDirectory() as root:
        for name, includes in files.items():
            path = Path(root) / name
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text("".join(f'#include "{i}"\n' for i in includes) + "#include <vector>\n")
        run = subprocess.run([sys.executable, CHECKER, root], capture_output=True, text=True)
        return run.returncode, run.stdout.splitlines()


class IncludeRules(unittest.TestCase):
    def test_a_clean_tree_passes(self):
        status, found = check({
            "base/text.h": [],
            "platform/platform.h": ["base/text.h"],
            "shell/state.h": [],
            "ui/menus.cpp": ["ui/menus.h", "shell/state.h", "saving/save.h", "platform/platform.h"],
            "ui/menus.h": [],
            "saving/save.h": [],
            "saving/save.cpp": ["saving/save.h", "ui/menus.h"],
            "batch/batch.cpp": ["saving/save.h"],
            "app/main.cpp": ["batch/batch.cpp"],
            "platform/main.cpp": ["batch/batch.cpp"],
        })
        self.assertEqual((status, found), (0, []))

    def test_includes_from_above_are_found(self):
        status, found = check({
            "base/integer.h": ["platform/platform.h"],
            "platform/platform.h": [],
            "platform/print.cpp": ["batch/convert.h", "shell/state.h"],
            "batch/convert.h": [],
            "shell/state.h": ["app/main.h"],
            "app/main.h": [],
        })
        self.assertEqual(status, 1)
        self.assertEqual(sorted(found), [
            "upward: base/integer.h includes platform/platform.h",
            "upward: platform/print.cpp includes batch/convert.h",
            "upward: platform/print.cpp includes shell/state.h",
            "upward: shell/state.h includes app/main.h",
        ])

    def test_a_circle_through_headers_and_their_sources_is_found(self):
        status, found = check({
            "saving/save.h": [],
            "saving/save.cpp": ["saving/save.h", "saving/bmp.h"],
            "saving/bmp.h": [],
            "saving/bmp.cpp": ["saving/bmp.h", "saving/rgb.h"],
            "saving/rgb.h": [],
            "saving/rgb.cpp": ["saving/rgb.h", "saving/save.h"],
        })
        self.assertEqual((status, found), (1, ["circle: saving/bmp -> saving/rgb -> saving/save -> saving/bmp"]))


if __name__ == "__main__":
    unittest.main()
