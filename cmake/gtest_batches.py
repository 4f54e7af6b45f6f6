#!/usr/bin/env python3
"""Registers the tests of one GoogleTest executable with ctest in batches.

Each batch is up to --batch consecutive tests of one test suite, run in one process: the
process start and a suite's shared set-up are paid once per batch instead of once per test.
A batch is named after its suite ("Suite" alone when it holds the whole suite, otherwise
"Suite:1", "Suite:2", ...), a batch of one test after the test; the names hold no blanks, which
ctest's record of test times cannot read. A failing batch's output names the failing tests.

Usage: gtest_batches.py --exe EXE --out FILE --batch N --workdir DIR
                        [--labels L] [--timeout S] [--environment E]
"""
import argparse
import os
import subprocess
import sys


def list_tests(exe, workdir, environment):
    env = dict(os.environ)
    for item in environment:
        key, _, value = item.partition("=")
        env[key] = value
    out = subprocess.run([exe, "--gtest_list_tests"], cwd=workdir, env=env, capture_output=True,
                         text=True, timeout=120)
    if out.returncode != 0:
        sys.exit(f"{exe} --gtest_list_tests failed ({out.returncode}):\n{out.stdout}{out.stderr}")
    suites = []  # (suite, [test names]) in the order the executable runs them
    for line in out.stdout.splitlines():
        text = line.split("  #", 1)[0].rstrip()
        if not text.strip():
            continue
        if not line.startswith(" "):
            if not text.endswith("."):
                continue  # a line the executable printed before its listing
            suites.append((text[:-1], []))
        elif suites:
            name = text.strip()
            if name.startswith("DISABLED_") or suites[-1][0].startswith("DISABLED_"):
                continue
            suites[-1][1].append(name)
    return [(suite, tests) for suite, tests in suites if tests]


def cmake_bracket(text):
    # A bracket argument whose closing bracket the text cannot contain.
    level = "="
    while f"]{level}]" in text:
        level += "="
    return f"[{level}[{text}]{level}]"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--exe", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--batch", type=int, required=True)
    parser.add_argument("--workdir", required=True)
    parser.add_argument("--labels", default="")  # comma-separated
    parser.add_argument("--timeout", default="300")
    parser.add_argument("--environment", action="append", default=[])
    args = parser.parse_args()

    lines = []
    for suite, tests in list_tests(args.exe, args.workdir, args.environment):
        for name in tests:
            # Characters a filter gives a meaning to cannot name a test.
            if any(c in suite + name for c in "*?:-"):
                sys.exit(f"{suite}.{name}: a test name a --gtest_filter cannot select")
        # As many batches as the size asks for, of sizes that differ by one at most.
        count = -(-len(tests) // max(1, args.batch))
        chunks = [tests[len(tests) * i // count:len(tests) * (i + 1) // count] for i in range(count)]
        for index, chunk in enumerate(chunks, start=1):
            if len(chunk) == 1:
                batch = f"{suite}.{chunk[0]}"
            else:
                batch = suite if len(chunks) == 1 else f"{suite}:{index}"
            selected = ":".join(f"{suite}.{name}" for name in chunk)
            lines.append(f"add_test({cmake_bracket(batch)} {cmake_bracket(args.exe)} "
                         f"{cmake_bracket('--gtest_filter=' + selected)})")
            properties = [f"WORKING_DIRECTORY {cmake_bracket(args.workdir)}", f"TIMEOUT {args.timeout}"]
            if args.labels:
                properties.append(f"LABELS {cmake_bracket(args.labels.replace(',', ';'))}")
            if args.environment:
                properties.append("ENVIRONMENT " + cmake_bracket(";".join(args.environment)))
            lines.append(f"set_tests_properties({cmake_bracket(batch)} PROPERTIES {' '.join(properties)})")
    text = "\n".join(lines) + "\n"
    # Written only when it changes, and whole, so that ctest never reads half a file.
    if os.path.exists(args.out) and open(args.out, encoding="utf-8").read() == text:
        return
    with open(args.out + ".tmp", "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(args.out + ".tmp", args.out)


if __name__ == "__main__":
    main()
