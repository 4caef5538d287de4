#include "ComposeSupport.h"

#include "DBStreamer.h"

#include <algorithm>

namespace qm {

std::vector<RowTexts> ReadRows(const DBAlias* alias) {
    std::vector<RowTexts> rows;
    if (!alias) return rows;
    rows.reserve(size_t(alias->RecordCount()));
    for (int r = 0; r < alias->RecordCount(); ++r)
        rows.push_back(ReadRow(alias, r));
    return rows;
}

qlonglong KeyOf(const RowTexts& row, const char* column) {
    return IntOf(row.value(QLatin1String(column)));
}

std::vector<int> MainRows(const std::vector<RowTexts>& rows) {
    std::vector<int> out;
    for (int i = 0; i < int(rows.size()); ++i)
        if (IsMainRow(rows[size_t(i)])) out.push_back(i);
    return out;
}

std::vector<int> ChildRows(const std::vector<RowTexts>& rows, qlonglong mainKey) {
    std::vector<int> out;
    if (mainKey == 0) return out;
    for (int i = 0; i < int(rows.size()); ++i)
        if (KeyOf(rows[size_t(i)], "PARENTID") == mainKey) out.push_back(i);
    return out;
}

void SortByPriority(std::vector<int>& positions, const std::vector<RowTexts>& rows) {
    std::stable_sort(positions.begin(), positions.end(), [&](int a, int b) {
        return KeyOf(rows[size_t(a)], "PRIORITY") < KeyOf(rows[size_t(b)], "PRIORITY");
    });
}

RowTexts MainNoteRow(const ComposeContext& ctx) {
    const DBAlias* nakl = ctx.Alias(QStringLiteral("nakl"));
    if (!nakl) return {};
    for (int r = 0; r < nakl->RecordCount(); ++r) {
        RowTexts row = ReadRow(nakl, r);
        if (IsMainRow(row)) return row;
    }
    return {};
}

RowTexts CurrentNoteRow(const ComposeContext& ctx) {
    const DBAlias* nakl = ctx.Alias(QStringLiteral("nakl"));
    if (!nakl || nakl->RecordCount() == 0) return {};
    return ReadRow(nakl, nakl->CurrentRow() < 0 ? 0 : nakl->CurrentRow());
}

// ---------------------------------------------------------------- view row

ViewEdit::ViewEdit(DBAlias* view) : view_(view) {
    if (!view_) return;
    if (view_->RecordCount() == 0) {
        view_->Append();
    } else {
        if (view_->CurrentRow() < 0) view_->First();
        view_->Edit();
    }
    open_ = true;
}

ViewEdit::~ViewEdit() {
    if (open_ && view_->Editing()) view_->Cancel();
}

QString ViewEdit::Text(const QString& column) const {
    const int c = view_->FieldIndex(column);
    if (c < 0) return QString();
    const DBField* f = view_->FieldByName(column);
    return f ? f->AsString() : QString();
}

void ViewEdit::Set(const QString& column, const QString& text) {
    if (view_->FieldIndex(column) >= 0) view_->SetValue(column, text);
}

void ViewEdit::Clear(const QStringList& columns) {
    for (const QString& c : columns)
        Set(c, QString());
}

void ViewEdit::Post() {
    if (!open_) return;
    open_ = false;
    view_->Post();
}

// ---------------------------------------------------------------- item grids

GridRefill::GridRefill(DBAlias* view, const QString& viewSuffix) : view_(view), suffix_(viewSuffix) {
    if (!view_ || view_->FieldIndex(QStringLiteral("PARENTID")) >= 0) return;
    active_ = true;
    view_->BeginUpdate();
    view_->SetFilter(QString());
    view_->DeleteAll();
    for (const GridColumn& c : GridColumns(suffix_))
        view_->AddField(c.name, c.type == GridColumn::Integer ? FieldType::Integer : FieldType::WideString, 0,
                        c.type == GridColumn::Integer ? 0 : c.size);
    if (suffix_ == QLatin1String("nakl_vag_view")) {
        view_->AddIndex(QStringLiteral("idx"), QStringLiteral("PRIORITY"));
        view_->SetIndex(QStringLiteral("idx"), 1);
    }
}

GridRefill::~GridRefill() {
    if (!active_) return;
    if (view_->Editing()) view_->Cancel();
    view_->First();
    view_->EndUpdate();
}

void GridRefill::Add(const RowTexts& row, const RowTexts& entry) {
    if (active_) AddTexts(row, GridTexts(suffix_, row, entry));
}

void GridRefill::AddTexts(const RowTexts& keys, const RowTexts& texts) {
    if (!active_) return;
    view_->Append();
    for (const char* key : {"HID", "NAKL", "PARENTID"})
        SetText(view_, QLatin1String(key), keys.value(QLatin1String(key)));
    for (auto it = texts.constBegin(); it != texts.constEnd(); ++it)
        SetText(view_, it.key(), it.value());
    view_->Post();
}

void SetText(DBAlias* alias, const QString& column, const QString& text) {
    if (alias->FieldIndex(column) < 0) return;
    alias->SetValue(column, text.isEmpty() ? QVariant() : QVariant(text));
}

void WidenColumn(DBAlias* alias, const QString& column, int length) {
    const int c = alias ? alias->FieldIndex(column) : -1;
    if (c < 0) return;
    const FieldDef def = alias->Fields()[size_t(c)];
    if (def.cls != FieldClass::Text || def.memo || def.size <= 0 || def.size >= length) return;
    alias->RemoveField(def.name);
    alias->AddField(def.name, FieldType::WideString, 0, length);
}

QString LineAt(const QStringList& lines, int line) {
    return line >= 1 && line <= lines.size() ? lines[line - 1] : QString();
}

} // namespace qm
