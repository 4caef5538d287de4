#pragma once

#include <QString>
#include <QStringList>

struct st_mysql;

namespace qm {

// The delivered database: every table at version "1.0" and the sample rows of the first day.
QString SchemaScript();
QString SeedScript();

// Creates the database (when missing) with its tables and rows when it has no tables at all, and
// selects it. Returns false with a reason when a statement fails.
bool EnsureDatabase(st_mysql* mysql, const QString& database, QString* reason);

// The same, but a database without tables gets them only when mayCreate is set; otherwise the
// result is false with *missing set. Two workstations creating the same database on one server
// take turns under a server lock, and the second finds the tables made.
bool EnsureDatabase(st_mysql* mysql, const QString& database, bool mayCreate, bool* missing, QString* reason);

// The two system tables an embedded server reads at every start (plugins, functions), empty: without
// them it writes two misleading error lines each time.
void EnsureServerTables(st_mysql* mysql);

// The tables of the delivered database, in the order the script makes them.
QStringList SchemaTables();

// The statements of a script, split at ";" outside quotes, without comments.
QStringList SplitScript(const QString& script);

// Runs a script of statements separated by ";"; stops at the first failure.
bool RunScript(st_mysql* mysql, const QString& script, QString* reason);

} // namespace qm
