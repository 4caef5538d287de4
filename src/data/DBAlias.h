#pragma once

#include "CellStore.h"
#include "DBField.h"
#include "FilterExpr.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

namespace qm {

class DBStreamer;

// A named dataset: the rows of a table (kind 1), a live query (kind 2) or an in-memory copy
// (kind 3), kept under an alias name in the registry of its DBStreamer. Every part of the program
// changes rows only through these operations. A row put into insert or edit state by Append or
// Edit stays pending while values are set and is posted by the next operation that moves,
// searches, filters, indexes or closes the dataset. Kinds 1 and 2 write every posted or deleted row
// to the database at once; kind 3 lives in memory.
class DBAlias : public QObject {
    Q_OBJECT
public:
    enum Kind { Table = 1, Query = 2, Memory = 3 };

    // An in-memory dataset with the given columns, not registered anywhere.
    explicit DBAlias(std::vector<FieldDef> fields, QObject* parent = nullptr);
    ~DBAlias() override;

    DBAlias(const DBAlias&) = delete;
    DBAlias& operator=(const DBAlias&) = delete;

    // --- identity
    QString Name() const { return name_; }
    QString TableName() const { return tableName_; }
    int Kind() const { return kind_; }
    DBStreamer* Streamer() const { return streamer_; }

    // --- navigation and inspection
    int First();
    int Last();
    int Next();
    int Prior();
    bool Bof() const;
    bool Eof() const;
    int RecordCount() const { return int(view_.size()); }
    int FieldCount() const { return int(fields_.size()); }
    DBField* FieldByName(const QString& name);
    DBField* FieldByIndex(int index);
    int FieldIndex(const QString& name) const; // -1 when unknown
    const std::vector<FieldDef>& Fields() const { return fields_; }
    int RecNo() const { return pos_ + 1; } // 0 when there is no current row
    bool Editing() const { return state_ != State::Browse; }
    bool Inserting() const { return state_ == State::Insert; }

    // --- changing rows
    void Append();
    void Edit();
    void Post();
    void Cancel(); // drops the pending row's changes
    void SetValue(const QString& column, const QVariant& value);
    void SetValueAll(const QString& column, const QVariant& value);
    void SetValueWhere(const QString& column, const QString& expression, const QVariant& value);
    void Delete();
    void DeleteAll();
    void AppendFrom(DBAlias* other);
    // Appends whole rows (values in the order of the columns) without moving the cursor, which
    // stands on the first row only when there was none: for filling a dataset that is shown, a
    // batch at a time, while the clerk looks at it. Values are taken as with SetValue.
    void AppendValues(std::vector<std::vector<QVariant>>& rows);
    void UpdateFrom(DBAlias* other);

    // --- finding, filtering, ordering
    // Columns separated by ";", one value per column.
    bool Locate(const QString& columns, const QVariantList& values);
    bool Locate(const QString& column, const QVariant& value) { return Locate(column, QVariantList{value}); }
    bool Search(const QString& columns, const QString& text);
    // Returns false (and keeps the filter in force before) when the expression is malformed;
    // FilterError() then says why.
    bool SetFilter(const QString& expression);
    QString Filter() const { return filterText_; }
    QString FilterError() const { return filterError_; }
    void AddIndex(const QString& name, const QString& columns);
    void SetIndex(const QString& name, int direction);
    QString IndexName() const { return activeIndex_ >= 0 ? indexes_[size_t(activeIndex_)].name : QString(); }
    bool IndexDescending() const;

    // --- structure and copies
    DBField* AddField(const QString& name, int dataType, int precision, int size);
    void RemoveField(const QString& name);
    DBAlias* CopyTo(const QString& newName, const QString& expression, const QString& columns);
    void BeginUpdate();
    void EndUpdate();
    int UpdateLock() const { return updateLock_; }

    // --- removed rows
    DBAlias* DeletedRows() const { return deletedRows_.get(); }
    bool NoDeletedRows = false;

