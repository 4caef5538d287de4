#include "DBAlias.h"
#include "DataSourceModel.h"
#include "Fields.h"
#include "TDBGrid.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QImage>
#include <QPixmap>
#include <QTest>
#include <gtest/gtest.h>

namespace qm {
namespace {

QString Lines(int count) {
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << QString::fromUtf8("Груз %1").arg(i);
    return lines.join('\n');
}

// A grid over an in-memory list: HID, NAME and a long text, in a fixed font.
struct GridFixture : ::testing::Test {
    DBAlias list{{test::Field("HID", FieldClass::Integer), test::Field("NAME", FieldClass::Text, 50),
                  test::Field("GRUZ", FieldClass::Text, 0, true)}};
    DataSourceModel model;
    TDBGrid grid;

    void SetUp() override {
        grid.setFont(QFont("DejaVu Sans", 9));
        model.AddColumn("NAME", QString::fromUtf8("Отправитель"), 150);
        model.AddColumn("GRUZ", QString::fromUtf8("Груз"), 250);
        grid.resize(600, 500);
        grid.show();
    }
    void Add(int hid, const QString& name, const QString& gruz) {
        list.Append();
        list.SetValue("HID", hid);
        list.SetValue("NAME", name);
        list.SetValue("GRUZ", gruz);
        list.Post();
    }
    void Attach() {
        model.SetDataSet(&list);
        grid.SetDataSource(&model);
        list.First();
    }
    QImage Paint() {
        grid.grab(); // the first paint measures the rows
        return grid.viewport()->grab().toImage();
    }
    int Text(int lines) const { return lines * grid.LineHeight(); }
    int Default() const { return grid.verticalHeader()->defaultSectionSize(); }
    QRect Cell(int row, int column) const { return grid.visualRect(model.index(row, column)); }
};

TEST_F(GridFixture, LongCargoIsCutAtMaxLinesWithTheCornerTriangle) {
    Add(1, "A", Lines(12));
    Add(2, "B", "one line");
    Attach();
    grid.SetMaxLines(5);
    QImage image = Paint();
    EXPECT_EQ(grid.rowHeight(0), Text(5) + 1);
    EXPECT_TRUE(grid.MeasureCell(0, 1).cutOff);
    EXPECT_FALSE(grid.MeasureCell(0, 0).cutOff);
    EXPECT_EQ(grid.rowHeight(1), Default());

    // The triangle sits in the bottom-right corner of the text, drawn in black.
    const QRect cell = Cell(0, 1);
    const int right = cell.left() + 2 + cell.width() - 4, base = cell.top() + Text(5) - 1;
    EXPECT_EQ(image.pixelColor(right - 5, base), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(right, base - 5), QColor(Qt::black));
    EXPECT_NE(image.pixelColor(right - 5, base - 5), QColor(Qt::black));
    // No triangle on the cell that fits.
    const QRect fits = Cell(0, 0);
    EXPECT_NE(image.pixelColor(fits.left() + fits.width() - 2, base), QColor(Qt::black));

    grid.SetMaxLines(0);
    Paint();
    EXPECT_EQ(grid.rowHeight(0), Text(12) + 1);
    EXPECT_FALSE(grid.MeasureCell(0, 1).cutOff);
}

TEST_F(GridFixture, RowHeightFollowsTheTallestCellByHidAndIsForgottenOnResize) {
    const QString words = QString::fromUtf8("Станция Брест Центральный Белорусская железная дорога");
    Add(7, words, Lines(2));
    Add(8, "x", "y");
    Attach();
    grid.setColumnWidth(0, 60); // the name wraps over more lines than the cargo
    Paint();
    const int wrapped = grid.MeasureCell(0, 0).height;
    EXPECT_GT(wrapped, Text(2));
    EXPECT_EQ(grid.rowHeight(0), wrapped + 1);
    EXPECT_EQ(grid.RowHeights().value("7"), wrapped);

    // Re-ordering keeps the height with the note, not with the grid row.
    list.AddIndex("HID", "HID");
    list.SetIndex("HID", 2);
    Paint();
    EXPECT_EQ(grid.rowHeight(1), wrapped + 1);
    EXPECT_EQ(grid.rowHeight(0), Default());

    // A wider column: the row shrinks to the cargo's two lines at the next paint.
    grid.setColumnWidth(0, 500);
    EXPECT_TRUE(grid.RowHeights().isEmpty());
    Paint();
    EXPECT_EQ(grid.rowHeight(1), Text(2) + 1);
    // Narrower again: it grows.
    grid.setColumnWidth(0, 60);
    Paint();
    EXPECT_EQ(grid.rowHeight(1), wrapped + 1);
}

TEST_F(GridFixture, HighlightColoursTheCellsHoldingTheText) {
    Add(1, QString::fromUtf8("Стройгруз"), "a");
    Add(2, QString::fromUtf8("Лесторг"), QString::fromUtf8("ГРУЗОВИК"));
    Add(3, "c", "d");
    Attach();
    list.MoveTo(2); // the selected row is the third
    const QColor infoBack(255, 255, 225), window(Qt::white);
    auto backOf = [&](const QImage& image, int row, int column) {
        const QRect r = Cell(row, column);
        return image.pixelColor(r.right() - 2, r.bottom() - 1);
    };

    QImage image = Paint();
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 2; ++column)
            EXPECT_EQ(backOf(image, row, column), window);

