// The texts one item row gives the boxes and the item grids.
#include "ItemTexts.h"
#include "NoteTestDb.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(ItemTextsTest, CargoCodesAndDanger) {
    struct Case {
        RowTexts row;
        QString codes, danger;
    };
    const Case cases[] = {
        {{{"GNGC", "27011900"}, {"ETSNGC", "161005"}}, "27011900 (161005)", ""},
        {{{"ETSNGC", "161005"}}, "(161005)", ""},
        {{{"GNGC", "27011900"}}, "27011900", ""},
        {{{"DANGSIGN", "1"}, {"DANGERC", "3"}, {"OONC", "1203"}, {"OONN", "Бензин"}}, "", "3/ООН1203 Бензин"},
        {{{"DANGSIGN", "0"}, {"DANGERC", "3"}, {"OONC", "1203"}, {"OONN", "Бензин"}}, "", ""},
        {{{"DANGSIGN", "1"}, {"OONC", "1203"}}, "", "ООН1203"},
        {{{"DANGSIGN", "1"},
          {"DANGERC", "3"},
          {"OONC", "1203"},
          {"DANGNOM", "33"},
          {"DANGNOMD", "доп"},
          {"PACKINGG", "II"},
          {"AVCARD", "305"}},
         "",
         "3/ООН1203, 33 (доп), II, АК 305"},
        {{{"DANGSIGN", "1"}, {"AVCARD", "305"}}, "", "305"},
        // A further layer shows its danger text only with its own UN name.
        {{{"DANGSIGN", "1"}, {"PARENTID", "7"}, {"DANGERC", "3"}, {"OONC", "1203"}}, "", ""},
        {{{"DANGSIGN", "1"}, {"PARENTID", "7"}, {"DANGERC", "3"}, {"OONC", "1203"}, {"OONN", "Petrol"}},
         "",
         "3/ООН1203 Petrol"},
    };
    for (const Case& c : cases) {
        const CargoTexts t = CargoParts(c.row);
        EXPECT_EQ(t.codes, c.codes) << c.codes.toStdString();
        EXPECT_EQ(t.danger, c.danger) << c.danger.toStdString();
    }
}

TEST(ItemTextsTest, CargoPackagesPlacesAndMasses) {
    const RowTexts main = {{"GNGN", "Уголь"}, {"PLACESP", "2"}, {"PACKINGS", "62"},
                           {"PLACES", "5"},   {"MNET", "1000"}, {"TARA", "50"},
                           {"TOOLS", "0"},    {"MBRT", "1050"}, {"TOOLSN", "Стойки"}};
    const CargoTexts c = CargoParts(main);
    EXPECT_EQ(c.packageWord, "Пакет");
    EXPECT_EQ(c.packageName, "62"); // PACKINGS stands in on a main row
    EXPECT_EQ(c.packageCount, "2");
    EXPECT_EQ(c.places, "5");
    EXPECT_EQ(c.massBlock, "Н: 1000\nУП: 50\nПП: 0\nБ: 1050");
    EXPECT_EQ(c.net, "1000\n50");
    EXPECT_EQ(c.deviceMass, "");
    EXPECT_EQ(c.devices, "Стойки");

    const RowTexts layer = {{"PARENTID", "4"}, {"PLACESP", "2"}, {"PACKINGS", "62"}, {"PLACEST", "пять"}};
    const CargoTexts l = CargoParts(layer);
    EXPECT_EQ(l.packageWord, "");
    EXPECT_EQ(l.packageName, "");
    EXPECT_EQ(l.places, "пять");
    EXPECT_EQ(l.massBlock, "Н: \nУП: \nПП: \nБ: ");

    const RowTexts grid = GridTexts("nakl_gruz_view", main);
    EXPECT_EQ(grid.value("G15"), "Уголь\nСтойки");
    EXPECT_EQ(grid.value("G16"), "Пакет\n62");
    EXPECT_EQ(grid.value("G17"), "2\n5");
    EXPECT_EQ(grid.value("G18"), c.massBlock);
}

