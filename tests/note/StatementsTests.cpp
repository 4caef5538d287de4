// The wagon and container statements, the additional sheet and its flags.
#include "ItemsTest.h"
#include "Statements.h"

#include <gtest/gtest.h>

namespace qm::test {
namespace {

using Statements = ItemsTest;

TEST_F(Statements, WagonStatementWithSealsAndRemarks) {
    // The note's own totals differ from its wagons': the statement adds up its rows.
    Layer(10, 0, "RUS", {{"SMGS", "555"}, {"PLACES", 9}, {"MBRT", "9999"}});
    Layer(11, 10, "ENG");
    Item("nakl_vag", -1, 10, 0,
         {{"NWAG", "73910572"},
          {"KLIENTN", "Альфа"},
          {"PRIORITY", 2},
          {"OWNTYPE", 1},
          {"PRIM", "Прим"},
          {"PLACES", 3},
          {"WEIGHT", "1000.500"}});
    Item("nakl_vag", -2, 11, -1, {{"NWAG", "73910572"}, {"PRIORITY", 2}, {"PRIM", "Note"}});
    Item("nakl_vag", -3, 10, 0,
         {{"NWAG", "61234563"},
          {"PRIORITY", 1},
          {"OWNTYPE", 3},
          {"TARA", "23000"},
          {"PLACES", 4},
          {"WEIGHT", "500"}});
    Item("nakl_vag", -4, 11, -3, {{"NWAG", "61234563"}, {"PRIORITY", 1}});
    Item("nakl_kont", -5, 10, 0, {{"PRIN", "ABCU"}, {"NKON", "1"}, {"WAG", -1}});
    const QString longSigns(40, 'z');
    Item("nakl_plomb", -6, 10, 0, {{"KOL", 1}, {"NUM", "ЗПУ 1"}, {"WAG", -1}});
    Item("nakl_plomb", -7, 10, 0, {{"KOL", 2}, {"NUM", longSigns}, {"WAG", -1}});
    Item("nakl_plomb", -8, 11, -6, {{"KOL", 1}, {"NUM", "ZPU 1"}, {"WAG", -2}}); // a further layer's seal
    // A seal on the container that wagon -1 carries: the container statement lists it, the wagon's
    // line does not list it again.
    Item("nakl_plomb", -9, 10, 0, {{"KOL", 1}, {"NUM", "К 1"}, {"WAG", -1}, {"KONT", -5}});
    Item("nakl_plomb", -10, 10, 0, {{"KOL", 1}, {"NUM", "Ничья"}});
    // A container key that names no container: the seal stays with its wagon rather than vanish.
    Item("nakl_plomb", -11, 10, 0, {{"KOL", 3}, {"NUM", "ЗПУ 3"}, {"WAG", -3}, {"KONT", -99}});
    ctx.pages.containerStatement = true; // the container's seal goes to its own statement
    ComposeWagonStatement(ctx);
    ComposeContainerStatement(ctx);

    DBAlias* s = alias("nakl_vedvag");
    ASSERT_TRUE(s);
    ASSERT_EQ(s->RecordCount(), 2);
    EXPECT_EQ(Cell("nakl_vedvag", 0, "NWAG"), "61234563");
    EXPECT_EQ(Cell("nakl_vedvag", 0, "G8"), "П");
    EXPECT_EQ(Cell("nakl_vedvag", 0, "TARA"), "23000");
    EXPECT_EQ(Cell("nakl_vedvag", 0, "G19_2"), "ЗПУ 3");
    EXPECT_EQ(Cell("nakl_vedvag", 1, "NWAG_VED"), "73910572 Альфа");
    EXPECT_EQ(Cell("nakl_vedvag", 1, "G8"), "О");
    EXPECT_EQ(Cell("nakl_vedvag", 1, "G19_1"), "1\n2");
    EXPECT_EQ(Cell("nakl_vedvag", 1, "G19_2"), "ЗПУ 1\n" + longSigns); // wider than declared, not cut
    EXPECT_GE(s->FieldByName("G19_2")->Def().size, 46);
    EXPECT_EQ(Cell("nakl_vedvag", 1, "PRIM"), "Прим\nNote");
    EXPECT_EQ(Cell("nakl_vedvag", 1, "G29"), "555");
    EXPECT_EQ(Cell("nakl_vedvag", 1, "G17s"), "7");
    EXPECT_DOUBLE_EQ(s->FieldByName("G18s")->AsFloat(), 1500.5);
    EXPECT_TRUE(s->NoDeletedRows);

    EXPECT_EQ(Cell("nakl_vedkont", 0, "G19_1"), "1");
    EXPECT_EQ(Cell("nakl_vedkont", 0, "G19_2"), "К 1");

    // Run again: rebuilt, not added to.
    ComposeWagonStatement(ctx);
    EXPECT_EQ(s->RecordCount(), 2);
}

// One container stays in box 15 while the wagons go to the statement: the container's seals are
// printed with the wagon that carries it, and nothing is reported lost.
TEST_F(Statements, AContainersSealsGoWithItsWagonWhenItHasNoStatement) {
    Layer(10, 0, "RUS");
    Item("nakl_vag", -1, 10, 0, {{"NWAG", "73910572"}, {"PRIORITY", 1}});
    Item("nakl_vag", -2, 10, 0, {{"NWAG", "41234568"}, {"PRIORITY", 2}});
    Item("nakl_kont", -3, 10, 0, {{"PRIN", "CSQU"}, {"NKON", "3054383"}, {"WAG", -2}});
    Item("nakl_plomb", -4, 10, 0, {{"KOL", 2}, {"NUM", "ЗПУ 1"}, {"WAG", -1}});
    Item("nakl_plomb", -5, 10, 0, {{"KOL", 1}, {"NUM", "CS 7"}, {"KONT", -3}});
    MakeView();
    ASSERT_TRUE(ComposeItems());
    EXPECT_TRUE(ctx.pages.wagonStatement);
    EXPECT_FALSE(ctx.pages.containerStatement);
    EXPECT_FALSE(ctx.losses.Of("G19")) << "every seal is printed somewhere";
    ComposeWagonStatement(ctx);
    EXPECT_EQ(Cell("nakl_vedvag", 0, "G19_2"), "ЗПУ 1");
    EXPECT_EQ(Cell("nakl_vedvag", 1, "G19_1"), "1");
    EXPECT_EQ(Cell("nakl_vedvag", 1, "G19_2"), "CS 7");

    // A seal on a container that no wagon carries is still reported.
    Item("nakl_kont", -6, 10, 0, {{"PRIN", "CSQU"}, {"NKON", "3054070"}});
    Item("nakl_plomb", -7, 10, 0, {{"KOL", 1}, {"NUM", "CS 8"}, {"KONT", -6}});
    ASSERT_TRUE(ComposeItems());
    EXPECT_TRUE(ctx.pages.containerStatement) << "two containers go to their own statement";
    EXPECT_FALSE(ctx.losses.Of("G19"));
    ComposeWagonStatement(ctx);
    EXPECT_EQ(Cell("nakl_vedvag", 1, "G19_2"), "") << "the container statement lists its seals";
}

// The totals under the containers are the sums of the container rows, not the note's totals (one
// container of 12 places, 24,500 kg, 2,200 kg tare, 26,700 kg gross in a note of 13 places and
// 85,000 / 500 / 85,500 kg prints 12 / 24500 / 2200 / 26700).
TEST_F(Statements, ContainerStatementOrderAndCargoText) {
    Layer(10, 0, "RUS",
          {{"SMGS", "9"}, {"PLACES", 13}, {"MNET", "85000"}, {"TARA", "500"}, {"MBRT", "85500"}});
    Item("nakl_vag", -1, 10, 0,
         {{"NWAG", "73910572"}, {"PRIORITY", 2}, {"GP", "69"}, {"AXES", 4}, {"OWNTYPE", 3}});
    Item("nakl_vag", -2, 10, 0, {{"NWAG", "61234563"}, {"PRIORITY", 1}});
    alias("nakl_kont")->AddField("VED_CARGO", FieldType::WideMemo, 0, 0); // added by the upgrade
    Item("nakl_kont", -10, 10, 0, {{"PRIN", "NONE"}, {"NKON", "0"}});
    Item("nakl_kont", -11, 10, 0,
         {{"PRIN", "ABCU"},
          {"NKON", "2"},
          {"WAG", -1},
          {"VED_CARGO", "Уголь"},
          {"PLACES", 12},
          {"WEIGHT", "24500.000"},
          {"TARA", "2200.000"},
          {"WEIGHTB", "26700.000"}});
    Item("nakl_kont", -12, 10, 0, {{"PRIN", "ABCU"}, {"NKON", "1"}, {"WAG", -2}});
    ComposeContainerStatement(ctx);
    DBAlias* s = alias("nakl_vedkont");
    ASSERT_TRUE(s);
    ASSERT_EQ(s->RecordCount(), 3);
    EXPECT_EQ((QStringList{Cell("nakl_vedkont", 0, "PRINNKON"), Cell("nakl_vedkont", 1, "PRINNKON"),
                           Cell("nakl_vedkont", 2, "PRINNKON")}),
              QStringList({"ABCU1", "ABCU2\nУголь", "NONE0"})); // a container without wagon last
    EXPECT_EQ(Cell("nakl_vedkont", 1, "PRIORITY"), "2");
    EXPECT_EQ(Cell("nakl_vedkont", 1, "G7_1"), "73910572");
    EXPECT_EQ(Cell("nakl_vedkont", 1, "G8_1"), "П");
    EXPECT_EQ(Cell("nakl_vedkont", 1, "G10_1"), "4");
    EXPECT_EQ(Cell("nakl_vedkont", 2, "G7_1"), "");
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(Cell("nakl_vedkont", row, "G17s"), "12");
        EXPECT_EQ(Cell("nakl_vedkont", row, "G18_1s"), "24500");
        EXPECT_EQ(Cell("nakl_vedkont", row, "G18_2s"), "2200");
        EXPECT_EQ(Cell("nakl_vedkont", row, "G18_3s"), "26700");
    }
    EXPECT_EQ(Cell("nakl_vedkont", 2, "G29"), "9");
}

class Sheet : public ItemsTest {
protected:
    void SetUp() override {
        ItemsTest::SetUp();
        Layer(10, 0, "RUS", {{"DECLARE", "Заявление"}, {"RCODE", "2002"}, {"RNAME", "Бета"}, {"SMGS", "42"}});
        Item("nakl_plomb", -1, 10, 0, {{"KOL", 2}, {"ADMN", "БЧ"}, {"NUM", "ЗПУ 1"}});
        Item("nakl_plomb", -2, 10, 0, {{"NUM", "ЗПУ 2"}});
        Item("nakl_perevoz", -3, 10, 0,
             {{"PEREVOZS", "БЧ"},
              {"PEREVOZC", "21"},
              {"STATIONBN", "Брест"},
              {"STATIONBC", "130007"},
              {"STATIONEN", "Орша"}});
        MakeView();
        ASSERT_TRUE(ComposeItems());
    }
    bool Tick(const char* box, bool ticked) {
        QString error;
        const bool done = SetSheetFlag(ctx, QLatin1String(box), ticked, &error);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        return done;
    }
};

TEST_F(Sheet, TickingAndClearingBoxThree) {
    EXPECT_FALSE(ctx.pages.additionalSheet);
    ASSERT_TRUE(Tick("G3", true));
    EXPECT_EQ(View("G3"), "См. доп. лист.");
    DBAlias* sheet = alias("nakl_doplist");
    ASSERT_TRUE(sheet);
    ASSERT_EQ(sheet->RecordCount(), 1);
    EXPECT_EQ(Cell("nakl_doplist", 0, "HID"), "3");
    EXPECT_EQ(Cell("nakl_doplist", 0, "DOPVIEW"), "Графа 3. Заявления отправителя.\n\nЗаявление");
    EXPECT_EQ(Cell("nakl_doplist", 0, "G29"), "42");
    EXPECT_TRUE(ctx.pages.additionalSheet);
    EXPECT_EQ(SheetFlags(ctx), QStringList({"G3"}));

    ASSERT_TRUE(Tick("G3", false));
    EXPECT_EQ(View("G3"), "Заявление");
    EXPECT_EQ(sheet->RecordCount(), 0);
    EXPECT_FALSE(ctx.pages.additionalSheet);
    EXPECT_EQ(alias("nakl_prn")->DeletedRows()->RecordCount(), 1); // saving deletes the flag
}

TEST_F(Sheet, SealsAndCarriersOnTheSheet) {
    ASSERT_TRUE(Tick("G19", true));
    EXPECT_EQ(Lines("G19_1_%1", 2), QStringList({"", ""}));
    EXPECT_EQ(Lines("G19_2_%1", 2), QStringList({"См. доп. лист.", ""}));
    EXPECT_EQ(Cell("nakl_doplist", 0, "DOPTEXT"), "2 x БЧ ЗПУ 1\nЗПУ 2");

    ASSERT_TRUE(Tick("G22", true));
    EXPECT_EQ(View("G22_1_1"), "См. доп. лист.");
    EXPECT_EQ(View("G22_2_1"), "");
    EXPECT_EQ(View("G22_1_0"), "БЧ");
    EXPECT_EQ(Cell("nakl_doplist", 1, "DOPTEXT"), "БЧ 21, Брест 130007 - Орша");
}

TEST_F(Sheet, FlagsInBoxOrder) {
    ASSERT_TRUE(Tick("G22", true));
    ASSERT_TRUE(Tick("G4", true));
    EXPECT_EQ(View("G4_1"), "2002");
    EXPECT_EQ(View("G4_2"), "См. доп. лист.");
    EXPECT_EQ((QStringList{Cell("nakl_doplist", 0, "DOPGRAPHA"), Cell("nakl_doplist", 1, "DOPGRAPHA")}),
              QStringList({"G4", "G22"}));
    EXPECT_EQ(Cell("nakl_doplist", 0, "DOPTEXT"), "2002\nБета");
    EXPECT_EQ(SheetFlags(ctx), QStringList({"G4", "G22"}));
    EXPECT_EQ(SheetFlagName("CheckDOP_G4"), "DOP_G4");
}

// A note saved with the flag "DOP_G6" opens with the box on the sheet.
TEST_F(Statements, SavedFlagReopensTicked) {
    Layer(10, 0, "RUS", {{"GR_6", "Брест - Тересполь"}});
    Append(alias("nakl_prn"), {{"PARAMTP", 1}, {"NAME", "DOP_G6"}});
    MakeView();
    ASSERT_TRUE(ComposeItems());
    EXPECT_EQ(SheetFlags(ctx), QStringList({"G6"}));
    EXPECT_EQ(View("G6"), "См. доп. лист.");
    EXPECT_EQ(Cell("nakl_doplist", 0, "DOPTEXT"), "Брест - Тересполь");
    EXPECT_TRUE(ctx.pages.additionalSheet);
}

// The sheet carries every seal and carrier: what box 19 or 22 could not show is no longer lost.
TEST_F(Statements, SheetTakesOverTheLoss) {
    Layer(10, 0, "RUS");
    for (int i = 0; i < 7; ++i)
        Item("nakl_perevoz", -1 - i, 10, 0, {{"PEREVOZS", QStringLiteral("A%1").arg(i)}});
    MakeView();
    ASSERT_TRUE(ComposeItems());
    ASSERT_TRUE(ctx.losses.Of("G22"));
    QString error;
    ASSERT_TRUE(SetSheetFlag(ctx, "G22", true, &error));
    EXPECT_FALSE(ctx.losses.Of("G22"));
    EXPECT_EQ(Cell("nakl_doplist", 0, "DOPTEXT").count('\n'), 6);
}

} // namespace
} // namespace qm::test

