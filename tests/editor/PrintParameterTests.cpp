// The boxes' print parameters: shown on the box view controls, set in the dialog, saved as the
// defaults and reset.
#include "EditorFixture.h"
#include "FormGeometry.h"
#include "TBoxView.h"
#include "TSmgsEditForm.h"
#include "TSmgsPrnParamForm.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <cmath>

using namespace qm;
using qm::test::EditorTest;

namespace {

// Reads one column of the alias's current row as text, so the caller must first move to the row it
// means, with First or Locate.
QString Value(DBAlias* alias, const char* column) {
    return alias->FieldByName(QLatin1String(column))->AsString();
}

// Gives the designed size of a part from the shared form geometry. The part must exist, because
// the result of part() is used without a check.
QSize Designed(const char* part) {
    return FormGeometry::instance().part(QLatin1String(part))->rect.size();
}

} // namespace

// A stored FSIZE of 0 shows as 8 points. A stored WIDTH of 5 percent shows as 10 percent of the
// designed width, so a part designed 300 wide is drawn 30 wide. HEIGHT 50 halves the height. The
// design size itself stays as designed.
TEST_F(EditorTest, SizeZeroShowsEightPointsAndWidthFiveTenPercent) {
    SavedNote(QStringLiteral("edit100_"), {"RUS"});
    Append(alias("nakl_prn"),
           {{"NAME", "G1_2"}, {"PARAMTP", 0}, {"FSIZE", 0}, {"FBOLD", 1}, {"WIDTH", 5}, {"HEIGHT", 50}});
    TSmgsEditForm form(nullptr, db(), P, TSmgsEditForm::Edit);
    TBoxView* box = form.BoxView("G1_2");
    EXPECT_EQ(box->BoxFont().pointSize(), 8);
    EXPECT_TRUE(box->BoxFont().bold());
    // The expected width uses 10 rather than the stored 5, and the int cast truncates. A designed
    // width of 205 gives 20.
    EXPECT_EQ(box->width(), int(Designed("G1_2").width() * 10 / 100));
    EXPECT_EQ(box->height(), int(Designed("G1_2").height() * 50 / 100));
    EXPECT_EQ(box->DesignSize(), Designed("G1_2"));
    // G4_2 has no row in nakl_prn, so it must keep both of its designed dimensions.
    EXPECT_EQ(form.BoxView("G4_2")->size(), Designed("G4_2")) << "a part without a row keeps its design";
}

