"""One call per text against re.sub snake_cases, and the batch against one
call per text, side by side in one run, over 1M
identifiers of 5 to 40 bytes in mixed styles (fixed seed), with str.lower
as the floor of any call that makes a new str. Prints each ratio with its
target.

Each function runs once a round, five rounds, and its best round counts.
The heap's state moves every per-call figure by some 20-40 ns a text: a
million new strs in memory fresh from the system fault in page after page,
in memory a process has used before they do not. After the first round
every function runs in the warm state (in one process here, a call that
only lower-cases took 90-104 ns a text cold and 56-58 warm).

    python3 python/bench/calls.py [COUNT]
"""

import random
import re
import sys
import time

import caseconv


def identifiers(count):
    rng = random.Random(3)
    words = ["user", "id", "http", "server", "name", "value", "get", "set", "list", "item",
             "order", "total", "xml", "request", "first", "last", "address", "line"]
    out = []
    while len(out) < count:
        parts = [rng.choice(words) for _ in range(rng.randint(1, 5))]
        style = rng.randint(0, 3)
        if style == 0:
            text = "_".join(parts)
        elif style == 1:
            text = parts[0] + "".join(p.capitalize() for p in parts[1:])
        elif style == 2:
            text = "".join(p.upper() if p in ("http", "xml", "id") else p.capitalize() for p in parts)
        else:
            text = "-".join(parts)
        if 5 <= len(text) <= 40:
            out.append(text)
    return out


FIRST = re.compile(r"(.)([A-Z][a-z]+)")
SECOND = re.compile(r"([a-z0-9])([A-Z])")


def re_two_passes(text):
    return SECOND.sub(r"\1_\2", FIRST.sub(r"\1_\2", text)).lower().replace("-", "_")


ONE = re.compile(r"(?<=[a-z0-9])(?=[A-Z])|(?<=[A-Z])(?=[A-Z][a-z])")


def re_one_pass(text):
    return ONE.sub("_", text).lower().replace("-", "_")


def best_interleaved(rounds, functions):
    """The best time of each function over `rounds` rounds, each round
    running every function once: a noisy machine's slow spells then fall on
    all of them alike, and the ratios stay side by side."""
    best = {name: float("inf") for name in functions}
    for _ in range(rounds):
        for name, function in functions.items():
            start = time.perf_counter()
            function()
            best[name] = min(best[name], time.perf_counter() - start)
    return best


def main():
    count = int(sys.argv[1]) if len(sys.argv) > 1 else 1_000_000
    texts = identifiers(count)
    snake = caseconv.snake
    functions = {
        "caseconv.snake, one call a text": lambda: [snake(t) for t in texts],
        "caseconv.convert_many": lambda: caseconv.convert_many(texts, "snake"),
        "re.sub, two passes": lambda: [re_two_passes(t) for t in texts],
        "re.sub, one pass": lambda: [re_one_pass(t) for t in texts],
        # The floor of a call that makes a new str: no conversion at all.
        "str.lower, one call a text": lambda: [t.lower() for t in texts],
    }
    timings = best_interleaved(5, functions)
    for name, seconds in timings.items():
        print(f"{name:<36} {seconds / count * 1e9:8.0f} ns a text")
    ours = timings["caseconv.snake, one call a text"]
    fastest_re = min(timings["re.sub, two passes"], timings["re.sub, one pass"])
    print()
    print(f"{'fastest re.sub / ours':<36} {fastest_re / ours:8.1f} x   target >= 10")
    print(f"{'one call a text / batch':<36} {ours / timings['caseconv.convert_many']:8.2f} x   target >= 1.00")


if __name__ == "__main__":
    main()