namespace qm::test {
namespace {

// A whole note of three layers composed at once, then the same note with twelve uncoupled wagons
// and thirty cargo lines: the boxes that fit stay on the form, the rest goes to its attachment.
TEST_F(Statements, WholeNoteAndItsAttachments) {
    const char* langs[] = {"RUS", "ENG", "DEU"};
    for (int l = 0; l < 3; ++l)
        Layer(10 + l, l ? 10 : 0, langs[l], {{"SMGS", "100"}, {"LINKTYPE", 1}});
    qlonglong key = -1;
    auto item = [&](const char* suffix, Values main, Values layer) {
        const qlonglong root = key;
        for (int l = 0; l < 3; ++l)
            Item(suffix, key--, 10 + l, l ? root : 0, l ? layer : main);
        return root;
    };
    const qlonglong w1 = item("nakl_vag", {{"NWAG", "61234563"}, {"PRIORITY", 1}}, {{"PRIORITY", 1}});
    item("nakl_vag", {{"NWAG", "73910572"}, {"PRIORITY", 2}}, {{"PRIORITY", 2}});
    for (int i = 0; i < 3; ++i)
        item("nakl_gruz", {{"GNGN", QStringLiteral("Груз %1").arg(i)}, {"PLACES", 1}, {"MNET", "100"}},
             {{"GNGN", QStringLiteral("Cargo %1").arg(i)}});
    for (int i = 0; i < 4; ++i)
        item("nakl_plomb", {{"KOL", 1}, {"NUM", QStringLiteral("ЗПУ %1").arg(i)}, {"WAG", w1}}, {});
    for (int i = 0; i < 2; ++i) {
        item("nakl_mar",
             {{"TYPE", 1}, {"PRIORITY", 2 * i + 1}, {"STATIONN", QStringLiteral("Выход %1").arg(i)}},
             {{"TYPE", 1}, {"STATIONN", QStringLiteral("Exit %1").arg(i)}});
        item("nakl_mar",
             {{"TYPE", 2}, {"PRIORITY", 2 * i + 2}, {"STATIONN", QStringLiteral("Вход %1").arg(i)}},
             {{"TYPE", 2}, {"STATIONN", QStringLiteral("Entry %1").arg(i)}});
    }
    for (int i = 0; i < 3; ++i)
        item("nakl_perevoz", {{"PEREVOZS", QStringLiteral("П%1").arg(i)}},
             {{"PEREVOZS", QStringLiteral("C%1").arg(i)}});
    item("nakl_plat", {{"EXPEDITORO", "Плательщик"}}, {{"EXPEDITORO", "Payer"}});
    item("nakl_pril_doc", {{"NAME", "Счёт"}}, {});
    item("nakl_pril_doc", {{"NAME", "Сертификат"}}, {});
    MakeView();
    ASSERT_TRUE(ComposeItems());
    ComposeWagonStatement(ctx);
    EXPECT_EQ(View("G7_0"), "СЦЕП");
    EXPECT_EQ(Lines("G7_%1", 3), QStringList({"61234563", "73910572", ""}));
    EXPECT_EQ(View("G15_1").split('\n').mid(0, 4), QStringList({"Груз 0", "Cargo 0", "Cargo 0", ""}));
    EXPECT_EQ(Lines("G19_2_%1", 5), QStringList({"ЗПУ 0", "ЗПУ 1", "ЗПУ 2", "ЗПУ 3", ""}));
    EXPECT_EQ(View("G6").count('\n'), 1);
    EXPECT_EQ(View("G22_1_3"), "П2, C2, C2");
    EXPECT_EQ(View("G23"), "Плательщик, Payer, Payer");
    EXPECT_EQ(View("G24"), "Счёт\nСертификат");
    EXPECT_TRUE(ctx.losses.IsEmpty());
    EXPECT_FALSE(ctx.pages.wagonStatement || ctx.pages.cargoList || ctx.pages.containerStatement);
    EXPECT_EQ(alias("nakl_vedvag")->RecordCount(), 2);

    // Twelve uncoupled wagons and thirty cargo lines.
    nakl->SetValueAll("LINKTYPE", 0);
    for (int i = 0; i < 10; ++i)
        item("nakl_vag", {{"NWAG", QString::number(50000000 + i)}, {"PRIORITY", 3 + i}}, {});
    for (int i = 3; i < 30; ++i)
        item("nakl_gruz", {{"GNGN", QStringLiteral("Груз %1").arg(i)}, {"PLACES", 1}}, {});
    ASSERT_TRUE(ComposeItems());
    ComposeWagonStatement(ctx);
    EXPECT_TRUE(ctx.pages.wagonStatement);
    EXPECT_TRUE(ctx.pages.cargoList);
    EXPECT_EQ(View("G15_1"), "Перечень грузов прилагается.");
    EXPECT_EQ(alias("nakl_vedvag")->RecordCount(), 12);
    EXPECT_EQ(Cell("nakl_vedvag", 0, "G19_2"), "ЗПУ 0\nЗПУ 1\nЗПУ 2\nЗПУ 3");
    EXPECT_EQ(alias("nakl_vedgruz")->RecordCount(), 30);
    EXPECT_EQ(Cell("nakl_vedgruz", 29, "G17s"), "30");
    EXPECT_TRUE(ctx.losses.IsEmpty());
}

} // namespace
} // namespace qm::test