    // --- for views over the dataset (grids, bound controls)
    QVariant ValueAt(int row, int column) const; // row: position from 0 among the rows shown
    int CurrentRow() const { return pos_; }      // -1 without rows
    bool MoveTo(int row);                        // posts the pending row first

signals:
    // Not sent between BeginUpdate and EndUpdate; EndUpdate sends Reset.
    void Reset(); // rows, order, filter or columns changed wholesale
    void RowChanged(int row);
    void RowInserted(int row);
    void RowsAppended(int first, int last); // rows put at the end of the order in use
    void RowRemoved(int row);
    void CurrentChanged(int row);

private:
    friend class DBStreamer;
    friend class DBField;

    enum class State { Browse, Insert, Edit };
    struct IndexDef {
        QString name;
        QStringList columns;
        std::vector<int> columnIndexes;
        bool descending = false;
    };

    // --- the current row and the pending one
    void PostPending();
    void PostInsert();
    void PostEdit();
    int GoToEnd(bool last);
    void ClearHits() { bofHit_ = eofHit_ = false; }
    RowId CurrentRowId() const; // the row under the cursor (kNoRow without one)
    // The value a column shows for the current row, the pending row's value where one is set.
    QVariant CurrentValue(int column) const;
    const QVariant* PendingValue(int column) const; // null when the cell is not pending
    void SetPendingValue(int column, const QVariant& value);
    int CheckedColumn(const QString& column) const;
    void SetColumnOf(const std::vector<RowId>& targets, int column, const QVariant& value);
    void CopyColumnsFrom(DBAlias* other);
    void CopyToDeleted(RowId row);
    void NotifyReset();
    void NotifyCurrent();
    bool Quiet() const { return updateLock_ > 0; }

    // --- order and filter (DBAliasOrder.cpp)
    void RebuildView(RowId* follow = nullptr); // *follow: a row to be found again after compaction
    // Rebuilds the view after a change of order, filter, columns or many rows; the cursor stays on
    // the row it was on while that row is still shown, else on the first row.
    void RebuildKeepingCurrent();
    void SortView();
    int IndexPosition(const QString& name) const;
    bool Passes(RowId row) const;
    bool Before(RowId a, RowId b) const;
    bool ViewDependsOn(int column) const;
    int PositionOf(RowId row) const;
    void PlaceRow(RowId row, int oldPos);
    const IndexDef* ActiveIndex() const;
    bool LocateOrdered(const std::vector<int>& cols, const std::vector<CellProbe>& probes, int* found) const;

    // --- writing to the database (DBAliasWrite.cpp)
    void WriteInsert(std::vector<QVariant>& values);
    void WriteUpdate(RowId row, const std::vector<QVariant>& values, const std::vector<char>& set);
    void WriteDelete(RowId row);
    bool Writable(const FieldDef& f) const;
    QString ColumnName(const FieldDef& f) const;
    void RequireDatabase() const;
    QString KeyCondition(RowId row) const;

    QString name_;
    QString tableName_;
    int kind_ = Memory;
    DBStreamer* streamer_ = nullptr;
    QString writeTable_; // the table posted rows go to (kinds 1 and 2)

    std::vector<FieldDef> fields_;
    std::vector<std::unique_ptr<DBField>> fieldObjects_;
    // Column names as callers spelled them, found once: composing a note looks the same columns up
    // thousands of times. Forgotten when a column goes (the later ones move up).
    mutable QHash<QString, int> fieldLookup_;
    CellStore store_;         // every row, in the order the rows came
    std::vector<RowId> view_; // the rows shown: those the filter lets through, in the order in use
    int pos_ = -1;
    bool atBof_ = true, atEof_ = true;
    bool bofHit_ = false, eofHit_ = false;

    State state_ = State::Browse;
    RowId editRow_ = kNoRow;
    std::vector<QVariant> pending_; // values of the pending row, where pendingSet_ says so
    std::vector<char> pendingSet_;

    QString filterText_;
    std::unique_ptr<FilterExpr> filter_;
    QString filterError_;

    std::vector<IndexDef> indexes_;
    int activeIndex_ = -1; // position in indexes_ of the order in use

    std::unique_ptr<DBAlias> deletedRows_;
    int updateLock_ = 0;
};

} // namespace qm
