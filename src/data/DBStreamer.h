#pragma once

#include "DBAlias.h"
#include "DBError.h"
#include "DatabaseLocation.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

struct st_mysql;
struct st_mysql_res;

namespace qm {

// Account used for the connection. The defaults are the office's usual ones; the network
// password lives in a private file of the settings (never in the settings file or a log).
struct DBCredentials {
    QString user = QStringLiteral("root");
    QString password;
};

// How a connection behaves; the defaults are the program's own.
struct DBOptions {
    // A location without a database gets a new, empty one without asking only when it is this
    // folder (when not given: the program's own database folder, DatabaseFolder()), or anywhere when
    // createAnywhere is set. Elsewhere the streamer stops in the state NoDatabase and the caller asks
    // the clerk, then calls CreateDatabase().
    std::optional<QString> creatableFolder;
    bool createAnywhere = false;
    // Network connections: seconds to connect, to wait for an answer and to hand over a statement.
    // A stalled server ends a statement within these; the connection then counts as lost.
    unsigned int connectTimeout = 5;
    unsigned int readTimeout = 30;
    unsigned int writeTimeout = 30;
    // Network connections: encrypted (TLS) when set. With tlsCaFile given, the server's certificate
    // must be signed by that CA and name the host connected to; without it the connection is
    // encrypted but the server is not checked.
    bool tls = false;
    QString tlsCaFile;
    // The embedded server's query log is moved aside when it grows over this many bytes.
    qint64 queryLogCap = 8 * 1024 * 1024;
};

// Where a streamer stands.
enum class DBState {
    Connected,
    BadLocation, // the location cannot work (empty, ";", no host, bad port)
    NoDatabase,  // the folder or server holds no database and none may be made without asking
    InUse,       // another program works on the database folder
    Failed,      // the server cannot be reached or the database cannot be opened
    Lost,        // the connection was lost; the next command connects again
};

// The one object through which the program reaches its database: the connection (an embedded
// server in a folder, or a server on the network), the registry of named datasets, and LastError
// instead of raised errors for the opening operations.
class DBStreamer : public QObject {
    Q_OBJECT
public:
    DBStreamer(QObject* owner, const QString& databaseName, bool queryLog, const QString& location,
               const DBCredentials& credentials = {}, const DBOptions& options = {});
    ~DBStreamer() override;

    QString LastError() const { return lastError_; }
    // What the server or the system said about the last failure (for logs and support, not for
    // the clerk's message boxes).
    QString ErrorDetail() const { return errorDetail_; }
    bool Connected() const { return mysql_ != nullptr; }
    DBState State() const { return state_; }
    // The location holds no database (see DBOptions); NoDatabaseAt() names the folder (or the
    // server) for the question to the clerk, and CreateDatabase() makes one there when agreed.
    bool NoDatabase() const { return state_ == DBState::NoDatabase; }
    // Tables of the delivered database the connected database lacks (a damaged folder: a table's
    // definition file lost), found when connecting; Warning() says it in the clerk's words.
    QStringList MissingTables() const { return missingTables_; }
    QString Warning() const;
    QString NoDatabaseAt() const { return noDatabaseAt_; }
    bool CreateDatabase();
    // Opens the connection anew (after a loss, or when asked); false with LastError when it fails.
    bool Reconnect();
    // Connected, or connected again after a loss outside a transaction.
    bool EnsureConnected();
    // Moves the embedded server's query log aside when it has grown over its cap (done by itself
    // now and then; callers may ask after a large operation).
    void RotateQueryLog();
    // For tests: called after every statement that succeeded on the connection.
    void SetStatementHook(std::function<void(const QString&)> hook) { statementHook_ = std::move(hook); }
    QString Location() const { return location_; }
    QString DatabaseName() const { return databaseName_; }
    bool IsNetwork() const { return network_; }
    QString Host() const { return host_; }
    int Port() const { return port_; }
    // The server of a network location the connection is on ("host:port"), empty for a folder or
    // without a connection. A lost connection is opened again on the next server of the location
    // that answers (a read is run again there at once; a write never is).
    QString ServerInUse() const;
    // Who holds the leases taken through this object (see Leases.h): this workstation, and a token
    // of its own.
    const QString& LeaseHolder() const { return leaseHolder_; }
    // A node of a cluster: every read waits until the node has applied what the others committed
    // before it. A transaction that has read once may turn that off for its further reads (what
    // they miss the cluster refuses at commit); on one server nothing changes.
    bool OnCluster() const { return cluster_; }
    void SetCausalReads(bool on);

    DBAlias* OpenTable(const QString& table, const QString& alias = QString());
    DBAlias* OpenQuery(const QString& sql, const QString& alias);
    DBAlias* LoadQuery(const QString& sql, const QString& alias);
    DBAlias* FindAlias(const QString& alias) const;
    // Takes a named dataset out of the registry as it is (nothing posted): the caller keeps it, for
    // instance while another one of the same name is made, and may give it back under its name.
    std::unique_ptr<DBAlias> TakeAlias(const QString& alias);
    DBAlias* GiveAlias(std::unique_ptr<DBAlias> alias);
    void CloseAlias(const QString& alias);
    void FreeAlias(DBAlias* alias);
    void CloseAll();
    QStringList AliasNames() const;

