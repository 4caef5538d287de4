// The rows a named dataset shows and their order: filter, indexes, Locate and Search.
#include "DBAlias.h"

#include "ParseNumber.h"

#include <algorithm>
#include <cstring>

namespace qm {

// False also when no index is active, so callers need not check ActiveIndex first.
bool DBAlias::IndexDescending() const {
    const IndexDef* ix = ActiveIndex();
    return ix && ix->descending;
}

// A negative activeIndex_ means no index is in use. The pointer points into indexes_, so a later
// push_back in AddIndex can move the storage; fetch it again after adding an index.
const DBAlias::IndexDef* DBAlias::ActiveIndex() const {
    return activeIndex_ >= 0 ? &indexes_[size_t(activeIndex_)] : nullptr;
}

// Names match without regard to case, and AddIndex refuses a second index with a name already
// present, so at most one entry can match; -1 when none does.
int DBAlias::IndexPosition(const QString& name) const {
    for (size_t i = 0; i < indexes_.size(); ++i)
        if (indexes_[i].name.compare(name, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

bool DBAlias::Passes(RowId row) const {
    // With no filter, every row passes.
    return !filter_ || filter_->Matches(store_, row);
}

// The order in use: the index's columns, then the order the rows came in.
bool DBAlias::Before(RowId a, RowId b) const {
    // When every index column ties, the row ids decide, so no two rows compare equal. For example,
    // rows 5 and 3 with equal cells give 3 first; that tie-break stays ascending even for a
    // descending index.
    if (const IndexDef* ix = ActiveIndex()) {
        for (int c : ix->columnIndexes) {
            const int o = CompareCells(store_.Column(c), fields_[size_t(c)].cls, a, b);
            if (o != 0) return ix->descending ? o > 0 : o < 0;
        }
    }
    return a < b;
}

// In Browse state the store is compacted first, and *follow is moved from its old row id to its
// new one through the map Compact fills. The view is then refilled in row-id order.
void DBAlias::RebuildView(RowId* follow) {
    if (state_ == State::Browse) {
        std::vector<RowId> map;
        if (store_.Compact(&map) && follow && *follow != kNoRow) *follow = map[*follow];
    }
    view_.clear();
    view_.reserve(store_.LiveRows());
    const RowId n = store_.Rows();
    // When no row is dead, the Alive check is skipped for every row.
    const bool all = store_.LiveRows() == n;
    for (RowId r = 0; r < n; ++r)
        if ((all || store_.Alive(r)) && Passes(r)) view_.push_back(r);
    // Without an index, the loop above already gives ascending row ids, which is the order Before
    // would give, so no sort is needed.
    if (ActiveIndex()) SortView();
}

// The current row is kept by its id, not its position. If the filter now hides it, the cursor goes
// to the first row, or to -1 when the view is empty.
void DBAlias::RebuildKeepingCurrent() {
    RowId current = pos_ >= 0 && pos_ < int(view_.size()) ? view_[size_t(pos_)] : kNoRow;
    RebuildView(&current);
    const int p = current != kNoRow ? PositionOf(current) : -1;
    pos_ = p >= 0 ? p : (view_.empty() ? -1 : 0);
}

namespace {

// A number that orders as the cells of a column do, worked out once per row for a sort.
struct ColumnKeys {
    const CellColumn* col;
    FieldClass cls;
    // Variant columns and columns with HasOdd set are not keyed.
    bool keyed; // false: every comparison goes to the cells
};

// Flipping the sign bit makes unsigned order match signed order: -1 becomes 0x7FFF…FFFF and 0
// becomes 0x8000…0000, so -1 still sorts first.
std::uint64_t SignedKey(qint64 v) {
    return std::uint64_t(v) ^ (std::uint64_t(1) << 63);
}

// Positive values get the sign bit set. Negative values have all their bits inverted, so a larger
// magnitude gives a smaller key. For example, -2.0 (0xC000…) becomes 0x3FFF…, -1.0 (0xBFF0…)
// becomes 0x400F…, and 1.0 (0x3FF0…) becomes 0xBFF0…, which keeps -2 < -1 < 1.
std::uint64_t RealKey(double d) {
    // -0 == 0 is true, so the assignment stores +0 and both zeros get one key.
    if (d == 0) d = 0; // -0 and 0 are one value
    std::uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    return (bits >> 63) ? ~bits : bits | (std::uint64_t(1) << 63);
}

} // namespace

// Orders the view by the index in use; each row's key is worked out once, not per comparison.
void DBAlias::SortView() {
    const IndexDef* ix = ActiveIndex();
    const size_t n = view_.size(), k = ix->columnIndexes.size();
    std::vector<ColumnKeys> cols;
    for (int c : ix->columnIndexes) {
        const CellColumn& col = store_.Column(c);
        cols.push_back({&col, fields_[size_t(c)].cls, col.Kind() != CellKind::Variant && !col.HasOdd()});
    }
    // Null marks a null cell. Exact means equal keys prove equal cells, so CompareCells is not
    // needed for them.
    enum : std::uint8_t { Null = 1, Exact = 2 };
    // Unkeyed cells keep key 0 and flag 0. Their keys therefore always tie without Exact, and
    // every comparison on such a column reaches CompareCells.
    std::vector<std::uint64_t> keys(n * k);
    std::vector<std::uint8_t> flags(n * k);
    for (size_t c = 0; c < k; ++c) {
        const ColumnKeys& ck = cols[c];
        const CellColumn& col = *ck.col;
        for (size_t i = 0; i < n; ++i) {
            const RowId r = view_[i];
            std::uint64_t& key = keys[i * k + c];
            std::uint8_t& flag = flags[i * k + c];
            // Nulls are flagged even in unkeyed columns, so they never reach CompareCells.
            if (col.IsNull(r)) {
                flag = Null | Exact;
                continue;
            }
            if (!ck.keyed) continue;
            switch (col.Kind()) {
            case CellKind::Integer:
                key = SignedKey(col.Int(r));
                flag = Exact;
                break;
            case CellKind::Moment:
                key = SignedKey(MomentMs(col.Int(r)));
                flag = Exact;
                break;
            case CellKind::Real:
                key = RealKey(col.Real(r));
                flag = Exact;
                break;
            case CellKind::Decimal: {
                double d = 0;
                // Text that does not parse is keyed as 0.
                if (!ParseNumber(col.Text(r), &d)) d = 0;
                key = RealKey(d);
                flag = Exact;
                break;
            }
            case CellKind::Text: {
                bool complete = false;
                // The key covers a folded prefix of the text. Only when the whole text fit
                // (complete) do equal keys mean equal cells; otherwise a tie goes to CompareCells.
                key = FoldedPrefix(col.Text(r), &complete);
                flag = complete ? Exact : 0;
                break;
            }
            case CellKind::Variant:
                break;
            }
        }
    }
    // order holds positions into view_, not row ids.
    std::vector<RowId> order(n);
    for (size_t i = 0; i < n; ++i)
        order[i] = RowId(i);
    const bool descending = ix->descending;
    const auto before = [&](RowId a, RowId b) {
        const size_t ia = size_t(a) * k, ib = size_t(b) * k;
        for (size_t c = 0; c < k; ++c) {
            const std::uint8_t fa = flags[ia + c], fb = flags[ib + c];
            int o = 0;
            if ((fa | fb) & Null) {
                // A null sorts before any value when ascending and after every value when
                // descending; two nulls tie.
                o = (fa & Null) == (fb & Null) ? 0 : ((fa & Null) ? -1 : 1);
            } else if (keys[ia + c] != keys[ib + c]) {
                o = keys[ia + c] < keys[ib + c] ? -1 : 1;
            } else if (!(fa & fb & Exact)) {
                o = CompareCells(*cols[c].col, cols[c].cls, view_[a], view_[b]);
            }
            if (o != 0) return descending ? o > 0 : o < 0;
        }
        // This tie-break matches Before's, so the result is the order Before gives, which
        // PlaceRow's upper_bound relies on.
        return view_[a] < view_[b];
    };
    // Rows that came in their order already (notes are made in the order of their dates) are left
    // as they are after one pass.
    if (std::is_sorted(order.begin(), order.end(), before)) return;
    std::sort(order.begin(), order.end(), before);
    std::vector<RowId> sorted(n);
    for (size_t i = 0; i < n; ++i)
        sorted[i] = view_[order[i]];
    view_.swap(sorted);
}

// Linear scan; returns -1 when the filter hides the row.
int DBAlias::PositionOf(RowId row) const {
    for (size_t i = 0; i < view_.size(); ++i)
        if (view_[i] == row) return int(i);
    return -1;
}

// True when a change to the column can hide or show rows (through the filter) or move them
// (through the active index).
bool DBAlias::ViewDependsOn(int column) const {
    if (filter_ && filter_->Uses(column)) return true;
    if (const IndexDef* ix = ActiveIndex())
        return std::find(ix->columnIndexes.begin(), ix->columnIndexes.end(), column) !=
               ix->columnIndexes.end();
    return false;
}

// Puts a changed or new row where the filter and the order want it; the cursor follows the row while
// it stays visible, otherwise it stays at the position the row had (the next row moves up).
void DBAlias::PlaceRow(RowId row, int oldPos) {
    if (oldPos >= 0) view_.erase(view_.begin() + oldPos);
    if (Passes(row)) {
        // upper_bound places the row after those that sort before it; because of the row-id
        // tie-break, no other row compares equal.
        auto at = std::upper_bound(view_.begin(), view_.end(), row,
                                   [this](RowId a, RowId b) { return Before(a, b); });
        const int p = int(at - view_.begin());
        view_.insert(at, row);
        pos_ = p;
    } else if (!view_.empty()) {
        pos_ = std::clamp(oldPos < 0 ? pos_ : oldPos, 0, int(view_.size()) - 1);
    } else {
        pos_ = -1;
    }
}

// ---------------------------------------------------------------- finding

// When the order in use begins with the searched columns, the rows are found by halving.
bool DBAlias::LocateOrdered(const std::vector<int>& cols, const std::vector<CellProbe>& probes,
                            int* found) const {
    const IndexDef* ix = ActiveIndex();
    // Returns false when halving cannot be used, meaning no index or the searched columns are not
    // the index's leading columns in the same order. Returns true when the search ran, with *found
    // -1 if nothing matched.
    if (!ix || ix->columnIndexes.size() < cols.size()) return false;
    for (size_t k = 0; k < cols.size(); ++k)
        if (ix->columnIndexes[k] != cols[k]) return false;
    // Returns the sign of the row's cells against the probes, column by column.
    const auto order = [&](RowId r) {
        for (size_t k = 0; k < cols.size(); ++k) {
            const int c = cols[k];
            const int o = CompareCellTo(store_.Column(c), fields_[size_t(c)].cls, r, probes[k]);
            if (o != 0) return o;
        }
        return 0;
    };
    const bool descending = ix->descending;
    // Finds the first row that does not sort before the probes: the first with o >= 0 when
    // ascending, or o <= 0 when descending.
    const auto from = std::partition_point(view_.begin(), view_.end(), [&](RowId r) {
        const int o = order(r);
        return descending ? o > 0 : o < 0;
    });
    *found = -1;
    // Rows that compare equal may still fail CellEquals, so the run of equal rows is scanned and
    // the first exact match is taken.
    for (auto it = from; it != view_.end() && order(*it) == 0; ++it) {
        bool all = true;
        for (size_t k = 0; k < cols.size() && all; ++k) {
            const int c = cols[k];
            all = CellEquals(store_.Column(c), fields_[size_t(c)].cls, *it, probes[k]);
        }
        if (all) {
            *found = int(it - view_.begin());
            break;
        }
    }
    return true;
}

bool DBAlias::Locate(const QString& columns, const QVariantList& values) {
    ClearHits();
    // Pending edits are posted first, so the search sees them.
    PostPending();
    std::vector<int> cols;
    for (const QString& name : columns.split(';', Qt::SkipEmptyParts)) {
        const int c = FieldIndex(name.trimmed());
        // A single unknown column name fails the whole Locate.
        if (c < 0) return false;
        cols.push_back(c);
    }
    if (cols.empty() || int(cols.size()) != values.size()) return false;
    std::vector<CellProbe> probes;
    for (size_t k = 0; k < cols.size(); ++k) {
        const int c = cols[k];
        // Each value is coerced to its field's type and then turned into a probe for the column's
        // kind.
        probes.push_back(MakeProbe(CoerceValue(values[int(k)], fields_[size_t(c)]), store_.Column(c).Kind()));
    }
    int found = -1;
    if (!LocateOrdered(cols, probes, &found)) {
        const CellColumn& first = store_.Column(cols[0]);
        if (cols.size() == 1 && first.Kind() == CellKind::Integer && probes[0].typed && !first.HasOdd()) {
            // The common search for a key: one integer column, compared in place.
            const qint64 key = probes[0].integer;
            for (size_t i = 0; i < view_.size(); ++i) {
                const RowId r = view_[i];
                // The integer is compared before IsNull; both must hold, so a null cell never
                // matches.
                if (first.Int(r) == key && !first.IsNull(r)) {
                    found = int(i);
                    break;
                }
            }
        } else {
            for (size_t i = 0; i < view_.size() && found < 0; ++i) {
                bool all = true;
                for (size_t k = 0; k < cols.size() && all; ++k) {
                    const int c = cols[k];
                    all = CellEquals(store_.Column(c), fields_[size_t(c)].cls, view_[i], probes[k]);
                }
                if (all) found = int(i);
            }
        }
    }
    if (found < 0) return false;
    // The cursor moves and listeners are notified only when the position changes; BOF and EOF are
    // cleared with it.
    if (found != pos_) {
        pos_ = found;
        atBof_ = atEof_ = false;
        NotifyCurrent();
    }
    return true;
}

// A leading % searches for the text anywhere in the value; without it, the value must start with
// the text. Case is ignored by upper-casing both. The search starts at the current row, so
// repeating it finds the same row again. Unknown column names are skipped and not trimmed.
bool DBAlias::Search(const QString& columns, const QString& text) {
    ClearHits();
    if (text.isEmpty() || text == QLatin1String("%")) return false;
    PostPending();
    const int remembered = pos_;
    if (view_.empty() || pos_ < 0) return false;
    if (atEof_) return false; // stands at its end: a step past the last row failed
    const bool contains = text.startsWith('%');
    const QString pattern = (contains ? text.mid(1) : text).toUpper();
    std::vector<int> cols;
    for (const QString& name : columns.split(';')) {
        if (name.isEmpty()) continue;
        const int c = FieldIndex(name);
        if (c >= 0) cols.push_back(c);
    }
    for (int i = pos_; i < int(view_.size()); ++i) {
        for (int c : cols) {
            const QString value = store_.Column(c).String(view_[size_t(i)]).toUpper();
            if (contains ? value.contains(pattern) : value.startsWith(pattern)) {
                if (i != pos_) {
                    pos_ = i;
                    atBof_ = atEof_ = false;
                    NotifyCurrent();
                }
                return true;
            }
        }
    }
    pos_ = remembered;
    return false;
}

// ---------------------------------------------------------------- filter and indexes

bool DBAlias::SetFilter(const QString& expression) {
    // Cleared first, so an earlier parse error does not stay reported.
    filterError_.clear();
    PostPending();
    const QString text = expression.trimmed();
    // The same text keeps the view and cursor as they are.
    if (text == filterText_) return true;
    std::unique_ptr<FilterExpr> parsed;
    if (!text.isEmpty()) {
        parsed = FilterExpr::Parse(text, fields_, &filterError_);
        // On a parse error the old filter stays and filterError_ holds the reason.
        if (!parsed) return false;
    }
    filter_ = std::move(parsed);
    filterText_ = text;
    RebuildView();
    pos_ = view_.empty() ? -1 : 0;
    atBof_ = true;
    atEof_ = view_.empty();
    NotifyReset();
    return true;
}

void DBAlias::AddIndex(const QString& name, const QString& columns) {
    // A duplicate name is ignored without notice, and the first index keeps its columns.
    if (IndexPosition(name) >= 0) return;
    IndexDef ix;
    ix.name = name;
    for (const QString& c : columns.split(';', Qt::SkipEmptyParts)) {
        const int i = FieldIndex(c.trimmed());
        if (i < 0) return; // an index over a missing column is not made
        ix.columns << fields_[size_t(i)].name;
        ix.columnIndexes.push_back(i);
    }
    if (ix.columnIndexes.empty()) return;
    indexes_.push_back(ix);
}

// direction 1 sets ascending and 2 sets descending. Any other value picks ascending for an index
// that is not in use and flips the direction of the one in use. So two calls with 0 give
// ascending, then descending.
void DBAlias::SetIndex(const QString& name, int direction) {
    PostPending();
    const int at = IndexPosition(name);
    if (at < 0) return;
    IndexDef* ix = &indexes_[size_t(at)];
    const bool inUse = activeIndex_ == at;
    if (direction == 1)
        ix->descending = false;
    else if (direction == 2)
        ix->descending = true;
    else if (!inUse)
        ix->descending = false;
    else
        ix->descending = !ix->descending;
    activeIndex_ = at;
    RebuildKeepingCurrent();
    NotifyReset();
}

} // namespace qm
