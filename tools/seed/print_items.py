#!/usr/bin/env python3
"""Prints the INSERT statements of the delivered NSI_PRINT_ITEMS tree of the SMGS note.

Level one: the six sheets and the four statement pages; level two: the front and back side of a
sheet; level three: the parts of a side. GFIELDS names what an item prints: the report pages of a
sheet or side ("smgs0101"), or the report objects of a part ("SMGS0101_G1_1,SMGS0101_G1_2").

The keys are fixed: the version upgrade numbers the items by HID * 1000 and inserts its own items
under the sides 2, 34, 37, 69, 72, 114, 146, 149, 181, 184 (the copy marks after the form picture of
each front, box 64 after the form picture of the backs of sheets 1, 2, 4 and 5).
"""
import sys

from sqltext import insert

SHEETS = [  # number, name, HID of the sheet
    (1, "Лист 1. Оригинал накладной", 1),
    (2, "Лист 2. Дорожная ведомость", 36),
    (3, "Лист 3. Лист выдачи груза", 71),
    (4, "Лист 4. Дубликат накладной", 113),
    (5, "Лист 5. Лист приёма груза", 148),
    (6, "Лист 6. Лист уведомления о прибытии груза", 183),
]
BACK_OFFSET = 32  # the back side of a sheet is its front + 32
STATEMENTS_FROM = 219
STATEMENTS = [
    ("Ведомость вагонов", "smgs07vag"),
    ("Ведомость контейнеров", "smgs07kont"),
    ("Перечень грузов", "smgs07gruz"),
    ("Дополнительный лист", "smgs07dop"),
]


def lines(prefix, count):
    return [f"{prefix}{i}" for i in range(1, count + 1)]


# Parts of a front side: caption and the nakl_view columns (or BLANK, the form picture) it prints.
FRONT_PARTS = [
    ("Бланк (изображение формы)", ["BLANK"]),
    ("1. Отправитель", ["G1_1", "G1_2", "G1_3"]),
    ("2. Станция отправления", ["G2_1", "G2_2"]),
    ("3. Заявления отправителя", ["G3"]),
    ("4. Получатель", ["G4_1", "G4_2"]),
    ("5. Станция назначения", ["G5_1", "G5_2"]),
    ("6. Пограничные станции переходов", ["G6"]),
    ("7. Вагон", ["G7_0"] + lines("G7_", 8)),
    ("8. Предоставлен", lines("G8_", 8)),
    ("9. Грузоподъёмность", lines("G9_", 8)),
    ("10. Оси", lines("G10_", 8)),
    ("11. Масса тары", lines("G11_", 8)),
    ("12. Тип цистерны", lines("G12_", 8)),
    ("15. Наименование груза", ["G15_1"]),
    ("15. Контейнеры", ["G15_3"]),
    ("16. Род упаковки", ["G16"]),
    ("17. Количество мест", ["G17"]),
    ("18. Масса (кг), определена отправителем", ["G18"]),
    ("18. Масса брутто (итог)", ["G18_B"]),
    ("19. Пломбы", [f"G19_{k}_{i}" for i in range(1, 8) for k in (1, 2)]),
    ("20. Погружено", ["G20"]),
    ("21. Способ определения массы", ["G21"]),
    ("22. Перевозчики", [f"G22_{k}_{i}" for i in range(1, 7) for k in range(1, 6)]),
    ("22. Перевозчик (на поле листа)", ["G22_1_0"]),
    ("23. Уплата провозных платежей", ["G23"]),
    ("24. Документы, приложенные отправителем", ["G24"]),
    ("25. Информация, не предназначенная для перевозчика", ["G25"]),
    ("26. Дата заключения договора перевозки", ["G26"]),
    ("27. Дата прибытия", ["G27"]),
    ("28. Отметки для выполнения таможенных и других административных формальностей", ["G28"]),
    ("29. Отправка №", ["G29"]),
]


def objects(page, columns):
    return ",".join(f"{page.upper()}_{c}" for c in columns)


def rows():
    out = []  # HID, PARENTID, BASIC, DOCNAME, GNAME, GFIELDS

    def add(hid, parent, name, fields):
        out.append((hid, parent, 1, "SMGS", name, fields))

    for number, name, hid in SHEETS:
        front_page, back_page = f"smgs0{number}01", f"smgs0{number}02"
        front, back = hid + 1, hid + 1 + BACK_OFFSET
        add(hid, 0, name, f"{front_page},{back_page}")
        add(front, hid, "Лицевая сторона", front_page)
        for i, (caption, columns) in enumerate(FRONT_PARTS, start=1):
            add(front + i, front, caption, objects(front_page, columns))
        assert front + len(FRONT_PARTS) < back
        add(back, hid, "Оборотная сторона", back_page)
        add(back + 1, back, "Бланк (изображение формы)", objects(back_page, ["BLANK"]))
        if number in (3, 6):  # box 30 stands on the backs of sheets 3 and 6; box 64 comes with the upgrade
            add(back + 2, back, "30. Отметки перевозчика", objects(back_page, ["G30"]))
    for i, (caption, page) in enumerate(STATEMENTS):
        add(STATEMENTS_FROM + i, 0, caption, page)
    hids = [r[0] for r in out]
    assert len(hids) == len(set(hids)) and max(hids) < STATEMENTS_FROM + len(STATEMENTS)
    return sorted(out)


def main():
    columns = ["HID", "PARENTID", "BASIC", "DOCNAME", "GNAME", "GFIELDS"]
    sys.stdout.write(insert("NSI_PRINT_ITEMS", columns, rows(), chunk=40) + "\n")


if __name__ == "__main__":
    main()
