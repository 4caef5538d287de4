// The attachment pages of the editor: shown after a composition that moved the items to a
// statement, their grids and totals filled from the statement, the wagon statement rebuilt when its
// page is shown, and the additional-sheet check boxes.
#include "DataSourceModel.h"
#include "EditorFixture.h"
#include "FormGeometry.h"
#include "TBoxView.h"
#include "TDBGrid.h"
#include "TSmgsEditForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QScrollBar>
#include <QTabWidget>

namespace qm::test {
namespace {

// Builds note 100 with wagon and cargo rows, and reads the tab visibility, grid models and total
// labels of the attachment pages.
class StatementPageTest : public EditorTest {
protected:
    // Wagons get HIDs -1 and downward, and cargoes get -101 and downward. The two sets therefore
    // stay apart while fewer than 100 wagons are added. Wagon numbers run from 50000001, and
    // PRIORITY runs from 1 in order.
    void Note(int wagons, int cargoes, Values mainValues = {}) {
        SavedNote(QStringLiteral("ved100_"), {QStringLiteral("RUS")}, mainValues);
        for (int i = 1; i <= wagons; ++i)
            Append(alias("nakl_vag"), {{"HID", -i},
                                       {"PARENTID", 0},
                                       {"NAKL", 100},
                                       {"PRIORITY", i},
                                       {"NWAG", QString::number(50000000 + i)},
                                       {"GP", "69.000"},
                                       {"PLACES", 3},
                                       {"WEIGHT", "61000.000"}});
        for (int i = 1; i <= cargoes; ++i)
            Append(alias("nakl_gruz"), {{"HID", -100 - i},
                                        {"PARENTID", 0},
                                        {"NAKL", 100},
                                        {"GNGN", QStringLiteral("Груз %1").arg(i)},
                                        {"PLACES", 1},
                                        {"MBRT", 10}});
    }
    // Page numbers start at 1 while QTabWidget indices start at 0, so page 4 is tab 3.
    static bool Shown(TSmgsEditForm& form, int page) {
        auto* pages = form.findChild<QTabWidget*>(QStringLiteral("PageControl1"));
        return pages->isTabVisible(page - 1);
    }
    // This returns null when the grid is missing or its model is not a DataSourceModel, so callers
    // assert on the result before using it.
    static DataSourceModel* Model(TSmgsEditForm& form, const char* grid) {
        auto* g = form.findChild<TDBGrid*>(QLatin1String(grid));
        return g ? qobject_cast<DataSourceModel*>(g->model()) : nullptr;
    }
    static QString Total(TSmgsEditForm& form, const char* name) {
        auto* label = form.findChild<QLabel*>(QLatin1String(name));
        return label ? label->text() : QStringLiteral("<none>");
    }
};

// Two wagons bring up the wagon page (4) and one wagon does not. Thirty cargo lines bring up the
// cargo page (6). Pages 5 and 7 stay hidden in every case.
TEST_F(StatementPageTest, PagesFollowTheComposition) {
    const struct {
        int wagons;
        int cargoes;
        bool wagonPage;
        bool cargoPage;
    } cases[] = {{2, 0, true, false}, {1, 0, false, false}, {0, 30, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.wagons << " wagons, " << c.cargoes << " cargoes");
        Note(c.wagons, c.cargoes, {{"PLACES", 7}, {"MBRT", 1234.5}});
        TSmgsEditForm form(nullptr, db(), P, TSmgsEditForm::Edit);
        EXPECT_EQ(Shown(form, 4), c.wagonPage);
        EXPECT_EQ(Shown(form, 6), c.cargoPage);
        EXPECT_FALSE(Shown(form, 5));
        EXPECT_FALSE(Shown(form, 7));
        // With the wagons on the statement the marker runs on over the empty columns 8 to 12 and
        // stands on one line; a wagon keeps to column 7.
        TBoxView* line = form.BoxView(QStringLiteral("G7_1"));
        ASSERT_TRUE(line);
        if (c.wagonPage) {
            EXPECT_EQ(line->width(), FormGeometry::instance().runOn(QStringLiteral("G7_1")).width);
            EXPECT_EQ(line->Lines(), QStringList{QStringLiteral("Смотри прилагаемую ведомость.")});
        } else {
            EXPECT_EQ(line->width(), line->DesignSize().width());
        }
        // All 30 cargo lines reach the grid, and row 29 has PRIORITY 30, so the lines are numbered
        // from 1 in their order.
        if (c.cargoPage) {
            DataSourceModel* cargo = Model(form, "DBGrid11");
            ASSERT_TRUE(cargo);
            EXPECT_EQ(cargo->rowCount(), 30);
            EXPECT_GE(cargo->ColumnOfField(QStringLiteral("G15")), 0);
            EXPECT_EQ(cargo->CellText(29, cargo->ColumnOfField(QStringLiteral("PRIORITY"))), "30");
        }
        TearDown();
    }
}

// Sixty cargo lines scroll in the grid of the cargo list; its scroll bar covers no column.
TEST_F(StatementPageTest, ALongListScrollsWithEveryColumnInSight) {
    // The form is shown at 1260 by 700, and tab index 5, page 6, is opened. With 60 lines the
    // vertical scroll bar appears.
    Note(0, 60);
    TSmgsEditForm form(nullptr, db(), P, TSmgsEditForm::Edit);
    form.resize(1260, 700);
    form.show();
    form.findChild<QTabWidget*>(QStringLiteral("PageControl1"))->setCurrentIndex(5);
    // Layout and scroll bar visibility are settled only once pending events run, so without this
    // the checks would read sizes from before layout.
    QApplication::processEvents();
    auto* grid = form.findChild<TDBGrid*>(QStringLiteral("DBGrid11"));
    ASSERT_TRUE(grid);
    ASSERT_TRUE(grid->verticalScrollBar()->isVisible());
    // The summed column widths must fit in the viewport, which is already narrowed by the visible
    // vertical scroll bar.
    int columns = 0;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        columns += grid->columnWidth(c);
    EXPECT_LE(columns, grid->viewport()->width());
    EXPECT_FALSE(grid->horizontalScrollBar()->isVisible());
}

TEST_F(StatementPageTest, WagonStatementShowsItsRowsAndTotalsAndIsRebuiltWhenShown) {
    Note(2, 0, {{"PLACES", 7}, {"MBRT", 1234.5}, {"SMGS", QStringLiteral("12345")}});
    TSmgsEditForm form(nullptr, db(), P, TSmgsEditForm::Edit);
    DataSourceModel* wagons = Model(form, "DBGrid9");
    ASSERT_TRUE(wagons);
    EXPECT_EQ(wagons->rowCount(), 2);
    const int number = wagons->ColumnOfField(QStringLiteral("NWAG_VED"));
    ASSERT_GE(number, 0);
    EXPECT_EQ(wagons->CellText(0, number), "50000001");
    EXPECT_EQ(wagons->CellText(1, number), "50000002");
    // Masses without padding zeros, as the print shows them; the totals are the sums of the rows.
    EXPECT_EQ(wagons->CellText(0, wagons->ColumnOfField(QStringLiteral("GP"))), "69");
    EXPECT_EQ(wagons->CellText(0, wagons->ColumnOfField(QStringLiteral("WEIGHT"))), "61000");
    // 6 is the sum of the rows' 3 and 3, not the note's own PLACES of 7. Likewise 122000 is 2 ×
    // 61000. The G29 total shows the note's SMGS.
    EXPECT_EQ(Total(form, "Total4_G17s"), "6");
    EXPECT_EQ(Total(form, "Total4_G29"), "12345");
    EXPECT_EQ(Total(form, "Total4_G18s"), "122000");

    // A wagon added behind the composer's back appears once the page is shown again.
    Append(alias("nakl_vag"),
           {{"HID", -3}, {"PARENTID", 0}, {"NAKL", 100}, {"PRIORITY", 3}, {"NWAG", "50000003"}});
    auto* pages = form.findChild<QTabWidget*>(QStringLiteral("PageControl1"));
    // Showing page 4 rebuilds the wagon statement, so the model fetched earlier now holds the
    // wagon appended directly: 3 rows.
    pages->setCurrentIndex(3);
    EXPECT_EQ(wagons->rowCount(), 3);
    EXPECT_EQ(wagons->CellText(2, number), "50000003");
}

// A saved DOP_G6 flag opens ticked and shows page 7. Ticking G3 adds it to the sheet grid, which
// then holds G6 and G3, and sets the box text to the "see the sheet" marker. Unticking both
// empties the grid, hides page 7 and restores the declaration.
TEST_F(StatementPageTest, SheetCheckBoxMovesTheBoxAndTheSavedFlagTicksIt) {
    Note(0, 0, {{"DECLARE", QStringLiteral("Заявление")}});
    Append(alias("nakl_prn"), {{"PARAMTP", 1}, {"NAME", QStringLiteral("DOP_G6")}});
    TSmgsEditForm form(nullptr, db(), P, TSmgsEditForm::Edit);
    auto* g6 = form.findChild<QCheckBox*>(QStringLiteral("CheckDOP_G6"));
    auto* g3 = form.findChild<QCheckBox*>(QStringLiteral("CheckDOP_G3"));
    ASSERT_TRUE(g6 && g3);
    EXPECT_TRUE(g6->isChecked()) << "a saved flag opens ticked";
    EXPECT_FALSE(g3->isChecked());
    EXPECT_TRUE(Shown(form, 7));

    g3->click();
    DataSourceModel* sheet = Model(form, "DBGrid13");
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->rowCount(), 2);
    EXPECT_EQ(alias("nakl_view")->FieldByName(QStringLiteral("G3"))->AsString(), "См. доп. лист.");
    g3->click();
    g6->click();
    EXPECT_EQ(sheet->rowCount(), 0);
    EXPECT_FALSE(Shown(form, 7));
    EXPECT_EQ(alias("nakl_view")->FieldByName(QStringLiteral("G3"))->AsString(), "Заявление");
}

} // namespace
} // namespace qm::test
