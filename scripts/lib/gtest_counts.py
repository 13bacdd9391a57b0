#!/usr/bin/env python3
"""Prints "passed failed skipped" for a GoogleTest JSON report, and the names of failed and
skipped tests on standard error. A missing or unreadable report counts as one failure."""
import json
import sys


def main(path):
    try:
        with open(path, encoding="utf-8") as handle:
            report = json.load(handle)
    except (OSError, ValueError) as error:
        print(f"no test report {path}: {error}", file=sys.stderr)
        print("0 1 0")
        return
    passed = failed = skipped = 0
    for suite in report.get("testsuites", []):
        for test in suite.get("testsuite", []):
            name = f"{suite.get('name')}.{test.get('name')}"
            if test.get("failures"):
                failed += 1
                print(f"  FAILED  {name}", file=sys.stderr)
            elif test.get("result") == "SKIPPED" or test.get("status") == "NOTRUN":
                skipped += 1
                print(f"  SKIPPED {name}", file=sys.stderr)
            else:
                passed += 1
    print(passed, failed, skipped)


if __name__ == "__main__":
    main(sys.argv[1])
