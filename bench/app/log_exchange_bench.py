#!/usr/bin/python3
"""The diary's log exchange at 20,000 entries: zenitharo-db log-export (OAL and CSV) and
log-import of the OAL file into an empty diary, each beside a plain copy of the files it reads
and writes (the data file, the log), best of five runs. The goals: export at most 0.5 s,
import at most 2 s. Exit code 1 when a goal is missed.

Usage: bench/app/log_exchange_bench.py build/app/zenitharo-db [ENTRIES]
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "tests", "app"))
import log_exchange_test as fixture  # noqa: E402


def best(run, times=5):
    spans = []
    for _ in range(times):
        start = time.perf_counter()
        run()
        spans.append(time.perf_counter() - start)
    return min(spans)


def main():
    db = os.path.abspath(sys.argv[1])
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 20000
    data = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data")
    with tempfile.TemporaryDirectory() as root:
        diary = os.path.join(root, "MYBOOK.DBF")
        with open(diary, "wb") as f:
            f.write(fixture.diary_bytes(fixture.generated(count)))
        shutil.copy(os.path.join(data, "Location.cfg"), root)
        log = os.path.join(root, "log.xml")
        csv = os.path.join(root, "log.csv")

        def export(fmt, out):
            subprocess.run([db, "log-export", diary, "--format", fmt, "-o", out,
                            "--observer", "bench"], check=True)

        def import_once():
            empty = os.path.join(root, "empty")
            shutil.rmtree(empty, ignore_errors=True)
            os.mkdir(empty)
            shutil.copy(os.path.join(data, "Location.cfg"), empty)
            with open(os.path.join(empty, "MYBOOK.DBF"), "wb") as f:
                f.write(fixture.diary_bytes([]))
            subprocess.run([db, "log-import", os.path.join(empty, "MYBOOK.DBF"), log], check=True,
                           stdout=subprocess.DEVNULL)

        oal_s = best(lambda: export("oal", log))
        csv_s = best(lambda: export("csv", csv))
        imp_s = best(import_once)
        copy_s = best(lambda: (shutil.copy(diary, os.path.join(root, "copy.dbf")),
                               shutil.copy(log, os.path.join(root, "copy.xml"))))
        print("%d entries (data file %.1f MB, OAL file %.1f MB)" %
              (count, os.path.getsize(diary) / 1e6, os.path.getsize(log) / 1e6))
        print("plain copy of the data file and the OAL file  %7.3f s" % copy_s)
        for name, span, goal in [("log-export --format oal", oal_s, 0.5),
                                 ("log-export --format csv", csv_s, 0.5),
                                 ("log-import of the OAL file", imp_s, 2.0)]:
            print("%-44s  %7.3f s  %5.1f x the copy  (goal %.1f s)" %
                  (name, span, span / copy_s, goal))
        missed = oal_s > 0.5 or csv_s > 0.5 or imp_s > 2.0
        return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())
