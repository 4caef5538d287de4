#!/usr/bin/env python3
"""The stations and cargo codes delivered with the database, from the lists in tools/seed/data.

Every row of a list names its source (the SOURCE column, a key of SOURCES below: title and
address of the published list the code was taken from). A row whose source is unknown, a station
or ETSNG code whose check digit fails, a GNG code that is not eight digits, a repeated code or a
correspondence naming an unknown code stops the generator: nothing is written then.

The stations of the neighbouring railways come from the OpenStreetMap-ESR list of the whole 1520 mm
network (osm2esr-2020.csv, source "osm2esr-2020"; the country of each station outside Russia from its
coordinates in stations_foreign.csv, the rows set aside in stations_doubts.csv): the foreign side of
every border crossing (stations_foreign_border.csv) and the main freight stations named in
MAIN_FOREIGN_STATIONS below go into the database; the whole list, less the rows set aside, is the
file stations_1520.csv a clerk loads with "Загрузить из файла". Its names are OpenStreetMap data
(© OpenStreetMap contributors, ODbL 1.0): the file says so in its notes and stays under that licence.

Usage:
  directories.py             prints the INSERT statements for the generated block of db/seed.sql
  directories.py --csv DIR   writes the same lists as the CSV files "Загрузить из файла" reads
  directories.py --check DIR checks the lists, and that the CSV files in DIR and the generated
                             block of db/seed.sql are up to date
"""
import csv
import io
import pathlib
import re
import sys

from sqltext import insert

HERE = pathlib.Path(__file__).resolve().parent
DATA = HERE / "data"
SEED = HERE.parent.parent / "db" / "seed.sql"
BLOCK = re.compile(r"-- BEGIN GENERATED directories\.py:[^\n]*\n(.*?)-- END GENERATED directories\.py\n", re.S)

