#!/usr/bin/env python3
"""Configures and builds a broken tree of fixtures/ with the project's own CMake helpers, runs
the architecture check on it, and passes when the check fails with exactly the problems the
tree's file `expected` lists. A tree with a file `unbuilt` is configured only.

Usage: expect_failure.py CHECK FIXTURE_DIR
"""
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.realpath(__file__))
CMAKE_DIR = os.path.normpath(os.path.join(HERE, "..", "..", "cmake"))


def run(command):
    done = subprocess.run(command, capture_output=True, text=True)
    if done.returncode != 0:
        print(" ".join(command), done.stdout, done.stderr, sep="\n")
        sys.exit(1)


def main(check, fixture):
    with open(os.path.join(fixture, "expected"), encoding="utf-8") as f:
        expected = [line for line in f.read().splitlines() if line]
    with tempfile.TemporaryDirectory(prefix="architecture-") as build:
        run(["cmake", "-S", fixture, "-B", build, "-G", "Ninja", f"-DHARNIX_CMAKE_DIR={CMAKE_DIR}",
             f"-DCMAKE_PROJECT_INCLUDE={os.path.join(HERE, 'Fixture.cmake')}"])
        if not os.path.exists(os.path.join(fixture, "unbuilt")):
            run(["cmake", "--build", build])
        checked = subprocess.run([sys.executable, check, fixture, build], capture_output=True,
                                 text=True)
    found = checked.stdout.splitlines()[:-1]  # the last line counts the targets and problems
    if checked.returncode != 1 or found != expected:
        print(f"exit status {checked.returncode}, problems:", *found, "expected:", *expected,
              checked.stderr, sep="\n")
        return 1
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1], sys.argv[2]))
