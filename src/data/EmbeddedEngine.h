#pragma once

#include <QString>
#include <QStringList>

namespace qm::engine {

// The database engine of this process. It starts once and lives until the process ends (the
// embedded server cannot be started again after it has ended): either an embedded server over one
// database folder, or a client-only engine for network connections.

// Starts the embedded server over the database folder (the data lies in its sub-folder "data").
// A folder without "data" is created first, in a process of its own, and renamed into place only
// when complete. Fails at once when another process uses the folder.
bool StartEmbedded(const QString& location, const QString& database, bool queryLog, QString* reason);

// Starts the engine for network connections only (nothing is served from a folder).
bool StartClient(QString* reason);

// The folder the embedded server serves, or empty.
QString EmbeddedLocation();

// The server arguments for a database folder and its data folder (also used to create a folder).
QStringList EmbeddedArguments(const QString& location, const QString& dataDir, bool queryLog, bool logError);

// The name of our own lock file in a database folder.
QString LockFileName();

} // namespace qm::engine
