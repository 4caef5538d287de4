// A named dataset: its cursor, the pending row, and the operations that change rows. Ordering,
// finding and filters are in DBAliasOrder.cpp, structure and copies in DBAliasCopy.cpp, writing to
// the database in DBAliasWrite.cpp.
#include "DBAlias.h"

#include "DBError.h"
#include "DBStreamer.h"

#include <algorithm>

namespace qm {

namespace {

QString NoRowMessage() {
    return QStringLiteral("Набор данных не содержит текущей записи.");
}

} // namespace

DBAlias::DBAlias(std::vector<FieldDef> fields, QObject* parent)
    : QObject(parent), fields_(std::move(fields)) {
    for (size_t i = 0; i < fields_.size(); ++i) {
        fieldObjects_.push_back(std::make_unique<DBField>(this, int(i)));
        store_.AddColumn(CellKindOf(fields_[i].cls));
    }
}

DBAlias::~DBAlias() = default;

// ---------------------------------------------------------------- inspection

bool DBAlias::Bof() const {
    return bofHit_ || atBof_ || view_.empty();
}
bool DBAlias::Eof() const {
    return eofHit_ || atEof_ || view_.empty();
}

int DBAlias::FieldIndex(const QString& name) const {
    if (const auto it = fieldLookup_.constFind(name); it != fieldLookup_.constEnd()) return *it;
    for (size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i].name.compare(name, Qt::CaseInsensitive) == 0) {
            fieldLookup_.insert(name, int(i));
            return int(i);
        }
    return -1;
}

DBField* DBAlias::FieldByName(const QString& name) {
    const int i = FieldIndex(name);
    return i < 0 ? nullptr : fieldObjects_[size_t(i)].get();
}

DBField* DBAlias::FieldByIndex(int index) {
    return index < 0 || index >= FieldCount() ? nullptr : fieldObjects_[size_t(index)].get();
}

RowId DBAlias::CurrentRowId() const {
    if (state_ == State::Insert) return kNoRow;
    if (state_ == State::Edit) return editRow_;
    return pos_ >= 0 && pos_ < int(view_.size()) ? view_[size_t(pos_)] : kNoRow;
}

const QVariant* DBAlias::PendingValue(int column) const {
    if (state_ == State::Browse || !pendingSet_[size_t(column)]) return nullptr;
    return &pending_[size_t(column)];
}

QVariant DBAlias::CurrentValue(int column) const {
    if (column < 0 || column >= FieldCount()) return QVariant();
    if (const QVariant* p = PendingValue(column)) return *p;
    const RowId r = CurrentRowId();
    return r == kNoRow ? QVariant() : store_.Column(column).Value(r);
}

QVariant DBAlias::ValueAt(int row, int column) const {
    if (row < 0 || row >= int(view_.size()) || column < 0 || column >= FieldCount()) return {};
    const RowId r = view_[size_t(row)];
    if (state_ == State::Edit && r == editRow_)
        if (const QVariant* p = PendingValue(column)) return *p;
    return store_.Column(column).Value(r);
}

// ---------------------------------------------------------------- notifications

void DBAlias::NotifyReset() {
    if (Quiet()) return;
    emit Reset();
    emit CurrentChanged(pos_);
}

void DBAlias::NotifyCurrent() {
    if (!Quiet()) emit CurrentChanged(pos_);
}

void DBAlias::BeginUpdate() {
    ++updateLock_;
}

void DBAlias::EndUpdate() {
    if (updateLock_ == 0) return;
    if (--updateLock_ == 0) NotifyReset();
}

// ---------------------------------------------------------------- navigation

int DBAlias::First() {
    return GoToEnd(false);
}

int DBAlias::Last() {
    return GoToEnd(true);
}

