"""The Dask recipe over generated CSV files, with min(4, cores) worker
processes against one, on the same data, in one run; prints the speed-up
against its target (at least half the number of workers).

    python3 python/bench/dask_scaling.py [ROWS] [FILES]

Defaults: 20,000,000 rows in 20 files (about 400 MB). Needs Debian's
python3-distributed.
"""

import os
import sys
import tempfile
import time

import caseconv
import dask.dataframe as dd
import distributed
import pandas


def snake_partition(series):
    return pandas.Series(caseconv.convert_many(series, "snake"), index=series.index)


def write_files(folder, rows, files):
    words = ["user", "id", "http", "server", "first", "name", "address", "line", "order"]
    per_file = rows // files
    for part in range(files):
        with open(os.path.join(folder, f"names-{part}.csv"), "w") as out:
            out.write("name\n")
            for n in range(part * per_file, (part + 1) * per_file):
                parts = [words[(n * 7 + k * 3) % len(words)] for k in range(1 + n % 5)]
                out.write(parts[0] + "".join(p.capitalize() for p in parts[1:]) + "\n")


def run(folder, workers):
    with distributed.LocalCluster(
        n_workers=workers, threads_per_worker=1, processes=True, host="127.0.0.1",
        dashboard_address=None,
    ) as cluster, distributed.Client(cluster):
        start = time.perf_counter()
        frame = dd.read_csv(os.path.join(folder, "names-*.csv"), dtype=str, na_filter=False)
        converted = frame["name"].map_partitions(snake_partition, meta=("name", "object"))
        count = int(converted.str.len().sum().compute())
        return time.perf_counter() - start, count


def main():
    rows = int(sys.argv[1]) if len(sys.argv) > 1 else 20_000_000
    files = int(sys.argv[2]) if len(sys.argv) > 2 else 20
    workers = min(4, os.cpu_count() or 1)
    with tempfile.TemporaryDirectory() as folder:
        write_files(folder, rows, files)
        one, count_one = run(folder, 1)
        many, count_many = run(folder, workers)
    assert count_one == count_many
    print(f"1 worker: {one:.2f} s; {workers} workers: {many:.2f} s")
    print(f"speed-up {one / many:.2f} x   target >= {workers * 0.5:.1f} (half of {workers})")


if __name__ == "__main__":  # workers re-import this file
    main()