    // --- statements on the connection (raise DBError)
    quint64 Execute(const QString& sql);        // returns the affected rows
    QVariant ExecuteScalar(const QString& sql); // first column of the first row, null when none
    qlonglong LastInsertId() const;
    void StartTransaction();
    void Commit();
    void Rollback();
    bool InTransaction() const { return inTransaction_; }
    // Connected, outside a transaction and with no reader open: a statement of the program's own
    // housekeeping (renewing its leases) may run now without mixing into the clerk's work.
    bool Idle() const { return mysql_ && !inTransaction_ && openReaders_ == 0; }

    // A value as an SQL literal, escaped by the server's own rules.
    QString Quote(const QVariant& value) const;
    static QString QuoteName(const QString& name);

    // Where the embedded server of this process keeps its files ("" in network mode).
    static QString EmbeddedFolder();

    // Makes a second connection to the same database, for reading on another thread: call the maker
    // on that thread, use and free the connection there, then call EndThread before the thread ends.
    // The second connection never creates a database and leaves the query log to this one.
    std::function<std::unique_ptr<DBStreamer>()> SecondConnection() const;
    static void EndThread();

signals:
    // The connection was opened again on another server of the location.
    void ServerChanged(const QString& server);

private:
    friend class DBAlias;
    friend class DBReader;
    struct Result;
    // stream: the rows are read one by one (mysql_use_result) and must all be read before the next
    // statement; otherwise the client keeps the whole result.
    std::unique_ptr<Result> Select(const QString& sql, QString* error, bool stream = false);
    DBAlias* Register(std::unique_ptr<DBAlias> alias);
    DBAlias* Open(const QString& sql, const QString& alias, int kind, const QString& table,
                  const QString& failure);
    std::unique_ptr<DBAlias> Build(Result& result, int kind, const QString& table, QString* error);
    bool Connect(bool mayCreate);
    // A connection to one server of a network location, or none with the clerk's words (when
    // they say more than that the connection failed) and the library's.
    st_mysql* ConnectServer(const ServerAddress& server, const QByteArray& user, const QByteArray& password,
                            QString* failure, QString* detail);
    bool ConnectionLost();
    void Failed(const QString& detail);
    void AfterStatement(const QString& sql);
    quint64 Run(const QString& sql);
    // A start that failed on a disk without room: LastError says so. False for other failures.
    bool DiskFullUnder(const QString& folder, const QString& reason);
    // The clerk's words for a failed statement: the server's own, or what a full disk means.
    QString StatementError(unsigned int code, const QString& serverText);

    QString databaseName_;
    bool queryLog_;
    QString location_;
    bool network_ = false;
    QString host_;
    int port_ = 3306;
    std::vector<ServerAddress> servers_;
    bool cluster_ = false;
    static constexpr size_t kNoServer = size_t(-1);
    size_t server_ = 0;                  // the server in use, or the one to try first
    size_t connectedServer_ = kNoServer; // the server of the last connection
    QString leaseHolder_;
    QString lastError_;
    QString errorDetail_;
    st_mysql* mysql_ = nullptr;
    bool inTransaction_ = false;
    int openReaders_ = 0;
    DBCredentials credentials_;
    DBOptions options_;
    DBState state_ = DBState::Failed;
    QString noDatabaseAt_;
    QStringList missingTables_;
    int statementsSinceLogCheck_ = 0;
    std::function<void(const QString&)> statementHook_;
    std::vector<std::pair<QString, std::unique_ptr<DBAlias>>> aliases_;
};

// Reads the rows of a SELECT one at a time, without keeping them: for building a large list from
// a query whose rows are only looked at once. No other statement may run on the connection while
// a reader is open.
class DBReader {
public:
    DBReader(DBStreamer* db, const QString& sql);
    ~DBReader();
    DBReader(const DBReader&) = delete;
    DBReader& operator=(const DBReader&) = delete;

    bool Ok() const { return res_ != nullptr; }
    QString Error() const { return error_; }
    const std::vector<FieldDef>& Fields() const { return fields_; } // the query's columns, in order
    bool Next();                                                    // steps to the next row; false at the end
    int Column(const QString& name) const;                          // -1 when the query has no such column
    QVariant Value(int column) const;    // in the class of the column, as named datasets hold it
    QString Text(int column) const;      // the value as text ("" for null)
    qlonglong Integer(int column) const; // 0 for null

private:
    DBStreamer* db_ = nullptr; // while the reader is open
    st_mysql_res* res_ = nullptr;
    char** row_ = nullptr;
    unsigned long* lengths_ = nullptr;
    std::vector<FieldDef> fields_;
    std::vector<int> types_;
    QString error_;
};

// Runs a transaction on a streamer's connection; rolls back unless Commit was called.
class DBTransaction {
public:
    explicit DBTransaction(DBStreamer* db) : db_(db) { db_->StartTransaction(); }
    ~DBTransaction() {
        if (db_) {
            try {
                db_->Rollback();
            } catch (...) {
            }
        }
    }
    void Commit() {
        db_->Commit();
        db_ = nullptr;
    }
    DBTransaction(const DBTransaction&) = delete;
    DBTransaction& operator=(const DBTransaction&) = delete;

private:
    DBStreamer* db_;
};

} // namespace qm