// First and Last: the row at one end, standing at that end; an empty dataset hits its end.
int DBAlias::GoToEnd(bool last) {
    ClearHits();
    PostPending();
    if (view_.empty()) {
        pos_ = -1;
        eofHit_ = true;
        NotifyCurrent();
        return 0;
    }
    pos_ = last ? int(view_.size()) - 1 : 0;
    atBof_ = !last;
    atEof_ = last;
    NotifyCurrent();
    return pos_ + 1;
}

int DBAlias::Next() {
    ClearHits();
    if (Eof()) return 0;
    PostPending();
    if (pos_ + 1 < int(view_.size())) {
        ++pos_;
        atBof_ = atEof_ = false;
        NotifyCurrent();
        return pos_ + 1;
    }
    atEof_ = true;
    eofHit_ = true;
    return 0;
}

int DBAlias::Prior() {
    ClearHits();
    if (Bof()) return 0;
    PostPending();
    if (pos_ > 0) {
        --pos_;
        atBof_ = atEof_ = false;
        NotifyCurrent();
        return pos_ + 1;
    }
    atBof_ = true;
    bofHit_ = true;
    return 0;
}

bool DBAlias::MoveTo(int row) {
    if (row < 0 || row >= int(view_.size())) return false;
    PostPending();
    if (row >= int(view_.size())) return false;
    if (row != pos_) {
        pos_ = row;
        atBof_ = atEof_ = false;
        NotifyCurrent();
    }
    return true;
}

// ---------------------------------------------------------------- the pending row

void DBAlias::Append() {
    ClearHits();
    PostPending();
    pending_.assign(fields_.size(), QVariant());
    pendingSet_.assign(fields_.size(), 0);
    editRow_ = kNoRow;
    state_ = State::Insert;
    atBof_ = atEof_ = false;
}

void DBAlias::AppendValues(std::vector<std::vector<QVariant>>& rows) {
    ClearHits();
    PostPending();
    const int before = int(view_.size());
    bool atEnd = true; // every row went to the end of the order in use
    for (std::vector<QVariant>& values : rows) {
        const RowId r = store_.AppendRow();
        for (size_t c = 0; c < fields_.size() && c < values.size(); ++c)
            if (!values[c].isNull()) store_.Column(int(c)).Set(r, CoerceValue(values[c], fields_[c]));
        if (!Passes(r)) continue;
        if (view_.empty() || !Before(r, view_.back())) {
            view_.push_back(r);
            continue;
        }
        atEnd = false;
        const auto at = std::upper_bound(view_.begin(), view_.end(), r,
                                         [this](RowId a, RowId b) { return Before(a, b); });
        if (pos_ >= int(at - view_.begin())) ++pos_; // the cursor stays on its row
        view_.insert(at, r);
    }
    const bool wasEmpty = pos_ < 0;
    if (wasEmpty && !view_.empty()) {
        pos_ = 0;
        atBof_ = true;
        atEof_ = false;
    }
    if (Quiet() || int(view_.size()) == before) return;
    if (!atEnd) {
        NotifyReset();
        return;
    }
    emit RowsAppended(before, int(view_.size()) - 1);
    if (wasEmpty) emit CurrentChanged(pos_);
}

void DBAlias::Edit() {
    ClearHits();
    PostPending();
    if (pos_ < 0 || pos_ >= int(view_.size())) throw DBError(NoRowMessage());
    editRow_ = view_[size_t(pos_)];
    pending_.assign(fields_.size(), QVariant());
    pendingSet_.assign(fields_.size(), 0);
    state_ = State::Edit;
    atBof_ = atEof_ = false;
}

void DBAlias::Post() {
    ClearHits();
    if (state_ == State::Browse)
        throw DBError(QStringLiteral("Набор данных не находится в режиме редактирования или вставки."));
    PostPending();
}

void DBAlias::Cancel() {
    state_ = State::Browse;
    editRow_ = kNoRow;
    pending_.clear();
    pendingSet_.clear();
}