// A part with no row opens the dialog with the defaults shown: size 8, margins 00.00 and width and
// height 100.00. OK then writes a new nakl_prn row for G3 and applies it to the box at once.
TEST_F(EditorTest, DialogShowsDefaultsAndOkCreatesTheRow) {
    SavedNote(QStringLiteral("edit100_"), {"RUS"});
    TSmgsEditForm form(nullptr, db(), P, TSmgsEditForm::Edit);
    TBoxView* box = form.BoxView("G3");
    TSmgsPrnParamForm dialog(&form, box, alias("nakl_prn"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Параметры печати графы G3"));
    EXPECT_EQ(dialog.Edit3->text(), "8");
    EXPECT_EQ(dialog.Edit1->text(), "00.00");
    EXPECT_EQ(dialog.Edit2->text(), "00.00");
    EXPECT_EQ(dialog.Edit4->text(), "100.00");
    EXPECT_EQ(dialog.Edit5->text(), "100.00");
    EXPECT_FALSE(dialog.CheckBox1->isChecked());
    // An empty size field is stored as the shown default, 8. "1,5" with a comma is read as 1.5.
    dialog.Edit3->setText("");
    dialog.Edit1->setText("1,5");
    dialog.Edit4->setText("50");
    dialog.CheckBox2->setChecked(true);
    dialog.BitBtn2Click();
    EXPECT_TRUE(dialog.Accepted);
    DBAlias* prn = alias("nakl_prn");
    ASSERT_EQ(prn->RecordCount(), 1);
    prn->First();
    EXPECT_EQ(Value(prn, "NAME"), "G3");
    EXPECT_EQ(Value(prn, "FSIZE"), "8");
    EXPECT_DOUBLE_EQ(prn->FieldByName("LEFT")->AsFloat(), 1.5);
    EXPECT_DOUBLE_EQ(prn->FieldByName("WIDTH")->AsFloat(), 50);
    EXPECT_EQ(Value(prn, "FITALIC"), "1");
    // WIDTH 50 is applied to the view straight away, so a designed width of 300 becomes 150.
    EXPECT_EQ(box->width(), int(Designed("G3").width() * 50 * 0.01));
    EXPECT_TRUE(box->BoxFont().italic());
}

// Each case opens a fresh dialog on G25. A value under 10 percent is refused with one warning,
// while exactly 10 is accepted. In the case 5 by 5 only the width is reported, so width is checked
// before height.
TEST_F(EditorTest, DialogRefusesSizesBelowTenPercent) {
    SavedNote(QStringLiteral("edit100_"), {"RUS"});
    TSmgsEditForm form(nullptr, db(), P, TSmgsEditForm::Edit);
    auto& prompts = test::TestPrompts::Get();
    const struct {
        const char* width;
        const char* height;
        const char* message; // empty: accepted
    } cases[] = {{"9.99", "100", "Ширина графы не должна быть меньше 10% от оригинала."},
                 {"5", "5", "Ширина графы не должна быть меньше 10% от оригинала."},
                 {"100", "9,5", "Высота графы не должна быть меньше 10% от оригинала."},
                 {"10", "10", ""}};
    // The warnings are cleared per case, so each expectation sees only that dialog's warning.
    for (const auto& c : cases) {
        prompts.Clear();
        TSmgsPrnParamForm dialog(&form, form.BoxView("G25"), alias("nakl_prn"));
        dialog.Edit4->setText(QLatin1String(c.width));
        dialog.Edit5->setText(QString::fromUtf8(c.height));
        dialog.BitBtn2Click();
        const QString message = QString::fromUtf8(c.message);
        EXPECT_EQ(dialog.Accepted, message.isEmpty()) << c.width << ' ' << c.height;
        EXPECT_EQ(prompts.warnings,
                  message.isEmpty() ? QStringList() : QStringList{"Изменение размера графы. | " + message});
    }
    // Every dialog writes to the same nakl_prn alias, and three of the four cases are refused. So
    // a count of 1 shows that a refused dialog adds no row.
    EXPECT_EQ(alias("nakl_prn")->RecordCount(), 1) << "only the accepted one is stored";
}

// Every field takes a number as a clerk writes it; anything else is refused before anything is
// stored, with a word and the field focused.
TEST_F(EditorTest, DialogRefusesAFieldThatIsNotANumber) {
    SavedNote(QStringLiteral("edit100_"), {"RUS"});
    TSmgsEditForm form(nullptr, db(), P, TSmgsEditForm::Edit);
    auto& prompts = test::TestPrompts::Get();
    // Size takes only whole numbers, so "10,5" is refused. The margin takes a signed comma decimal
    // such as "-0,25". Width accepts a space as a thousands separator, so "1 000" is 1000.
    // Trailing text such as "12abc" or "2 см" is refused.
    const struct {
        const char* field;
        const char* text;
        const char* column; // stored when accepted
        double value;       // NaN: refused
    } cases[] = {{"Edit3", "size", "FSIZE", NAN},   {"Edit3", "10,5", "FSIZE", NAN},
                 {"Edit3", "12", "FSIZE", 12},      {"Edit1", "2 см", "LEFT", NAN},
                 {"Edit1", "1.2.3", "LEFT", NAN},   {"Edit1", "-0,25", "LEFT", -0.25},
                 {"Edit4", "1 000", "WIDTH", 1000}, {"Edit5", "12abc", "HEIGHT", NAN}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.text);
        prompts.Clear();
        // The count is taken before each dialog, because earlier accepted cases may already have
        // added a G25 row.
        const int rows = alias("nakl_prn")->RecordCount();
        TSmgsPrnParamForm dialog(&form, form.BoxView("G25"), alias("nakl_prn"));
        auto* field = dialog.findChild<QLineEdit*>(c.field);
        field->setText(QString::fromUtf8(c.text));
        dialog.BitBtn2Click();
        // NaN marks a refused case. std::isnan is needed because NaN never compares equal, even to
        // itself.
        const bool refused = std::isnan(c.value);
        EXPECT_EQ(dialog.Accepted, !refused);
        EXPECT_EQ(prompts.warnings.size(), refused ? 1 : 0) << prompts.warnings.join("; ").toStdString();
        if (refused) {
            EXPECT_EQ(alias("nakl_prn")->RecordCount(), rows);
        } else {
            // Locate moves to the G25 row, because FieldByName reads the current row.
            alias("nakl_prn")->Locate("NAME", "G25");
            EXPECT_DOUBLE_EQ(alias("nakl_prn")->FieldByName(c.column)->AsFloat(), c.value);
        }
    }
}

// A right click on a box opens the print parameter dialog once, and a left click opens nothing.
// Cancelling through BitBtn3Click leaves nakl_prn empty.
TEST_F(EditorTest, RightClickOpensTheDialogCancelChangesNothing) {
    SavedNote(QStringLiteral("edit100_"), {"RUS"});
    TSmgsEditForm form(nullptr, db(), P, TSmgsEditForm::Edit);
    auto& prompts = test::TestPrompts::Get();
    int opened = 0;
    prompts.onExec = [&](QDialog& d) {
        ++opened;
        auto* dialog = qobject_cast<TSmgsPrnParamForm*>(&d);
        if (dialog) dialog->BitBtn3Click();
        return int(QDialog::Rejected);
    };
    QTest::mouseClick(form.BoxView("G22_1_0"), Qt::RightButton);
    QTest::mouseClick(form.BoxView("G21"), Qt::LeftButton);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(alias("nakl_prn")->RecordCount(), 0);
    // This is reset because the hook captures the local counter by reference, and that counter is
    // gone once the test returns.
    prompts.onExec = nullptr;
}

// Three older defaults are seeded in NSI_PRN_PARAM, and then two boxes are set to size 11. Saving
// the defaults leaves exactly the rows for G3 and G25, so the earlier three are replaced, not
// merged. The working aliases nsi_prn_param and nakl_prn_temp are closed afterwards.
TEST_F(EditorTest, DefaultsFromTwoChangedBoxesReplaceAllEarlierOnes) {
    for (const char* name : {"G1_2", "G4_2", "G29"})
        db()->Execute(QStringLiteral("INSERT INTO NSI_PRN_PARAM (NAME, PARAMTP, FSIZE) VALUES ('%1', 0, 9)")
                          .arg(QLatin1String(name)));
    SavedNote(QStringLiteral("edit100_"), {"RUS"});
    TSmgsEditForm form(nullptr, db(), P, TSmgsEditForm::Edit);
    for (const char* part : {"G3", "G25"}) {
        TSmgsPrnParamForm dialog(&form, form.BoxView(QLatin1String(part)), alias("nakl_prn"));
        dialog.Edit3->setText("11");
        dialog.BitBtn2Click();
    }
    // This PARAMTP 1 row is a sheet flag. The final count of 2 also shows that such a row is not
    // copied into the defaults.
    Append(alias("nakl_prn"), {{"NAME", "DOP_G4"}, {"PARAMTP", 1}});
    form.ToolButton4Click();
    EXPECT_EQ(Count("SELECT COUNT(*) FROM NSI_PRN_PARAM"), 2);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM NSI_PRN_PARAM WHERE NAME IN ('G3','G25') AND FSIZE=11"), 2);
    EXPECT_EQ(db()->FindAlias("nsi_prn_param"), nullptr);
    EXPECT_EQ(alias("nakl_prn_temp"), nullptr);
}

// Reset removes the size rows from the alias at once, but keeps them in DeletedRows. The database
// still holds all three rows until SaveClick. The DOP_G3 flag row, PARAMTP 1, survives. The G3 row
// has PARAMTP NULL and is removed with G1_2.
TEST_F(EditorTest, ResetDeletesTheRowsFromTheDatabaseOnlyOnSave) {
    db()->Execute("INSERT INTO NAKL_PRN_PARAM (NAKL, NAME, PARAMTP, FSIZE, WIDTH, HEIGHT) VALUES "
                  "(100, 'G1_2', 0, 12, 50, 50), (100, 'G3', NULL, 14, 100, 100), (100, 'DOP_G3', 1, NULL, "
                  "NULL, NULL)");
    Register(QStringLiteral("edit100_"));
    // The alias is reloaded by this query so that it holds the three rows inserted directly above.
    db()->CloseAlias(P + "nakl_prn");
    ASSERT_TRUE(db()->LoadQuery(
        "SELECT * FROM NAKL_PRN_PARAM WHERE (NAKL IN (100)) ORDER BY PARENTID,NAKL,HID", P + "nakl_prn"));
    Layer(100, 0, "RUS");
    View(100);
    TSmgsEditForm form(nullptr, db(), P, TSmgsEditForm::Edit);
    EXPECT_EQ(form.BoxView("G1_2")->BoxFont().pointSize(), 12);
    form.ToolButton5Click();
    DBAlias* prn = alias("nakl_prn");
    ASSERT_EQ(prn->RecordCount(), 1) << "the additional-sheet flag stays";
    EXPECT_EQ(Value(prn, "NAME"), "DOP_G3");
    ASSERT_TRUE(prn->DeletedRows());
    EXPECT_EQ(prn->DeletedRows()->RecordCount(), 2);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM NAKL_PRN_PARAM WHERE NAKL=100"), 3);
    // After the reset G1_2 falls back from 12 points to 8 and to its designed size.
    EXPECT_EQ(form.BoxView("G1_2")->BoxFont().pointSize(), 8);
    EXPECT_EQ(form.BoxView("G1_2")->size(), Designed("G1_2"));
    EXPECT_EQ(test::TestPrompts::Get().infos,
              QStringList{"Параметры печати. | Параметры печати граф сброшены!"});
    // Saving the note deletes them.
    db()->Execute("INSERT INTO NAKL (HID, PARENTID, LANGID) VALUES (100, 0, 'RUS')");
    // Only the save deletes the two removed rows in the database, taking the count from 3 to 1,
    // with DOP_G3 left.
    form.SaveClick();
    EXPECT_EQ(Count("SELECT COUNT(*) FROM NAKL_PRN_PARAM WHERE NAKL=100"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM NAKL_PRN_PARAM WHERE NAKL=100 AND NAME='DOP_G3'"), 1);
    // This removes every row this test wrote to NAKL_PRN_PARAM.
    db()->Execute("DELETE FROM NAKL_PRN_PARAM");
}

// The defaults table is renamed away while the defaults are saved, so the write fails. The clerk
// gets one warning, the old G29 default is still there afterwards, and the working alias is closed
// even so.
TEST_F(EditorTest, DefaultsThatCannotBeWrittenStayAsTheyWereAndTheClerkIsTold) {
    db()->Execute("INSERT INTO NSI_PRN_PARAM (NAME, PARAMTP, FSIZE) VALUES ('G29', 0, 9)");
    SavedNote(QStringLiteral("edit100_"), {"RUS"});
    Append(alias("nakl_prn"), {{"NAME", "G3"}, {"PARAMTP", 0}, {"FSIZE", 12}});
    TSmgsEditForm form(nullptr, db(), P, TSmgsEditForm::Edit);
    // The table is renamed rather than dropped, so the G29 row survives and can be counted after
    // the rename back.
    db()->Execute("RENAME TABLE NSI_PRN_PARAM TO NSI_PRN_PARAM_AWAY");
    form.ToolButton4Click();
    db()->Execute("RENAME TABLE NSI_PRN_PARAM_AWAY TO NSI_PRN_PARAM");
    EXPECT_EQ(test::TestPrompts::Get().warnings,
              QStringList{"Параметры печати. | Параметры печати граф сохранить не удалось."});
    EXPECT_EQ(Count("SELECT COUNT(*) FROM NSI_PRN_PARAM WHERE NAME='G29'"), 1);
    EXPECT_EQ(db()->FindAlias("nsi_prn_param"), nullptr);
}
