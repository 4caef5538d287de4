// Composing the head boxes of a note from all its language layers into the view row.
#include "BoxTexts.h"
#include "NoteTestDb.h"
#include "SimplifiedBoxes.h"

#include <QDate>
#include <gtest/gtest.h>

namespace qm::test {
namespace {

using ComposeTest = NoteTest;

// With a single main layer (second argument 0) keyed -1, MakeView must give one view row for that
// key. The row's fields are HID first, then every NaklViewColumns entry. Each item view must exist
// empty, with two fields and an integer NAKL link.
TEST_F(ComposeTest, BuildViewDatasetsMakesTheViewRowAndTheItemViews) {
    Layer(-1, 0, "RUS");
    DBAlias* view = MakeView();
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->NoDeletedRows);
    // ASSERT rather than EXPECT, so that View() below never reads from a missing row.
    ASSERT_EQ(view->RecordCount(), 1);
    EXPECT_EQ(View("HID"), "-1");
    // The single extra field is the HID key in front of the composed columns.
    EXPECT_EQ(view->FieldCount(), 1 + NaklViewColumns().size());
    EXPECT_EQ(view->Fields()[0].name, "HID");
    // G28 is a sized text column and G64 a memo, so long box texts of either kind must fit in the
    // row.
    EXPECT_EQ(view->FieldByName("G28")->Def().size, 4000);
    EXPECT_TRUE(view->FieldByName("G64")->Def().memo);
    EXPECT_TRUE(view->FieldByName("G12_8") && view->FieldByName("G19_2_7") && view->FieldByName("G22_5_6"));
    // A missing item view stops the test and names its suffix.
    for (const QString& suffix : ItemViewSuffixes()) {
        DBAlias* item = alias(suffix);
        ASSERT_TRUE(item) << suffix.toStdString();
        EXPECT_EQ(item->RecordCount(), 0);
        EXPECT_EQ(item->FieldCount(), 2);
        EXPECT_EQ(item->FieldByName("NAKL")->Class(), FieldClass::Integer);
        EXPECT_TRUE(item->NoDeletedRows);
    }