void DBAlias::PostPending() {
    if (state_ == State::Insert)
        PostInsert();
    else if (state_ == State::Edit)
        PostEdit();
}

void DBAlias::PostInsert() {
    // A failure to write keeps the row pending, as it was.
    if (kind_ != Memory) WriteInsert(pending_);
    const RowId r = store_.AppendRow();
    for (size_t c = 0; c < fields_.size(); ++c)
        if (pendingSet_[c] || !pending_[c].isNull()) store_.Column(int(c)).Set(r, pending_[c]);
    Cancel();
    if (!Passes(r)) return;
    PlaceRow(r, -1);
    if (!Quiet()) {
        emit RowInserted(pos_);
        emit CurrentChanged(pos_);
    }
}

void DBAlias::PostEdit() {
    const RowId r = editRow_;
    if (kind_ != Memory) WriteUpdate(r, pending_, pendingSet_);
    bool moves = false;
    for (size_t c = 0; c < fields_.size(); ++c) {
        if (!pendingSet_[c]) continue;
        CellColumn& col = store_.Column(int(c));
        if (col.Same(r, pending_[c])) continue;
        moves = moves || ViewDependsOn(int(c));
        col.Set(r, pending_[c]);
    }
    Cancel();
    const int oldPos =
        pos_ >= 0 && pos_ < int(view_.size()) && view_[size_t(pos_)] == r ? pos_ : PositionOf(r);
    if (!moves) {
        if (!Quiet() && oldPos >= 0) emit RowChanged(oldPos);
        return;
    }
    PlaceRow(r, oldPos);
    NotifyReset();
}

void DBAlias::SetPendingValue(int column, const QVariant& value) {
    pending_[size_t(column)] = CoerceValue(value, fields_[size_t(column)]);
    pendingSet_[size_t(column)] = 1;
    // Views show the pending value of the row being edited at once.
    if (state_ == State::Edit && !Quiet() && pos_ >= 0 && pos_ < int(view_.size()) &&
        view_[size_t(pos_)] == editRow_)
        emit RowChanged(pos_);
}

int DBAlias::CheckedColumn(const QString& column) const {
    const int c = FieldIndex(column);
    if (c < 0) throw DBError(QStringLiteral("Поле «%1» не найдено в наборе данных «%2».").arg(column, name_));
    return c;
}

// ---------------------------------------------------------------- changing rows

void DBAlias::SetValue(const QString& column, const QVariant& value) {
    const int c = CheckedColumn(column);
    if (state_ == State::Browse) {
        Edit();
        SetPendingValue(c, value);
        Post();
    } else {
        SetPendingValue(c, value);
    }
}

void DBAlias::SetColumnOf(const std::vector<RowId>& targets, int column, const QVariant& value) {
    const QVariant v = CoerceValue(value, fields_[size_t(column)]);
    CellColumn& col = store_.Column(column);
    if (kind_ == Memory && v.typeId() == QMetaType::QString &&
        (col.Kind() == CellKind::Text || col.Kind() == CellKind::Decimal)) {
        // One text for all the rows: its bytes are kept once.
        const QByteArray utf8 = static_cast<const QString*>(v.constData())->toUtf8();
        const TextRef ref = col.AddText(std::string_view(utf8.constData(), size_t(utf8.size())));
        for (RowId r : targets)
            col.SetTextRef(r, ref);
        return;
    }
    std::vector<QVariant> values(fields_.size());
    std::vector<char> set(fields_.size(), 0);
    values[size_t(column)] = v;
    set[size_t(column)] = 1;
    for (RowId r : targets) {
        if (col.Same(r, v)) continue;
        if (kind_ != Memory) WriteUpdate(r, values, set);
        col.Set(r, v);
    }
}

void DBAlias::SetValueAll(const QString& column, const QVariant& value) {
    const int c = CheckedColumn(column);
    if (view_.empty() && state_ != State::Insert) return;
    PostPending();
    if (view_.empty()) return;
    SetColumnOf(view_, c, value);
    if (ViewDependsOn(c)) RebuildKeepingCurrent();
    NotifyReset();
}

