"""The Dask recipe of docs/python.md on a real LocalCluster of two worker
processes: the result equals one process's."""

import pytest

dd = pytest.importorskip("dask.dataframe")
distributed = pytest.importorskip("distributed")
pandas = pytest.importorskip("pandas")

import caseconv


def snake_partition(series):
    # Partitions arrive as pandas Series; the batch converts one at a time.
    return pandas.Series(caseconv.convert_many(series, "snake"), index=series.index)


def test_a_local_cluster_of_two_workers_converts_as_one_process_does(tmp_path):
    words = ["user", "id", "http", "server", "first", "name", "NA", "null", "n/a"]
    rows = []
    for n in range(20000):
        parts = [words[(n * 7 + k * 3) % len(words)] for k in range(1 + n % 4)]
        rows.append(parts[0] + "".join(p.capitalize() for p in parts[1:]))
    for part in range(4):
        chunk = rows[part * 5000:(part + 1) * 5000]
        (tmp_path / f"names-{part}.csv").write_text("name\n" + "\n".join(chunk) + "\n")

    # na_filter=False: NA, null and n/a are names here, not missing values.
    expected = pandas.concat(
        pandas.read_csv(tmp_path / f"names-{part}.csv", dtype=str, na_filter=False)
        for part in range(4)
    )["name"].map(caseconv.snake).tolist()

    with distributed.LocalCluster(
        n_workers=2, threads_per_worker=1, processes=True, host="127.0.0.1",
        dashboard_address=None,
    ) as cluster, distributed.Client(cluster) as client:
        frame = dd.read_csv(str(tmp_path / "names-*.csv"), dtype=str, na_filter=False)
        converted = frame["name"].map_partitions(snake_partition, meta=("name", "object"))
        result = converted.compute().tolist()
        assert len(client.scheduler_info()["workers"]) == 2
    assert result == expected
    assert "na" in result and "null" in result
