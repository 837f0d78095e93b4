#!/usr/bin/python3
"""`zenitharo-db dump`: CSV output (quoting, CR LF, the deleted column, code page
437 shown as UTF-8, memo texts or block numbers), and the one-line report with
exit code 1 for missing and bad files.

Usage: dump_test.py --writer PATH/db_interop_writer --dump PATH/zenitharo-db
"""
import argparse
import os
import resource
import subprocess
import sys
import tempfile
import unittest

ARGS = None


def hexed(text):
    return text.encode("cp437").hex()


class DumpTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.path = os.path.join(self.dir.name, "T.DBF")

    def tearDown(self):
        self.dir.cleanup()

    def write(self, fields, records):
        lines = [fields] + ["\t".join([flag] + [hexed(v) for v in values]) for flag, values in records]
        subprocess.run([ARGS.writer, self.path], input="\n".join(lines) + "\n", text=True, check=True)

    def run_dump(self, path):
        return subprocess.run([ARGS.dump, "dump", path], capture_output=True)

    def test_csv_quoting_deleted_column_and_code_page(self):
        self.write("NAME C 12 0;N N 6 2;NOTE M 10 0",
                   [("-", ["a,b", "1.5", "two\r\nlines"]),
                    ("*", ['say "hi"', "", ""]),
                    ("-", ["°±é", "-2", "x"])])
        out = self.run_dump(self.path)
        self.assertEqual(out.returncode, 0, out.stderr)
        self.assertEqual(out.stdout.decode("utf-8"),
                         'deleted,NAME,N,NOTE\r\n'
                         ',"a,b",1.50,"two\r\nlines"\r\n'
                         '*,"say ""hi""",,\r\n'
                         ',°±é,-2.00,x\r\n')

    def test_without_memo_file_the_block_numbers_are_shown(self):
        self.write("NOTE M 10 0", [("-", ["first"]), ("-", ["second"])])
        os.remove(os.path.join(self.dir.name, "T.DBT"))
        out = self.run_dump(self.path)
        self.assertEqual(out.returncode, 0, out.stderr)
        self.assertEqual(out.stdout, b"deleted,NOTE\r\n,1\r\n,2\r\n")

    def test_a_memo_text_past_64_kib_is_cut_with_a_warning(self):
        self.write("NAME C 4 0;NOTE M 10 0", [("-", ["ok", "short"]), ("-", ["huge", "x"])])
        # Record 2's text starts at block 2; make it 128 MiB without an end mark
        # (a sparse file of zeros: a damaged memo file).
        dbt = os.path.join(self.dir.name, "T.DBT")
        with open(dbt, "r+b") as f:
            f.truncate(1024)
            f.truncate(1024 + (128 << 20))
        out_path = os.path.join(self.dir.name, "out.csv")
        with open(out_path, "wb") as out_file:
            run = subprocess.run([ARGS.dump, "dump", self.path], stdout=out_file, stderr=subprocess.PIPE)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(run.stderr.decode().splitlines(),
                         ["zenitharo-db: record 2, field NOTE: memo text cut after 65536 bytes"])
        with open(out_path, "rb") as f:
            self.assertEqual(f.read(), b"deleted,NAME,NOTE\r\n,ok,short\r\n,huge," + b"\0" * 65536 + b"\r\n")
        # The tool read no more than the limit: far below the text's size.
        peak_kib = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
        self.assertLess(peak_kib, 64 << 10)

    def test_missing_file_gives_one_line_and_exit_code_1(self):
        out = self.run_dump(os.path.join(self.dir.name, "NONE.DBF"))
        self.assertEqual(out.returncode, 1)
        self.assertEqual(out.stdout, b"")
        lines = out.stderr.decode().splitlines()
        self.assertEqual(len(lines), 1)
        self.assertIn("engine error 2 ", lines[0])
        self.assertIn("NONE.DBF", lines[0])

    def test_bad_and_truncated_files_give_303(self):
        cases = [
            ("short", b"\x03" * 20, "303"),
            ("version 4", b"\x04" + b"\x00" * 40, "303"),
            ("field past the record",
             b"\x03\x00\x00\x00" + b"\x00\x00\x00\x00" + b"\x41\x00" + b"\x05\x00" + b"\x00" * 20
             + b"NAME".ljust(11, b"\x00") + b"C" + b"\x00" * 4 + b"\x0a" + b"\x00" * 15 + b"\x0d", "303"),
        ]
        for what, data, code in cases:
            with open(self.path, "wb") as f:
                f.write(data)
            out = self.run_dump(self.path)
            self.assertEqual(out.returncode, 1, what)
            self.assertIn("engine error %s " % code, out.stderr.decode(), what)
            self.assertIn("T.DBF", out.stderr.decode(), what)
        self.write("NAME C 10 0", [("-", ["one"]), ("-", ["two"]), ("-", ["three"])])
        with open(self.path, "r+b") as f:
            f.truncate(os.path.getsize(self.path) - 8)
        out = self.run_dump(self.path)
        self.assertEqual(out.returncode, 1)
        self.assertIn("engine error 303 ", out.stderr.decode())

    def test_long_paths_are_not_cut(self):
        deep = os.path.join(self.dir.name, *(["folder_with_a_long_name"] * 5))
        os.makedirs(deep)
        self.path = os.path.join(deep, "T.DBF")
        self.write("NAME C 4 0", [("-", ["deep"])])
        out = self.run_dump(self.path)
        self.assertEqual(out.returncode, 0, out.stderr)
        self.assertEqual(out.stdout, b"deleted,NAME\r\n,deep\r\n")

    def test_closed_standard_descriptors_leave_the_files_alone(self):
        self.write("NAME C 12 0;NOTE M 10 0", [("-", ["a", "memo text"]), ("-", ["b", "another"])])
        files = [self.path, self.path[:-4] + ".DBT"]

        def contents():
            result = []
            for name in files:
                with open(name, "rb") as f:
                    result.append(f.read())
            return result

        before = contents()
        # Without standard output the tool refuses at once (its output would be lost); the
        # other two closed are filled in, so no file it opens takes their place.
        for closed in [(0,), (2,), (0, 2), (1,), (0, 1), (1, 2), (0, 1, 2)]:
            def close_them():
                for fd in closed:
                    os.close(fd)
            out = subprocess.run([ARGS.dump, "dump", self.path], stdin=subprocess.DEVNULL,
                                 capture_output=True, preexec_fn=close_them)
            refused = 1 in closed
            self.assertEqual(out.returncode, 1 if refused else 0, (closed, out.stderr))
            self.assertEqual(out.stderr, b"zenitharo-db: standard output is closed\n"
                             if refused and 2 not in closed else b"", closed)
            if not refused:
                self.assertEqual(out.stdout, b"deleted,NAME,NOTE\r\n,a,memo text\r\n,b,another\r\n",
                                 closed)
            self.assertEqual(contents(), before, closed)

    def test_wrong_usage_exits_with_2(self):
        self.assertEqual(subprocess.run([ARGS.dump], capture_output=True).returncode, 2)
        self.assertEqual(subprocess.run([ARGS.dump, "nonsense"], capture_output=True).returncode, 2)


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--writer", required=True)
    parser.add_argument("--dump", required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