void DBAlias::SetValueWhere(const QString& column, const QString& expression, const QVariant& value) {
    const int c = CheckedColumn(column);
    QString error;
    auto where = FilterExpr::Parse(expression, fields_, &error);
    if (!where) throw DBError(error);
    PostPending();
    std::vector<RowId> targets;
    for (RowId r = 0; r < store_.Rows(); ++r)
        if (store_.Alive(r) && where->Matches(store_, r)) targets.push_back(r);
    if (targets.empty()) return;
    SetColumnOf(targets, c, value);
    if (ViewDependsOn(c)) {
        RebuildKeepingCurrent();
        atBof_ = pos_ <= 0;
        atEof_ = view_.empty();
    }
    NotifyReset();
}

void DBAlias::CopyToDeleted(RowId row) {
    if (NoDeletedRows) return;
    if (!deletedRows_) deletedRows_ = std::make_unique<DBAlias>(fields_);
    DBAlias& d = *deletedRows_;
    const RowId to = d.store_.AppendRow();
    for (size_t i = 0; i < d.fields_.size(); ++i) {
        const int src = FieldIndex(d.fields_[i].name);
        if (src >= 0) d.store_.Column(int(i)).Set(to, store_.Column(src).Value(row));
    }
    d.view_.push_back(to);
    if (d.pos_ < 0) d.pos_ = 0;
}

void DBAlias::Delete() {
    ClearHits();
    if (state_ == State::Insert) {
        Cancel();
        return;
    }
    if (state_ == State::Edit) Cancel();
    if (pos_ < 0 || pos_ >= int(view_.size())) throw DBError(NoRowMessage());
    const RowId r = view_[size_t(pos_)];
    if (kind_ != Memory) WriteDelete(r);
    CopyToDeleted(r);
    const int oldPos = pos_;
    view_.erase(view_.begin() + oldPos);
    store_.Kill(r);
    pos_ = view_.empty() ? -1 : std::min(oldPos, int(view_.size()) - 1);
    atBof_ = atEof_ = false;
    if (!Quiet()) {
        emit RowRemoved(oldPos);
        emit CurrentChanged(pos_);
    }
}

void DBAlias::DeleteAll() {
    ClearHits();
    PostPending();
    if (view_.empty()) return;
    const std::vector<RowId> targets = view_;
    size_t done = 0;
    try {
        for (RowId r : targets) {
            if (kind_ != Memory) WriteDelete(r); // a failure keeps the rows not yet deleted
            CopyToDeleted(r);
            store_.Kill(r);
            ++done;
        }
    } catch (...) {
        view_.erase(view_.begin(), view_.begin() + std::ptrdiff_t(done));
        pos_ = view_.empty() ? -1 : 0;
        NotifyReset();
        throw;
    }
    view_.clear();
    if (store_.LiveRows() == 0) store_.Clear();
    pos_ = -1;
    NotifyReset();
}

void DBAlias::CopyColumnsFrom(DBAlias* other) {
    if (!other) return;
    for (size_t i = 0; i < fields_.size(); ++i) {
        const int src = other->FieldIndex(fields_[i].name);
        if (src >= 0) SetPendingValue(int(i), other->CurrentValue(src));
    }
}

void DBAlias::AppendFrom(DBAlias* other) {
    if (state_ != State::Browse) {
        CopyColumnsFrom(other);
        return;
    }
    Append();
    CopyColumnsFrom(other);
    Post();
}

void DBAlias::UpdateFrom(DBAlias* other) {
    if (!other) return;
    if (state_ != State::Browse) {
        CopyColumnsFrom(other);
        return;
    }
    Edit();
    CopyColumnsFrom(other);
    Post();
}

} // namespace qm