    // Built again (after the layer dialog) the row goes, and the next composition makes it anew.
    ASSERT_TRUE(BuildViewDatasets(db(), P));
    // The rebuild empties the dataset that the same view pointer still refers to; no row survives
    // from the earlier build.
    EXPECT_EQ(view->RecordCount(), 0);
    // Compose with no box list recreates the single row, keyed by the note again.
    EXPECT_TRUE(Compose());
    ASSERT_EQ(view->RecordCount(), 1);
    EXPECT_EQ(View("HID"), "-1");
    // Box 25 always begins with the word and a space; with no NDOG in the layer, the trailing
    // space is all that follows.
    EXPECT_EQ(View("G25"), "Договор ");
}

// One layer fills every head box from its own fields, joining parts with a space or a new line as
// each box lays them out. For example, SNAME "Alfa", SADDRIND "220004" and SADDRCITY "Минск" give
// "Alfa\n220004 Минск".
TEST_F(ComposeTest, OneLayerHeadBoxes) {
    Layer(10, 0, "RUS",
          {{"SCODE", "1001"},
           {"SNAME", "Alfa"},
           {"SADDRIND", "220004"},
           {"SADDRCITY", "Минск"},
           {"SMGSFIO", "Иванов"},
           {"STATIONOC", "130007"},
           {"STATIONON", "Брест-Центральный"},
           {"ADMON", "БЧ"},
           {"DECLARE", "Без заявлений"},
           {"PRICETXT", "100 USD"},
           {"RCODE", "2002"},
           {"RNAME", "Beta"},
           {"STATIONNC", "708507"},
           {"STATIONNN", "Достык"},
           {"ADMNN", "КЗХ"},
           {"PUT_VIGR", "путь 3"},
           {"LOADING", "1"},
           {"WDEFN", "на весах"},
           {"POGR_VES", "0,5%"},
           {"NDOG", "D-15"},
           {"RAILMARKS", "Для банка"},
           {"DATO", QDate(2024, 3, 15)},
           {"DATN", QDate(2024, 3, 20)},
           {"TAMMARKS", "Досмотрено"},
           {"SMGS", "12345"},
           {"RM", "Отметка"},
           {"G91", "Расчёт"},
           {"DOPINFO", "Доп."},
           {"MBRT", "1500.000"}});
    MakeView();
    ASSERT_TRUE(Compose());
    // Pairs of view column and expected text; G20 shows that LOADING "1" selects the carrier
    // wording.
    const std::pair<const char*, QString> expected[] = {
        {"G1_1", "1001"},
        {"G1_2", "Alfa\n220004 Минск"},
        {"G1_3", "Иванов"},
        {"G2_1", "130007"},
        {"G2_2", "Брест-Центральный БЧ"},
        {"G3", "Без заявлений\n100 USD"},
        {"G4_1", "2002"},
        {"G4_2", "Beta"},
        {"G5_1", "708507"},
        {"G5_2", "Достык КЗХ\nпуть 3"},
        {"G15_3", "Доп."}, // no containers yet: the additional information alone
        {"G18_B", ""},     // no cargo text above it
        {"G20", "перевозчик"},
        {"G21", "на весах\n0,5%"},
        {"G25", "Договор D-15\nДля банка"},
        {"G26", "15.03.2024"},
        {"G27", "20.03.2024"},
        {"G28", "Досмотрено"},
        {"G29", "12345"},
        {"G30", "Отметка"},
        {"G64", "Расчёт"},
    };
    // The column name is streamed so that a failure names its box.
    for (const auto& [column, text] : expected)
        EXPECT_EQ(View(column), text) << column;
}

// The ENG layer (parent 10) follows the RUS main layer. Its PRICETXT and NDOG are set but must not
// appear, because those boxes read them from the main layer only.
TEST_F(ComposeTest, FurtherLayersAppendWithTheirSeparators) {
    Layer(10, 0, "RUS",
          {{"SNAME", "Альфа"},
           {"SADDRCITY", "Минск"},
           {"SADDRDOM", "5"},
           {"SOKPO", "123"},
           {"SUNPN", "ИНН"},
           {"SUNP", "77"},
           {"SMGSFIO", "Иванов"},
           {"RNAME", "Бета"},
           {"RADDR", "Москва"},
           {"DECLARE", "Заявление"},
           {"PRICETXT", "100 USD"},
           {"WDEFN", "на весах"},
           {"RAILMARKS", "Инфо"},
           {"NDOG", "D-15"},
           {"TAMMARKS", "Т1"},
           {"RM", "Р1"},
           {"G91", "Г1"},
           {"DOPINFO", "Д1"},
           {"SMGS", "555"},
           {"LOADING", "4"},
           {"DATO", QDate(2024, 1, 2)}});
    // Most fields repeat the main layer's in English, so the expected texts show where each
    // further layer's line goes.
    Layer(11, 10, "ENG", {{"SNAME", "Alfa"},
                          {"SADDRCITY", "Minsk"},
                          {"SADDRDOM", "5"},
                          {"SOKPO", "123"},
                          {"SUNPN", "INN"},
                          {"SUNP", "77"},
                          {"SMGSFIO", "Ivanov"},
                          {"RNAME", "Beta"},
                          {"DECLARE", "Statement"},
                          {"PRICETXT", "not used"},
                          {"WDEFN", "scales"},
                          {"RAILMARKS", "Info"},
                          {"NDOG", "not used"},
                          {"TAMMARKS", "T2"},
                          {"RM", "R2"},
                          {"G91", "G2"},
                          {"DOPINFO", "D2"},
                          {"SMGS", "999"},
                          {"LOADING", "1"},
                          {"DATO", QDate(2030, 1, 1)}});
    MakeView();
    ASSERT_TRUE(Compose());
    // A further layer labels its numbers in Latin letters, never with the Russian "ОКПО".
    EXPECT_EQ(View("G1_2"), "Альфа, Минск 5, ОКПО - 123, ИНН - 77\nAlfa, Minsk 5, OKPO - 123, INN - 77");
    // The further layer's signer comes in parentheses after the main layer's signer, on the same
    // line.
    EXPECT_EQ(View("G1_3"), "Иванов (Ivanov)");
    // RADDR exists only in the main layer, so only the main line gets ", Москва"; the further line
    // carries no empty part.
    EXPECT_EQ(View("G4_2"), "Бета, Москва\nBeta");
    // Main declaration, main price text, then the further declaration; the further price text "not
    // used" is left out.
    EXPECT_EQ(View("G3"), "Заявление\n100 USD\nStatement");
    EXPECT_EQ(View("G21"), "на весах\nscales");
    // Only the main layer's contract number follows the word; the further layer adds just its
    // RAILMARKS line.
    EXPECT_EQ(View("G25"), "Договор D-15\nИнфо\nInfo");
    EXPECT_EQ(View("G28"), "Т1\nT2");
    EXPECT_EQ(View("G30"), "Р1\nR2");
    EXPECT_EQ(View("G64"), "Г1\nG2");
    EXPECT_EQ(View("G15_3"), "Д1\nD2");
    // From the main layer only.
    EXPECT_EQ(View("G29"), "555");
    // LOADING "4" of the main layer gives the sender wording, and the further layer's "1" is
    // ignored.
    EXPECT_EQ(View("G20"), "отправитель");
    // The main layer's DATO is written as dd.MM.yyyy; the further layer's 2030 date is ignored.
    EXPECT_EQ(View("G26"), "02.01.2024");

    // A second run rebuilds the boxes rather than appending to them.
    ASSERT_TRUE(Compose());
    // The texts are identical after a second compose, so composing overwrites each box instead of
    // adding lines to it.
    EXPECT_EQ(View("G1_3"), "Иванов (Ivanov)");
    EXPECT_EQ(View("G3"), "Заявление\n100 USD\nStatement");
}

// The main layer has no SMGSFIO. The first further layer's signer then stands first and the next
// one goes in parentheses. Compose("G1") composes box 1 only.
TEST_F(ComposeTest, SignatureOfAFurtherLayerWithoutAMainOne) {
    Layer(10, 0, "RUS", {{"SNAME", "Альфа"}});
    Layer(11, 10, "ENG", {{"SMGSFIO", "Ivanov"}});
    Layer(12, 10, "DEU", {{"SMGSFIO", "Iwanow"}, {"SNAME", "Alfa"}});
    MakeView();
    ASSERT_TRUE(Compose("G1"));
    EXPECT_EQ(View("G1_3"), "Ivanov (Iwanow)");
    EXPECT_EQ(View("G1_2"), "Альфа\nAlfa"); // the layer without a name adds nothing
}

// Station boxes: box 2 puts the third layer on the second line after three blanks; box 5 does the
// same after five blanks from four layers on, and with two or three layers starts a line per layer.
TEST_F(ComposeTest, StationBoxesByLayerCount) {
    // One case per layer count, with the expected G2_2 and G5_2 texts.
    struct Case {
        int layers;
        QString g2, g5;
    };
    // For example, with 3 layers G2_2 is the main line, then "Brest BCh" followed by three spaces
    // and "Brest BC". G5_2 gives each of the three layers one line holding station, administration
    // and track. With 2 layers, the track stays on its own line under each station line.
    const Case cases[] = {
        {1, "Брест БЧ", "Достык КЗХ\nпуть 3"},
        {2, "Брест БЧ\nBrest BCh", "Достык КЗХ\nпуть 3\nDostyk KZH\ntrack 3"},
        {3, "Брест БЧ\nBrest BCh   Brest BC", "Достык КЗХ путь 3\nDostyk KZH track 3\nDostyk KZ track 3"},
        {4, "Брест БЧ\nBrest BCh   Brest BC   Brzesc BCz",
         "Достык КЗХ путь 3\nDostyk KZH track 3     Dostyk KZ track 3     Dostyk KZC track 3"},
    };
    const char* langs[] = {"RUS", "ENG", "DEU", "POL"};
    const char* stations[][6] = {{"Брест", "БЧ", "Достык", "КЗХ", "путь 3", ""},
                                 {"Brest", "BCh", "Dostyk", "KZH", "track 3", ""},
                                 {"Brest", "BC", "Dostyk", "KZ", "track 3", ""},
                                 {"Brzesc", "BCz", "Dostyk", "KZC", "track 3", ""}};
    for (const Case& c : cases) {
        // Each case starts from a fresh database by closing all datasets and rerunning the
        // fixture's SetUp. Without this, layers from the previous case would add to the count.
        db()->CloseAll();
        SetUp();
        for (int i = 0; i < c.layers; ++i)
            Layer(20 + i, i == 0 ? 0 : 20, langs[i],
                  {{"STATIONON", stations[i][0]},
                   {"ADMON", stations[i][1]},
                   {"STATIONNN", stations[i][2]},
                   {"ADMNN", stations[i][3]},
                   {"PUT_VIGR", stations[i][4]},
                   {"STATIONOC", "130007"}});
        MakeView();
        // Compose takes a comma-separated list of boxes and composes boxes 2 and 5 only.
        ASSERT_TRUE(Compose("G2,G5"));
        EXPECT_EQ(View("G2_2"), c.g2) << c.layers << " layers";
        EXPECT_EQ(View("G5_2"), c.g5) << c.layers << " layers";
        // The station code column holds the code alone, whatever the layer count.
        EXPECT_EQ(View("G2_1"), "130007");
    }
}

TEST_F(ComposeTest, EmptySourcesGiveEmptyBoxes) {
    Layer(10, 0, "RUS", {{"PRICETXT", "100 USD"}, {"RAILMARKS", "Для банка"}, {"LOADING", "2"}});
    MakeView();
    ASSERT_TRUE(Compose());
    EXPECT_EQ(View("G3"), "100 USD");              // the price text alone
    EXPECT_EQ(View("G25"), "Договор \nДля банка"); // no contract number
    EXPECT_EQ(View("G20"), "");                    // loaded neither by the carrier nor by the sender
    // Every box with no source field ends up empty, with no stray separators, labels or
    // parentheses.
    for (const char* column : {"G1_1", "G1_2", "G1_3", "G2_2", "G4_2", "G5_2", "G21", "G26", "G29", "G64"})
        EXPECT_EQ(View(column), "") << column;
}

// A dispatcher that records what it is asked and writes a cargo text, as the item composers will.
struct Recorder {
    // Log in call order: "box/layers" for each composer call and "sheet box" for each sheet step.
    QStringList calls;
    ComposeDispatcher dispatcher;
    // Registers a composer for every item box, but only the G15 composer writes. It edits
    // nakl_view, sets G15_1 to the cargo text and posts it.
    explicit Recorder(const QString& cargoText) {
        for (const QString& box : ComposeDispatcher::ItemBoxes())
            dispatcher.SetComposer(box, [this, box, cargoText](ComposeContext& ctx, int layers) {
                calls << box + "/" + QString::number(layers);
                if (box != QLatin1String("G15")) return;
                DBAlias* view = ctx.Alias("nakl_view");
                view->Edit();
                view->SetValue("G15_1", cargoText);
                view->Post();
            });
        // The sheet step records only the box name it is given.
        dispatcher.SetSheetStep([this](ComposeContext&, const QString& box) { calls << "sheet " + box; });
    }
};

// Two layers, so each composer must receive 2. The dispatcher gets the item composers first, in
// ItemBoxes order. The sheet steps follow for the listed head and item boxes.
TEST_F(ComposeTest, ItemBoxesAndTheSheetStepRunThroughTheDispatcher) {
    Layer(10, 0, "RUS", {{"MBRT", "1500.500"}, {"SNAME", "Альфа"}});
    Layer(11, 10, "ENG");
    MakeView();
    Recorder all("Уголь");
    ASSERT_TRUE(Compose(QString(), &all.dispatcher));
    // The full expected order; any box missing, repeated or moved fails the comparison.
    EXPECT_EQ(all.calls, QStringList({"G6/2",      "G7/2",      "G15/2",     "G15_3/2",   "G19/2",
                                      "G22/2",     "G23/2",     "G24/2",     "sheet G1",  "sheet G3",
                                      "sheet G4",  "sheet G6",  "sheet G19", "sheet G22", "sheet G23",
                                      "sheet G24", "sheet G25", "sheet G28", "sheet G30", "sheet G64"}));
    // MBRT "1500.500" appears as "1500.5", because G15_1 now holds "Уголь".
    EXPECT_EQ(View("G18_B"), "1500.5"); // the note's gross mass under a cargo box that has text

    // "G15,G18" recomposes the cargo box and the mass under it and nothing else.
    nakl->First();
    nakl->Edit();
    nakl->SetValue("SNAME", "Гамма");
    nakl->SetValue("MBRT", "2000");
    nakl->Post();
    Recorder cargo("");
    // Only the G15 composer runs, with no sheet step. G18_B is cleared because the cargo text is
    // empty, even though MBRT is now 2000. G1_2 keeps "Альфа", because box 1 was not in the list.
    ASSERT_TRUE(Compose("G15,G18", &cargo.dispatcher));
    EXPECT_EQ(cargo.calls, QStringList({"G15/2"}));
    EXPECT_EQ(View("G18_B"), ""); // the cargo box is empty now
    EXPECT_EQ(View("G1_2"), "Альфа");
    EXPECT_EQ(View("G15_1"), "");

    Recorder seals("x");
    // "G1,G19" runs the G19 composer and the sheet steps of both boxes, and box 1 picks up the new
    // name.
    ASSERT_TRUE(Compose("G1,G19", &seals.dispatcher));
    EXPECT_EQ(seals.calls, QStringList({"G19/2", "sheet G1", "sheet G19"}));
    EXPECT_EQ(View("G1_2"), "Гамма");

    // "G0" (train and application number) is not a box: nothing is composed.
    Recorder none("y");
    nakl->First();
    nakl->SetValue("SNAME", "Дельта");
    // Compose still succeeds, but neither a composer nor a sheet step runs, and G1_2 keeps "Гамма"
    // rather than the new "Дельта".
    ASSERT_TRUE(Compose("G0", &none.dispatcher));
    EXPECT_TRUE(none.calls.isEmpty());
    EXPECT_EQ(View("G1_2"), "Гамма");
}

// Item-box columns are first filled with "старое". With a dispatcher that has no composers,
// composing must empty all of them rather than keep stale text.
TEST_F(ComposeTest, BoxesWithoutComposerKeepTheirColumnsEmpty) {
    Layer(10, 0, "RUS", {{"DOPINFO", "Доп."}, {"MBRT", "10"}});
    DBAlias* view = MakeView();
    view->Edit();
    for (const char* column : {"G6", "G7_0", "G7_1", "G12_8", "G15_1", "G16", "G18_B", "G15_3", "G19_2_7",
                               "G22_1_0", "G22_5_6", "G23", "G24"})
        view->SetValue(column, "старое");
    view->Post();
    // A const dispatcher can be passed, so Compose only reads its composers and sheet step.
    const ComposeDispatcher none; // a dispatcher without composers
    ASSERT_TRUE(Compose(QString(), &none));
    for (const char* column : {"G6", "G7_0", "G7_1", "G12_8", "G15_1", "G16", "G18_B", "G19_2_7", "G22_1_0",
                               "G22_5_6", "G23", "G24"})
        EXPECT_EQ(View(column), "") << column;
    // G15_3 still comes out of DOPINFO, so that box gets its text without any composer.
    EXPECT_EQ(View("G15_3"), "Доп.");
}

TEST_F(ComposeTest, MissingDatasetsOrMainRowComposeNothing) {
    Layer(10, 0, "RUS", {{"SMGS", "1"}});
    MakeView();
    // With the nakl_gruz dataset closed, Compose fails. It writes no box and leaves no temporary
    // "_tmp" alias behind.
    db()->CloseAlias(P + "nakl_gruz");
    EXPECT_FALSE(Compose());
    EXPECT_EQ(View("G29"), "");
    EXPECT_FALSE(db()->FindAlias(P + "_tmp"));

    // Reopens nakl_gruz as an empty result (HID=0), so the next failure comes from the layers
    // alone.
    ASSERT_TRUE(db()->LoadQuery("SELECT * FROM NAKL_GRUZ WHERE (HID=0)", P + "nakl_gruz"));
    nakl->First();
    // No row has PARENTID 0 any more, so there is no main layer and Compose fails.
    nakl->SetValue("PARENTID", 5); // no main layer any more
    EXPECT_FALSE(Compose());
    EXPECT_EQ(View("G29"), "");
    nakl->SetValue("PARENTID", 0);
    // Restoring parent 0 makes the same data compose again.
    EXPECT_TRUE(Compose());
    EXPECT_EQ(View("G29"), "1");
    EXPECT_FALSE(db()->FindAlias(P + "_tmp")); // the copy of the rows is freed
}

// The last layer is in edit with an unposted TAMMARKS. Compose must read that typed value and
// leave the record position on the second of the two rows.
TEST_F(ComposeTest, TheRowBeingEditedIsComposedAndStaysCurrent) {
    Layer(10, 0, "RUS", {{"SMGS", "1"}});
    Layer(11, 10, "ENG", {{"TAMMARKS", "T"}});
    MakeView();
    nakl->Last();
    nakl->Edit();
    nakl->SetValue("TAMMARKS", "typed");
    ASSERT_TRUE(Compose("G28"));
    EXPECT_EQ(View("G28"), "typed");
    EXPECT_EQ(nakl->RecNo(), 2);
}

TEST_F(ComposeTest, LayerCountFromTheLayersOfTheNote) {
    Layer(10, 0, "RUS");
    Layer(11, 10, "ENG");
    Layer(12, 10, "DEU");
    // LayerCount counts every row of nakl: one main layer and two further layers.
    EXPECT_EQ(LayerCount(nakl), 3);
    ComposeContext c;
    c.streamer = db();
    c.prefix = P;
    // With only streamer and prefix set, the context finds the same three layers itself.
    EXPECT_EQ(c.Layers(), 3);
    c.layerCount = 1;
    // A layerCount set on the context takes precedence over the counted layers.
    EXPECT_EQ(c.Layers(), 1);
}

// The look of a box part: the designed one, or the note's print parameters for it.
TEST_F(ComposeTest, BoxLookFollowsThePrintParameters) {
    // Print-parameter rows are matched by exact NAME, so the DOP_G1_2 row does not affect G1_2.
    DBAlias* prn = alias("nakl_prn");
    Append(prn, {{"NAME", "DOP_G1_2"}, {"PARAMTP", 1}});
    Append(prn, {{"NAME", "G1_2"}, {"PARAMTP", 1}, {"FSIZE", 20}}); // a flag row, not parameters
    // The first parameter row for G1_2 has FSIZE 0, which keeps the designed 8-point size while
    // FBOLD still sets bold.
    Append(prn, {{"NAME", "G1_2"}, {"FSIZE", 0}, {"WIDTH", 5}, {"HEIGHT", 200}, {"FBOLD", 1}});
    Append(prn, {{"NAME", "G1_2"}, {"FSIZE", 14}}); // only the first row counts
    Append(prn,
           {{"NAME", "G3"}, {"PARAMTP", 0}, {"FSIZE", 10}, {"WIDTH", 50}, {"HEIGHT", 100}, {"FITALIC", 1}});
    ComposeContext c;
    c.streamer = db();
    c.prefix = P;

    // G1_2 must be read from the row that has no PARAMTP; the FSIZE 14 row after it is ignored.
    const BoxLook g12 = c.Look("G1_2");
    EXPECT_EQ(g12.font.pointSize(), 8);
    EXPECT_TRUE(g12.font.bold());
    EXPECT_EQ(g12.width, 53); // 10 % of 539
    EXPECT_EQ(g12.height, 176);
    const BoxLook g3 = c.Look("G3");
    EXPECT_EQ(g3.font.pointSize(), 10);
    EXPECT_TRUE(g3.font.italic());
    EXPECT_EQ(g3.width, 270);
    const BoxLook g4 = c.Look("G4_2"); // no row: as designed
    EXPECT_EQ(g4.font.family(), "Liberation Sans");
    EXPECT_EQ(g4.font.pointSize(), 8);
    EXPECT_EQ(g4.width, 539);
    EXPECT_TRUE(g4.multiLine);
    // An unknown box gives a look with an empty name and no measurer.
    EXPECT_EQ(c.Look("G0").name, "");
    EXPECT_FALSE(c.Measure("G0"));

    auto m = c.Measure("G3");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->width(), 270);
    // 67 characters at 10 points, in a width of 270, must wrap to three lines.
    EXPECT_EQ(m->lineCount(QString(67, 'x')), 3); // 10 points in half the width
}

