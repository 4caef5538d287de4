// Boxes 7 to 12, 15 to 18, the container line and box 19: columns level line by line, the statement
// rule, the cargo list, and what the form cannot show.
#include "FormGeometry.h"
#include "ItemComposers.h"
#include "ItemsTest.h"
#include "Statements.h"

#include <QFontInfo>
#include <QLocale>
#include <gtest/gtest.h>
#include <tuple>

namespace qm::test {
namespace {

using TableBoxes = ItemsTest;

// Every line break below depends on the designed face being the one laid out, not a substitute.
TEST(BoxFontTest, TheDesignedFaceIsInstalled) {
    const BoxPart* part = FormGeometry::instance().part(QStringLiteral("G7_1"));
    ASSERT_TRUE(part);
    EXPECT_EQ(QFontInfo(part->font()).family(), "Liberation Sans")
        << "the font package fonts-liberation2 is missing (scripts/install-deps.sh installs it)";
}

const QString kMarker = QStringLiteral("Смотри прилагаемую ведомость.");

TEST_F(TableBoxes, OneWagonInTwoLayersStaysInTheBox) {
    Layer(10, 0, "RUS");
    Layer(11, 10, "ENG");
    Values wagon = {{"NWAG", "61234563"}, {"OWNERN", "РЖД"}, {"OWNTYPE", 3}, {"GP", "69"},
                    {"AXES", 4},          {"TARA", "23000"}, {"CIST", "72"}, {"PRIORITY", 1}};
    Item("nakl_vag", -1, 10, 0, wagon);
    alias("nakl_vag")->Edit();
    alias("nakl_vag")->SetValue("KLIENTN", "Альфа");
    alias("nakl_vag")->Post();
    Item("nakl_vag", -2, 11, -1, {{"NWAG", "61234563"}, {"KLIENTN", "Alpha"}, {"PRIORITY", 1}});
    Item("nakl_plomb", -3, 10, 0, {{"KOL", 2}, {"NUM", "ЗПУ 1"}, {"WAG", -1}});
    Item("nakl_plomb", -4, 11, -3, {{"KOL", 2}, {"NUM", "ZPU 1"}, {"WAG", -2}});
    MakeView();
    ASSERT_TRUE(ComposeItems());

    EXPECT_EQ(Lines("G7_%1", 3), QStringList({"61234563 Альфа РЖД", "Alpha", ""}));
    EXPECT_EQ(Lines("G8_%1", 2), QStringList({"П", ""}));
    EXPECT_EQ(Lines("G9_%1", 2), QStringList({"69", ""}));
    EXPECT_EQ(Lines("G10_%1", 2), QStringList({"4", ""}));
    EXPECT_EQ(Lines("G11_%1", 2), QStringList({"23000", ""}));
    EXPECT_EQ(Lines("G12_%1", 2), QStringList({"72", ""}));
    EXPECT_EQ(View("G7_0"), "");
    EXPECT_FALSE(ctx.pages.wagonStatement);
    EXPECT_EQ(View("G19_1_1"), "2");
    EXPECT_EQ(View("G19_2_1"), "ЗПУ 1");
    EXPECT_EQ(View("G19_2_2"), ""); // the further layer's seal text does not enter the box
    EXPECT_TRUE(ctx.losses.IsEmpty());

    // The grids got a row per item row of every layer.
    DBAlias* grid = alias("nakl_vag_view");
    ASSERT_EQ(grid->RecordCount(), 2);
    EXPECT_EQ(Cell("nakl_vag_view", 0, "G7"), "61234563 Альфа РЖД");
    EXPECT_EQ(Cell("nakl_vag_view", 1, "PARENTID"), "-1");
    EXPECT_EQ(Cell("nakl_vag_view", 1, "NAKL"), "11");
    EXPECT_EQ(alias("nakl_plomb_view")->RecordCount(), 2);
    EXPECT_EQ(Cell("nakl_plomb_view", 1, "G19_2"), "ZPU 1");
}

// Decimals read as the clerk writes them on the desktop's locale: a comma on a Russian desktop, a point
// in the C locale; masses never with padding zeros. (The locale is set in the process, so that the test
// does not depend on the machine; the program follows the system's.)
TEST_F(TableBoxes, DecimalsFollowTheLocale) {
    const QLocale before;
    for (const auto& [locale, capacity, mass, container] :
         {std::tuple{QLocale(QLocale::Russian, QLocale::Russia), "69,5", "23000", "ABCU1234560 (30,48)"},
          std::tuple{QLocale::c(), "69.5", "23000", "ABCU1234560 (30.48)"}}) {
        SCOPED_TRACE(locale.name().toStdString());
        QLocale::setDefault(locale);
        db()->CloseAll();
        SetUp();
        Layer(10, 0, "RUS");
        Item("nakl_vag", -1, 10, 0,
             {{"NWAG", "61234563"}, {"GP", "69.500"}, {"TARA", "23000.000"}, {"PRIORITY", 1}});
        Item("nakl_kont", -2, 10, 0, {{"PRIN", "ABCU"}, {"NKON", "1234560"}, {"GP", "30.480"}, {"WAG", -1}});
        MakeView();
        ASSERT_TRUE(ComposeItems());
        EXPECT_EQ(View("G9_1"), capacity);
        EXPECT_EQ(View("G11_1"), mass);
        EXPECT_EQ(View("G15_3"), container);
        ComposeContainerStatement(ctx);
        EXPECT_EQ(NumberText(alias("nakl_vedkont")->ValueAt(0, alias("nakl_vedkont")->FieldIndex("G9_1")),
                             FieldClass::Float),
                  capacity);
    }
    QLocale::setDefault(before);
}

// Two wagons of one layer go to the statement unless coupled or the first is a refrigerator section.
TEST_F(TableBoxes, TheStatementRule) {
    struct Case {
        int linkType;
        QString refnum;
        bool inBox;
    };
    const Case cases[] = {{0, "", false}, {1, "", true}, {0, "7", true}};
    for (const Case& c : cases) {
        db()->CloseAll();
        SetUp();
        Layer(10, 0, "RUS", {{"LINKTYPE", c.linkType}});
        Item("nakl_vag", -1, 10, 0,
             {{"NWAG", "61234563"}, {"PRIORITY", 1}, {"TARA", "23000"}, {"REFNUM", c.refnum}});
        Item("nakl_vag", -2, 10, 0, {{"NWAG", "73910572"}, {"PRIORITY", 2}, {"TARA", "24000"}});
        Item("nakl_plomb", -3, 10, 0, {{"KOL", 1}, {"NUM", "ЗПУ 1"}, {"WAG", -1}});
        Item("nakl_plomb", -4, 10, 0, {{"KOL", 1}, {"NUM", "ЗПУ 2"}, {"WAG", -2}});
        MakeView();
        ASSERT_TRUE(ComposeItems());
        SCOPED_TRACE(c.linkType * 10 + c.refnum.size());
        EXPECT_EQ(ctx.pages.wagonStatement, !c.inBox);
        if (c.inBox) {
            const QString first = c.refnum.isEmpty() ? "61234563" : "61234563 РС - 7";
            EXPECT_EQ(Lines("G7_%1", 3), QStringList({first, "73910572", ""}));
            EXPECT_EQ(Lines("G11_%1", 3), QStringList({"23000", "24000", ""}));
            EXPECT_EQ(View("G7_0"), c.linkType ? "СЦЕП" : "");
            EXPECT_EQ(Lines("G19_2_%1", 3), QStringList({"ЗПУ 1", "ЗПУ 2", ""}));
        } else {
            // The marker is wider than column 7: it runs on over the empty columns 8 to 12 and
            // stands on one line, nothing after it.
            EXPECT_EQ(View("G7_1"), kMarker);
            EXPECT_EQ(Lines("G7_%1", 8).mid(1), QStringList(7, QString()));
            EXPECT_EQ(Lines("G11_%1", 2), QStringList({"", ""}));
            EXPECT_EQ(Lines("G19_2_%1", 2), QStringList({"", ""}));
            EXPECT_TRUE(ctx.losses.IsEmpty()); // every seal is on a wagon of the statement
        }
    }
}

// Ticking "СЦЕП" brings two wagons of one layer back into box 7, and clearing it sends them away.
TEST_F(TableBoxes, CouplingCheckBox) {
    Layer(10, 0, "RUS");
    Item("nakl_vag", -1, 10, 0, {{"NWAG", "61234563"}, {"PRIORITY", 1}});
    Item("nakl_vag", -2, 10, 0, {{"NWAG", "73910572"}, {"PRIORITY", 2}});
    MakeView();
    ASSERT_TRUE(ComposeItems());
    EXPECT_TRUE(ctx.pages.wagonStatement);
    QString error;
    ASSERT_TRUE(SetCoupled(ctx, true, &error)) << error.toStdString();
    EXPECT_EQ(View("G7_0"), "СЦЕП");
    EXPECT_EQ(Lines("G7_%1", 2), QStringList({"61234563", "73910572"}));
    EXPECT_FALSE(ctx.pages.wagonStatement);
    ASSERT_TRUE(SetCoupled(ctx, false, &error));
    EXPECT_EQ(View("G7_0"), "");
    EXPECT_TRUE(ctx.pages.wagonStatement);
}

// A column-7 text that wraps pads columns 8 to 12, so the next wagon starts level in all six.
TEST_F(TableBoxes, WrappingWagonTextKeepsTheColumnsLevel) {
    Layer(10, 0, "RUS", {{"LINKTYPE", 1}});
    const QString owner(20, 'x');
    Item("nakl_vag", -1, 10, 0, {{"NWAG", "61234563"}, {"KLIENTN", owner}, {"PRIORITY", 1}, {"GP", "69"}});
    Item("nakl_vag", -2, 10, 0, {{"NWAG", "73910572"}, {"PRIORITY", 2}, {"GP", "70"}});
    MakeView();
    ASSERT_TRUE(ComposeItems("G7"));
    EXPECT_EQ(Lines("G7_%1", 4), QStringList({"61234563", owner, "73910572", ""}));
    EXPECT_EQ(Lines("G9_%1", 4), QStringList({"69", "", "70", ""}));
    EXPECT_EQ(View("G7_0"), "СЦЕП");
}

// Ten coupled wagons: eight lines on the form, the loss said, the wagon statement printed with them.
TEST_F(TableBoxes, TenWagonLines) {
    Layer(10, 0, "RUS", {{"LINKTYPE", 1}});
    for (int i = 0; i < 10; ++i)
        Item("nakl_vag", -1 - i, 10, 0, {{"NWAG", QString::number(61234500 + i)}, {"PRIORITY", 10 - i}});
    for (int i = 0; i < 9; ++i)
        Item("nakl_plomb", -20 - i, 10, 0,
             {{"KOL", 1}, {"NUM", QStringLiteral("S%1").arg(i + 1)}, {"WAG", -1}});
    MakeView();
    ASSERT_TRUE(ComposeItems("G7,G19"));
    // Ascending PRIORITY: the last wagon entered comes first.
    EXPECT_EQ(View("G7_1"), "61234509");
    EXPECT_EQ(View("G7_8"), "61234502");
    ASSERT_TRUE(ctx.losses.Of("G7"));
    EXPECT_EQ(ctx.losses.Of("G7")->hidden, 2);
    EXPECT_TRUE(ctx.pages.wagonStatement);
    EXPECT_EQ(View("G19_2_7"), "S7");
    ASSERT_TRUE(ctx.losses.Of("G19"));
    EXPECT_EQ(ctx.losses.Of("G19")->hidden, 2);
    EXPECT_EQ(ctx.losses.Messages(),
              (QStringList{"Графа 7 вмещает 8 строк: не видно строк вагонов - 2. Все вагоны печатаются в "
                           "вагонной ведомости.",
                           "Графа 19 вмещает 7 строк: не видно строк пломб - 2. Отметьте \"На дополнительный "
                           "лист\" в графе 19: там печатаются все пломбы."}));
    // In the English interface the fixed texts are looked up and the counts put in after.
    EXPECT_EQ(InEnglish(ctx.losses, "G7"),
              "Box 7 holds 8 lines: wagon lines not shown - 2. Every wagon is printed on the wagon list.");
    EXPECT_EQ(InEnglish(ctx.losses, "G19"), "Box 19 holds 7 lines: seal lines not shown - 2. Tick \"To the "
                                            "additional sheet\" in box 19: every seal is printed there.");

    // Fewer wagons: the loss goes with the next composition of the box.
    DBAlias* vag = alias("nakl_vag");
    while (vag->RecordCount() > 3) {
        vag->Last();
        vag->Delete();
    }
    ASSERT_TRUE(ComposeItems("G7"));
    EXPECT_FALSE(ctx.losses.Of("G7"));
    EXPECT_FALSE(ctx.pages.wagonStatement);
    EXPECT_TRUE(ctx.losses.Of("G19")); // box 19 was not composed again
}

// With the wagons on the statement, a seal is printed with its wagon or, when it lies on a container,
// with that container (the one container that box 15 shows has no statement: its seal goes with the
// wagon that carries it); one on no wagon is printed nowhere, and the clerk is told.
TEST_F(TableBoxes, SealsThatNoStatementPrints) {
    struct Case {
        int containers;
        int lost;
    };
    for (const Case c : {Case{0, 1}, Case{1, 1}, Case{2, 1}}) {
        db()->CloseAll();
        SetUp();
        SCOPED_TRACE(c.containers);
        Layer(10, 0, "RUS");
        Item("nakl_vag", -1, 10, 0, {{"NWAG", "61234563"}, {"PRIORITY", 1}});
        Item("nakl_vag", -2, 10, 0, {{"NWAG", "73910572"}, {"PRIORITY", 2}});
        for (int k = 0; k < c.containers; ++k)
            Item("nakl_kont", -10 - k, 10, 0, {{"PRIN", "ABCU"}, {"NKON", QString::number(k)}, {"WAG", -1}});
        Item("nakl_plomb", -3, 10, 0, {{"KOL", 1}, {"NUM", "ЗПУ 1"}, {"WAG", -1}});
        Item("nakl_plomb", -4, 10, 0, {{"KOL", 1}, {"NUM", "ЗПУ 2"}});
        Item("nakl_plomb", -5, 10, 0,
             {{"KOL", 1}, {"NUM", "К 1"}, {"WAG", -1}, {"KONT", c.containers ? QVariant(-10) : QVariant()}});
        MakeView();
        ASSERT_TRUE(ComposeItems());
        ASSERT_TRUE(ctx.losses.Of("G19"));
        EXPECT_EQ(ctx.losses.Of("G19")->hidden, c.lost);
        EXPECT_EQ(
            InEnglish(ctx.losses, "G19"),
            QStringLiteral("Seals linked neither to a wagon nor to a container of the list are printed "
                           "neither in box 19 nor in the list: %1. Link them to a wagon or tick \"To the "
                           "additional sheet\" in box 19.")
                .arg(c.lost));
    }
}

// Two cargoes, the first in two layers: level in all four columns with one empty line between.
TEST_F(TableBoxes, TwoCargoesLevelWithAnEmptyLineBetween) {
    Layer(10, 0, "RUS", {{"SMGS", "777"}});
    Layer(11, 10, "ENG", {{"SMGS", "777"}});
    Item("nakl_gruz", -1, 10, 0, {{"GNGN", "Уголь"}, {"PLACES", 1}, {"MNET", "1000"}, {"MBRT", "1000"}});
    Item("nakl_gruz", -2, 11, -1, {{"GNGN", "Coal"}, {"PLACES", 1}});
    Item("nakl_gruz", -3, 10, 0, {{"GNGN", "Руда"}, {"PLACES", 2}, {"MNET", "2000"}, {"MBRT", "2000.5"}});
    MakeView();
    ASSERT_TRUE(ComposeItems("G15,G18"));
    EXPECT_EQ(View("G15_1"), "Уголь\nCoal\n\nРуда");
    EXPECT_EQ(View("G16"), "\n\n\n");
    EXPECT_EQ(View("G17"), "1\n\n\n2");
    EXPECT_EQ(View("G18"), "1000\n\n\n2000");
    EXPECT_EQ(View("G18_B"), "");
    EXPECT_FALSE(ctx.pages.cargoList);

    DBAlias* list = alias("nakl_vedgruz");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->RecordCount(), 2);
    EXPECT_EQ(Cell("nakl_vedgruz", 0, "G15"), "Уголь\nCoal");
    EXPECT_EQ(Cell("nakl_vedgruz", 1, "PRIORITY"), "2");
    EXPECT_EQ(Cell("nakl_vedgruz", 1, "G29"), "777");
    EXPECT_EQ(Cell("nakl_vedgruz", 0, "G17s"), "3");
    EXPECT_DOUBLE_EQ(list->FieldByName("G18s")->AsFloat(), 3000.5);
    EXPECT_EQ(alias("nakl_gruz_view")->RecordCount(), 3);