# Sources, by the key the SOURCE column of the data files uses.
SOURCES = {
    "osm-esr": (
        "Railway stations of Russia with ESR codes and their roads (RU_stations_new.csv, "
        "prepared from the OpenStreetMap ESR tables of osm.sbin.ru/esr)",
        "https://github.com/MichaelODeli/railway_materials/blob/main/stations_parcer/RU_stations_new.csv"),
    "tr4": (
        "Neighbouring stations of the Russian railways after Тарифное руководство №4, book 1 "
        "(rzd_sosedi.csv); ESR codes and names, no road",
        "https://github.com/MichaelODeli/railway_materials/blob/main/stations_neighbourhood/rzd_sosedi.csv"),
    "wiki-brest": (
        "Brest-Tsentralny railway station, Wikipedia (station code 130007)",
        "https://en.wikipedia.org/wiki/Brest_Railway_station_(Belarus)"),
    "index1520-dostyk": (
        "Dostyk (Friendship), border station Kazakhstan-China, index1520 infrastructure page (Code station 708507)",
        "https://index1520.com/en/infrastructure/dostyk/"),
    "rt-41600": (
        "ЕТСНГ 41600: Изделия из цветных металлов производственного назначения (code and check digit)",
        "http://www.russotrans.ru/spravochnik/etsng/produkciya-mashinostroeniya-priborostroeniya-i-"
        "metalloobrabativaushei-promishlennosti/izdeliya-iz-cvetnix-metallov-proizvodstvennogo-naznacheniya/"),
    "rt-26600": (
        "ЕТСНГ 26600: Материалы и инструменты абразивные (code and check digit)",
        "http://www.russotrans.ru/spravochnik/etsng/mineralnoe-sire-mineralno-stroitelnie-materiali-i-"
        "izdeliya-abrazivi/materiali-i-instrumenti-abrazivnie/"),
    "rt-55400": (
        "ЕТСНГ 55400: Продукция маргариновая и саломас (code and check digit)",
        "http://russotrans.ru/spravochnik/etsng/produkciya-pishevoi-myasomolochnoi-i-ribnoi-promishlennosti/"
        "produkciya-margarinovaya-i-salomas"),
    "mt-2007-7650": (
        "Официальное разъяснение Минтранса России от 15 октября 2007 г. N АМ-19/7650, АМ-19/7836, АМ-19/8090",
        "https://bazanpa.ru/mintrans-rossii-ofitsialnoe-raziasnenie-nam-197650-ot15102007-h1118107"),
    "mt-2008-2406": (
        "Официальное разъяснение Минтранса России от 4 апреля 2008 г. N АН-19/2406 (232234 and 232427 "
        "both with 25140000, by the grade of the cargo)",
        "https://docs.cntd.ru/document/902102690"),
    "mt-2009-8898": (
        "Официальное разъяснение Минтранса России от 4 сентября 2009 г. N АН-19/8898",
        "https://docs.cntd.ru/document/902178349"),
    "mt-2012-2660": (
        "Официальное разъяснение Минтранса России от 19 марта 2012 г. N АН-25/2660",
        "https://normativ.kontur.ru/document?documentId=196350&moduleId=1"),
    # Stations of the neighbouring railways: encyclopaedia articles whose infobox gives the code
    # ("Код станции" / "Код в АСУЖТ"); the perceptio* pages are translations of the Russian articles,
    # whose titles (the Russian names) stand in their addresses.
    "wiki-gudogai": (
        "Гудогай (станция), Wikipedia (Код в АСУЖТ 163000)",
        "https://ru.wikipedia-on-ipfs.org/wiki/%D0%93%D1%83%D0%B4%D0%BE%D0%B3%D0%B0%D0%B9_(%D1%81%D1%82%D0%B0%D0%BD%D1%86%D0%B8%D1%8F)"),
    "wiki-daugavpils": (
        "Даугавпилс (станция), Wikipedia (Код в АСУЖТ 110003)",
        "http://ru.wikipedia.org/wiki/%D0%94%D0%B0%D1%83%D0%B3%D0%B0%D0%B2%D0%BF%D0%B8%D0%BB%D1%81_(%D1%81%D1%82%D0%B0%D0%BD%D1%86%D0%B8%D1%8F)"),
    "wiki-orsha": (
        "Орша-Центральная, Wikipedia article translated (code in ASUZhT 166403)",
        "https://perceptiohu.com/Орша-Центральная"),
    "wiki-borisov": (
        "Борисов (станция), Wikipedia article translated (station code 141406)",
        "https://perceptiocs.com/Борисов_(станция)"),
    "wiki-bobr": (
        "Бобр (станция), Wikipedia article translated (station code 141800)",
        "https://perceptiopt.com/Бобр_(станция)"),
    "wiki-novosady": (
        "Новосады (станция), Wikipedia article translated (station code 141500)",
        "https://perceptiode.com/Новосады_(станция)"),
    "wiki-gorodishche": (
        "Городище (станция), Wikipedia article translated (station code 140901)",
        "https://perceptiofi.com/Городище_(станция)"),
    "wiki-baranovichi": (
        "Барановичи-Полесские, Wikipedia article translated (station code 138901)",
        "https://perceptiopt.com/Барановичи-Полесские"),
    "wiki-osipovichi": (
        "Осиповичи I, Wikipedia article translated (station code 146407)",
        "https://perceptiopl.com/Осиповичи_I"),
    "wiki-karaganda": (
        "Караганда-Сортировочная, Wikipedia article translated (code in ASUZhT 673007)",
        "https://perceptiode.com/Караганда-Сортировочная"),
    "wiki-batumi": (
        "Батуми-Пассажирская, Wikipedia article translated (code in ASUZhT 571513)",
        "https://perceptiofi.com/Батуми-Пассажирская"),
    "wiki-ozurgeti": (
        "Озургети (станция), Wikipedia article translated (station code 571000)",
        "https://perceptiofr.com/Озургети_(станция)"),
    "wiki-zernovo": (
        "Зёрново (станция), Wikipedia article translated (station code 328808)",
        "https://perceptioda.com/Зёрново_(станция)"),
    "wiki-odessa": (
        "Одесса-Главная, Wikipedia article translated (code in ASUZhT 400216)",
        "https://perceptiofr.com/Одесса-Главная"),
    "wiki-minsk": (
        "Minsk-Passazhirsky (Russian: Минск-Пассажирский), Wikipedia (station code 140210)",
        "https://en.wikipedia.org/wiki/Minsk_Terminal"),
    "wiki-baku": (
        "Baku railway station (station code 547112), Wikipedia; Баку-Пассажирская, the Russian article "
        "translated (code in ASUZhT 547112)",
        "https://wikiclassic.com/wiki/Baku_Railway_Station https://perceptiode.com/Баку-Пассажирская"),
    "wiki-tbilisi": (
        "Gare centrale de Tbilissi, Wikipedia article translated (ESR code 560148); the Russian name "
        "Тбилиси-Пассажирская as Wikimapia writes it",
        "http://es.frwiki.wiki/wiki/Gare_centrale_de_Tbilissi http://wikimapia.org/4350113/ru/Рынок"),
    "osm2esr-2020": (
        "Stations and halts of the 1520 mm network with ESR codes and coordinates: osm2esr.csv of the "
        "OpenStreetMap-ESR project (osm.sbin.ru/esr, S. Gladilin and A. Zeinalov), as copied on 2020-04-22; "
        "names © OpenStreetMap contributors, ODbL 1.0; the country of a station from its coordinates",
        "https://github.com/Mohnach/tickets-finder/blob/70c6ea7c/data/osm2esr.csv"),
    "mt-2007-681": (
        "Официальное разъяснение Минтранса России от 1 февраля 2007 г. N ЕМ-19/681, ЕМ-19/682",
        "https://consultant.ru/document/cons_doc_LAW_66332"),
    "mt-2008-2711": (
        "Официальное разъяснение Минтранса России от 16, 22 апреля 2008 г. N АН-19/2711, АН-19/2887",
        "https://base.garant.ru/193233"),
    "mt-2011-5510": (
        "Официальное разъяснение Минтранса России от 19 мая 2011 г. N АН-22/5510",
        "https://garant.ru/products/ipo/prime/doc/55071687"),
    "mt-2012-5269": (
        "Официальное разъяснение Минтранса России от 17 мая 2012 г. N АН-25/5269",
        "https://base.garant.ru/70199486/"),
}

