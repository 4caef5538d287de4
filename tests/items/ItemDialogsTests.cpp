// The rules of each item dialog: masses, packets, dangerous goods, the out-of-gauge code, choices
// from the directories and the calendar, and the warnings beside wrong numbers.
#include "ItemTestDb.h"
#include "TGruzEditForm.h"
#include "TKontEditForm.h"
#include "TMarEditForm.h"
#include "TPlombEditForm.h"
#include "TSimpleItemForms.h"
#include "TVagEditForm.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>
#include <cmath>

namespace qm {
namespace {

using test::ItemTest;

// Extends the item fixture with a scripted answer for the directory selection dialogs and a way to
// press a dialog's tool buttons by object name.
class ItemDialogs : public ItemTest {
protected:
    // Answers the selection dialogs in turn: each confirms the row whose `column` has the value
    // (or cancels for an empty value); `offered` gets the number of rows each dialog offered.
    void Answer(const QString& column, const QStringList& values) {
        // Values are used front to back, one for each dialog opened. A chain such as a GNG choice
        // followed by an ETSNG choice gets the first value, then the second.
        answers_ = values;
        // Replaces the fixture's exec hook. A dialog that is not a selection form is rejected and
        // is not recorded.
        onExec = [this, column](QDialog& d) {
            auto* form = dynamic_cast<TNsiSelectForm*>(&d);
            if (!form) return int(QDialog::Rejected);
            titles << form->windowTitle();
            offered << form->Rows()->RecordCount();
            const QString value = answers_.isEmpty() ? QString() : answers_.takeFirst();
            // A value that no row holds also cancels, which leaves the item's columns as they
            // were.
            if (value.isEmpty() || !form->Rows()->Locate(column, value)) return int(QDialog::Rejected);
            form->Confirm();
            return int(QDialog::Accepted);
        };
    }
    void Click(TItemDialog& dialog, const QString& button) {
        // ASSERT inside a void helper only returns from the helper; the calling test goes on.
        auto* b = dialog.findChild<QToolButton*>(button);
        ASSERT_TRUE(b) << button.toStdString();
        b->click();
    }
    // The titles and row counts of every selection dialog opened, in order; tests clear them
    // between cases.
    QStringList titles;
    QList<int> offered;

private:
    QStringList answers_;
};

TEST_F(ItemDialogs, CargoMassesFollowEachOtherInEveryLayer) {
    // The ENG layer is shown, yet tare 50, devices 0 and net 1000 must make the gross 1050 in both
    // layers.
    TGruzEditForm dialog(nullptr, Item("NAKL_GRUZ", {"RUS", "ENG"}, "ENG"), db(), 1);
    Type(dialog, "TARA", "50");
    Type(dialog, "TOOLS", "0");
    Type(dialog, "MNET", "1000");
    for (const char* layer : {"RUS", "ENG"}) {
        EXPECT_EQ(At(dialog.Item(), layer, "MBRT").toDouble(), 1050) << layer;
        EXPECT_EQ(At(dialog.Item(), layer, "TARA").toDouble(), 50) << layer;
    }
    EXPECT_EQ(dialog.WarningText("WarnMBRT"), "");
    // Typing the gross recomputes the net: 1200 - 50 - 0 = 1150.
    Type(dialog, "MBRT", "1200");
    for (const char* layer : {"RUS", "ENG"}) {
        EXPECT_EQ(At(dialog.Item(), layer, "MNET").toDouble(), 1150) << layer;
        EXPECT_EQ(At(dialog.Item(), layer, "MBRT").toDouble(), 1200) << layer;
    }
    // A gross below packing and devices leaves a negative net: a warning, the values stay.
    Type(dialog, "MBRT", "20");
    // 20 - 50 - 0 = -30 is stored as it is, with a warning beside the gross.
    EXPECT_EQ(At(dialog.Item(), "RUS", "MNET").toDouble(), -30);
    EXPECT_FALSE(dialog.WarningText("WarnMBRT").isEmpty());
}

TEST_F(ItemDialogs, PacketsSetAndClearThePacketCode) {
    TGruzEditForm dialog(nullptr, Item("NAKL_GRUZ", {"RUS", "ENG"}, "RUS"), db(), 1);
    // A packet count of 3 fills the packing code and its name in RUS, and the count itself in
    // every layer. A count of 0 clears the code and name but stores the 0.
    Type(dialog, "PLACESP", "3");
    EXPECT_EQ(At(dialog.Item(), "RUS", "PACKINGCP"), "62");
    EXPECT_EQ(At(dialog.Item(), "RUS", "PACKINGNP"), "пакет");
    EXPECT_EQ(At(dialog.Item(), "ENG", "PLACESP"), "3");
    Type(dialog, "PLACESP", "0");
    EXPECT_EQ(At(dialog.Item(), "RUS", "PACKINGCP"), "<null>");
    EXPECT_EQ(At(dialog.Item(), "RUS", "PACKINGNP"), "<null>");
    EXPECT_EQ(At(dialog.Item(), "ENG", "PLACESP"), "0");
}

TEST_F(ItemDialogs, ClearingDangerousGoodsEmptiesTheDangerDataInEveryLayer) {
    // The row already carries the danger mark and all eight danger columns in both layers before
    // the dialog opens.
    DBAlias* item = Item("NAKL_GRUZ", {"RUS", "ENG"}, "ENG", -3);
    const char* columns[] = {"DANGERC", "DANGERN",  "OONC",     "OONN",
                             "DANGNOM", "DANGNOMD", "PACKINGG", "AVCARD"};
    for (const char* layer : {"RUS", "ENG"}) {
        Put(item, layer, "DANGSIGN", 1);
        for (const char* c : columns)
            Put(item, layer, c, "1");
    }
    TGruzEditForm dialog(nullptr, item, db(), 1);
    // The dialog reads the mark and opens with the box ticked and the danger fields enabled.
    EXPECT_TRUE(dialog.CheckBox1->isChecked());
    EXPECT_TRUE(dialog.findChild<QWidget*>("OONC")->isEnabled());
    // Unticking clears all eight columns and sets the mark to 0 in every layer. It also disables
    // those fields and both choice buttons.
    dialog.CheckBox1->click();
    for (const char* layer : {"RUS", "ENG"}) {
        EXPECT_EQ(At(item, layer, "DANGSIGN"), "0") << layer;
        for (const char* c : columns)
            EXPECT_EQ(At(item, layer, c), "<null>") << layer << " " << c;
    }
    for (const char* c : {"DANGERC", "DANGERN", "OONC", "OONN", "PACKINGG", "AVCARD", "DANGNOM", "DANGNOMD",
                          "nsiButton4", "nsiButton5"})
        EXPECT_FALSE(dialog.findChild<QWidget*>(c)->isEnabled()) << c;
    EXPECT_EQ(item->FieldByName("LANGID")->AsString(), "ENG"); // still on the shown layer
    // Ticking again sets the mark back in RUS and reopens the choice buttons.
    dialog.CheckBox1->click();
    EXPECT_EQ(At(item, "RUS", "DANGSIGN"), "1");
    EXPECT_TRUE(dialog.findChild<QWidget*>("nsiButton5")->isEnabled());
}

// The packing group belongs to dangerous cargo: closed while the box is clear, so nothing typed
// there can be taken away unseen; showing another layer changes no value.
TEST_F(ItemDialogs, ThePackingGroupOpensWithDangerousCargoAndSurvivesALayerSwitch) {
    DBAlias* item = Item("NAKL_GRUZ", {"RUS", "ENG"}, "RUS", -3);
    TGruzEditForm dialog(nullptr, item, db(), 1);
    // The packing group stays closed until the dangerous-cargo box is ticked.
    EXPECT_FALSE(dialog.findChild<QWidget*>("PACKINGG")->isEnabled());
    dialog.CheckBox1->click();
    EXPECT_TRUE(dialog.findChild<QWidget*>("PACKINGG")->isEnabled());
    Type(dialog, "PACKINGG", "II");
    // The layer switches go both ways, ENG, RUS and ENG again, and each switch must leave the
    // value intact in both layers.
    for (const char* shown : {"ENG", "RUS", "ENG"}) {
        dialog.SelectLang(shown);
        for (const char* layer : {"RUS", "ENG"})
            EXPECT_EQ(At(item, layer, "PACKINGG"), "II") << shown << " " << layer;
    }
    db()->CloseAll();

    // A cargo line that came with a packing group but no danger mark keeps it through the layers.
    DBAlias* kept = Item("NAKL_GRUZ", {"RUS", "ENG"}, "RUS", -3);
    for (const char* layer : {"RUS", "ENG"})
        Put(kept, layer, "PACKINGG", "III");
    // The box stays clear here, so the field is closed, yet switching layers must not clear the
    // group already stored.
    TGruzEditForm other(nullptr, kept, db(), 1);
    other.SelectLang("ENG");
    other.SelectLang("RUS");
    for (const char* layer : {"RUS", "ENG"})
        EXPECT_EQ(At(kept, layer, "PACKINGG"), "III") << layer;
}

// Masses and counts take a number as a clerk writes it; anything else is refused at the field with
// a word, and the value stays as it was.
TEST_F(ItemDialogs, NumberFieldsTakeNumbersAsTheClerkWritesThemAndRefuseAnythingElse) {
    TGruzEditForm dialog(nullptr, Item("NAKL_GRUZ", {"RUS", "ENG"}, "ENG"), db(), 1);
    // The cases run in order on one dialog, so each starts from what the one before left. Gross
    // "24 000,5" gives 24000.5, and with no tare the net is the same. Tare 500 makes the gross
    // 24500.5, and net 24000 gives a gross of 24500. "abc" changes nothing and raises no message.
    // "1,2,3" and "5 00" are refused with a message, and the tare stays 500. A count of "2,5" is
    // refused, "1 200" gives 1200, and Cyrillic letters in a count leave it empty with no message.
    const struct {
        const char* field;
        const char* typed;
        const char* column; // checked afterwards in every layer
        double value;       // NaN: the column stays empty
        bool warned;
    } cases[] = {
        {"MBRT", "24 000,5", "MBRT", 24000.5, false}, {"MBRT", "24 000,5", "MNET", 24000.5, false},
        {"TARA", "500", "MBRT", 24500.5, false},      {"MNET", "24000.5", "MBRT", 24500.5, false},
        {"MNET", "24 000", "MBRT", 24500, false},     {"MNET", "abc", "MNET", 24000, false},
        {"TARA", "1,2,3", "TARA", 500, true},         {"TARA", "5 00", "MBRT", 24500, true},
        {"PLACES", "2,5", "PLACES", NAN, true},       {"PLACES", "1 200", "PLACES", 1200, false},
        {"PLACESP", "три", "PLACESP", NAN, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.typed);
        // The fixture's messages are cleared so each case counts only its own.
        messages.clear();
        Type(dialog, c.field, QString::fromUtf8(c.typed));
        for (const char* layer : {"RUS", "ENG"}) {
            const QString stored = At(dialog.Item(), layer, c.column);
            if (std::isnan(c.value))
                EXPECT_EQ(stored, "<null>") << layer;
            else
                EXPECT_EQ(stored.toDouble(), c.value) << layer << " " << stored.toStdString();
        }
        // Whatever was typed, the field may show only digits, minus, space, comma and dot.
        EXPECT_FALSE(Text(dialog, c.field).contains(QRegularExpression("[^-0-9 ,.]"))) << "no letters";
        EXPECT_EQ(messages.size(), c.warned ? 1 : 0) << messages.join("; ").toStdString();
    }
}

// "Ок" with a refused number in the field keeps the dialog open.
TEST_F(ItemDialogs, OkWithAWrongNumberInTheFieldKeepsTheDialogOpen) {
    TVagEditForm dialog(nullptr, Item("NAKL_VAG", {"RUS", "ENG"}, "RUS"), db(), 1);
    dialog.show();
    dialog.activateWindow();
    // The test depends on keyboard focus, so it is skipped where the window cannot become active.
    if (!QTest::qWaitForWindowActive(&dialog)) GTEST_SKIP() << "no active window on this platform";
    auto* tara = dialog.findChild<QLineEdit*>("TARA");
    tara->setFocus();
    // "22,000,5" has two commas and is refused.
    QTest::keyClicks(tara, "22,000,5");
    dialog.BitBtn2->click(); // the field still has the focus, as with a key that presses "Ок"
    // The refusal keeps the dialog open with one message, and TARA stays empty.
    EXPECT_FALSE(dialog.Confirmed());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(At(dialog.Item(), "ENG", "TARA"), "<null>");
    messages.clear();
    // Replacing the text with a valid number lets "Ок" confirm, and 22000.5 is stored.
    tara->selectAll();
    QTest::keyClicks(tara, "22 000,5");
    dialog.BitBtn2->click();
    EXPECT_TRUE(dialog.Confirmed());
    EXPECT_EQ(At(dialog.Item(), "ENG", "TARA").toDouble(), 22000.5);
    EXPECT_TRUE(messages.isEmpty()) << messages.join("; ").toStdString();
}

// A directory row present for one test only, removed afterwards.
struct ExtraRow {
    // The constructor inserts the row and the destructor deletes it by the key condition, so the
    // row is removed even when an ASSERT ends the test early.
    DBStreamer* db;
    QString table, key;
    ExtraRow(DBStreamer* d, const QString& t, const QString& columns, const QString& values, const QString& k)
        : db(d), table(t), key(k) {
        db->Execute("INSERT INTO " + table + " (" + columns + ") VALUES (" + values + ")");
    }
    ~ExtraRow() { db->Execute("DELETE FROM " + table + " WHERE " + key); }
};

TEST_F(ItemDialogs, AGngChoiceOffersTheCorrespondingEtsngCodes) {
    // A GNG code the correspondence table does not name.
    ExtraRow lone(db(), "PNSI_CARGO_GNG", "CODE, NAME_RUS, NAME_ENG", "'99999999', 'Без пары', 'Unpaired'",
                  "CODE='99999999'");
    struct Case {
        const char* gng;
        int etsngOffered; // -1: no second choice
        const char* etsng;
    } const cases[] = {
        {"94060011", 1, "256065"}, // the correspondence table maps it to one code
        {"25140000", 2, "232234"}, // two codes, the clerk takes one
        {"99999999", 0, "<null>"}, // no correspondence: an empty choice
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gng);
        titles.clear();
        offered.clear();
        TGruzEditForm dialog(nullptr, Item("NAKL_GRUZ", {"RUS", "ENG"}, "ENG"), db(), 1);
        // The first answer picks the GNG row and the second the ETSNG row in the dialog that
        // follows.
        Answer("CODE", {c.gng, c.etsng});
        Click(dialog, "nsiButton1");
        ASSERT_EQ(titles.size(), 2);
        EXPECT_TRUE(titles[1].contains("ЕТСНГ")) << titles[1].toStdString();
        // offered[1] is the row count of the second dialog, the ETSNG one.
        EXPECT_EQ(offered[1], c.etsngOffered) << offered[0];
        for (const char* layer : {"RUS", "ENG"}) {
            EXPECT_EQ(At(dialog.Item(), layer, "GNGC"), c.gng) << layer;
            EXPECT_EQ(At(dialog.Item(), layer, "ETSNGC"), c.etsng) << layer;
        }
        // GNGN holds each layer's name in that layer's language, so RUS and ENG differ.
        EXPECT_NE(At(dialog.Item(), "RUS", "GNGN"), At(dialog.Item(), "ENG", "GNGN")); // each its language
        // The aliases are closed so the next case builds its item anew.
        db()->CloseAll();
    }
}

TEST_F(ItemDialogs, AGngRowWithAnEmptyCodeOpensNoEtsngChoice) {
    // With an empty GNG code no ETSNG dialog follows. Only one title is recorded, and the second
    // answer is never used.
    ExtraRow row(db(), "PNSI_CARGO_GNG", "CODE, NAME_RUS", "'', 'Без кода'", "NAME_RUS='Без кода'");
    TGruzEditForm dialog(nullptr, Item("NAKL_GRUZ", {"RUS"}, "RUS"), db(), 1);
    Answer("NAME_RUS", {"Без кода", "554043"});
    Click(dialog, "nsiButton1");
    EXPECT_EQ(titles.size(), 1);
    EXPECT_EQ(At(dialog.Item(), "RUS", "GNGN"), "Без кода");
    EXPECT_EQ(At(dialog.Item(), "RUS", "ETSNGC"), "<null>");
}

TEST_F(ItemDialogs, ASealStationWhoseAdministrationIsUnknownLeavesItsNameEmpty) {
    // An extra station whose administration 99 has no name in the directory.
    ExtraRow row(db(), "PNSI_STA", "ADMC, CODE, NAME_RUS, NAME_ENG", "'99', '999999', 'Нигде', 'Nowhere'",
                 "CODE='999999'");
    DBAlias* wagons = Item("NAKL_VAG", {"RUS", "ENG"}, "RUS", -1, "_vag_nsi");
    DBAlias* containers = Item("NAKL_KONT", {"RUS", "ENG"}, "RUS", -5, "_kont_nsi");
    // ADMN starts as "old" in both layers so its clearing can be seen.
    DBAlias* item = Item("NAKL_PLOMB", {"RUS", "ENG"}, "RUS");
    for (const char* layer : {"RUS", "ENG"})
        Put(item, layer, "ADMN", "old");
    TPlombEditForm dialog(nullptr, containers, wagons, item, db(), 1);
    Answer("CODE", {"999999"});
    // Choosing the station fills the code and administration in every layer. ADMN is emptied,
    // since administration 99 has no name.
    Click(dialog, "nsiButton3");
    for (const char* layer : {"RUS", "ENG"}) {
        EXPECT_EQ(At(item, layer, "STATIONC"), "999999") << layer;
        EXPECT_EQ(At(item, layer, "ADMC"), "99") << layer;
        EXPECT_EQ(At(item, layer, "ADMN"), "<null>") << layer;
    }
    EXPECT_EQ(At(item, "ENG", "STATIONN"), "Nowhere");
}

TEST_F(ItemDialogs, WagonMassesAndOutOfGaugeCode) {
    TVagEditForm dialog(nullptr, Item("NAKL_VAG", {"RUS", "ENG"}, "RUS"), db(), 1);
    // 22000 + 60000 gives a gross of 82000; then typing a gross of 90000 makes the net 90000 -
    // 22000 = 68000.
    Type(dialog, "TARA", "22000");
    Type(dialog, "WEIGHT", "60000");
    EXPECT_EQ(At(dialog.Item(), "ENG", "WEIGHTB").toDouble(), 82000);
    Type(dialog, "WEIGHTB", "90000");
    EXPECT_EQ(At(dialog.Item(), "ENG", "WEIGHT").toDouble(), 68000);

    // The typed code is spread over the four degree columns by position, one character each. A
    // leading h, H or Н is dropped, missing places become 0 and any other non-digit in a place
    // becomes 0. After a layer switch the field shows Н and the four digits, or nothing when all
    // four are 0.
    struct Case {
        const char* typed;
        const char* degrees; // down, side, up, vertical
        const char* shown;   // after a layer switch
    } const cases[] =
        {
            {"h1203", "1203", "Н1203"}, {"5", "5000", "Н5000"}, {"Н12X4", "1204", "Н1204"},
            {"0000", "0000", ""},       {"", "0000", ""},       {"H9", "9000", "Н9000"},
            {" 5", "0500", "Н0500"}, // every character counts where it stands: a side degree
        };
    for (const Case& c : cases) {
        Type(dialog, "Edit1", c.typed);
        for (const char* layer : {"RUS", "ENG"}) {
            QString degrees;
            for (const char* col : {"BULKDOWN", "BULKSIDE", "BULKUP", "BULKVERT"})
                degrees += At(dialog.Item(), layer, col);
            EXPECT_EQ(degrees, c.degrees) << c.typed << " " << layer;
        }
        dialog.SelectLang("ENG");
        // The field is read after switching to ENG, then the dialog switches back to RUS for the
        // next case.
        EXPECT_EQ(dialog.Edit1->text(), c.shown) << c.typed;
        dialog.SelectLang("RUS");
    }
}

// The wagon and the container dialogs keep their masses level the same way: the net or the tare
// typed makes the gross their sum, the gross typed makes the net the gross less the tare, and every
// layer reads the same masses.
TEST_F(ItemDialogs, WagonAndContainerMassesAddUpInEveryLayer) {
    // The steps run in order on one dialog. Tare 2200 gives a gross of 2200 with net 0, and net
    // 24500 gives a gross of 26700. Gross 30000 gives a net of 27800. Tare 3000 keeps the net and
    // gives a gross of 30800, and gross 3000 gives a net of 0.
    struct Step {
        const char* column;
        const char* typed;
        double net, tare, gross; // afterwards, in every layer
    } const steps[] = {
        {"TARA", "2200", 0, 2200, 2200},          {"WEIGHT", "24 500", 24500, 2200, 26700},
        {"WEIGHTB", "30000", 27800, 2200, 30000}, {"TARA", "3000", 27800, 3000, 30800},
        {"WEIGHTB", "3000", 0, 3000, 3000},
    };
    // The same steps run on both dialogs, so any difference between them shows up.
    const auto run = [&](TItemDialog& dialog, const char* what) {
        for (const Step& step : steps) {
            Type(dialog, step.column, step.typed);
            for (const char* layer : {"RUS", "ENG"}) {
                SCOPED_TRACE(QStringLiteral("%1: %2 %3 in %4")
                                 .arg(what, step.column, step.typed, layer)
                                 .toStdString());
                EXPECT_EQ(At(dialog.Item(), layer, "WEIGHT").toDouble(), step.net);
                EXPECT_EQ(At(dialog.Item(), layer, "TARA").toDouble(), step.tare);
                EXPECT_EQ(At(dialog.Item(), layer, "WEIGHTB").toDouble(), step.gross);
            }
        }
    };
    {
        // The wagon dialog is built in its own scope, so it is gone before the aliases are closed.
        TVagEditForm wagon(nullptr, Item("NAKL_VAG", {"RUS", "ENG"}, "RUS"), db(), 1);
        run(wagon, "wagon");
    }
    db()->CloseAll();
    DBAlias* wagons = Item("NAKL_VAG", {"RUS", "ENG"}, "RUS", -1, "_vag_nsi");
    // The container dialog needs the wagon rows, which are opened under their own alias name.
    TKontEditForm container(nullptr, wagons, Item("NAKL_KONT", {"RUS", "ENG"}, "RUS"), db(), 1);
    run(container, "container");
}

TEST_F(ItemDialogs, WrongWagonAndContainerNumbersWarnBesideTheFieldAndAreKept) {
    TVagEditForm wagon(nullptr, Item("NAKL_VAG", {"RUS", "ENG"}, "RUS"), db(), 1);
    // With seven digits the length warning shows while typing, before the field is left.
    QTest::keyClicks(wagon.findChild<QLineEdit*>("NWAG"), "6123456");
    EXPECT_EQ(wagon.WarningText("WarnNWAG"), "Номер вагона: 8 цифр (или 12).");
    // The eighth digit makes 61234564, whose control digit does not match.
    QTest::keyClicks(wagon.findChild<QLineEdit*>("NWAG"), "4");
    EXPECT_EQ(wagon.WarningText("WarnNWAG"), "Контрольная цифра номера вагона не сходится.");
    // Leaving the field stores the number despite the warning.
    wagon.Leave(wagon.findChild<QLineEdit*>("NWAG"));
    EXPECT_EQ(At(wagon.Item(), "ENG", "NWAG"), "61234564"); // a warning, never a block
    Type(wagon, "NWAG", "61234563");
    EXPECT_EQ(wagon.WarningText("WarnNWAG"), "");
    // After a layer switch the warning stays empty for a good number.
    wagon.SelectLang("ENG");
    EXPECT_EQ(wagon.WarningText("WarnNWAG"), "");
    db()->CloseAll();

    DBAlias* wagons = Item("NAKL_VAG", {"RUS"}, "RUS", -1, "_vag_nsi");
    TKontEditForm container(nullptr, wagons, Item("NAKL_KONT", {"RUS"}, "RUS"), db(), 1);
    // The container check reads the letters from PRIN and the digits from NKON together.
    Type(container, "PRIN", "CSQU");
    Type(container, "NKON", "3054384");
    EXPECT_EQ(container.WarningText("WarnNKON"), "Контрольная цифра номера контейнера не сходится.");
    Type(container, "NKON", "3054383");
    EXPECT_EQ(container.WarningText("WarnNKON"), "");
    // Warnings stand beside the fields; no message is raised.
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(ItemDialogs, ContainerMassesAndTheStatementCargoText) {
    DBAlias* wagons = Item("NAKL_VAG", {"RUS", "ENG"}, "RUS", -1, "_vag_nsi");
    TKontEditForm dialog(nullptr, wagons, Item("NAKL_KONT", {"RUS", "ENG"}, "ENG"), db(), 1);
    // 2200 + 20000 gives a gross of 22200 in both layers.
    Type(dialog, "TARA", "2200");
    Type(dialog, "WEIGHT", "20000");
    for (const char* layer : {"RUS", "ENG"})
        EXPECT_EQ(At(dialog.Item(), layer, "WEIGHTB").toDouble(), 22200);
    // The GNG choice in the ENG layer: code and Russian name, in that layer only.
    Answer("CODE", {"27139090"});
    // Only the shown ENG layer gets the code and name; RUS stays empty.
    Click(dialog, "nsiButton2");
    EXPECT_EQ(At(dialog.Item(), "ENG", "VED_CARGO"),
              "27139090 Остатки прочие от переработки нефти или нефтепродуктов для прочих целей");
    EXPECT_EQ(At(dialog.Item(), "RUS", "VED_CARGO"), "<null>");
}

TEST_F(ItemDialogs, ExitStationChoiceAndCodesStayWithTheirStation) {
    // The exit and entry rows each have an alias of their own; nsiButton4 chooses the exit
    // station.
    DBAlias* exit = Item("NAKL_MAR", {"RUS", "ENG"}, "ENG", -30, "_item1", 1);
    DBAlias* entry = Item("NAKL_MAR", {"RUS", "ENG"}, "ENG", -40, "_item2", 2);
    TMarEditForm dialog(nullptr, entry, exit, db(), 1);
    // The delivered station with a road and an English name (the lists give neither for it).
    db()->Execute("UPDATE PNSI_STA SET RAILC='17', NAME_ENG='Smolensk' WHERE CODE='170108'");
    Answer("CODE", {"170108"});
    Click(dialog, "nsiButton4");
    // The code, road and administration go to every layer of the exit row and none to the entry
    // row.
    for (const char* layer : {"RUS", "ENG"}) {
        EXPECT_EQ(At(exit, layer, "STATIONC"), "170108");
        EXPECT_EQ(At(exit, layer, "RAILC"), "17");
        EXPECT_EQ(At(exit, layer, "ADMC"), "20");
        EXPECT_EQ(At(entry, layer, "STATIONC"), "<null>");
    }
    EXPECT_EQ(At(exit, "RUS", "STATIONN"), "Смоленск");
    EXPECT_EQ(At(exit, "ENG", "STATIONN"), "Smolensk");
    EXPECT_EQ(At(exit, "RUS", "ADMN"), "РЖД");
    EXPECT_EQ(At(exit, "ENG", "ADMN"), "RZD");
    // The shown layer is still one row of each station.
    EXPECT_EQ(exit->RecordCount(), 1);
    EXPECT_EQ(entry->RecordCount(), 1);
    EXPECT_EQ(Text(dialog, "STATIONN"), "Smolensk");

    // ADMC edits the exit row and ADMC2 the entry row.
    Type(dialog, "ADMC", "21");
    for (const char* layer : {"RUS", "ENG"}) {
        EXPECT_EQ(At(exit, layer, "ADMC"), "21");
        EXPECT_EQ(At(entry, layer, "ADMC"), "<null>");
    }
    Type(dialog, "ADMC2", "27");
    EXPECT_EQ(At(entry, "RUS", "ADMC"), "27");
    EXPECT_EQ(At(exit, "RUS", "ADMC"), "21");
    dialog.SelectLang("RUS");
    EXPECT_EQ(Text(dialog, "STATIONN"), "Смоленск");
    EXPECT_EQ(Text(dialog, "ADMC2"), "27");
    // Puts the station row back as delivered for the other tests.
    db()->Execute("UPDATE PNSI_STA SET RAILC=NULL, NAME_ENG=NULL WHERE CODE='170108'");
}

TEST_F(ItemDialogs, PayerChoiceAndContractDateFromTheCalendar) {
    TPlatEditForm dialog(nullptr, Item("NAKL_PLAT", {"RUS", "ENG"}, "RUS"), db(), 1);
    // The document code is typed before the choice, to show that the choice keeps it.
    Type(dialog, "EXPEDOC", "05");
    // The first forwarder's code is taken, so the test follows whatever the delivered directory
    // holds.
    DBAlias* payers = db()->OpenQuery("SELECT CODE FROM PNSI_FORWARDER", "payers");
    ASSERT_TRUE(payers && payers->RecordCount() > 0);
    const QString code = payers->ValueAt(0, 0).toString();
    Answer("CODE", {code});
    Click(dialog, "nsiButton2");
    for (const char* layer : {"RUS", "ENG"}) {
        EXPECT_EQ(At(dialog.Item(), layer, "EXPEDITOC"), code);
        EXPECT_EQ(At(dialog.Item(), layer, "EXPEDOC"), "05");
    }
    // The payer's name column is filled from the chosen row.
    EXPECT_NE(At(dialog.Item(), "RUS", "EXPEDITORO"), "<null>");

    // Replaces the selection script with a calendar hook; any other dialog is rejected.
    onExec = [](QDialog& d) {
        auto* calendar = dynamic_cast<TCalendarDialog*>(&d);
        if (!calendar) return int(QDialog::Rejected);
        EXPECT_EQ(calendar->Date(), QDate::currentDate()); // an empty date starts today
        calendar->Calendar->setSelectedDate(QDate(2026, 3, 14));
        return int(QDialog::Accepted);
    };
    // The chosen date goes to every layer, written day first, then month, then year.
    Click(dialog, "nsiButton3");
    for (const char* layer : {"RUS", "ENG"})
        EXPECT_TRUE(At(dialog.Item(), layer, "DATDOG").startsWith("14.03.2026"))
            << At(dialog.Item(), layer, "DATDOG").toStdString();
}

TEST_F(ItemDialogs, CarrierStationChoiceStoresItsAdministrationTypedCodesSpreadAlone) {
    TPerEditForm dialog(nullptr, Item("NAKL_PEREVOZ", {"RUS", "ENG"}, "RUS"), db(), 1);
    // Choosing 130007 fills the code and administration 21 in both layers, with the names in each
    // layer's language.
    Answer("CODE", {"130007"});
    Click(dialog, "nsiButton2");
    for (const char* layer : {"RUS", "ENG"}) {
        EXPECT_EQ(At(dialog.Item(), layer, "STATIONBC"), "130007");
        EXPECT_EQ(At(dialog.Item(), layer, "ADMBC"), "21");
    }
    EXPECT_EQ(At(dialog.Item(), "RUS", "ADMBN"), "БЧ");
    EXPECT_EQ(At(dialog.Item(), "ENG", "ADMBN"), "BCh");
    // Typing a code looks the station up just as a choice does, filling the administration and the
    // name.
    Type(dialog, "STATIONBC", "708507");
    for (const char* layer : {"RUS", "ENG"}) {
        EXPECT_EQ(At(dialog.Item(), layer, "STATIONBC"), "708507");
        EXPECT_EQ(At(dialog.Item(), layer, "ADMBC"), "21");
    }
    EXPECT_EQ(At(dialog.Item(), "RUS", "STATIONBN"), "Брест-Центральный");
    // A wrong control digit in the end station code shows a warning beside that field.
    Type(dialog, "STATIONEC", "708508");
    EXPECT_EQ(dialog.WarningText("WarnSTATIONEC"), "Контрольная цифра кода станции не сходится.");
}

TEST_F(ItemDialogs, DocumentChoiceFillsTheCodeEverywhereAndEachLayersName) {
    // The item has three layers, and DEU is the one shown.
    TPrilDocEditForm dialog(nullptr, Item("NAKL_PRIL_DOC", {"RUS", "ENG", "DEU"}, "DEU"), db(), 1);
    Answer("CODE", {"315"});
    Click(dialog, "nsiButton1");
    for (const char* layer : {"RUS", "ENG", "DEU"})
        EXPECT_EQ(At(dialog.Item(), layer, "EDI_CODE"), "315");
    EXPECT_EQ(At(dialog.Item(), "RUS", "NAME"), "Контракт");
    EXPECT_EQ(At(dialog.Item(), "ENG", "NAME"), "Contract");
    EXPECT_EQ(At(dialog.Item(), "DEU", "NAME"), "Vertrag");
    // The field shows the name of the layer that is shown.
    EXPECT_EQ(Text(dialog, "NAME"), "Vertrag");
}

} // namespace
} // namespace qm