    // Composed again the list is rebuilt, not added to.
    ASSERT_TRUE(ComposeItems("G15"));
    EXPECT_EQ(list->RecordCount(), 2);
}

TEST_F(TableBoxes, CargoTallerThanTheBoxGoesToTheCargoList) {
    Layer(10, 0, "RUS", {{"MBRT", "24000"}});
    for (int i = 0; i < 12; ++i)
        Item("nakl_gruz", -1 - i, 10, 0,
             {{"GNGN", QStringLiteral("Груз %1").arg(i)}, {"PLACES", 1}, {"MNET", "2000"}});
    MakeView();
    ASSERT_TRUE(ComposeItems());
    EXPECT_EQ(View("G15_1"), "Перечень грузов прилагается.");
    EXPECT_EQ(View("G16") + View("G17") + View("G18"), "");
    EXPECT_EQ(View("G18_B"), "24000"); // the note's gross mass still stands under box 18
    EXPECT_TRUE(ctx.pages.cargoList);
    EXPECT_EQ(alias("nakl_vedgruz")->RecordCount(), 12);
    EXPECT_FALSE(ctx.losses.Of("G15"));
}

// The cargo information stands on the last lines of box 15; what does not fit is said.
TEST_F(TableBoxes, CargoInformationAtTheFootOfTheBox) {
    const int capacity = ctx.Measure("G15_1")->capacity();
    ASSERT_GT(capacity, 10);
    struct Case {
        int cargoes;
        int infoLines;
        QString first; // the first line of the box
        int lost;
    };
    const Case cases[] = {
        {0, 1, "", 0},
        {1, 2, "Груз 0", 0},
        {6, capacity - 10, "Перечень грузов прилагается.", 0}, // cargo and information overflow together
        {0, capacity + 3, "И0", 3},
    };
    for (const Case& c : cases) {
        db()->CloseAll();
        SetUp();
        QStringList info;
        for (int i = 0; i < c.infoLines; ++i)
            info << QStringLiteral("И%1").arg(i);
        Layer(10, 0, "RUS", {{"CARGOINFO", info.join('\n')}});
        for (int i = 0; i < c.cargoes; ++i)
            Item("nakl_gruz", -1 - i, 10, 0, {{"GNGN", QStringLiteral("Груз %1").arg(i)}});
        MakeView();
        ASSERT_TRUE(ComposeItems("G15"));
        const QStringList lines = View("G15_1").split('\n');
        SCOPED_TRACE(c.cargoes * 100 + c.infoLines);
        EXPECT_EQ(lines.first(), c.first);
        EXPECT_EQ(lines.last(), info.last());
        if (c.lost == 0) {
            EXPECT_EQ(lines.size(), capacity);
            EXPECT_FALSE(ctx.losses.Of("G15"));
        } else {
            ASSERT_TRUE(ctx.losses.Of("G15"));
            EXPECT_EQ(ctx.losses.Of("G15")->hidden, c.lost);
            EXPECT_EQ(InEnglish(ctx.losses, "G15"),
                      QStringLiteral("The cargo information does not fit into box 15: lines not shown - %1. "
                                     "Shorten it or make the font of box 15 smaller in the print parameters.")
                          .arg(c.lost));
        }
    }
}

TEST_F(TableBoxes, ContainerLine) {
    struct Case {
        int containers;
        int layers;
        QString line;
        bool statement;
    };
    const Case cases[] = {
        {0, 1, "Доп.", false},
        {1, 2, "ABCU1234560 - 22G1 (30)Доп.", false},
        {2, 1, kMarker + "Доп.", true},
    };
    for (const Case& c : cases) {
        db()->CloseAll();
        SetUp();
        Layer(10, 0, "RUS", {{"DOPINFO", "Доп."}});
        if (c.layers > 1) Layer(11, 10, "ENG");
        for (int k = 0; k < c.containers; ++k)
            for (int l = 0; l < c.layers; ++l)
                Item("nakl_kont", -1 - k * 10 - l, 10 + l, l ? -1 - k * 10 : 0,
                     {{"PRIN", "ABCU"},
                      {"NKON", QStringLiteral("123456%1").arg(k)},
                      {"KIND", "22G1"},
                      {"GP", "30"}});
        MakeView();
        ASSERT_TRUE(ComposeItems("G15_3"));
        EXPECT_EQ(View("G15_3"), c.line);
        EXPECT_EQ(ctx.pages.containerStatement, c.statement);
        EXPECT_EQ(alias("nakl_kont_view")->RecordCount(), c.containers * c.layers);
    }
}

} // namespace
} // namespace qm::test
