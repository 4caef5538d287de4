/*
 * Presents a dataset's rows as a read-only Qt table model and keeps a view's current row in step
 * with the dataset's. DataSourceModel keeps in rows_ the count the views were told about and turns
 * each dataset notification (reset, row changed, inserted, appended, removed, destroyed) into the
 * matching begin/end calls. Chosen columns are resolved by name into dataset positions whenever
 * the dataset or the columns change, and cell text is read through those positions. CurrentRowLink
 * joins the model's CurrentRowChanged to a selection model's current row, with busy_ keeping each
 * direction from echoing into the other.
 */
#include "DataSourceModel.h"

#include "DBAlias.h"
#include "DBField.h"

#include <QItemSelectionModel>
#include <algorithm>

namespace qm {

DataSourceModel::DataSourceModel(QObject* parent) : QAbstractTableModel(parent) {}

DataSourceModel::DataSourceModel(DBAlias* dataSet, QObject* parent) : QAbstractTableModel(parent) {
    SetDataSet(dataSet);
}

void DataSourceModel::SetDataSet(DBAlias* dataSet) {
    // Same dataset: no reset and no CurrentRowChanged is sent.
    if (dataSet == dataSet_) return;
    beginResetModel();
    // Cuts every connection from the old dataset to this model, so its notifications can no longer
    // change rows_.
    if (dataSet_) disconnect(dataSet_, nullptr, this, nullptr);
    Attach(dataSet);
    endResetModel();
    // Sent after the reset so a CurrentRowLink puts its view on the new dataset's row; -1 without
    // a dataset clears the selection.
    emit CurrentRowChanged(dataSet_ ? dataSet_->CurrentRow() : -1);
}

void DataSourceModel::Attach(DBAlias* dataSet) {
    dataSet_ = dataSet;
    if (dataSet_) {
        connect(dataSet_, &DBAlias::Reset, this, &DataSourceModel::OnReset);
        connect(dataSet_, &DBAlias::RowChanged, this, &DataSourceModel::OnRowChanged);
        connect(dataSet_, &DBAlias::RowInserted, this, &DataSourceModel::OnRowInserted);
        connect(dataSet_, &DBAlias::RowsAppended, this, &DataSourceModel::OnRowsAppended);
        connect(dataSet_, &DBAlias::RowRemoved, this, &DataSourceModel::OnRowRemoved);
        connect(dataSet_, &DBAlias::CurrentChanged, this, &DataSourceModel::CurrentRowChanged);
        // QPointer nulls dataSet_ by itself, but the views would still count rows_ rows;
        // OnDestroyed resets them to none.
        connect(dataSet_, &QObject::destroyed, this, &DataSourceModel::OnDestroyed);
    }
    // Taken inside the reset, so views read the new count at endResetModel.
    rows_ = dataSet_ ? dataSet_->RecordCount() : 0;
    ResolveFields();
}

void DataSourceModel::ResolveFields() {
    // One entry per chosen column, -1 for a name the dataset lacks; without a dataset it stays
    // empty and FieldIndex gives -1 for every chosen column.
    fieldIndex_.clear();
    hidColumn_ = -1;
    if (!dataSet_) return;
    // RowKey uses this position only when it is not negative.
    hidColumn_ = dataSet_->FieldIndex(QStringLiteral("HID"));
    for (const Column& c : columns_)
        fieldIndex_.push_back(dataSet_->FieldIndex(c.field));
}

void DataSourceModel::OnReset() {
    beginResetModel();
    rows_ = dataSet_ ? dataSet_->RecordCount() : 0;
    ResolveFields();
    endResetModel();
    emit CurrentRowChanged(dataSet_ ? dataSet_->CurrentRow() : -1);
}

void DataSourceModel::OnDestroyed() {
    // The dataset is gone (its alias was closed): show nothing.
    beginResetModel();
    dataSet_ = nullptr;
    rows_ = 0;
    ResolveFields();
    endResetModel();
    emit CurrentRowChanged(-1);
}

void DataSourceModel::OnRowChanged(int row) {
    // With no columns the range would end at column -1, so nothing is sent.
    if (row < 0 || row >= rows_ || columnCount() == 0) return;
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void DataSourceModel::OnRowInserted(int row) {
    // Keeps the announced row within 0..rows_: row 7 with rows_ 5 is announced as row 5, at the
    // end.
    row = std::clamp(row, 0, rows_);
    beginInsertRows({}, row, row);
    ++rows_;
    endInsertRows();
}

void DataSourceModel::OnRowsAppended(int first, int last) {
    // Only an append right at the end can be told as an insert: rows_ 10, first 10, last 14
    // inserts rows 10..14 and makes rows_ 15; first 12 (a gap) or last below first falls back to a
    // reset that recounts.
    if (first != rows_ || last < first) return OnReset();
    beginInsertRows({}, first, last);
    rows_ = last + 1;
    endInsertRows();
}

void DataSourceModel::OnRowRemoved(int row) {
    if (row < 0 || row >= rows_) return;
    // While views react to the removal, CurrentRowLink ignores their own move of the current index
    // and waits for the dataset's current row.
    removing_ = true;
    beginRemoveRows({}, row, row);
    --rows_;
    endRemoveRows();
    removing_ = false;
}

void DataSourceModel::SetColumns(std::vector<Column> columns) {
    beginResetModel();
    columns_ = std::move(columns);
    ResolveFields();
    endResetModel();
}

void DataSourceModel::AddColumn(const QString& field, const QString& title, int width,
                                Qt::Alignment alignment, Qt::Alignment titleAlignment) {
    const int at = int(columns_.size());
    beginInsertColumns({}, at, at);
    columns_.push_back(Column{field, title, width, alignment, titleAlignment});
    // Resolved here so fieldIndex_ stays one entry per chosen column without a full reset.
    fieldIndex_.push_back(dataSet_ ? dataSet_->FieldIndex(field) : -1);
    endInsertColumns();
}

void DataSourceModel::SetColumnWidth(int column, int width) {
    // Only stored; no signal is sent.
    if (column >= 0 && column < int(columns_.size())) columns_[column].width = width;
}

int DataSourceModel::ColumnWidth(int column) const {
    if (column >= 0 && column < int(columns_.size())) return columns_[column].width;
    // Out of range gives the Column default width.
    return 64;
}

void DataSourceModel::SetColumnTitle(int column, const QString& title) {
    if (column < 0 || column >= int(columns_.size())) return;
    columns_[column].title = title;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

QString DataSourceModel::FieldName(int column) const {
    // With chosen columns the model column goes through columns_; without any, model column and
    // dataset column are the same.
    if (!columns_.empty())
        return column >= 0 && column < int(columns_.size()) ? columns_[column].field : QString();
    if (!dataSet_ || column < 0 || column >= dataSet_->FieldCount()) return {};
    return dataSet_->Fields()[column].name;
}

int DataSourceModel::FieldIndex(int column) const {
    if (!columns_.empty()) return column >= 0 && column < int(fieldIndex_.size()) ? fieldIndex_[column] : -1;
    if (!dataSet_ || column < 0 || column >= dataSet_->FieldCount()) return -1;
    return column;
}

int DataSourceModel::ColumnOfField(const QString& field) const {
    for (int c = 0, n = columnCount(); c < n; ++c)
        if (FieldName(c).compare(field, Qt::CaseInsensitive) == 0) return c;
    return -1;
}

QString DataSourceModel::CellText(int row, int column) const {
    const int field = FieldIndex(column);
    // The row is checked against both rows_ and the dataset's count, since the two can differ
    // until a notification arrives.
    if (!dataSet_ || field < 0 || row < 0 || row >= rows_ || row >= dataSet_->RecordCount()) return {};
    // Numbers as the clerk writes them: no padding zeros, the locale's decimal separator.
    return NumberText(dataSet_->ValueAt(row, field), dataSet_->Fields()[size_t(field)].cls);
}

QString DataSourceModel::RowKey(int row) const {
    if (dataSet_ && hidColumn_ >= 0 && row >= 0 && row < dataSet_->RecordCount())
        return DisplayText(dataSet_->ValueAt(row, hidColumn_));
    // Without an HID, row 3 gives "#3".
    return QLatin1Char('#') + QString::number(row);
}

int DataSourceModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int DataSourceModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    if (!columns_.empty()) return int(columns_.size());
    return dataSet_ ? dataSet_->FieldCount() : 0;
}

QVariant DataSourceModel::data(const QModelIndex& index, int role) const {
    // Rows past rows_ give nothing, as views know only rows_ rows.
    if (!index.isValid() || index.row() >= rows_) return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return CellText(index.row(), index.column());
    case Qt::TextAlignmentRole:
        // Columns beyond the chosen ones (every dataset column shown) align left.
        if (index.column() < int(columns_.size()))
            return QVariant::fromValue(columns_[index.column()].alignment | Qt::AlignTop);
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignTop);
    default:
        return {};
    }
}