# The CSV files a clerk loads into an older database: file, table, columns (as the table spells
# them) and the data file and its columns they come from.
CSV_FILES = [
    ("stations.csv", "PNSI_STA", ["ADMC", "RAILC", "CODE", "NAME_RUS", "NAME_ENG"]),
    ("etsng.csv", "PNSI_CARGO", ["CODE", "NAME_RUS"]),
    ("gng.csv", "PNSI_CARGO_GNG", ["CODE", "NAME_RUS"]),
    ("etsng_gng.csv", "PNSI_CARGO_ETSNG_GNG", ["ETSNG", "GNG"]),
]
# The list of the whole network: only a file to load, never rows of the delivered database.
NETWORK_FILE = "stations_1520.csv"

# The notes at the head of a station list holding OpenStreetMap names (lines the loader shows and
# does not load). The licence asks for the credit and for derived lists to stay under it.
OSM_NOTES = [
    "# Коды ЕСР и названия станций сети 1520 мм, в том числе из проекта OpenStreetMap-ЕСР "
    "(osm.sbin.ru/esr), список от 22.04.2020.",
    "# Названия станций: © OpenStreetMap contributors. Данные OpenStreetMap доступны по лицензии "
    "ODbL 1.0 (https://opendatacommons.org/licenses/odbl/1-0/); список, сделанный из них, "
    "распространяется на тех же условиях.",
]

# The railway administration of a country (its code in PNSI_MANAGEMENT), for the stations of the
# network list, whose country comes from their coordinates. The first two digits of a code name the
# network district, and most districts lie in one country, but not all: district 43 holds Ukrainian
# and Russian stations (Казачья Лопань and Валуйки), 66 and 82 Kazakh and Russian ones, 74 Uzbek,
# Tajik and Turkmen ones, and a few stations of a Russian district lie across the border. So the
# administration follows the country, and the district gives the road (ROAD_DISTRICTS).
ADMINISTRATIONS = {"RU": "20", "BY": "21", "UA": "22", "MD": "23", "LT": "24", "LV": "25", "EE": "26",
                   "KZ": "27", "GE": "28", "UZ": "29", "AM": "58", "KG": "59", "TJ": "66", "TM": "67"}

