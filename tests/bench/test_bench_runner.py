# SPDX-License-Identifier: GPL-3.0-or-later
"""Checks what `make bench` runs, without building any benchmark.

    test_bench_runner.py --runner bench/run-all --declared bench/CMakeLists.txt
                         --list <build>/bench/benchmarks.list

The list CMake writes must name exactly the orvalis_bench() programs of
bench/CMakeLists.txt, each a program path in the benchmarks' build folder,
never a folder such as AUTOMOC's <target>_autogen. The runner is then tried
on made-up build folders of small scripts: it runs exactly the listed
programs, in order, skips nothing after a failure, refuses a listed folder,
and ends with the GOAL lines' summary and a non-zero status when any failed.
"""

import argparse
import os
import re
import stat
import subprocess
import sys
import tempfile
import unittest

ARGS = None

DECLARED = re.compile(r"^\s*orvalis_bench\(\s*([A-Za-z0-9_]+)", re.MULTILINE)


def declared_benchmarks():
    with open(ARGS.declared, encoding="utf-8") as f:
        return DECLARED.findall(f.read())


def listed_programs():
    with open(ARGS.list, encoding="utf-8") as f:
        return [line for line in f.read().splitlines() if line]


class BenchmarkList(unittest.TestCase):
    def test_names_every_declared_benchmark_in_order(self):
        declared = declared_benchmarks()
        self.assertTrue(declared, f"no orvalis_bench() in {ARGS.declared}")
        self.assertEqual([os.path.basename(p) for p in listed_programs()], declared)

    def test_entries_are_programs_not_folders(self):
        folder = os.path.dirname(os.path.abspath(ARGS.list))
        for path in listed_programs():
            with self.subTest(path=path):
                self.assertTrue(os.path.isabs(path))
                self.assertEqual(os.path.dirname(path), folder)
                self.assertFalse(path.endswith("_autogen"))
                self.assertFalse(os.path.isdir(path))
                if os.path.exists(path):  # built: a regular executable file
                    mode = os.stat(path).st_mode
                    self.assertTrue(stat.S_ISREG(mode) and mode & stat.S_IXUSR)


def write_program(path, status):
    """A benchmark stand-in: notes its run, prints one goal line, exits."""
    name = os.path.basename(path)
    with open(path, "w", encoding="utf-8") as f:
        f.write("#!/bin/sh\n"
                f'echo {name} >>"$RAN_LOG"\n'
                f'echo "figures of {name}"\n'
                f'echo "GOAL {name} | time of {name} | 1.50 | <= 2 | goal met"\n'
                f"exit {status}\n")
    os.chmod(path, 0o755)


# Each case: the listed entries as (name, kind) with kind "ok", "fails"
# (exit status 3), "folder" (an executable folder) or "missing"; what should
# have run, in order; the failures the runner must name.
CASES = [
    ("autogen folders and other programs beside the listed ones",
     [("bench_a", "ok"), ("bench_b", "ok")], ["bench_a", "bench_b"], []),
    ("a failure does not stop the ones after it",
     [("bench_a", "fails"), ("bench_b", "ok")], ["bench_a", "bench_b"], [("bench_a", "exit status 3")]),
    ("a listed folder is refused, not entered",
     [("bench_c_autogen", "folder"), ("bench_b", "ok")], ["bench_b"], [("bench_c_autogen", "is a folder")]),
    ("a listed program that was not built",
     [("bench_a", "missing"), ("bench_b", "ok")], ["bench_b"], [("bench_a", "not built")]),
]


class Runner(unittest.TestCase):
    def run_runner(self, build, ran_log):
        env = dict(os.environ, RAN_LOG=ran_log)
        return subprocess.run(["bash", ARGS.runner, build], env=env, capture_output=True, text=True,
                              timeout=30, stdin=subprocess.DEVNULL)

    def test_runs_exactly_the_listed_programs(self):
        for title, entries, expect_ran, expect_failed in CASES:
            with self.subTest(title), tempfile.TemporaryDirectory() as build:
                bench = os.path.join(build, "bench")
                os.makedirs(bench)
                # What a build folder holds besides the benchmarks: AUTOMOC's
                # folders (with the execute bit, as made) and helper programs.
                for name in ("bench_a_autogen", "bench_b_autogen"):
                    os.makedirs(os.path.join(bench, name, "include"), mode=0o755)
                write_program(os.path.join(bench, "bench_stray"), 0)
                paths = []
                for name, kind in entries:
                    path = os.path.join(bench, name)
                    paths.append(path)
                    if kind == "folder":
                        os.makedirs(path, mode=0o755, exist_ok=True)
                    elif kind != "missing":
                        write_program(path, 3 if kind == "fails" else 0)
                with open(os.path.join(bench, "benchmarks.list"), "w", encoding="utf-8") as f:
                    f.write("".join(p + "\n" for p in paths))
                ran_log = os.path.join(build, "ran.txt")
                open(ran_log, "w").close()

                r = self.run_runner(build, ran_log)
                out = r.stdout + r.stderr
                with open(ran_log, encoding="utf-8") as f:
                    self.assertEqual(f.read().split(), expect_ran, out)
                self.assertNotIn("Is a directory", out)
                self.assertEqual(r.returncode, 1 if expect_failed else 0, out)
                summary = r.stdout.partition("==== summary")[2]
                self.assertTrue(summary, out)
                for name in expect_ran:
                    self.assertRegex(summary, rf"(?m)^{name} +time of {name} +1\.50 +<= 2 +goal met$")
                failures = summary.partition("failed:")[2]
                for name, why in expect_failed:
                    self.assertRegex(failures, rf"(?m)^  {name} \(.*{why}.*\)$", out)
                self.assertEqual(bool(failures), bool(expect_failed), out)

    def test_without_a_list_says_so_and_runs_nothing(self):
        with tempfile.TemporaryDirectory() as build:
            os.makedirs(os.path.join(build, "bench"))
            ran_log = os.path.join(build, "ran.txt")
            write_program(os.path.join(build, "bench", "bench_a"), 0)
            r = self.run_runner(build, ran_log)
            self.assertNotEqual(r.returncode, 0)
            self.assertIn("benchmarks.list not found", r.stderr)
            self.assertFalse(os.path.exists(ran_log))


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--runner", required=True)
    parser.add_argument("--declared", required=True)
    parser.add_argument("--list", required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