QVariant DataSourceModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Vertical) {
        // Row headers count from 1: row 0 shows "1".
        if (role == Qt::DisplayRole) return section + 1;
        return {};
    }
    if (section < 0 || section >= columnCount()) return {};
    const bool chosen = section < int(columns_.size());
    switch (role) {
    case Qt::DisplayRole:
        if (chosen && !columns_[section].title.isEmpty()) return columns_[section].title;
        return FieldName(section);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue((chosen ? columns_[section].titleAlignment : Qt::AlignLeft) |
                                   Qt::AlignVCenter);
    default:
        return {};
    }
}

Qt::ItemFlags DataSourceModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    // No ItemIsEditable: cells cannot be edited through a view.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

// --- CurrentRowLink

CurrentRowLink::CurrentRowLink(DataSourceModel* model, QItemSelectionModel* selection, QObject* parent)
    : QObject(parent), model_(model), selection_(selection) {
    // Dataset to view; the selection connection below carries view to dataset.
    connect(model, &DataSourceModel::CurrentRowChanged, this, &CurrentRowLink::OnDataSetRow);
    connect(selection, &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current, const QModelIndex&) { OnViewRow(current); });
    // Puts the view on the dataset's row at once, before any notification comes.
    Sync();
}

void CurrentRowLink::Sync() {
    if (model_ && model_->DataSet()) OnDataSetRow(model_->DataSet()->CurrentRow());
}