# The first two digits of an ESR code name the network district; the districts of each road of the
# Russian Railways (the road's code in PNSI_ROAD is its first district). A district shared with a
# neighbouring railway (10 with Lithuania's, 43 with Ukraine's, 66, 82 with Kazakhstan's) or whose
# road is not certain here (90, 91 on the Baikal-Amur line) names no road: such stations are
# delivered without one. The delivered rows that name their road are checked against this table.
ROAD_DISTRICTS = {
    "01": ("01", "02", "03", "04", "05", "06", "07"), "17": ("17", "18", "19", "20", "21", "22", "23"),
    "24": ("24", "25", "26", "27"), "28": ("28", "29", "30", "31"), "51": ("51", "52", "53", "54"),
    "58": ("58", "59", "60"), "61": ("61", "62"), "63": ("63", "64", "65"), "76": ("76", "77", "78", "79"),
    "80": ("80", "81"), "83": ("83", "84", "85", "86", "87"), "88": ("88", "89"), "92": ("92", "93"),
    "94": ("94", "95"), "96": ("96", "97", "98", "99"),
}
ROAD_OF_DISTRICT = {d: road for road, districts in ROAD_DISTRICTS.items() for d in districts}

# The main freight stations of the neighbouring railways delivered besides the border stations:
# capitals, ports, marshalling yards and junctions, by their code in the network list (Гомель-
# Пассажирский, Киев-Товарный, Одесса-Порт, Астана I, Ташкент-Товарный, Бишкек I, ...); a code missing
# there, or of a station in Russia, stops the generator. Codes the delivered list already holds from
# another source (Минск-Пассажирский, Орша-Центральная, Даугавпилс, ...) keep that row.
MAIN_FOREIGN_STATIONS = [
    # Belarus
    "150000", "155841", "160002", "156609", "158209", "136709", "138507", "135208", "137608", "162900",
    "161306", "153808", "133202", "139406", "147008", "154209", "148227", "165504", "148602", "151709",
    # Ukraine
    "320204", "321000", "343507", "342701", "330009", "335801", "370006", "380101", "350002", "354003",
    "374204", "346308", "345606", "356600", "357800", "360004", "330704", "366602", "381000", "388404",
    "325000", "324008", "327400", "326003", "445400", "440001", "440406", "430103", "442806", "443601",
    "448709", "425001", "428300", "451100", "460700", "460005", "467004", "467108", "400004", "400201",
    "400305", "402000", "405703", "404503", "404700", "415103", "417804", "410006", "406802", "484601",
    "480032", "500005", "507108", "340000", "368608", "351306",
    # Moldova
    "391207", "393309", "392005", "390001", "390103", "394104", "396701", "396400",
    # Lithuania, Latvia, Estonia
    "120005", "123107", "108003", "125704", "125507", "122803", "126406", "127305",
    "090007", "090100", "091809", "098206", "098600", "113105", "114201", "110427",
    "088312", "080005", "084805", "089103", "083408",
    # Georgia, Armenia
    "560006", "579201", "575302", "572107", "570008", "577204", "576004",
    "567804", "565809", "565300", "569602",
    # Kazakhstan
    "690002", "673905", "694605", "696102", "684001", "667909", "661705", "665602", "660007", "663306",
    "709406", "687008", "677506", "677309", "677008", "693405", "708009", "713702", "820001",
    # Uzbekistan, Kyrgyzstan, Tajikistan, Turkmenistan
    "720918", "722400", "727809", "730002", "731715", "731306", "733104", "735109", "738305", "739007",
    "730712", "726903", "725004", "722608", "737209", "725803", "724707", "743604", "740004", "742601",
    "716607", "716700", "717205", "717703", "718301", "718000",
    "745205", "745309", "745807", "748006", "746208",
    "751309", "757109", "751808", "756106", "753803",
]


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


