/*
 * Reads the schema and seed scripts compiled in as Qt resources, splits them into single
 * statements and runs them over a MySQL client connection. EnsureDatabase counts the database's
 * tables; when there are none and creation is allowed, it takes a named server lock, counts again,
 * and CreateTables makes the database, its tables and the lease table. CreateTables then claims
 * the database-made lease and runs the seed rows inside one transaction, so only the node whose
 * claim stands fills the directories. EnsureServerTables makes two tables of the mysql database
 * and ignores every failure.
 */
#include "Schema.h"

#include "Leases.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <cstdlib>

#include <mysql.h>

// The scripts are compiled into this static library; their registration must be pulled in by hand.
static void InitDatabaseResources() {
    Q_INIT_RESOURCE(database);
}

namespace qm {

namespace {

QString ReadResource(const QString& path) {
    // The static initialiser registers the resources once, on the first read, before any file is
    // opened.
    static const bool registered = (InitDatabaseResources(), true);
    Q_UNUSED(registered);
    QFile f(path);
    // A missing resource yields an empty text, which SplitScript turns into no statements at all.
    if (!f.open(QIODevice::ReadOnly)) return QString();
    return QString::fromUtf8(f.readAll());
}

QString Error(st_mysql* m) {
    return QString::fromUtf8(mysql_error(m));
}

bool Run(st_mysql* m, const QString& sql, QString* reason) {
    const QByteArray q = sql.toUtf8();
    if (mysql_real_query(m, q.constData(), q.size()) != 0) {
        *reason = Error(m);
        return false;
    }
    // A result set must be fetched and freed before the next query on this connection; statements
    // without one give null here.
    if (MYSQL_RES* r = mysql_store_result(m)) mysql_free_result(r);
    return true;
}

} // namespace

QString SchemaScript() {
    return ReadResource(QStringLiteral(":/db/schema.sql"));
}
QString SeedScript() {
    return ReadResource(QStringLiteral(":/db/seed.sql"));
}

QStringList SchemaTables() {
    QStringList out;
    // Anchored at the start, so it relies on SplitScript trimming each statement; the name may
    // follow IF NOT EXISTS and an opening backquote.
    static const QRegularExpression table(QStringLiteral("^CREATE TABLE (?:IF NOT EXISTS )?`?(\\w+)"),
                                          QRegularExpression::CaseInsensitiveOption);
    for (const QString& statement : SplitScript(SchemaScript())) {
        const QRegularExpressionMatch m = table.match(statement);
        if (m.hasMatch()) out << m.captured(1);
    }
    return out;
}

QStringList SplitScript(const QString& script) {
    QStringList out;
    QString current;
    const int n = int(script.size());
    QChar quote;
    for (int i = 0; i < n; ++i) {
        const QChar c = script[i];
        // Inside quotes every character is kept: a backslash in single or double quotes takes the
        // next character with it, and a doubled quote stays in the text, so 'it''s' is one
        // literal.
        if (!quote.isNull()) {
            current += c;
            if (c == '\\' && quote != '`' && i + 1 < n) {
                current += script[++i];
            } else if (c == quote) {
                if (i + 1 < n && script[i + 1] == quote)
                    current += script[++i];
                else
                    quote = QChar();
            }
            continue;
        }
        if (c == '\'' || c == '"' || c == '`') {
            quote = c;
            current += c;
        } else if (c == '-' && i + 2 < n && script[i + 1] == '-' && script[i + 2].isSpace()) {
            while (i < n && script[i] != '\n')
                ++i;
            current += '\n';
        } else if (c == '#') {
            while (i < n && script[i] != '\n')
                ++i;
            current += '\n';
        } else if (c == '/' && i + 1 < n && script[i + 1] == '*') {
            // An unterminated block comment swallows the rest of the script; a closed one becomes
            // a space so that the words on either side stay apart.
            const int end = int(script.indexOf(QStringLiteral("*/"), i + 2));
            i = end < 0 ? n : end + 1;
            current += ' ';
        } else if (c == ';') {
            // A semicolon outside quotes and comments ends a statement; empty ones, as in ";;",
            // are dropped.
            if (!current.trimmed().isEmpty()) out << current.trimmed();
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.trimmed().isEmpty()) out << current.trimmed();
    return out;
}

bool RunScript(st_mysql* m, const QString& script, QString* reason) {
    // One statement at a time: the embedded server does not take stacked statements.
    const QStringList statements = SplitScript(script);
    for (int i = 0; i < statements.size(); ++i) {
        if (!Run(m, statements[i], reason)) {
            *reason =
                QStringLiteral("statement %1 (%2...): %3").arg(i + 1).arg(statements[i].left(60), *reason);
            return false;
        }
    }
    return true;
}

namespace {

// Returns -1 with the reason on failure; the name must already be escaped, as it goes between
// quotes.
long TableCount(st_mysql* m, const QString& escapedName, QString* reason) {
    const QByteArray count =
        QStringLiteral("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA='%1'")
            .arg(escapedName)
            .toUtf8();
    if (mysql_real_query(m, count.constData(), count.size()) != 0) {
        *reason = Error(m);
        return -1;
    }
    long tables = 0;
    if (MYSQL_RES* r = mysql_store_result(m)) {
        if (MYSQL_ROW row = mysql_fetch_row(r)) tables = row[0] ? std::atol(row[0]) : 0;
        mysql_free_result(r);
    }
    return tables;
}

bool CreateTables(st_mysql* m, const QString& database, const QString& quoted, QString* reason) {
    if (!Run(m,
             "CREATE DATABASE IF NOT EXISTS " + quoted + " CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci",
             reason))
        return false;
    if (mysql_select_db(m, database.toUtf8().constData()) != 0) {
        *reason = Error(m);
        return false;
    }
    // Two nodes of a cluster may make the tables at the same moment (a server lock is local to its
    // node): a table made by the other is left as it is, and one of them fills the directories.
    QString schema = SchemaScript();
    schema.replace(QStringLiteral("CREATE TABLE "), QStringLiteral("CREATE TABLE IF NOT EXISTS "));
    if (!RunScript(m, schema, reason) || !Run(m, LeaseTableSql(), reason)) return false;
    // The rows go in as one transaction: a statement's own commit costs a disk flush.
    if (!Run(m, QStringLiteral("START TRANSACTION"), reason)) return false;
    // The lease expires at the end of year 9999, so it never lapses; a second claim of the same
    // NAME fails with duplicate key 1062.
    const QString claim =
        QStringLiteral("INSERT INTO WORKSTATION_LEASE (NAME, HOLDER, SERVER, CONNECTION, EXPIRES) "
                       "VALUES ('%1', 'first workstation', CONCAT(@@hostname, ':', @@port), "
                       "CONNECTION_ID(), '9999-12-31')")
            .arg(kDatabaseMadeLease);
    const auto madeElsewhere = [m] {
        const unsigned int code = mysql_errno(m);
        return code == 1062 || code == 1213; // the other node's claim was there first, or won
    };
    QString ignored;
    if (!Run(m, claim, reason)) {
        const bool elsewhere = madeElsewhere();
        Run(m, QStringLiteral("ROLLBACK"), &ignored);
        // A lost claim returns true: the other node has made the tables and fills them, so this
        // one has nothing more to do.
        return elsewhere;
    }
    if (!RunScript(m, SeedScript(), reason)) {
        Run(m, QStringLiteral("ROLLBACK"), &ignored);
        return false;
    }
    // A commit that loses a deadlock (1213) to the other node's claim counts as made elsewhere
    // too.
    if (!Run(m, QStringLiteral("COMMIT"), reason)) {
        const bool elsewhere = madeElsewhere();
        Run(m, QStringLiteral("ROLLBACK"), &ignored);
        return elsewhere;
    }
    return true;
}

} // namespace

bool EnsureDatabase(st_mysql* m, const QString& database, QString* reason) {
    bool missing = false;
    // Creation is always allowed here, and the missing flag is not looked at.
    return EnsureDatabase(m, database, true, &missing, reason);
}

bool EnsureDatabase(st_mysql* m, const QString& database, bool mayCreate, bool* missing, QString* reason) {
    *missing = false;
    const QByteArray name = database.toUtf8();
    // The length check comes first: escaping can double each byte, so 100 bytes need at most 201
    // with the terminator.
    char escaped[256];
    if (name.size() > 100) {
        *reason = QStringLiteral("database name too long");
        return false;
    }
    mysql_real_escape_string(m, escaped, name.constData(), static_cast<unsigned long>(name.size()));
    const QString escapedName = QString::fromUtf8(escaped);
    long tables = TableCount(m, escapedName, reason);
    if (tables < 0) return false;
    // Backquotes are doubled inside the identifier: a`b becomes `a``b`.
    const QString quoted = "`" + QString(database).replace('`', QStringLiteral("``")) + "`";
    if (tables == 0) {
        if (!mayCreate) {
            *missing = true;
            *reason = QStringLiteral("the database %1 has no tables").arg(database);
            return false;
        }
        // Workstations starting together on an empty server take turns: the first makes the tables,
        // the others find them made.
        const QString lock = "'quillmark-create-" + escapedName + "'";
        if (!Run(m, "SELECT GET_LOCK(" + lock + ", 300)", reason)) return false;
        // Counted again under the lock, since another workstation may have made the tables while
        // this one waited up to 300 seconds.
        tables = TableCount(m, escapedName, reason);
        bool ok = tables >= 0;
        if (ok && tables == 0) ok = CreateTables(m, database, quoted, reason);
        QString ignored;
        // Released whether the creation succeeded or failed, so the next workstation waiting does
        // not run into the timeout.
        Run(m, "SELECT RELEASE_LOCK(" + lock + ")", &ignored);
        if (!ok) return false;
    }
    // Selects the database for the statements that follow, also when its tables were already
    // there.
    if (mysql_select_db(m, name.constData()) != 0) {
        *reason = Error(m);
        return false;
    }
    return true;
}

void EnsureServerTables(st_mysql* m) {
    QString ignored;
    Run(m, QStringLiteral("CREATE DATABASE IF NOT EXISTS mysql"), &ignored);
    Run(m,
        QStringLiteral(
            "CREATE TABLE IF NOT EXISTS mysql.plugin (name VARCHAR(64) NOT NULL DEFAULT '' PRIMARY "
            "KEY, dl VARCHAR(128) NOT NULL DEFAULT '') ENGINE=Aria CHARSET=utf8mb3"),
        &ignored);
    Run(m,
        QStringLiteral(
            "CREATE TABLE IF NOT EXISTS mysql.func (name CHAR(64) NOT NULL DEFAULT '' PRIMARY KEY, "
            "ret TINYINT NOT NULL DEFAULT 0, dl CHAR(128) NOT NULL DEFAULT '', type "
            "ENUM('function','aggregate') NOT NULL) ENGINE=Aria CHARSET=utf8mb3"),
        &ignored);
}

} // namespace qm