void CurrentRowLink::OnDataSetRow(int row) {
    // busy_ stays set while this link moves the selection, so the currentRowChanged it causes does
    // not call MoveTo back.
    if (busy_ || !model_ || !selection_) return;
    busy_ = true;
    if (row < 0 || row >= model_->rowCount() || model_->columnCount() == 0) {
        selection_->clear();
    } else {
        // Keeps the view's column: none (-1) becomes 0, and a column past the last is clamped to
        // the last.
        const int column = std::max(0, selection_->currentIndex().column());
        const QModelIndex target = model_->index(row, std::min(column, model_->columnCount() - 1));
        // Only when the index or row selection differ, so no needless currentRowChanged is sent.
        if (selection_->currentIndex() != target || !selection_->isRowSelected(row))
            selection_->setCurrentIndex(target,
                                        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    busy_ = false;
}

void CurrentRowLink::OnViewRow(const QModelIndex& current) {
    if (busy_ || !model_ || !current.isValid() || model_->Removing()) return;
    DBAlias* dataSet = model_->DataSet();
    // No move while the dataset holds updates back (UpdateLock above 0) or when it is already on
    // that row.
    if (!dataSet || dataSet->UpdateLock() > 0 || dataSet->CurrentRow() == current.row()) return;
    busy_ = true;
    dataSet->MoveTo(current.row());
    busy_ = false;
    // MoveTo may refuse or land elsewhere (a pending row that moved when posted): follow the dataset.
    if (dataSet->CurrentRow() != current.row()) OnDataSetRow(dataSet->CurrentRow());
}

bool DataSourceModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                                    int role) {
    // Only horizontal titles, set by display or edit role, can change.
    if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::EditRole)) return false;
    if (section < 0 || section >= columnCount()) return false;
    SetColumnTitle(section, value.toString());
    return true;
}

} // namespace qm
