#!/usr/bin/env python3
# The README's set-up line installs every package that CI installs for the build and the
# tests, so that a fresh machine runs the same tests and none is skipped unseen. The
# checks CI alone runs (format, static analysis, the fuzzers) need their own tools.
import re
import sys
from pathlib import Path

CI_ONLY = {"clang", "libclang-rt-14-dev", "clang-format", "clang-tidy"}


def ci_packages(script):
    names = set()
    for body in re.findall(r"(?m)^packages\+?=\(([^)]*)\)", script):
        names.update(body.split())
    return names


def setup_line(readme):
    for line in readme.splitlines():
        if "apt-get install" in line:
            return set(re.sub(r".*apt-get install -y", "", line).split("&&")[0].split())
    return set()


def main():
    root = Path(__file__).resolve().parents[2]
    wanted = ci_packages((root / ".ci/run").read_text()) - CI_ONLY
    listed = setup_line((root / "README.md").read_text())
    missing = sorted(wanted - listed)
    if missing:
        print("the README's set-up line lacks: " + " ".join(missing))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
