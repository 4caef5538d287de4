#!/usr/bin/env python3
"""Refills the generated blocks of db/seed.sql from the generators of this folder.

A block runs from a line "-- BEGIN GENERATED <script>: <source>" to "-- END GENERATED <script>";
everything between the two lines is replaced by the script's output.
"""
import pathlib
import re
import subprocess
import sys

HERE = pathlib.Path(__file__).resolve().parent
SEED = HERE.parent.parent / "db" / "seed.sql"
BLOCK = re.compile(r"(-- BEGIN GENERATED (\S+):[^\n]*\n)(.*?)(-- END GENERATED \2\n)", re.S)


def main():
    text = SEED.read_text(encoding="utf-8")

    def refill(m):
        out = subprocess.run([sys.executable, str(HERE / m.group(2))], check=True, capture_output=True,
                             text=True, encoding="utf-8").stdout
        return m.group(1) + out + m.group(4)

    new, count = BLOCK.subn(refill, text)
    SEED.write_text(new, encoding="utf-8")
    print(f"{SEED}: {count} generated blocks refilled")


if __name__ == "__main__":
    main()