def read(name):
    with open(DATA / name, encoding="utf-8", newline="") as f:
        return list(csv.DictReader(f, delimiter=";"))


def load():
    """The four lists, checked; a fault raises SystemExit naming the file and row."""
    faults = []
    lists = {"stations.csv": read("stations.csv"), "cargo.csv": read("cargo.csv"),
             "gng.csv": read("gng.csv"), "etsng_gng.csv": read("etsng_gng.csv")}
    for name, rows in lists.items():
        for i, row in enumerate(rows, start=2):
            if row.get("SOURCE") not in SOURCES:
                faults.append(f"{name}:{i}: no known source")
    for key in ("stations.csv", "cargo.csv", "gng.csv"):
        codes = [r["CODE"] for r in lists[key]]
        faults += [f"{key}: code {c} repeated" for c in sorted(set(codes)) if codes.count(c) > 1]
    for i, row in enumerate(lists["stations.csv"], start=2):
        if not valid_esr(row["CODE"]):
            faults.append(f"stations.csv:{i}: {row['CODE']} {row['NAME_RUS']}: bad check digit")
    for i, row in enumerate(lists["cargo.csv"], start=2):
        if not valid_esr(row["CODE"]):
            faults.append(f"cargo.csv:{i}: {row['CODE']} {row['NAME_RUS']}: bad check digit")
    for i, row in enumerate(lists["gng.csv"], start=2):
        if not (len(row["CODE"]) == 8 and row["CODE"].isdigit()):
            faults.append(f"gng.csv:{i}: {row['CODE']}: not eight digits")
    etsng = {r["CODE"] for r in lists["cargo.csv"]}
    gng = {r["CODE"] for r in lists["gng.csv"]}
    for i, row in enumerate(lists["etsng_gng.csv"], start=2):
        if row["ETSNG"] not in etsng or row["GNG"] not in gng:
            faults.append(f"etsng_gng.csv:{i}: {row['ETSNG']} {row['GNG']}: unknown code")
    lists["foreign"] = foreign_stations(lists["stations.csv"], faults)
    for row in lists["stations.csv"]:
        road = ROAD_OF_DISTRICT.get(row["CODE"][:2])
        if row["ADMC"] == "20" and row["RAILC"] and road and row["RAILC"] != road:
            faults.append(f"stations.csv: {row['CODE']} {row['NAME_RUS']}: road {row['RAILC']}, "
                          f"its district names {road}")
    if faults:
        sys.exit("\n".join(faults))
    return lists


def clean_name(text):
    """A name of the network list as a directory holds it: no-break spaces as spaces, no blanks
    around it or twice."""
    return " ".join(text.replace("\xa0", " ").split())


def network():
    """The network list, one row per code: of several rows for a code (several OSM objects) the one
    marked sound (status 1), then a station before a halt, then the first; rows without a name and
    the codes set aside in stations_doubts.csv are left out. Each row: code, name, country."""
    doubts = {r["esr"] for r in read("stations_doubts.csv")}
    country = {r["esr"]: r["country"] for r in read("stations_foreign.csv")}
    with open(DATA / "osm2esr-2020.csv", encoding="utf-8", newline="") as f:
        rows = list(csv.DictReader(f, delimiter=";"))
    best = {}
    for order, row in enumerate(rows):
        code, name = row["esr"], clean_name(row["name"])
        if code in doubts or not name:
            continue
        rank = (row["status"] != "1", row["railway"] != "station", order)
        if code not in best or rank < best[code][0]:
            best[code] = (rank, name)
    return {code: (name, country.get(code, "RU")) for code, (_, name) in sorted(best.items())}


def network_row(code, name, country):
    """A station of the network list in the columns of stations.csv."""
    admc = ADMINISTRATIONS[country]
    railc = ROAD_OF_DISTRICT.get(code[:2], "") if country == "RU" else ""
    return {"CODE": code, "ADMC": admc, "RAILC": railc, "NAME_RUS": name, "NAME_ENG": "",
            "SOURCE": "osm2esr-2020"}


