#!/usr/bin/env python3
"""Writes NDJSON records for the JSON keys benchmark: nested records of
about 180 keys each, drawn from a thousand distinct camelCase names, with
arrays of objects and of scalars, from a fixed seed.

    ndjson_corpus.py BYTES [snake|camel] > data.ndjson
"""
import json
import random
import sys


def names(rng, style):
    words = ["user", "id", "first", "name", "last", "address", "line", "city", "zip",
             "code", "created", "at", "updated", "order", "item", "price", "total",
             "currency", "status", "account", "http", "url", "email", "phone", "count",
             "value", "type", "meta", "data", "tag", "shipping", "billing", "country"]
    seen = set()
    while len(seen) < 1000:
        parts = rng.sample(words, rng.randint(1, 4))
        if style == "snake":
            seen.add("_".join(parts))
        else:
            seen.add(parts[0] + "".join(p.capitalize() for p in parts[1:]))
    return sorted(seen)


def record(rng, keys, depth=0):
    out = {}
    for _ in range(rng.randint(8, 14)):
        key = rng.choice(keys)
        roll = rng.random()
        if depth < 2 and roll < 0.12:
            out[key] = record(rng, keys, depth + 1)
        elif depth < 2 and roll < 0.2:
            out[key] = [record(rng, keys, depth + 2) for _ in range(rng.randint(1, 3))]
        elif roll < 0.3:
            out[key] = [rng.randint(0, 999) for _ in range(rng.randint(0, 4))]
        elif roll < 0.6:
            out[key] = "".join(rng.choice("abcdefghij klmnop") for _ in range(rng.randint(3, 20)))
        elif roll < 0.8:
            out[key] = rng.randint(-10**6, 10**6)
        elif roll < 0.9:
            out[key] = rng.random() * 1000
        else:
            out[key] = rng.choice([True, False, None])
    return out


def main():
    size = int(sys.argv[1])
    style = sys.argv[2] if len(sys.argv) > 2 else "camel"
    rng = random.Random(7)
    keys = names(rng, style)
    written = 0
    out = sys.stdout
    while written < size:
        line = json.dumps(record(rng, keys), separators=(",", ":"), ensure_ascii=False) + "\n"
        out.write(line)
        written += len(line)


if __name__ == "__main__":
    main()