    grid.SetHighlight(QString::fromUtf8("груз"));
    image = Paint();
    EXPECT_TRUE(grid.CellHighlighted(0, 0));
    EXPECT_TRUE(grid.CellHighlighted(1, 1));
    EXPECT_FALSE(grid.CellHighlighted(0, 1));
    EXPECT_EQ(backOf(image, 0, 0), infoBack);
    EXPECT_EQ(backOf(image, 0, 1), window);
    EXPECT_EQ(backOf(image, 1, 0), window);
    EXPECT_EQ(backOf(image, 1, 1), infoBack);

    // The selected row: a vertical gradient, lighter at the top.
    const QRect selected = Cell(2, 1);
    const QColor top = image.pixelColor(selected.right() - 2, selected.top());
    const QColor bottom = image.pixelColor(selected.right() - 2, selected.bottom());
    EXPECT_NE(top, bottom);
    EXPECT_GT(top.lightness(), bottom.lightness());
}

TEST_F(GridFixture, TitleClickNamesTheFieldAndColumnsStayInPlace) {
    Add(1, "a", "b");
    Attach();
    QString clicked;
    QObject::connect(&grid, &TDBGrid::TitleClick, [&](int, const QString& field) { clicked = field; });
    emit grid.horizontalHeader()->sectionClicked(1);
    EXPECT_EQ(clicked, "GRUZ");
    EXPECT_FALSE(grid.horizontalHeader()->sectionsMovable());
    // A width set by the user survives a refresh of the list.
    grid.setColumnWidth(1, 321);
    list.SetFilter("HID=1");
    EXPECT_EQ(grid.columnWidth(1), 321);
    EXPECT_EQ(model.ColumnWidth(1), 321);
}

// After any jump (the dataset moved, Ctrl+End, a search that holds the grid back) the current row is
// wholly in view, though the rows around it were not measured before.
TEST_F(GridFixture, JumpsLeaveTheCurrentRowWhollyInView) {
    for (int i = 1; i <= 300; ++i)
        Add(i, QString::number(i), Lines(i % 3 == 0 ? 7 : 1 + i % 2));
    Attach();
    Paint();
    const auto inView = [&](int row) {
        QCoreApplication::processEvents();
        Paint();
        const QRect r = Cell(row, 0);
        return r.isValid() && r.top() >= 0 && r.bottom() < grid.viewport()->height();
    };
    list.Last();
    EXPECT_TRUE(inView(299)) << "the last row";
    list.MoveTo(150);
    EXPECT_TRUE(inView(150));
    grid.ForgetRowHeights();
    list.MoveTo(40);
    EXPECT_TRUE(inView(40)) << "heights forgotten";
    grid.setFocus();
    QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(list.CurrentRow(), 299);
    EXPECT_TRUE(inView(299)) << "Ctrl+End";
    QTest::keyClick(&grid, Qt::Key_Home, Qt::ControlModifier);
    // A search holds the grid back and lets it go on a row far down.
    list.BeginUpdate();
    list.First();
    ASSERT_TRUE(list.Search("NAME", "%250"));
    list.EndUpdate();
    EXPECT_EQ(list.CurrentRow(), 249);
    EXPECT_TRUE(inView(249)) << "a search hit";
}

} // namespace
} // namespace qm
