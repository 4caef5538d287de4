// Rows posted or deleted on a table (kind 1) or a live query (kind 2) go to the database at once.
#include "DBAlias.h"

#include "DBError.h"
#include "DBStreamer.h"

namespace qm {

namespace {

// A value that is invalid or null counts as no value.
bool IsNull(const QVariant& v) {
    return !v.isValid() || v.isNull();
}

} // namespace

// On a Table every field is written. On a query, only fields whose base column comes from
// writeTable_ are written, with the table name compared without regard to case.
bool DBAlias::Writable(const FieldDef& f) const {
    if (kind_ == Table) return true;
    return !f.baseColumn.isEmpty() && f.baseTable.compare(writeTable_, Qt::CaseInsensitive) == 0;
}

QString DBAlias::ColumnName(const FieldDef& f) const {
    return f.baseColumn.isEmpty() ? f.name : f.baseColumn;
}

void DBAlias::RequireDatabase() const {
    // A missing connection is reported before a query that cannot be written.
    if (!streamer_ || !streamer_->Connected()) throw DBError(QStringLiteral("Нет соединения с БД."));
    if (writeTable_.isEmpty())
        throw DBError(
            QStringLiteral("Набор данных «%1» нельзя изменить: запрос не из одной таблицы.").arg(name_));
}

// The row in the database: by its key when the table has one, else by all its plain columns.
QString DBAlias::KeyCondition(RowId row) const {
    QStringList parts;
    bool hasKey = false;
    // Only a key column that can be written counts as a key.
    for (const FieldDef& f : fields_)
        hasKey = hasKey || (f.primaryKey && Writable(f));
    for (size_t i = 0; i < fields_.size(); ++i) {
        const FieldDef& f = fields_[i];
        if (!Writable(f) || (hasKey && !f.primaryKey)) continue;
        if (!hasKey && (f.cls == FieldClass::Float || f.memo || f.cls == FieldClass::Other)) continue;
        // <=> matches null to null, so rows holding nulls are still found.
        parts << DBStreamer::QuoteName(ColumnName(f)) + " <=> " +
                     streamer_->Quote(store_.Column(int(i)).Value(row));
    }
    QString sql = parts.join(QStringLiteral(" AND "));
    // Without a key, identical rows cannot be told apart, and LIMIT 1 keeps the statement to one
    // of them.
    if (!hasKey) sql += QStringLiteral(" LIMIT 1");
    return sql;
}

// values is indexed like fields_. Null values are left out of the INSERT. The key the database
// gives is written back into values for the auto-increment field.
void DBAlias::WriteInsert(std::vector<QVariant>& values) {
    RequireDatabase();
    QStringList names, quoted;
    int autoColumn = -1;
    for (size_t i = 0; i < fields_.size(); ++i) {
        const FieldDef& f = fields_[i];
        if (!Writable(f)) continue;
        const QVariant& v = values[i];
        if (f.autoIncrement) {
            autoColumn = int(i);
            // Temporary keys (0 and below) never reach the database: it gives the key.
            if (IsNull(v) || NumberOfValue(v) <= 0) continue;
        }
        if (IsNull(v)) continue;
        names << DBStreamer::QuoteName(ColumnName(f));
        quoted << streamer_->Quote(v);
    }
    streamer_->Execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                           .arg(DBStreamer::QuoteName(writeTable_), names.join(','), quoted.join(',')));
    if (autoColumn >= 0) {
        QVariant& v = values[size_t(autoColumn)];
        if (IsNull(v) || NumberOfValue(v) <= 0) v = streamer_->LastInsertId();
    }
}

// Runs while the store still holds the old values: unchanged cells are found through Same, and
// KeyCondition finds the row by the values it had before the update.
void DBAlias::WriteUpdate(RowId row, const std::vector<QVariant>& values, const std::vector<char>& set) {
    QStringList sets;
    bool changed = false;
    for (size_t i = 0; i < fields_.size(); ++i) {
        if (!set[i] || store_.Column(int(i)).Same(row, values[i])) continue;
        changed = true;
        const FieldDef& f = fields_[i];
        // Fields the query computed count as changes but are not written.
        if (Writable(f) && streamer_)
            sets << DBStreamer::QuoteName(ColumnName(f)) + "=" + streamer_->Quote(values[i]);
    }
    if (!changed) return;
    RequireDatabase();
    if (sets.isEmpty()) return; // only columns the query computed changed
    streamer_->Execute(QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                           .arg(DBStreamer::QuoteName(writeTable_), sets.join(','), KeyCondition(row)));
}

// KeyCondition reads the row from the store, so this runs while the row's values are still there.
void DBAlias::WriteDelete(RowId row) {
    RequireDatabase();
    streamer_->Execute(
        QStringLiteral("DELETE FROM %1 WHERE %2").arg(DBStreamer::QuoteName(writeTable_), KeyCondition(row)));
}

} // namespace qm
