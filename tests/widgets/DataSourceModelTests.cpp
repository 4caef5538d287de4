#include "DBAlias.h"
#include "DataSourceModel.h"
#include "Fields.h"
#include "TDBGrid.h"

#include <QAbstractItemModelTester>
#include <QItemSelectionModel>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace qm {
namespace {

std::vector<FieldDef> NoteFields() {
    return {test::Field("HID", FieldClass::Integer), test::Field("SMGS", FieldClass::Text, 20),
            test::Field("GRUZ", FieldClass::Text, 0, true)};
}

void AddRow(DBAlias& d, qlonglong hid, const QString& smgs, const QString& gruz = {}) {
    d.Append();
    d.SetValue("HID", hid);
    d.SetValue("SMGS", smgs);
    d.SetValue("GRUZ", gruz);
    d.Post();
}

QStringList Column(const DataSourceModel& m, int column) {
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r)
        out << m.data(m.index(r, column)).toString();
    return out;
}

TEST(DataSourceModel, FollowsFilterOrderAndRows) {
    DBAlias notes(NoteFields());
    DataSourceModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.AddColumn("SMGS", QString::fromUtf8("№ накладной"), 120, Qt::AlignLeft, Qt::AlignCenter);
    model.AddColumn("GRUZ", QString::fromUtf8("Груз"), 250);
    model.SetDataSet(&notes);

    AddRow(notes, 1, "300", QString::fromUtf8("Уголь"));
    AddRow(notes, 2, "100", QString::fromUtf8("Лес"));
    AddRow(notes, 3, "200");
    EXPECT_EQ(model.columnCount(), 2);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QString::fromUtf8("№ накладной"));
    EXPECT_EQ(Column(model, 0), (QStringList{"300", "100", "200"}));

    notes.AddIndex("SMGS", "SMGS");
    notes.SetIndex("SMGS", 2);
    EXPECT_EQ(Column(model, 0), (QStringList{"300", "200", "100"}));

    ASSERT_TRUE(notes.SetFilter("HID<>2"));
    EXPECT_EQ(Column(model, 0), (QStringList{"300", "200"}));

    notes.MoveTo(1);
    notes.SetValue("GRUZ", QString::fromUtf8("Руда"));
    EXPECT_EQ(model.data(model.index(1, 1)).toString(), QString::fromUtf8("Руда"));

    notes.Delete();
    EXPECT_EQ(Column(model, 0), (QStringList{"300"}));

    ASSERT_TRUE(notes.SetFilter(""));
    EXPECT_EQ(Column(model, 0), (QStringList{"300", "100"}));
}

TEST(DataSourceModel, QuietBetweenBeginAndEndUpdate) {
    DBAlias notes(NoteFields());
    AddRow(notes, 1, "1");
    DataSourceModel model(&notes);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy current(&model, &DataSourceModel::CurrentRowChanged);

    notes.BeginUpdate();
    notes.BeginUpdate();
    for (int i = 2; i <= 50; ++i)
        AddRow(notes, i, QString::number(i));
    notes.First();
    notes.SetValue("SMGS", "changed");
    notes.EndUpdate();
    EXPECT_EQ(resets.count() + inserts.count() + changes.count() + current.count(), 0);
    EXPECT_EQ(model.rowCount(), 1);

    notes.EndUpdate();
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(inserts.count(), 0);
    EXPECT_EQ(model.rowCount(), 50);
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), "changed");
    ASSERT_GE(current.count(), 1);
    EXPECT_EQ(current.last().at(0).toInt(), 0);
}

TEST(DataSourceModel, GridAndDataSetShareTheCurrentRow) {
    DBAlias notes(NoteFields());
    for (int i = 1; i <= 5; ++i)
        AddRow(notes, i, QString::number(i));
    DataSourceModel model(&notes);
    TDBGrid grid;
    grid.SetDataSource(&model);
    QItemSelectionModel* selection = grid.selectionModel();

    notes.MoveTo(3);
    EXPECT_EQ(selection->currentIndex().row(), 3);
    EXPECT_TRUE(selection->isRowSelected(3));

    // A click on a row moves the dataset.
    selection->setCurrentIndex(model.index(1, 0),
                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    EXPECT_EQ(notes.CurrentRow(), 1);

    // After re-ordering the grid stays on the dataset's row.
    notes.AddIndex("HID", "HID");
    notes.SetIndex("HID", 2);
    EXPECT_EQ(selection->currentIndex().row(), notes.CurrentRow());
    EXPECT_EQ(model.data(model.index(notes.CurrentRow(), 0)).toString(), "2");

    // A dataset that goes away leaves an empty grid.
    auto* gone = new DBAlias(NoteFields());
    AddRow(*gone, 1, "1");
    model.SetDataSet(gone);
    EXPECT_EQ(model.rowCount(), 1);
    delete gone;
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.DataSet(), nullptr);
}

} // namespace
} // namespace qm
