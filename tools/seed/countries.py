#!/usr/bin/env python3
"""Prints the INSERT statements of PNSI_COUNTRYS from Debian's iso-codes (ISO 3166-1).

CODE is the numeric code, ID the alpha-2 and ID3 the alpha-3 code; NAME_ENG is the English name of
the json file, the other names come from the gettext catalogues of the same package. A name that a
catalogue does not translate stays empty.
"""
import gettext
import json
import sys

from sqltext import insert

JSON = "/usr/share/iso-codes/json/iso_3166-1.json"
CATALOGUES = {  # column suffix -> locale folder
    "RUS": "ru",
    "DEU": "de",
    "CHI": "zh_CN",
    "LAV": "lv",
    "POL": "pl",
}


# Names that the catalogues of iso-codes 4.15 do not carry (countries renamed lately).
MISSING = {
    ("RUS", "TR"): "Турция",
    ("LAV", "CV"): "Kaboverde",
    ("LAV", "CZ"): "Čehija",
    ("LAV", "MK"): "Ziemeļmaķedonija",
    ("LAV", "SZ"): "Esvatini",
    ("LAV", "TR"): "Turcija",
}


def translator(locale):
    path = f"/usr/share/locale/{locale}/LC_MESSAGES/iso_3166-1.mo"
    with open(path, "rb") as f:
        return gettext.GNUTranslations(f)


def main():
    with open(JSON, encoding="utf-8") as f:
        countries = json.load(f)["3166-1"]
    tr = {suffix: translator(loc) for suffix, loc in CATALOGUES.items()}

    def name(suffix, country):
        # A translation equal to the English name is still a translation ("China" in German).
        text = tr[suffix]._catalog.get(country["name"]) or MISSING.get((suffix, country["alpha_2"]))
        return text if text else None

    rows = []
    for c in sorted(countries, key=lambda c: c["numeric"]):
        eng = c["name"]
        rows.append((c["numeric"], c["alpha_2"], c["alpha_3"], name("RUS", c), eng, name("DEU", c),
                     name("CHI", c), name("LAV", c), name("POL", c)))
    columns = ["CODE", "ID", "ID3", "NAME_RUS", "NAME_ENG", "NAME_DEU", "NAME_CHI", "NAME_LAV", "NAME_POL"]
    sys.stdout.write(insert("PNSI_COUNTRYS", columns, rows) + "\n")


if __name__ == "__main__":
    main()
