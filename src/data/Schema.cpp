#include "Schema.h"

#include <QFile>
#include <QStringList>

#include <cstdlib>

#include <mysql.h>

namespace qm {

namespace {

QString ReadResource(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QString();
    return QString::fromUtf8(f.readAll());
}

QString Error(st_mysql* m) { return QString::fromUtf8(mysql_error(m)); }

bool Run(st_mysql* m, const QString& sql, QString* reason) {
    const QByteArray q = sql.toUtf8();
    if (mysql_real_query(m, q.constData(), q.size()) != 0) {
        *reason = Error(m);
        return false;
    }
    if (MYSQL_RES* r = mysql_store_result(m)) mysql_free_result(r);
    return true;
}

} // namespace

QString SchemaScript() { return ReadResource(QStringLiteral(":/db/schema.sql")); }
QString SeedScript() { return ReadResource(QStringLiteral(":/db/seed.sql")); }

bool RunScript(st_mysql* m, const QString& script, QString* reason) {
    if (script.trimmed().isEmpty()) return true;
    mysql_set_server_option(m, MYSQL_OPTION_MULTI_STATEMENTS_ON);
    const QByteArray q = script.toUtf8();
    bool ok = mysql_real_query(m, q.constData(), q.size()) == 0;
    int statement = 1;
    while (ok) {
        if (MYSQL_RES* r = mysql_store_result(m)) mysql_free_result(r);
        const int next = mysql_next_result(m);
        if (next == -1) break;
        if (next > 0) ok = false;
        ++statement;
    }
    if (!ok) *reason = QStringLiteral("statement %1 of the script: %2").arg(statement).arg(Error(m));
    // Drain what is left so the connection stays usable, then forbid stacked statements again.
    while (mysql_more_results(m) && mysql_next_result(m) == 0)
        if (MYSQL_RES* r = mysql_store_result(m)) mysql_free_result(r);
    mysql_set_server_option(m, MYSQL_OPTION_MULTI_STATEMENTS_OFF);
    return ok;
}

bool EnsureDatabase(st_mysql* m, const QString& database, QString* reason) {
    const QByteArray name = database.toUtf8();
    char escaped[256];
    if (name.size() > 100) {
        *reason = QStringLiteral("database name too long");
        return false;
    }
    mysql_real_escape_string(m, escaped, name.constData(), (unsigned long)name.size());
    const QByteArray count = QStringLiteral("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA='%1'")
                                 .arg(QString::fromUtf8(escaped))
                                 .toUtf8();
    if (mysql_real_query(m, count.constData(), count.size()) != 0) {
        *reason = Error(m);
        return false;
    }
    long tables = 0;
    if (MYSQL_RES* r = mysql_store_result(m)) {
        if (MYSQL_ROW row = mysql_fetch_row(r)) tables = row[0] ? std::atol(row[0]) : 0;
        mysql_free_result(r);
    }
    const QString quoted = "`" + QString(database).replace('`', QStringLiteral("``")) + "`";
    if (tables == 0) {
        if (!Run(m, "CREATE DATABASE IF NOT EXISTS " + quoted + " CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci",
                 reason))
            return false;
    }
    if (mysql_select_db(m, name.constData()) != 0) {
        *reason = Error(m);
        return false;
    }
    if (tables == 0) {
        if (!RunScript(m, SchemaScript(), reason)) return false;
        if (!RunScript(m, SeedScript(), reason)) return false;
    }
    return true;
}

} // namespace qm