TEST_F(ComposeTest, SimplifiedBoxesClearWhatTheyNoLongerShow) {
    Layer(10, 0, "RUS",
          {{"SNAME", "Альфа"},
           {"SADDRCITY", "Минск"},
           {"SOKPO", "1"},
           {"SUNPN", "ИНН"},
           {"SUNP", "2"},
           {"SBANKT", "Брест"},
           {"SADDR", "Минск, Ленина 1"},
           {"GR_6", "Брест"},
           {"RNAME", "Б"}});
    Layer(11, 10, "ENG", {{"SNAME", "Alfa"}, {"SADDRCITY", "Minsk"}, {"SREGION", "Minskaya"}});
    // Only the main layer's row starts box 1 or box 6 in the simplified form; box 4 does not, and
    // neither does the further layer's row.
    EXPECT_TRUE(StartsSimplified(1, ReadRow(nakl, 0)));
    EXPECT_TRUE(StartsSimplified(6, ReadRow(nakl, 0)));
    EXPECT_FALSE(StartsSimplified(4, ReadRow(nakl, 0)));
    EXPECT_FALSE(StartsSimplified(1, ReadRow(nakl, 1)));
    EXPECT_FALSE(CanSimplify(2));

    // Switching box 1 to simplified empties its structured columns in every layer's row. SNAME,
    // the SUNPN label, SADDR and the receiver stay.
    ASSERT_TRUE(ClearSwitchedBox(db(), P, 1, true));
    for (int r = 0; r < 2; ++r) {
        const RowTexts row = ReadRow(nakl, r);
        for (const QString& column : StructuredColumns(1))
            EXPECT_EQ(row.value(column), "") << column.toStdString();
        EXPECT_FALSE(row.value("SNAME").isEmpty());
    }
    EXPECT_EQ(ReadRow(nakl, 0).value("SUNPN"), "ИНН"); // the label stays
    EXPECT_EQ(ReadRow(nakl, 0).value("SADDR"), "Минск, Ленина 1");
    EXPECT_EQ(ReadRow(nakl, 0).value("RNAME"), "Б");
    // Switching back empties only the free-text SADDR.
    ASSERT_TRUE(ClearSwitchedBox(db(), P, 1, false));
    EXPECT_EQ(ReadRow(nakl, 0).value("SADDR"), "");

    // Box 6: every border station row goes, also those of the layer not shown, and saving will delete
    // them; switching back only drops the free text.
    MakeView();
    DBAlias* mar = alias("nakl_mar");
    DBAlias* marView = alias("nakl_mar_view");
    // One border-station row of the main note and one of its further layer, bound by PARENTID 100.
    Append(mar, {{"HID", 100}, {"NAKL", 10}, {"TYPE", 1}});
    Append(mar, {{"HID", 101}, {"NAKL", 11}, {"PARENTID", 100}, {"TYPE", 1}});
    Append(marView, {{"HID", 100}, {"NAKL", 10}});
    Append(marView, {{"HID", 101}, {"NAKL", 11}});
    ASSERT_TRUE(marView->SetFilter("NAKL=11"));
    // Box 6 moves both nakl_mar rows into DeletedRows, including the one hidden by the view's
    // filter. The view keeps its filter but is empty even unfiltered, and GR_6 keeps its text.
    ASSERT_TRUE(ClearSwitchedBox(db(), P, 6, true));
    EXPECT_EQ(mar->RecordCount(), 0);
    ASSERT_TRUE(mar->DeletedRows());
    EXPECT_EQ(mar->DeletedRows()->RecordCount(), 2);
    EXPECT_EQ(marView->Filter(), "NAKL=11");
    ASSERT_TRUE(marView->SetFilter(""));
    EXPECT_EQ(marView->RecordCount(), 0);
    EXPECT_EQ(ReadRow(nakl, 0).value("GR_6"), "Брест");
    // Switching back empties GR_6 only; the two deleted rows stay marked for deletion.
    ASSERT_TRUE(ClearSwitchedBox(db(), P, 6, false));
    EXPECT_EQ(ReadRow(nakl, 0).value("GR_6"), "");
    EXPECT_EQ(mar->DeletedRows()->RecordCount(), 2);
}

} // namespace
} // namespace qm::test
