#!/usr/bin/env python3
"""Measures what each test of a built tree costs: runs the tests CTest lists
(as CTest would: command, environment, working folder), several at once, each
under its own clock, and prints for each its wall time and CPU time (user +
sys of the process and all it waited for), then each executable's totals.

    scripts/test-costs.py build/asan [-j 4] [-R regex] [--env NAME=value ...]

The executables' CPU totals are what cmake/KivTestShards.cmake's tables hold
(whole seconds): measure them again when a tree's tests grow or shrink by
much. The process's CPU time is the kernel's account (os.wait4), which a
loaded machine does not inflate the way it inflates wall time.
"""

import argparse
import json
import os
import re
import subprocess
import sys
import time
from concurrent.futures import ThreadPoolExecutor


def listed_tests(build, regex):
    out = subprocess.run(["ctest", "--show-only=json-v1"] + (["-R", regex] if regex else []), cwd=build,
                         check=True, capture_output=True, text=True).stdout
    tests = []
    for test in json.loads(out)["tests"]:
        props = {p["name"]: p["value"] for p in test.get("properties", [])}
        env = dict(e.split("=", 1) for e in props.get("ENVIRONMENT", []))
        tests.append({"name": test["name"], "command": test["command"], "env": env,
                      "cwd": props.get("WORKING_DIRECTORY", build)})
    return tests


def run(test, extra_env):
    env = dict(os.environ)
    env.update(extra_env)
    env.update(test["env"])
    start = time.monotonic()
    with open(os.devnull, "wb") as devnull:
        proc = subprocess.Popen(test["command"], cwd=test["cwd"], env=env, stdout=devnull, stderr=devnull)
        _, status, usage = os.wait4(proc.pid, 0)
    proc.returncode = os.waitstatus_to_exitcode(status)
    return {"name": test["name"], "wall": time.monotonic() - start, "cpu": usage.ru_utime + usage.ru_stime,
            "status": proc.returncode}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("build")
    parser.add_argument("-j", type=int, default=2)
    parser.add_argument("-R", default="")
    parser.add_argument("--env", action="append", default=[])
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    for folder in ("test-tmp", "test-home/config"):
        os.makedirs(os.path.join(build, folder), exist_ok=True)
    extra_env = dict(e.split("=", 1) for e in args.env)
    tests = listed_tests(build, args.R)
    # The costliest first, as CTest starts them.
    with ThreadPoolExecutor(max_workers=args.j) as pool:
        results = list(pool.map(lambda t: run(t, extra_env), tests))
    by_exe = {}
    print("%-64s %9s %9s %s" % ("test", "wall s", "cpu s", "status"))
    for r in results:
        print("%-64s %9.1f %9.1f %d" % (r["name"], r["wall"], r["cpu"], r["status"]))
        exe = re.sub(r"/.*", "", r["name"])
        total = by_exe.setdefault(exe, [0, 0.0, 0.0, 0.0])
        total[0] += 1
        total[1] += r["wall"]
        total[2] += r["cpu"]
        total[3] = max(total[3], r["wall"])
    print()
    print("%-40s %6s %10s %10s %10s" % ("executable", "tests", "wall s", "cpu s", "longest s"))
    for exe, (n, wall, cpu, longest) in sorted(by_exe.items(), key=lambda kv: -kv[1][2]):
        print("%-40s %6d %10.1f %10.1f %10.1f" % (exe, n, wall, cpu, longest))
    print("%-40s %6d %10.1f %10.1f" % ("total", len(results), sum(r["wall"] for r in results),
                                         sum(r["cpu"] for r in results)))
    return 1 if any(r["status"] != 0 for r in results) else 0


if __name__ == "__main__":
    sys.exit(main())
