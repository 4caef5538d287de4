#pragma once

// What the item list commands of the note editor share: reading cells, the temporary datasets of
// one command, the view rows of the item grids and the keys of new items.
#include "BoxTexts.h"
#include "DBAlias.h"
#include "DBField.h"
#include "DBStreamer.h"
#include "ItemTexts.h"

#include <QString>
#include <QVariant>

namespace qm::itemcmd {

inline QVariant cell(const DBAlias* a, int row, const char* column) {
    const int c = a ? a->FieldIndex(QLatin1String(column)) : -1;
    return c < 0 || row < 0 ? QVariant() : a->ValueAt(row, c);
}
inline qlonglong keyAt(const DBAlias* a, int row, const char* column = "HID") {
    return cell(a, row, column).toLongLong();
}
inline double numberAt(const DBAlias* a, int row, const char* column) {
    return cell(a, row, column).toDouble();
}

// A dataset that lives for one command: freed when the command ends, whatever the way out.
class Temporary {
public:
    Temporary(DBStreamer* db, DBAlias* alias) : db_(db), alias_(alias) {}
    ~Temporary() {
        if (db_ && alias_) db_->FreeAlias(alias_);
    }
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;
    DBAlias* get() const { return alias_; }

private:
    DBStreamer* db_;
    DBAlias* alias_;
};

// The view's filter switched off while rows of every layer are added, and its controls quiet; both
// are restored once at the end.
class ViewUnfiltered {
public:
    explicit ViewUnfiltered(DBAlias* view) : view_(view) {
        if (!view_) return;
        view_->BeginUpdate();
        filter_ = view_->Filter();
        view_->SetFilter(QString());
    }
    void Refilter() {
        if (view_ && !refiltered_) view_->SetFilter(filter_);
        refiltered_ = true;
    }
    ~ViewUnfiltered() {
        if (!view_) return;
        Refilter();
        view_->EndUpdate();
    }
    ViewUnfiltered(const ViewUnfiltered&) = delete;
    ViewUnfiltered& operator=(const ViewUnfiltered&) = delete;

private:
    DBAlias* view_;
    QString filter_;
    bool refiltered_ = false;
};

inline void setText(DBAlias* alias, const QString& column, const QString& text) {
    if (alias->FieldIndex(column) < 0) return;
    alias->SetValue(column, text.isEmpty() ? QVariant() : QVariant(text));
}

// Writes the keys and the grid texts of an item row into the pending view row.
inline void writeViewTexts(DBAlias* view, const QString& suffix, const RowTexts& row,
                           const RowTexts& entry = {}, bool keys = true) {
    if (keys)
        for (const char* key : {"HID", "NAKL", "PARENTID"})
            setText(view, QLatin1String(key), row.value(QLatin1String(key)));
    const RowTexts texts = GridTexts(suffix, row, entry);
    for (auto it = texts.constBegin(); it != texts.constEnd(); ++it)
        if (!keys || it.key() != QLatin1String("PARENTID")) setText(view, it.key(), it.value());
}

// An item dataset from the working dataset: the rows of the filter, all columns and LANGID.
inline DBAlias* itemDataset(DBAlias* working, const QString& name, const QString& filter) {
    DBAlias* item = working->CopyTo(name, filter, QString());
    if (item) item->AddField(QStringLiteral("LANGID"), FieldType::WideString, 0, 10);
    return item;
}

// The LANGID of each layer on the item's row of that layer.
inline void fillLanguages(DBAlias* item, DBAlias* nakl) {
    for (int i = 0; i < nakl->RecordCount(); ++i)
        if (item->Locate(QStringLiteral("NAKL"), keyAt(nakl, i)))
            item->SetValue(QStringLiteral("LANGID"), cell(nakl, i, "LANGID"));
}

inline void positionOnLayer(DBAlias* item, const QVariant& lang) {
    if (!item->Locate(QStringLiteral("LANGID"), lang)) item->First();
}

// The next free temporary key: below every key of the dataset and at most -1.
inline qlonglong newKey(const DBAlias* working) {
    qlonglong key = -1;
    for (int i = 0; i < working->RecordCount(); ++i)
        if (key >= keyAt(working, i)) key = keyAt(working, i) - 1;
    return key;
}

inline qlonglong rootOf(const DBAlias* view, const char* key = "HID", const char* parent = "PARENTID") {
    const int row = view->CurrentRow();
    const qlonglong p = keyAt(view, row, parent);
    return p != 0 ? p : keyAt(view, row, key);
}

inline void set(DBAlias* a, const char* column, const QVariant& value) {
    if (a->FieldIndex(QLatin1String(column)) >= 0) a->SetValue(QLatin1String(column), value);
}

// The view row of an item row whose key and parent are given.
inline RowTexts rowWithKeys(DBAlias* item, qlonglong hid, qlonglong parent) {
    RowTexts r = ReadRow(item, item->CurrentRow());
    r[QStringLiteral("HID")] = QString::number(hid);
    r[QStringLiteral("PARENTID")] = QString::number(parent);
    return r;
}

} // namespace qm::itemcmd
