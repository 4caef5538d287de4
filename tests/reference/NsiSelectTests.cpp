// The selection dialog filling an item dataset of several language layers.
#include "DBAlias.h"
#include "DataSourceModel.h"
#include "Fields.h"
#include "NsiTestDb.h"
#include "NsiWindows.h"
#include "TDBGrid.h"
#include "TNsiSelectForm.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

namespace qm {
namespace {

using test::Field;

// One border-station item in the layers RUS and ENG, with earlier values in every column.
struct Item {
    // The item dataset the form writes into: an integer HID, the three-letter layer code LANGID
    // and seven text columns the fills may touch.
    DBAlias rows{{Field("HID", FieldClass::Integer), Field("LANGID", FieldClass::Text, 3),
                  Field("STATIONC", FieldClass::Text, 10), Field("STATIONN", FieldClass::Text, 100),
                  Field("ADMC", FieldClass::Text, 10), Field("RAILC", FieldClass::Text, 10),
                  Field("ADMN", FieldClass::Text, 100), Field("RAILN", FieldClass::Text, 100),
                  Field("NAME", FieldClass::Text, 100)}};
    // Builds the RUS row with HID 0, then the ENG row with HID -1, each text column holding "old "
    // plus its column name, so any untouched value is easy to spot.
    Item() {
        int hid = 0;
        for (const char* lang : {"RUS", "ENG"}) {
            rows.Append();
            rows.SetValue("HID", hid--);
            rows.SetValue("LANGID", lang);
            for (const char* c : {"STATIONC", "STATIONN", "ADMC", "RAILC", "ADMN", "RAILN", "NAME"})
                rows.SetValue(c, QString("old ") + c);
            rows.Post();
        }
        // Leaves the cursor on the RUS row, so a test that reads HID right after filtering gets
        // the filtered row's own id.
        rows.First();
    }
    // Scans rows by index rather than by cursor, so the current row stays put; a null value reads
    // "<null>" so it differs from an empty text, and an absent layer reads "<no layer>".
    QString Value(const char* lang, const char* column) {
        for (int r = 0; r < rows.RecordCount(); ++r)
            if (rows.ValueAt(r, rows.FieldIndex("LANGID")).toString() == lang) {
                const QVariant v = rows.ValueAt(r, rows.FieldIndex(column));
                return v.isNull() ? QString("<null>") : v.toString();
            }
        return "<no layer>";
    }
    // Every value of both layers, for "nothing changed".
    QString All() {
        // Joins the display text of every cell of both rows with '|', so comparing a copy from
        // before with one from after catches any write, including a write of null.
        QStringList out;
        for (int r = 0; r < rows.RecordCount(); ++r)
            for (int c = 0; c < rows.FieldCount(); ++c)
                out << DisplayText(rows.ValueAt(r, c));
        return out.join('|');
    }
};

using SelectForm = test::NsiTest;

// Builds a station selection form over StationChoice for the given layers, with the dataset prefix
// "new1_nakl_mar"; the caller owns the form.
std::unique_ptr<TNsiSelectForm> Stations(DBStreamer* db, const QString& languages) {
    const NsiChoice c = StationChoice(languages);
    auto form = std::make_unique<TNsiSelectForm>(nullptr, c.query, c.table, c.title, "new1_nakl_mar", db);
    form->SetColumns(c.captions, c.fields, c.languages, c.languageBases, c.languageCaptions);
    return form;
}

// Each pass builds a fresh Item, because the first pass overwrites its values.
TEST_F(SelectForm, DirectoryWithRussianNamesOnlyFillsRussianAndClearsOrKeepsTheOthers) {
    for (const bool clearAll : {true, false}) {
        Item item;
        TNsiSelectForm form(nullptr, "SELECT A.* FROM NSI_LOADING A", "NSI_LOADING", "Погрузка", "item1_",
                            db());
        form.SetColumns("Код", "CODE", "RUS;ENG", "NAME", "Наименование");
        // Although "RUS;ENG" is passed, only RUS is expected, since this directory has Russian
        // names only.
        EXPECT_EQ(form.LanguageCodes(), QStringList{"RUS"});
        ASSERT_TRUE(form.Rows()->Locate("CODE", "4"));
        form.CheckBox1->setChecked(clearAll);
        form.FillCommon(&item.rows, "ADMC", "CODE");
        form.FillLayers(&item.rows, "NAME", "NAME");
        EXPECT_EQ(item.Value("RUS", "ADMC"), "4");
        EXPECT_EQ(item.Value("ENG", "ADMC"), "4"); // codes go into every layer
        EXPECT_EQ(item.Value("RUS", "NAME"), "отправителем");
        // With CheckBox1 checked, a layer the directory has no name for is set to null; unchecked,
        // it keeps its earlier value.
        EXPECT_EQ(item.Value("ENG", "NAME"), clearAll ? "<null>" : "old NAME") << clearAll;
        // Closes the dialog before the next pass builds another one.
        form.reject();
    }
}

TEST_F(SelectForm, ClearedLanguageBoxesWriteNothingNotEvenCodes) {
    Item item;
    const QString before = item.All();
    // The delivered station with a road and an English name (the lists give neither for it).
    db()->Execute("UPDATE PNSI_STA SET RAILC='17', NAME_ENG='Smolensk' WHERE CODE='170108'");
    auto form = Stations(db(), "RUS;ENG");
    EXPECT_EQ(form->LanguageCodes(), (QStringList{"RUS", "ENG"}));
    ASSERT_TRUE(form->Rows()->Locate("CODE", "170108"));
    for (QCheckBox* box : form->LanguageBoxes())
        box->setChecked(false);
    ASSERT_TRUE(form->CheckBox1->isChecked());
    FillStation(*form, &item.rows);
    EXPECT_EQ(item.All(), before);

    // With CheckBox1 cleared, a layer whose box is cleared keeps its name.
    form->CheckBox1->setChecked(false);
    form->LanguageBoxes()[0]->setChecked(true);
    FillStation(*form, &item.rows);
    EXPECT_EQ(item.Value("RUS", "STATIONN"), "Смоленск");
    EXPECT_EQ(item.Value("ENG", "STATIONN"), "old STATIONN");
    // As soon as one box is checked, the code reaches every layer again, including ENG, whose box
    // is cleared.
    EXPECT_EQ(item.Value("ENG", "STATIONC"), "170108");
    form.reset();
    // Restores the station row, because every test in the process shares one database.
    db()->Execute("UPDATE PNSI_STA SET RAILC=NULL, NAME_ENG=NULL WHERE CODE='170108'");
}

TEST_F(SelectForm, StationChoiceFillsBothLayersAndKeepsTheItemsFilterAndRow) {
    Item item;
    // Only the ENG row is left visible, so the HID recorded next is -1.
    ASSERT_TRUE(item.rows.SetFilter("LANGID='ENG'"));
    const qlonglong hid = item.rows.FieldByName("HID")->AsInteger();
    QStringList titles;
    QRect check, boxes[2];
    // Runs in place of the modal loop: it records the grid headers and the box positions, types a
    // search text, presses Return and hands back the dialog's result.
    onExec = [&](QDialog& d) {
        auto& form = dynamic_cast<TNsiSelectForm&>(d);
        const DataSourceModel* m = form.DBGrid1->DataSource();
        for (int c = 0; c < m->columnCount(); ++c)
            titles << m->headerData(c, Qt::Horizontal).toString();
        check = form.CheckBox1->geometry();
        for (int k = 0; k < 2; ++k)
            boxes[k] = form.LanguageBoxes()[k]->geometry();
        form.Edit1->setText("Брест-Ц");
        // Typing narrows the rows to the one match, which Return then chooses.
        EXPECT_EQ(form.Rows()->RecordCount(), 1);
        QTest::keyClick(form.Edit1, Qt::Key_Return);
        return form.result();
    };
    const bool chosen =
        ChooseFromNsi(nullptr, db(), "new1_nakl_mar", StationChoice("RUS;ENG"), [&](TNsiSelectForm& form) {
            // The dataset is named by the prefix followed by the table name.
            EXPECT_EQ(form.Rows()->Name(), "new1_nakl_marPNSI_STA");
            FillStation(form, &item.rows);
        });
    ASSERT_TRUE(chosen);
    EXPECT_EQ(titles.join('|'), "Администрация|Дорога|Код|Наименование (RUS)|Наименование (ENG)");
    for (int k = 0; k < 2; ++k)
        EXPECT_EQ(boxes[k], QRect(check.x() + check.width() + 5 + 55 * k, check.y(), 50, check.height()));

    // Filling must give back the item's filter, its row count and its current row unchanged.
    EXPECT_EQ(item.rows.Filter(), "LANGID='ENG'");
    EXPECT_EQ(item.rows.RecordCount(), 1);
    EXPECT_EQ(item.rows.FieldByName("HID")->AsInteger(), hid);
    // Clears the filter so Value can see both layers.
    item.rows.SetFilter(QString());
    const struct {
        const char* lang;
        const char* column;
        const char* value;
    } expected[] = {
        {"RUS", "STATIONC", "130007"},
        {"ENG", "STATIONC", "130007"},
        {"RUS", "ADMC", "21"},
        {"ENG", "RAILC", "<null>"},
        {"RUS", "STATIONN", "Брест-Центральный"},
        {"ENG", "STATIONN", "Brest-Tsentralny"},
        {"RUS", "ADMN", "БЧ"},
        {"ENG", "ADMN", "BCh"},
        {"RUS", "RAILN", "<null>"},
        {"ENG", "RAILN", "<null>"},
        {"RUS", "NAME", "old NAME"},
    };
    // RUS NAME stays "old NAME" because the station fill never writes NAME; RAILC and RAILN are
    // null because this station has no road.
    for (const auto& e : expected)
        EXPECT_EQ(item.Value(e.lang, e.column), QString(e.value)) << e.lang << e.column;
    // Both the station dataset and the linked management dataset are freed once the choice is
    // made.
    EXPECT_EQ(db()->FindAlias("new1_nakl_marPNSI_STA"), nullptr);
    EXPECT_EQ(db()->FindAlias("new1_nakl_marPNSI_MANAGEMENT"), nullptr);
}

// The inserted station has ADMC '99', which the test expects to find no management row, while road
// '17' does have one.
TEST_F(SelectForm, MissingLinkedRowWritesNull) {
    db()->Execute("INSERT INTO PNSI_STA (ADMC, RAILC, CODE, NAME_RUS, NAME_ENG) "
                  "VALUES ('99', '17', '999990', 'Нигде', 'Nowhere')");
    Item item;
    auto form = Stations(db(), "RUS;ENG");
    ASSERT_TRUE(form->Rows()->Locate("CODE", "999990"));
    form->CheckBox1->setChecked(false); // the null comes from the missing row, not from clearing
    FillStation(*form, &item.rows);
    EXPECT_EQ(item.Value("RUS", "ADMN"), "<null>");
    EXPECT_EQ(item.Value("ENG", "ADMN"), "<null>");
    EXPECT_EQ(item.Value("RUS", "RAILN"), "Московская");
    EXPECT_EQ(item.Value("ENG", "RAILN"), "Moskovskaya");
    EXPECT_EQ(item.Value("ENG", "ADMC"), "99");
    form.reset();
    db()->Execute("DELETE FROM PNSI_STA WHERE CODE='999990'");
}

TEST_F(SelectForm, KeysConfirmCancelAndSearch) {
    {
        // Esc in the text line cancels.
        auto cancelled = Stations(db(), "RUS");
        cancelled->show();
        QTest::keyClick(cancelled->Edit1, Qt::Key_Escape);
        EXPECT_FALSE(cancelled->Chosen());
        EXPECT_FALSE(cancelled->isVisible());
    }
    auto form = Stations(db(), "RUS");
    DBAlias* rows = form->Rows();
    form->show();
    form->RadioButton1->click();
    EXPECT_TRUE(form->BitBtn3->isEnabled());
    form->Edit1->setText("ск"); // many stations
    const QString first = rows->FieldByName("CODE")->AsString();
    // Ctrl+Return jumps to the next match and leaves the dialog open instead of confirming.
    QTest::keyClick(form->Edit1, Qt::Key_Return, Qt::ControlModifier); // the next match
    EXPECT_TRUE(form->isVisible());
    EXPECT_NE(rows->FieldByName("CODE")->AsString(), first);
    EXPECT_EQ(rows->RecordCount(), Count("SELECT COUNT(*) FROM PNSI_STA"));

    // Filter mode with no row left: Enter chooses nothing.
    form->RadioButton2->click();
    form->Edit1->setText("нет такой станции");
    // In filter mode, text that nothing matches leaves the dataset empty.
    EXPECT_EQ(rows->RecordCount(), 0);
    QTest::keyClick(form->Edit1, Qt::Key_Return);
    EXPECT_FALSE(form->Chosen());
    EXPECT_TRUE(form->isVisible());

    // Clearing the text brings every row back, and Return in the grid chooses the current row.
    form->Edit1->clear();
    EXPECT_EQ(rows->RecordCount(), Count("SELECT COUNT(*) FROM PNSI_STA"));
    QTest::keyClick(form->DBGrid1, Qt::Key_Return);
    EXPECT_TRUE(form->Chosen());
    EXPECT_FALSE(form->isVisible());
}

// When the table is missing there is no dataset and there are no language boxes; confirming
// chooses nothing and every fill, including the linked one, leaves the item untouched.
TEST_F(SelectForm, MissingTableOffersNothingAndFillsNothing) {
    Item item;
    const QString before = item.All();
    TNsiSelectForm form(nullptr, "SELECT A.* FROM NO_SUCH A", "NO_SUCH", "Нет", "item2_", db());
    form.SetColumns("Код", "CODE", "RUS", "NAME", "Наименование");
    EXPECT_EQ(form.Rows(), nullptr);
    EXPECT_TRUE(form.LanguageBoxes().isEmpty());
    form.Confirm();
    EXPECT_FALSE(form.Chosen());
    form.FillCommon(&item.rows, "ADMC", "CODE");
    form.FillLayers(&item.rows, "NAME", "NAME");
    form.FillLayersFromLinked(&item.rows, "ADMN", "NAME", "PNSI_MANAGEMENT", "CODE", "ADMC");
    EXPECT_EQ(item.All(), before);
}

} // namespace
} // namespace qm
