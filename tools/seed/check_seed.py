#!/usr/bin/env python3
"""Checks the delivered rows in a database loaded from db/schema.sql and db/seed.sql.

Usage: check_seed.py [mariadb client arguments...], for instance -h127.0.0.1 -P3399 -uroot gr
Checks: station and ETSNG check digits, GNG and UN code shapes, the correspondences, the countries,
the print tree that the version upgrade extends, and that every column but HID accepts NULL.
"""
import subprocess
import sys

ARGS = sys.argv[1:]
failures = []


def query(sql):
    out = subprocess.run(["mariadb", "--default-character-set=utf8mb4", "-N", "-B", *ARGS, "-e", sql],
                         check=True, capture_output=True, text=True, encoding="utf-8").stdout
    return [line.split("\t") for line in out.splitlines()]


def check(cond, text):
    if not cond:
        failures.append(text)


def esr_check_digit(five):
    """Check digit of a station or ETSNG code: weights 1-5 modulo 11, then 3-7, then 0."""
    digits = [int(c) for c in five]
    for first in (1, 3):
        rest = sum(d * w for d, w in zip(digits, range(first, first + 5))) % 11
        if rest < 10:
            return rest
    return 0


def valid_esr(code):
    return len(code) == 6 and code.isdigit() and esr_check_digit(code[:5]) == int(code[5])


# The check digit rule itself, on the examples of the rule's description.
for good in ("130007", "708507", "204200", "328808", "170108", "944702", "076300", "554081", "554077", "554017"):
    check(valid_esr(good), f"rule rejects {good}")
check(not valid_esr("130008"), "rule accepts 130008")

for (code, name) in query("SELECT CODE, NAME_RUS FROM PNSI_STA"):
    check(valid_esr(code), f"station {code} {name}: bad check digit")
for (code, name) in query("SELECT CODE, NAME_RUS FROM PNSI_CARGO"):
    check(valid_esr(code), f"ETSNG {code} {name}: bad check digit")
for (code,) in query("SELECT CODE FROM PNSI_CARGO_GNG"):
    check(len(code) == 8 and code.isdigit(), f"GNG {code}: not eight digits")
for (code,) in query("SELECT CODE FROM NSI_OON"):
    check(len(code) == 4 and code.isdigit(), f"UN number {code}: not four digits")
for (etsng, gng) in query("SELECT ETSNG, GNG FROM PNSI_CARGO_ETSNG_GNG"):
    check(query(f"SELECT COUNT(*) FROM PNSI_CARGO WHERE CODE='{etsng}'") == [["1"]], f"{etsng} unknown")
    check(query(f"SELECT COUNT(*) FROM PNSI_CARGO_GNG WHERE CODE='{gng}'") == [["1"]], f"{gng} unknown")
for (admc, code) in query("SELECT ADMC, CODE FROM PNSI_STA"):
    check(query(f"SELECT COUNT(*) FROM PNSI_MANAGEMENT WHERE CODE='{admc}'") == [["1"]], f"{code}: no admin")
for (country,) in query("SELECT COUNTRYC FROM PNSI_MANAGEMENT"):
    check(query(f"SELECT COUNT(*) FROM PNSI_COUNTRYS WHERE CODE='{country}'") == [["1"]], f"{country} unknown")
for table, column in (("PNSI_STA", "CODE"), ("PNSI_CARGO", "CODE"), ("PNSI_CARGO_GNG", "CODE"),
                      ("PNSI_COUNTRYS", "CODE"), ("PNSI_ROAD", "CODE"), ("PNSI_MANAGEMENT", "CODE")):
    dup = query(f"SELECT {column} FROM {table} GROUP BY {column} HAVING COUNT(*) > 1")
    check(not dup, f"{table}: repeated {column} {dup}")

# Countries: texts in three scripts come back intact.
check(query("SELECT NAME_RUS, NAME_CHI, ID, ID3 FROM PNSI_COUNTRYS WHERE CODE='643'")
      == [["Российская Федерация", "俄罗斯", "RU", "RUS"]], "country 643 damaged")
check(query("SELECT NAME_LAV FROM PNSI_COUNTRYS WHERE CODE='428'") == [["Latvija"]], "country 428 damaged")

# Print tree: the sides the version upgrade hangs its items under, and three levels at most.
items = {int(h): (int(p), g) for h, p, g in query("SELECT HID, PARENTID, GFIELDS FROM NSI_PRINT_ITEMS")}
for side, page in ((2, "smgs0101"), (37, "smgs0201"), (72, "smgs0301"), (114, "smgs0401"),
                   (149, "smgs0501"), (184, "smgs0601"), (34, "smgs0102"), (69, "smgs0202"),
                   (146, "smgs0402"), (181, "smgs0502")):
    check(side in items and items[side][1] == page, f"print item {side} is not the side {page}")
    check(side in items and items[items[side][0]][0] == 0, f"print item {side} is not under a sheet")
for hid, (parent, _) in items.items():
    check(parent == 0 or parent in items, f"print item {hid}: missing parent {parent}")
    check(parent < hid, f"print item {hid}: parent {parent} comes later")
for page in ("smgs07vag", "smgs07kont", "smgs07gruz", "smgs07dop"):
    check([h for h, (p, g) in items.items() if g == page and p == 0], f"no top item for {page}")

# Every column but HID accepts NULL, and an empty row can be inserted (then removed again).
for (table,) in query("SHOW TABLES"):
    cols = query(f"SELECT COLUMN_NAME, IS_NULLABLE, EXTRA FROM information_schema.COLUMNS "
                 f"WHERE TABLE_SCHEMA=DATABASE() AND TABLE_NAME='{table}'")
    for name, nullable, extra in cols:
        if name == "HID":
            check("auto_increment" in extra, f"{table}.HID not generated")
        else:
            check(nullable == "YES", f"{table}.{name} NOT NULL")
    query(f"INSERT INTO {table} () VALUES (); DELETE FROM {table} WHERE HID=LAST_INSERT_ID()")

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("seed checks passed")
