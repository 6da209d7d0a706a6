#!/usr/bin/env python3
# The include checker on small trees: what it must find and what it must let pass.
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

CHECKER = Path(__file__).resolve().parent / "check_includes.py"
SOURCES = Path(__file__).resolve().parent.parent / "src"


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
            "platform/pc/machine.cpp": ["platform/platform.h", "platform/dos/dos_state.h"],
            "platform/dos/dos_state.h": [],
            "state/state.h": ["platform/platform.h"],
            "ui/menus.cpp": ["ui/menus.h", "state/state.h", "platform/platform.h"],
            "ui/menus.h": [],
            "loading/show.cpp": ["ui/menus.h", "state/state.h"],
            "saving/save.h": [],
            "saving/save.cpp": ["saving/save.h", "ui/menus.h", "loading/show.cpp"],
            "effects/outline.cpp": ["saving/save.h"],
            "browser/key_task.cpp": ["effects/outline.cpp", "saving/save.h"],
            "batch/batch.cpp": ["saving/save.h"],
            "app/main.cpp": ["batch/batch.cpp", "browser/key_task.cpp"],
        })
        self.assertEqual((status, found), (0, []))

    def test_includes_from_above_are_found(self):
        status, found = check({
            "base/integer.h": ["platform/platform.h"],
            "platform/platform.h": [],
            "platform/print.cpp": ["batch/convert.h", "state/state.h"],
            "batch/convert.h": [],
            "state/state.h": ["app/main.h"],
            "app/main.h": [],
            # each program layer one step up
            "ui/menus.cpp": ["saving/output_types.h"],
            "saving/output_types.h": [],
            "loading/show.cpp": ["effects/outline.h"],
            "effects/outline.h": [],
            "effects/outline.cpp": ["browser/key_task.h"],
            "browser/key_task.h": [],
            "browser/key_task.cpp": ["batch/convert.h"],
        })
        self.assertEqual(status, 1)
        self.assertEqual(sorted(found), [
            "upward: base/integer.h includes platform/platform.h",
            "upward: browser/key_task.cpp includes batch/convert.h",
            "upward: effects/outline.cpp includes browser/key_task.h",
            "upward: loading/show.cpp includes effects/outline.h",
            "upward: platform/print.cpp includes batch/convert.h",
            "upward: platform/print.cpp includes state/state.h",
            "upward: state/state.h includes app/main.h",
            "upward: ui/menus.cpp includes saving/output_types.h",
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

    def test_a_circle_across_two_folders_is_found(self):
        # The machine's state holds the DOS's, and the DOS's files reach back for the
        # machine's: each folder needs the other, through files that are no circle alone.
        status, found = check({
            "platform/pc/machine_state.h": ["platform/dos/dos_state.h"],
            "platform/dos/dos_state.h": ["platform/dos/paths.h"],
            "platform/dos/paths.h": [],
            "platform/dos/names.cpp": ["platform/pc/machine_state.h"],
            "platform/pc/video.cpp": ["platform/pc/machine_state.h"],
        })
        self.assertEqual(status, 1)
        self.assertEqual(found, ["folder circle: platform/dos -> platform/pc -> platform/dos"])

    def test_a_circle_of_files_in_two_folders_is_found(self):
        status, found = check({
            "platform/pc/machine_state.h": ["platform/dos/dos_state.h"],
            "platform/dos/dos_state.h": ["platform/dos/names.h"],
            "platform/dos/names.h": [],
            "platform/dos/names.cpp": ["platform/dos/names.h", "platform/pc/machine_state.h"],
        })
        self.assertEqual(status, 1)
        self.assertEqual(found, [
            "circle: platform/dos/dos_state -> platform/dos/names -> platform/pc/machine_state -> platform/dos/dos_state",
            "folder circle: platform/dos -> platform/pc -> platform/dos",
        ])


    def test_the_real_tree_passes_and_fails_on_what_is_planted_in_it(self):
        with tempfile.TemporaryDirectory() as root:
            tree = Path(root) / "src"
            shutil.copytree(SOURCES, tree)

            def run():
                done = subprocess.run([sys.executable, CHECKER, tree], capture_output=True, text=True)
                return done.returncode, done.stdout.splitlines()

            self.assertEqual(run(), (0, []))
            menus = tree / "ui/menus.cpp"
            menus.write_text(menus.read_text() + '#include "browser/key_task.h"\n')
            names = tree / "platform/dos/names.cpp"
            names.write_text(names.read_text() + '#include "platform/pc/machine_state.h"\n')
            status, found = run()
            self.assertEqual(status, 1)
            self.assertIn("upward: ui/menus.cpp includes browser/key_task.h", found)
            self.assertIn("folder circle: platform/dos -> platform/pc -> platform/dos", found)


if __name__ == "__main__":
    unittest.main()
