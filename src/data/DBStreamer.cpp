#include "DBStreamer.h"

#include "DBTexts.h"
#include "EmbeddedEngine.h"

#include <QDate>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QRegularExpression>

#include <mysql.h>

#include <cstdlib>

namespace qm {

namespace {

const QString kNoConnection = db_text::NoConnection;
const QString kNoTable = QStringLiteral("Не указано имя таблицы.");
const QString kEmptySql = QStringLiteral("SQL запрос пуст.");
const QString kAliasInUse = db_text::AliasInUse;
const QString kTableFailed = QStringLiteral("Отсутствует или не доступна указанная таблица.");
const QString kQueryFailed = QStringLiteral("SQL запрос выполнен с ошибкой.");
const QString kLost = db_text::Lost;
const QString kLogNotOff =
    QStringLiteral("Журнал запросов сервера БД не удалось отключить: команда с паролем "
                   "не выполнена.");

// Statements that carry a password or its hash: they are kept out of the server's general log.
bool CarriesSecret(const QString& sql) {
    // Account statements only: a note that mentions a password is an ordinary statement.
    static const QRegularExpression secret(
        QStringLiteral(
            "^\\s*(SET\\s+PASSWORD\\b|(CREATE|ALTER)\\s+USER\\b.*\\b(IDENTIFIED|PASSWORD)\\b|GRANT\\b.*"
            "\\bIDENTIFIED\\b)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    return secret.match(sql).hasMatch();
}

FieldDef DefOf(const MYSQL_FIELD& f) {
    FieldDef d;
    d.name = QString::fromUtf8(f.name, int(f.name_length)).toUpper();
    d.baseTable = QString::fromUtf8(f.org_table, int(f.org_table_length));
    d.baseColumn = QString::fromUtf8(f.org_name, int(f.org_name_length));
    d.autoIncrement = (f.flags & AUTO_INCREMENT_FLAG) != 0;
    d.primaryKey = (f.flags & PRI_KEY_FLAG) != 0;
    switch (f.type) {
    case MYSQL_TYPE_TINY:
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_LONGLONG:
    case MYSQL_TYPE_YEAR:
        d.cls = FieldClass::Integer;
        break;
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL:
        d.cls = FieldClass::Decimal;
        d.scale = int(f.decimals);
        d.precision = int(f.length) - (f.decimals > 0 ? 1 : 0) - ((f.flags & UNSIGNED_FLAG) ? 0 : 1);
        break;
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE:
        d.cls = FieldClass::Float;
        break;
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_NEWDATE:
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP:
        d.cls = FieldClass::DateTime;
        break;
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_BLOB:
        d.cls = f.charsetnr == 63 ? FieldClass::Other : FieldClass::Text;
        d.memo = true;
        break;
    case MYSQL_TYPE_STRING:
    case MYSQL_TYPE_VAR_STRING:
    case MYSQL_TYPE_VARCHAR:
    case MYSQL_TYPE_ENUM:
    case MYSQL_TYPE_SET:
        d.cls = f.charsetnr == 63 ? FieldClass::Other : FieldClass::Text;
        d.size = int(f.length / (f.charsetnr == 63 ? 1 : 4));
        if (d.size == 0) d.size = int(f.length);
        break;
    default:
        d.cls = FieldClass::Other;
        break;
    }
    return d;
}

int Digits(const char* p, int n) {
    int v = 0;
    for (int i = 0; i < n; ++i)
        v = v * 10 + (p[i] - '0');
    return v;
}

QVariant ValueOf(const char* p, unsigned long len, const FieldDef& d, enum_field_types type) {
    if (!p) return QVariant();
    switch (d.cls) {
    case FieldClass::Integer:
        return qlonglong(std::strtoll(p, nullptr, 10));
    case FieldClass::Decimal:
        return QString::fromLatin1(p, qsizetype(len));
    case FieldClass::Float:
        return std::strtod(p, nullptr);
    case FieldClass::DateTime: {
        if (len < 10 || std::strncmp(p, "0000-00-00", 10) == 0) return QVariant();
        const QDate date(Digits(p, 4), Digits(p + 5, 2), Digits(p + 8, 2));
        if (type == MYSQL_TYPE_DATE || type == MYSQL_TYPE_NEWDATE || len < 19) return date;
        // Moments are kept as the wall clock the database holds, without a time zone to work out.
        return QDateTime(date, QTime(Digits(p + 11, 2), Digits(p + 14, 2), Digits(p + 17, 2)), Qt::UTC);
    }
    case FieldClass::Text:
        return QString::fromUtf8(p, qsizetype(len));
    case FieldClass::Other:
        if (type == MYSQL_TYPE_TIME) return QString::fromLatin1(p, qsizetype(len));
        return QByteArray(p, qsizetype(len));
    }
    return QVariant();
}

FetchAs FetchAsOf(const FieldDef& d, enum_field_types type) {
    switch (d.cls) {
    case FieldClass::Integer:
        return FetchAs::Integer;
    case FieldClass::Decimal:
        return FetchAs::Decimal;
    case FieldClass::Float:
        return FetchAs::Real;
    case FieldClass::DateTime:
        return type == MYSQL_TYPE_DATE || type == MYSQL_TYPE_NEWDATE ? FetchAs::Date : FetchAs::DateTime;
    case FieldClass::Text:
        return FetchAs::Text;
    case FieldClass::Other:
        break;
    }
    return type == MYSQL_TYPE_TIME ? FetchAs::Latin1Text : FetchAs::Bytes;
}

} // namespace

struct DBStreamer::Result {
    MYSQL_RES* res = nullptr;
    ~Result() {
        if (res) mysql_free_result(res);
    }
};

// ---------------------------------------------------------------- registry

DBAlias* DBStreamer::FindAlias(const QString& alias) const {
    if (alias.isEmpty()) return nullptr;
    for (const auto& [name, a] : aliases_)
        if (name.compare(alias, Qt::CaseInsensitive) == 0) return a.get();
    return nullptr;
}

std::unique_ptr<DBAlias> DBStreamer::TakeAlias(const QString& alias) {
    for (auto it = aliases_.begin(); it != aliases_.end(); ++it) {
        if (it->first.compare(alias, Qt::CaseInsensitive) != 0) continue;
        std::unique_ptr<DBAlias> owned = std::move(it->second);
        aliases_.erase(it);
        return owned;
    }
    return nullptr;
}

DBAlias* DBStreamer::GiveAlias(std::unique_ptr<DBAlias> alias) {
    if (!alias) return nullptr;
    CloseAlias(alias->Name());
    return Register(std::move(alias));
}

std::function<std::unique_ptr<DBStreamer>()> DBStreamer::SecondConnection() const {
    DBOptions options = options_;
    options.creatableFolder = QString(); // a folder without a database stays without one
    options.createAnywhere = false;
    return [name = databaseName_, location = location_, credentials = credentials_, options] {
        return std::make_unique<DBStreamer>(nullptr, name, false, location, credentials, options);
    };
}

void DBStreamer::EndThread() {
    mysql_thread_end();
}

void DBStreamer::CloseAlias(const QString& alias) {
    FreeAlias(FindAlias(alias));
}

void DBStreamer::FreeAlias(DBAlias* alias) {
    if (!alias) return;
    for (auto it = aliases_.begin(); it != aliases_.end(); ++it) {
        if (it->second.get() != alias) continue;
        std::unique_ptr<DBAlias> owned = std::move(it->second);
        aliases_.erase(it);
        try {
            owned->PostPending();
        } catch (const DBError& e) {
            qWarning().noquote() << "Quillmark: the pending row of" << owned->Name()
                                 << "was not saved:" << e.Message();
        }
        return;
    }
}

void DBStreamer::CloseAll() {
    while (!aliases_.empty())
        FreeAlias(aliases_.back().second.get());
}

QStringList DBStreamer::AliasNames() const {
    QStringList out;
    for (const auto& a : aliases_)
        out << a.first;
    return out;
}

DBAlias* DBStreamer::Register(std::unique_ptr<DBAlias> alias) {
    alias->streamer_ = this;
    DBAlias* raw = alias.get();
    aliases_.emplace_back(alias->name_, std::move(alias));
    return raw;
}

// ---------------------------------------------------------------- opening

std::unique_ptr<DBStreamer::Result> DBStreamer::Select(const QString& sql, QString* error, bool stream) {
    const QByteArray q = sql.toUtf8();
    if (mysql_real_query(mysql_, q.constData(), q.size()) != 0) {
        *error = QString::fromUtf8(mysql_error(mysql_));
        return nullptr;
    }
    auto r = std::make_unique<Result>();
    r->res = stream ? mysql_use_result(mysql_) : mysql_store_result(mysql_);
    if (!r->res) {
        *error = mysql_field_count(mysql_) == 0 ? QStringLiteral("the statement returns no rows")
                                                : QString::fromUtf8(mysql_error(mysql_));
        return nullptr;
    }
    return r;
}

std::unique_ptr<DBAlias> DBStreamer::Build(Result& result, int kind, const QString& table, QString* error) {
    MYSQL_RES* res = result.res;
    const unsigned int n = mysql_num_fields(res);
    MYSQL_FIELD* fs = mysql_fetch_fields(res);
    std::vector<FieldDef> defs;
    std::vector<enum_field_types> types;
    for (unsigned int i = 0; i < n; ++i) {
        defs.push_back(DefOf(fs[i]));
        types.push_back(fs[i].type);
    }
    auto alias = std::make_unique<DBAlias>(defs);
    alias->kind_ = kind;
    alias->tableName_ = table;
    if (kind == DBAlias::Table) {
        alias->writeTable_ = table;
    } else if (kind == DBAlias::Query) {
        // Rows go back only to a query over one table (one name in FROM): a join, even of a table
        // with itself, has no single row to write.
        QString base, from;
        bool single = true;
        for (unsigned int i = 0; i < n; ++i) {
            if (defs[i].baseTable.isEmpty()) continue;
            const QString name = QString::fromUtf8(fs[i].table, int(fs[i].table_length));
            if (from.isEmpty()) {
                from = name;
                base = defs[i].baseTable;
            } else if (from.compare(name, Qt::CaseInsensitive) != 0) {
                single = false;
            }
        }
        if (single) alias->writeTable_ = base;
    }
    // The rows go straight from the server's text into the typed columns.
    std::vector<FetchAs> how;
    for (unsigned int i = 0; i < n; ++i)
        how.push_back(FetchAsOf(defs[i], types[i]));
    if (!alias->store_.Fetch(mysql_, res, how, error)) return nullptr;
    alias->RebuildView();
    alias->pos_ = alias->view_.empty() ? -1 : 0;
    alias->deletedRows_ = std::make_unique<DBAlias>(defs);
    return alias;
}

DBAlias* DBStreamer::Open(const QString& sql, const QString& alias, int kind, const QString& table,
                          const QString& failure) {
    if (FindAlias(alias)) {
        lastError_ = kAliasInUse;
        return nullptr;
    }
    QString error;
    // A query only reads: when the connection turns out lost (servers close connections left idle
    // too long), it runs again once on a new connection. Within a transaction the loss stands.
    std::unique_ptr<DBAlias> a;
    for (int attempt = 0; attempt < 2 && !a; ++attempt) {
        if (attempt > 0 && (inTransaction_ || !EnsureConnected())) return nullptr;
        auto result = Select(sql, &error, true);
        a = result ? Build(*result, kind, table, &error) : nullptr;
        if (!a && !ConnectionLost()) break;
    }
    if (!a) {
        if (state_ == DBState::Lost) return nullptr; // LastError says the connection was lost
        errorDetail_ = error;
        lastError_ = failure;
        return nullptr;
    }
    AfterStatement(sql);
    if (kind == DBAlias::Memory) {
        for (FieldDef& d : a->fields_) {
            d.baseTable.clear();
            d.baseColumn.clear();
        }
    }
    a->name_ = alias;
    return Register(std::move(a));
}

DBAlias* DBStreamer::OpenTable(const QString& table, const QString& alias) {
    lastError_.clear();
    if (!EnsureConnected()) return nullptr;
    if (table.isEmpty()) {
        lastError_ = kNoTable;
        return nullptr;
    }
    return Open("SELECT * FROM " + QuoteName(table), alias.isEmpty() ? table : alias, DBAlias::Table, table,
                kTableFailed);
}

DBAlias* DBStreamer::OpenQuery(const QString& sql, const QString& alias) {
    lastError_.clear();
    if (!EnsureConnected()) return nullptr;
    if (sql.trimmed().isEmpty()) {
        lastError_ = kEmptySql;
        return nullptr;
    }
    return Open(sql, alias, DBAlias::Query, QString(), kQueryFailed);
}

DBAlias* DBStreamer::LoadQuery(const QString& sql, const QString& alias) {
    lastError_.clear();
    if (!EnsureConnected()) return nullptr;
    if (sql.trimmed().isEmpty()) {
        lastError_ = kEmptySql;
        return nullptr;
    }
    return Open(sql, alias, DBAlias::Memory, QString(), kQueryFailed);
}

// ---------------------------------------------------------------- statements

quint64 DBStreamer::Execute(const QString& sql) {
    if (!EnsureConnected()) throw DBError(lastError_);
    if (!CarriesSecret(sql)) return Run(sql);
    // A password or its hash never reaches the server's general log: the log is off for this
    // statement on this connection only. Where it cannot be switched off, a server that keeps the
    // log does not get the statement.
    bool logOff = true;
    try {
        Run(QStringLiteral("SET SESSION sql_log_off=1"));
    } catch (const DBError&) {
        if (!mysql_) throw;
        logOff = false;
        if (ExecuteScalar(QStringLiteral("SELECT @@GLOBAL.general_log")).toLongLong() != 0)
            throw DBError(kLogNotOff);
    }
    try {
        const quint64 rows = Run(sql);
        if (logOff) Run(QStringLiteral("SET SESSION sql_log_off=0"));
        return rows;
    } catch (...) {
        if (logOff && mysql_) {
            const char on[] = "SET SESSION sql_log_off=0";
            mysql_real_query(mysql_, on, sizeof(on) - 1);
        }
        throw;
    }
}

quint64 DBStreamer::Run(const QString& sql) {
    const QByteArray q = sql.toUtf8();
    if (mysql_real_query(mysql_, q.constData(), q.size()) != 0) {
        const unsigned int code = mysql_errno(mysql_);
        if (ConnectionLost()) throw DBError(kLost, code);
        throw DBError(StatementError(code, QString::fromUtf8(mysql_error(mysql_))), code);
    }
    quint64 rows = 0;
    if (MYSQL_RES* r = mysql_store_result(mysql_))
        mysql_free_result(r);
    else
        rows = quint64(mysql_affected_rows(mysql_));
    AfterStatement(sql);
    return rows;
}

QString DBStreamer::StatementError(unsigned int code, const QString& serverText) {
    if (code == db_text::kConcurrentChangeCode) {
        errorDetail_ = serverText;
        return db_text::ChangedAtTheSameMoment;
    }
    if (!db_text::DiskFullReason(code, serverText)) return serverText;
    errorDetail_ = serverText;
    return db_text::DiskFull(network_ ? location_ : QDir::cleanPath(QDir(location_).absolutePath()));
}

QVariant DBStreamer::ExecuteScalar(const QString& sql) {
    if (!EnsureConnected()) throw DBError(lastError_);
    QString error;
    auto result = Select(sql, &error);
    if (!result) {
        const unsigned int code = mysql_errno(mysql_);
        if (ConnectionLost()) throw DBError(kLost, code);
        throw DBError(StatementError(code, error), code);
    }
    AfterStatement(sql);
    MYSQL_ROW row = mysql_fetch_row(result->res);
    if (!row || mysql_num_fields(result->res) == 0) return QVariant();
    MYSQL_FIELD* f = mysql_fetch_field_direct(result->res, 0);
    const unsigned long* lengths = mysql_fetch_lengths(result->res);
    return ValueOf(row[0], lengths[0], DefOf(*f), f->type);
}

qlonglong DBStreamer::LastInsertId() const {
    return mysql_ ? qlonglong(mysql_insert_id(mysql_)) : 0;
}

void DBStreamer::StartTransaction() {
    Execute(QStringLiteral("START TRANSACTION"));
    inTransaction_ = true;
}

void DBStreamer::Commit() {
    Execute(QStringLiteral("COMMIT"));
    inTransaction_ = false;
    RotateQueryLog();
}

void DBStreamer::Rollback() {
    inTransaction_ = false;
    // A lost connection took its transaction with it: nothing is left to roll back.
    if (!mysql_) return;
    Execute(QStringLiteral("ROLLBACK"));
}

QString DBStreamer::QuoteName(const QString& name) {
    return "`" + QString(name).replace('`', QStringLiteral("``")) + "`";
}

QString DBStreamer::Quote(const QVariant& value) const {
    if (!value.isValid() || value.isNull()) return QStringLiteral("NULL");
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return value.toString();
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Double:
        return QString::number(value.toDouble(), 'g', 17);
    case QMetaType::QDate:
        return "'" + value.toDate().toString(QStringLiteral("yyyy-MM-dd")) + "'";
    case QMetaType::QDateTime:
        return "'" + value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + "'";
    case QMetaType::QByteArray:
        return value.toByteArray().isEmpty() ? QStringLiteral("''")
                                             : "X'" + QString::fromLatin1(value.toByteArray().toHex()) + "'";
    default:
        break;
    }
    const QByteArray text = value.toString().toUtf8();
    QByteArray out(text.size() * 2 + 1, '\0');
    unsigned long n;
    if (mysql_) {
        n = mysql_real_escape_string(mysql_, out.data(), text.constData(),
                                     static_cast<unsigned long>(text.size()));
    } else {
        n = 0;
        for (char c : text) {
            switch (c) {
            case '\0':
                out[n++] = '\\';
                out[n++] = '0';
                break;
            case '\n':
                out[n++] = '\\';
                out[n++] = 'n';
                break;
            case '\r':
                out[n++] = '\\';
                out[n++] = 'r';
                break;
            case '\\':
                out[n++] = '\\';
                out[n++] = '\\';
                break;
            case '\'':
                out[n++] = '\\';
                out[n++] = '\'';
                break;
            case '"':
                out[n++] = '\\';
                out[n++] = '"';
                break;
            case '\x1a':
                out[n++] = '\\';
                out[n++] = 'Z';
                break;
            default:
                out[n++] = c;
            }
        }
    }
    out.truncate(int(n));
    return "'" + QString::fromUtf8(out) + "'";
}

QString DBStreamer::EmbeddedFolder() {
    return engine::EmbeddedLocation();
}

// ---------------------------------------------------------------- reader

DBReader::DBReader(DBStreamer* db, const QString& sql) {
    if (!db || !db->EnsureConnected()) {
        error_ = db ? db->LastError() : kNoConnection;
        return;
    }
    const QByteArray q = sql.toUtf8();
    if (mysql_real_query(db->mysql_, q.constData(), q.size()) != 0 ||
        !(res_ = mysql_use_result(db->mysql_))) {
        error_ = QString::fromUtf8(mysql_error(db->mysql_));
        if (db->ConnectionLost()) error_ = kLost;
        return;
    }
    db_ = db;
    ++db_->openReaders_;
    db->AfterStatement(sql);
    const unsigned int n = mysql_num_fields(res_);
    MYSQL_FIELD* fs = mysql_fetch_fields(res_);
    for (unsigned int i = 0; i < n; ++i) {
        fields_.push_back(DefOf(fs[i]));
        types_.push_back(int(fs[i].type));
    }
}

DBReader::~DBReader() {
    if (!res_) return;
    while (mysql_fetch_row(res_)) {
    }
    mysql_free_result(res_);
    if (db_) --db_->openReaders_;
}

bool DBReader::Next() {
    if (!res_) return false;
    row_ = mysql_fetch_row(res_);
    lengths_ = row_ ? mysql_fetch_lengths(res_) : nullptr;
    return row_ != nullptr;
}

int DBReader::Column(const QString& name) const {
    for (size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i].name.compare(name, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

QVariant DBReader::Value(int c) const {
    if (!row_ || c < 0 || c >= int(fields_.size())) return QVariant();
    return ValueOf(row_[c], lengths_[c], fields_[size_t(c)], enum_field_types(types_[size_t(c)]));
}

QString DBReader::Text(int c) const {
    if (!row_ || c < 0 || c >= int(fields_.size()) || !row_[c]) return QString();
    if (fields_[size_t(c)].cls == FieldClass::Text) return QString::fromUtf8(row_[c], qsizetype(lengths_[c]));
    return DisplayText(Value(c));
}

qlonglong DBReader::Integer(int c) const {
    if (!row_ || c < 0 || c >= int(fields_.size()) || !row_[c]) return 0;
    return std::strtoll(row_[c], nullptr, 10);
}

} // namespace qm
