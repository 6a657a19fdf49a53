"""convert_keys and convert_json against what Python users write instead,
side by side in one process, over about 8 MiB of nested NDJSON records
(bench/ndjson_corpus.py, fixed seed), camelCase keys to snake_case:

- convert_keys over the parsed records, against a memoised walk (a dict
  cache of converted keys, ten lines of Python) and a walk that converts
  each key with the usual two re.sub passes, both with the cyclic collector
  on, as users run them;
- convert_json over the text, against json.loads, the memoised walk and
  json.dumps, line by line.

The candidates run in alternating rounds and each one's median of five
rounds counts, with the ratios and their targets printed.

    python3 python/bench/keys.py [MIB]
"""

import json
import os
import re
import statistics
import subprocess
import sys
import time

import caseconv

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, "..", "..", "bench", "ndjson_corpus.py")


def memoised_walk(value, memo):
    if isinstance(value, dict):
        out = {}
        for key, item in value.items():
            new = memo.get(key)
            if new is None:
                new = memo[key] = caseconv.snake(key)
            out[new] = memoised_walk(item, memo)
        return out
    if isinstance(value, list):
        return [memoised_walk(item, memo) for item in value]
    return value


# The two passes of the usual recipe, as python/bench/calls.py times them.
FIRST = re.compile(r"(.)([A-Z][a-z]+)")
SECOND = re.compile(r"([a-z0-9])([A-Z])")


def regex_snake(key):
    return SECOND.sub(r"\1_\2", FIRST.sub(r"\1_\2", key)).lower()


def regex_walk(value):
    if isinstance(value, dict):
        return {regex_snake(key): regex_walk(item) for key, item in value.items()}
    if isinstance(value, list):
        return [regex_walk(item) for item in value]
    return value


def json_lines_walked(text):
    memo = {}
    return "".join(
        json.dumps(memoised_walk(json.loads(line), memo), ensure_ascii=False,
                   separators=(",", ":")) + "\n"
        for line in text.splitlines())


def count(value):
    """(keys, dicts and lists) in value."""
    if isinstance(value, dict):
        keys, containers = len(value), 1
        for item in value.values():
            k, c = count(item)
            keys, containers = keys + k, containers + c
        return keys, containers
    if isinstance(value, list):
        keys, containers = 0, 1
        for item in value:
            k, c = count(item)
            keys, containers = keys + k, containers + c
        return keys, containers
    return 0, 0


def medians(rounds, functions):
    times = {name: [] for name in functions}
    for _ in range(rounds):
        for name, function in functions.items():
            start = time.perf_counter()
            function()
            times[name].append(time.perf_counter() - start)
    return {name: statistics.median(values) for name, values in times.items()}


def main():
    mebibytes = float(sys.argv[1]) if len(sys.argv) > 1 else 8
    text = subprocess.run([sys.executable, CORPUS, str(int(mebibytes * (1 << 20))), "camel"],
                          capture_output=True, text=True, check=True).stdout
    records = [json.loads(line) for line in text.splitlines()]
    keys, containers = count(records)
    print(f"{len(text) / (1 << 20):.1f} MiB, {len(records)} records, {keys} keys in "
          f"{containers} dicts and lists")
    # The same result from each, in the same order.
    assert caseconv.convert_keys(records, "snake") == memoised_walk(records, {})
    assert caseconv.convert_json(text, "snake") == json_lines_walked(text)

    timings = medians(5, {
        "caseconv.convert_keys": lambda: caseconv.convert_keys(records, "snake"),
        "memoised walk": lambda: memoised_walk(records, {}),
        "re.sub walk": lambda: regex_walk(records),
        "caseconv.convert_json": lambda: caseconv.convert_json(text, "snake"),
        "json.loads + memoised walk + json.dumps": lambda: json_lines_walked(text),
    })
    for name, seconds in timings.items():
        print(f"{name:<42} {seconds * 1e3:8.1f} ms")
    print()
    ours = timings["caseconv.convert_keys"]
    rows = [
        ("memoised walk / convert_keys", timings["memoised walk"] / ours, 3),
        ("re.sub walk / convert_keys", timings["re.sub walk"] / ours, 10),
        ("loads + walk + dumps / convert_json",
         timings["json.loads + memoised walk + json.dumps"] / timings["caseconv.convert_json"], 10),
    ]
    for name, ratio, target in rows:
        print(f"{name:<42} {ratio:8.1f} x   target >= {target}")


if __name__ == "__main__":
    main()