def foreign_stations(delivered, faults):
    """The delivered stations of the neighbouring railways taken from the network list: every
    foreign-side border station, then MAIN_FOREIGN_STATIONS; a code delivered from another source
    keeps that row. Достык stands twice: 708403 in the network list, 708507 in the index1520 page
    (one is likely the export code); both are sourced, so both rows are kept."""
    have = {r["CODE"] for r in delivered}
    stations = network()
    picked = [r["esr"] for r in read("stations_foreign_border.csv")] + MAIN_FOREIGN_STATIONS
    out = []
    for code in picked:
        if code not in stations:
            faults.append(f"{code}: not in the network list")
        elif stations[code][1] == "RU":
            faults.append(f"{code} {stations[code][0]}: lies in Russia")
        elif code not in have:
            have.add(code)
            out.append(network_row(code, *stations[code]))
    return out


def value(text):
    return text if text else None


def station_tuple(r):
    return (value(r["ADMC"]), value(r["RAILC"]), r["CODE"], r["NAME_RUS"], value(r["NAME_ENG"]))


def table_rows(lists):
    """Rows per CSV file, in the columns of CSV_FILES."""
    stations = [station_tuple(r) for r in lists["stations.csv"] + lists["foreign"]]
    cargo = [(r["CODE"], r["NAME_RUS"]) for r in lists["cargo.csv"]]
    gng = [(r["CODE"], r["NAME_RUS"]) for r in lists["gng.csv"]]
    pairs = [(r["ETSNG"], r["GNG"]) for r in lists["etsng_gng.csv"]]
    return {"stations.csv": stations, "etsng.csv": cargo, "gng.csv": gng, "etsng_gng.csv": pairs}


def sql(lists):
    rows = table_rows(lists)
    return "\n".join(insert(table, columns, rows[name]) for name, table, columns in CSV_FILES) + "\n"


def network_rows(lists):
    """The whole network list: the delivered stations as delivered, then every other station of the
    network list, in the order of their codes (so a new database gains rows and changes none)."""
    delivered = [station_tuple(r) for r in lists["stations.csv"] + lists["foreign"]]
    have = {row[2] for row in delivered}
    rest = [station_tuple(network_row(code, name, country))
            for code, (name, country) in network().items() if code not in have]
    return sorted(delivered + rest, key=lambda row: row[2])


def csv_text(columns, rows, notes=()):
    out = io.StringIO()
    for line in notes:
        out.write(line + "\r\n")
    w = csv.writer(out, delimiter=";", lineterminator="\r\n")
    w.writerow(columns)
    for row in rows:
        w.writerow(["" if v is None else v for v in row])
    return out.getvalue()


def csv_files(lists):
    rows = table_rows(lists)
    files = {name: csv_text(columns, rows[name], OSM_NOTES if table == "PNSI_STA" else ())
             for name, table, columns in CSV_FILES}
    files[NETWORK_FILE] = csv_text(CSV_FILES[0][2], network_rows(lists), OSM_NOTES)
    return files


def main():
    lists = load()
    if len(sys.argv) == 1:
        sys.stdout.write(sql(lists))
        return
    if len(sys.argv) != 3 or sys.argv[1] not in ("--csv", "--check"):
        sys.exit(__doc__)
    target = pathlib.Path(sys.argv[2])
    files = csv_files(lists)
    if sys.argv[1] == "--csv":
        target.mkdir(parents=True, exist_ok=True)
        for name, text in files.items():
            (target / name).write_bytes(text.encode("utf-8"))
        print(f"{target}: {len(files)} files written")
        return
    stale = [n for n, t in files.items()
             if not (target / n).exists() or (target / n).read_bytes() != t.encode("utf-8")]
    block = BLOCK.search(SEED.read_text(encoding="utf-8"))
    if not block or block.group(1) != sql(lists):
        stale.append("db/seed.sql (run update_seed.py)")
    if stale:
        sys.exit("out of date: " + ", ".join(stale))
    counts = {n: sum(1 for line in t.split("\r\n") if line and not line.startswith("#")) - 1
              for n, t in files.items()}
    print("directory lists checked: " + ", ".join(f"{n} {c}" for n, c in counts.items()))


if __name__ == "__main__":
    main()