TEST(ItemTextsTest, ContainersWagonsAndSeals) {
    EXPECT_EQ(ContainerText({{"PRIN", "ABCU"}, {"NKON", "1234567"}, {"KIND", "22G1"}, {"GP", "30"}}),
              "ABCU1234567 - 22G1 (30)");
    EXPECT_EQ(ContainerText({{"PRIN", "ABCU"}, {"NKON", "1234567"}}), "ABCU1234567 ()");
    EXPECT_EQ(ContainerText({}), "()");

    struct Case {
        RowTexts row;
        QString g7, g8;
    };
    const Case wagons[] = {
        {{{"NWAG", "61234563"}, {"KLIENTN", "Альфа"}, {"OWNERN", "РЖД"}, {"OWNTYPE", "3"}},
         "61234563 Альфа РЖД",
         "П"},
        {{{"NWAG", "61234563"}, {"REFNUM", "5"}, {"REFCOUNT", "4"}, {"OWNTYPE", "1"}},
         "61234563 РС - 5 (4)",
         "О"},
        {{{"REFNUM", "5"}, {"REFCOUNT", "0"}}, "5", ""},
        {{{"KLIENTN", "Альфа"}}, "Альфа", ""},
    };
    for (const Case& c : wagons) {
        const auto w = WagonParts(c.row);
        EXPECT_EQ(w[0], c.g7);
        EXPECT_EQ(w[1], c.g8);
    }
    const RowTexts wagon = {{"NWAG", "1"},  {"GP", "69"},  {"AXES", "4"},
                            {"TARA", "23"}, {"CIST", "A"}, {"PRIORITY", "2"}};
    const RowTexts g = GridTexts("nakl_vag_view", wagon);
    EXPECT_EQ(g.value("PRIORITY"), "2");
    EXPECT_EQ((QStringList{g.value("G9"), g.value("G10"), g.value("G11"), g.value("G12")}),
              QStringList({"69", "4", "23", "A"}));

    const SealTexts s = SealParts({{"KOL", "2"}, {"ADMN", "БЧ"}, {"TYPEF", "ЗПУ"}, {"NUM", "123"}});
    EXPECT_EQ(s.count, "2");
    EXPECT_EQ(s.text, "БЧ ЗПУ 123");
    EXPECT_EQ(SealParts({{"NUM", "123"}}).text, "123");
}

TEST(ItemTextsTest, StationsPayersAndDocuments) {
    const StationTexts st = StationParts({{"STATIONN", "Брест"}, {"ADMN", "БЧ"}, {"STATIONC", "130007"}});
    EXPECT_EQ(st.full, "Брест БЧ 130007");
    EXPECT_EQ(st.brief, "Брест БЧ");
    EXPECT_EQ(StationParts({{"STATIONC", "130007"}}).full, "130007");

    struct PayerCase {
        RowTexts row;
        QString full, code;
    };
    const PayerCase payers[] = {
        {{{"PEREVOZS", "P"}, {"EXPEDITORO", "E"}, {"PAYTYPE", "T"}, {"EXPEDITOC", "C"}, {"EXPEDOC", "D"}},
         "P E T C/D",
         "C/D"},
        {{{"PEREVOZS", "P"}, {"EXPEDITORO", "E"}, {"PAYTYPE", "T"}, {"EXPEDOC", "D"}}, "P E T /D", " /D"},
        {{{"EXPEDITOC", "C"}}, "C", "C"},
    };
    for (const PayerCase& c : payers) {
        EXPECT_EQ(PayerParts(c.row).full, c.full);
        EXPECT_EQ(PayerParts(c.row).code, c.code);
        EXPECT_EQ(GridTexts("nakl_plat_view", c.row).value("G23"), c.full);
    }

    struct DocumentCase {
        RowTexts row;
        QString full;
    };
    const DocumentCase documents[] = {
        {{{"EDI_CODE", "E"}, {"NAME", "N"}, {"NUM", "12"}, {"DT", "D"}, {"KOL", "3"}}, "E N №12 D 3экз."},
        {{{"EDI_CODE", "E"}, {"NAME", "N"}, {"NUM", "12"}, {"DT", "D"}, {"KOL", "1"}}, "E N №12 D"},
        {{{"NUM", "12"}, {"DT", "D"}}, "№12 D"},
    };
    for (const DocumentCase& c : documents) {
        EXPECT_EQ(DocumentParts(c.row).full, c.full);
        EXPECT_EQ(GridTexts("nakl_pril_doc_view", c.row).value("G24"), c.full);
    }
}

TEST(ItemTextsTest, RouteGridTexts) {
    const RowTexts exit = {{"STATIONN", "Брест"}, {"ADMN", "БЧ"}, {"STATIONC", "130007"}};
    const RowTexts entry = {{"HID", "-5"}, {"PARENTID", "0"}, {"STATIONN", "Тересполь"}, {"ADMN", "ПКП"}};
    RowTexts g = GridTexts("nakl_mar_view", exit, entry);
    EXPECT_EQ(g.value("G6"), "Брест БЧ 130007 - Тересполь ПКП");
    EXPECT_EQ(g.value("HID2"), "-5");
    EXPECT_EQ(GridTexts("nakl_mar_view", exit).value("G6"), "Брест БЧ 130007");

    // The carrier grid keeps its blank and line break between empty sides.
    g = GridTexts("nakl_per_view", {{"PEREVOZS", "РЖД"}, {"STATIONEN", "Достык"}});
    EXPECT_EQ(g.value("G22_1"), "РЖД ");
    EXPECT_EQ(g.value("G22_2"), "\nДостык");
    EXPECT_EQ(g.value("G22_3"), "\n");
}

} // namespace
} // namespace qm
