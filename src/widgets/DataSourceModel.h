#pragma once

#include "DBAlias.h"
#include <QAbstractTableModel>
#include <QPointer>
#include <QString>
#include <vector>

class QItemSelectionModel;

namespace qm {

// DBAlias: the named dataset shown.

// The data source of a named dataset: a read-only table model over the rows the dataset shows (its
// filter and order), with the columns a window chooses by name. It follows the dataset's
// notifications, which the dataset holds back between BeginUpdate and EndUpdate.
class DataSourceModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Column {
        QString field;                                // the dataset's column name
        QString title;                                // empty: the field name
        int width = 64;                               // in pixels
        Qt::Alignment alignment = Qt::AlignLeft;      // of the cell text
        Qt::Alignment titleAlignment = Qt::AlignLeft; // of the title
    };

    explicit DataSourceModel(QObject* parent = nullptr);
    explicit DataSourceModel(DBAlias* dataSet, QObject* parent = nullptr);

    // Attaches the model to a dataset (none detaches it); the columns stay as they are.
    void SetDataSet(DBAlias* dataSet);
    DBAlias* DataSet() const { return dataSet_; }

    // The columns shown; without any, every column of the dataset in its own order.
    void SetColumns(std::vector<Column> columns);
    void AddColumn(const QString& field, const QString& title, int width,
                   Qt::Alignment alignment = Qt::AlignLeft, Qt::Alignment titleAlignment = Qt::AlignLeft);
    const std::vector<Column>& Columns() const { return columns_; }
    void SetColumnWidth(int column, int width);
    int ColumnWidth(int column) const;
    void SetColumnTitle(int column, const QString& title);

    QString FieldName(int column) const;           // the dataset column shown in a model column
    int FieldIndex(int column) const;              // its position in the dataset, -1 when unknown
    int ColumnOfField(const QString& field) const; // the model column showing a field, -1 when none
    QString CellText(int row, int column) const;
    // The text that tells a row apart: its HID; the row number when the dataset has no HID.
    QString RowKey(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Titles change through here too (the translation of a window sets them).
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // True while views are told of a removed row; a view's own choice of a new current row then
    // is not the dataset's (the dataset says which row took the removed one's place).
    bool Removing() const { return removing_; }

signals:
    // The dataset's current row (-1 without rows); also sent after every reset.
    void CurrentRowChanged(int row);

private:
    void Attach(DBAlias* dataSet);
    void OnReset();
    void OnRowChanged(int row);
    void OnRowInserted(int row);
    void OnRowsAppended(int first, int last);
    void OnRowRemoved(int row);
    void OnDestroyed();
    void ResolveFields();
    int ShownColumn(int column) const;

    QPointer<DBAlias> dataSet_;
    std::vector<Column> columns_;
    std::vector<int> fieldIndex_; // per shown column
    int rows_ = 0;                // the rows the views were told about
    int hidColumn_ = -1;
    bool removing_ = false;
};

// Keeps a view's current row and the dataset's current row together: the view follows the dataset,
// and choosing a row in the view moves the dataset there.
class CurrentRowLink : public QObject {
    Q_OBJECT
public:
    CurrentRowLink(DataSourceModel* model, QItemSelectionModel* selection, QObject* parent = nullptr);
    void Sync(); // puts the view on the dataset's current row

private:
    void OnDataSetRow(int row);
    void OnViewRow(const QModelIndex& current);

    QPointer<DataSourceModel> model_;
    QPointer<QItemSelectionModel> selection_;
    bool busy_ = false;
};

} // namespace qm
