#pragma once

#include <QString>
#include <QStringList>

namespace qm::engine {

// The database engine of this process. It starts once and lives until the process ends (the
// embedded server cannot be started again after it has ended): either an embedded server over one
// database folder, or a client-only engine for network connections. Starting it leaves the process
// as it was: the file-creation mask and standard error are given back.

enum class Start {
    Ok,
    NoDatabase, // the folder (or its sub-folder "data") does not exist and may not be created
    InUse,      // another process holds the folder
    NotAFolder, // the location is a file
    Damaged,    // the server does not start on the folder's files; the reason quotes its log
    Failed,     // anything else; the reason says what
};

// Starts the embedded server over the database folder (the data lies in its sub-folder "data").
// Only when mayCreate is set does a missing folder get made, and a folder without "data" a new
// database, built in a process of its own and renamed into place only when complete. Fails at once
// when another process uses the folder.
Start StartEmbedded(const QString& location, const QString& database, bool queryLog, bool mayCreate,
                    QString* reason);

// Starts the engine for network connections only (nothing is served from a folder). Scratch
// folders left in the temporary folder by client processes that died are removed first.
bool StartClient(QString* reason);

// The folder the embedded server serves, or empty.
QString EmbeddedLocation();

// The server arguments for a database folder and its data folder (also used to create a folder).
QStringList EmbeddedArguments(const QString& location, const QString& dataDir, bool queryLog, bool logError);

// Makes the server of this process (and of the processes it starts) create its files for the owner
// only (0600, folders 0700), whatever the process's file-creation mask; call before it starts.
void ServerFilesForOwnerOnly();

// The name of our own lock file in a database folder.
QString LockFileName();

// The general query log of a data folder, and the one older part kept beside it.
QString QueryLogPath(const QString& location);

// The query log is kept to about this size: above it, it is moved to general-emb.log.1.
inline constexpr qint64 kQueryLogCap = 8 * 1024 * 1024;

// Moves the query log aside (replacing the older part) when it is larger than cap bytes. The
// running server must reopen its log afterwards (FLUSH GENERAL LOGS). True when it was moved.
bool RotateQueryLogFile(const QString& location, qint64 cap);

} // namespace qm::engine
