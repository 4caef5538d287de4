// The connection of a DBStreamer: opening it in either setup, the states it can be left in, and
// opening it again after a loss.
#include "AppPaths.h"
#include "DBStreamer.h"
#include "DBTexts.h"
#include "DatabaseLocation.h"
#include "EmbeddedEngine.h"
#include "Leases.h"
#include "Schema.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStorageInfo>

#include <cstdlib>
#include <mysql.h>
#include <optional>

namespace qm {

namespace {

const QString kConnectionFailed = QStringLiteral("Ошибка соединения с БД.");
const QString kNoDatabaseFolder = QStringLiteral("В папке «%1» нет базы данных.");
const QString kNoDatabaseServer = QStringLiteral("На сервере %1 нет базы данных «%2».");
const QString kInUse = QStringLiteral("Папка базы данных «%1» занята другой программой.");
const QString kNotAFolder = QStringLiteral("«%1» — это файл, а не папка базы данных.");
const QString kDamaged = QStringLiteral("Файлы базы данных в папке «%1» повреждены или недоступны.");
const QString kTlsFailed =
    QStringLiteral("Не удалось установить защищённое соединение с сервером %1: сервер не поддерживает "
                   "шифрование или его сертификат не прошёл проверку.");
const QString kNoCaFile = QStringLiteral("Файл сертификата сервера «%1» не найден или не читается.");
const QString kNoConnection = db_text::NoConnection;
const QString kLost = db_text::Lost;

// Errors after which the connection is gone: the server went away, the connection was lost or
// killed during a statement, a read or write timed out, the server is shutting down.
bool LostConnectionCode(unsigned int code) {
    switch (code) {
    case 2006: // CR_SERVER_GONE_ERROR
    case 2013: // CR_SERVER_LOST
    case 2055: // CR_SERVER_LOST_EXTENDED
    case 2026: // CR_SSL_CONNECTION_ERROR
    case 1053: // ER_SERVER_SHUTDOWN
    case 1152: // ER_ABORTING_CONNECTION
    case 1159: // ER_NET_READ_INTERRUPTED
    case 1161: // ER_NET_WRITE_INTERRUPTED
    case 1927: // ER_CONNECTION_KILLED
    case 4031: // ER_CLIENT_INTERACTION_TIMEOUT
        return true;
    default:
        return false;
    }
}

// The client of the embedded library does not hand the CA file given through mysql_ssl_set to
// OpenSSL: it verifies the server against OpenSSL's default places, which SSL_CERT_FILE and
// SSL_CERT_DIR name. While a connection is opened they name the CA file alone (no folder of the
// system's CAs), and afterwards what they named before.
class DefaultCaScope {
public:
    explicit DefaultCaScope(const QByteArray& caFile) : active_(!caFile.isEmpty()) {
        if (!active_) return;
        file_ = Save("SSL_CERT_FILE");
        dir_ = Save("SSL_CERT_DIR");
        qputenv("SSL_CERT_FILE", caFile);
        qputenv("SSL_CERT_DIR", QByteArray("/nonexistent-quillmark-ca-folder"));
    }
    ~DefaultCaScope() {
        if (!active_) return;
        Restore("SSL_CERT_FILE", file_);
        Restore("SSL_CERT_DIR", dir_);
    }
    DefaultCaScope(const DefaultCaScope&) = delete;
    DefaultCaScope& operator=(const DefaultCaScope&) = delete;

private:
    static std::optional<QByteArray> Save(const char* name) {
        if (!qEnvironmentVariableIsSet(name)) return std::nullopt;
        return qgetenv(name);
    }
    static void Restore(const char* name, const std::optional<QByteArray>& value) {
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    bool active_;
    std::optional<QByteArray> file_;
    std::optional<QByteArray> dir_;
};

// The cipher of the session ("" when it is not encrypted); the library's own answer is empty for the
// embedded library's client, the server's is not.
QString SessionCipher(MYSQL* m) {
    const char query[] = "SHOW SESSION STATUS LIKE 'Ssl_cipher'";
    if (mysql_real_query(m, query, sizeof(query) - 1) != 0) return {};
    MYSQL_RES* r = mysql_store_result(m);
    if (!r) return {};
    QString cipher;
    if (MYSQL_ROW row = mysql_fetch_row(r); row && mysql_num_fields(r) > 1 && row[1])
        cipher = QString::fromUtf8(row[1]);
    mysql_free_result(r);
    return cipher;
}

// The connection failed on the way to encryption: the handshake, the certificate or a server
// without TLS.
bool TlsError(MYSQL* m) {
    const unsigned int code = mysql_errno(m);
    if (code == 2026) return true; // CR_SSL_CONNECTION_ERROR
    const QString text = QString::fromUtf8(mysql_error(m));
    return text.contains(QLatin1String("SSL"), Qt::CaseInsensitive) ||
           text.contains(QLatin1String("TLS"), Qt::CaseInsensitive) ||
           text.contains(QLatin1String("certificate"), Qt::CaseInsensitive);
}

// A server that does not start on a disk without room says so in its log (the system's error 28) or
// fails with next to nothing left: the files are whole, there is no room to work.
const qint64 kRoomToStart = 64 * 1024 * 1024;

} // namespace

bool DBStreamer::DiskFullUnder(const QString& folder, const QString& reason) {
    const QStorageInfo disk(folder);
    const qint64 free = disk.isValid() ? disk.bytesAvailable() : -1;
    if (!db_text::DiskFullReason(0, reason) && (free < 0 || free >= kRoomToStart)) return false;
    lastError_ = db_text::DiskFullAtStart(folder, std::max<qint64>(free, 0));
    return true;
}

namespace {

const QString kMissingTables =
    QStringLiteral("В базе данных нет таблиц: %1. Файлы базы данных повреждены, восстановите их из копии.");

// The delivered tables the selected database lacks. The table of versions may be missing: a database
// made before it existed works without it.
QStringList FindMissingTables(MYSQL* m) {
    QStringList missing = SchemaTables();
    missing.removeAll(QStringLiteral("VERSION"));
    const char query[] = "SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA=DATABASE()";
    if (mysql_real_query(m, query, sizeof(query) - 1) != 0) return {};
    MYSQL_RES* r = mysql_store_result(m);
    if (!r) return {};
    while (MYSQL_ROW row = mysql_fetch_row(r))
        missing.removeAll(QString::fromUtf8(row[0]).toUpper());
    mysql_free_result(r);
    return missing;
}

// Whether the server is a node of a replicating cluster (Galera).
bool ServerReplicates(MYSQL* m) {
    const char query[] = "SELECT @@wsrep_on";
    if (mysql_real_query(m, query, sizeof(query) - 1) != 0) return false;
    bool on = false;
    if (MYSQL_RES* r = mysql_store_result(m)) {
        if (MYSQL_ROW row = mysql_fetch_row(r)) on = row[0] && std::atoi(row[0]) == 1;
        mysql_free_result(r);
    }
    return on;
}

bool SameFolder(const QString& a, const QString& b) {
    if (a.isEmpty() || b.isEmpty()) return false;
    const QString ca = QFileInfo(a).canonicalFilePath();
    const QString cb = QFileInfo(b).canonicalFilePath();
    if (!ca.isEmpty() && !cb.isEmpty()) return ca == cb;
    return QDir::cleanPath(QDir(a).absolutePath()) == QDir::cleanPath(QDir(b).absolutePath());
}

} // namespace

DBStreamer::DBStreamer(QObject* owner, const QString& databaseName, bool queryLog, const QString& location,
                       const DBCredentials& credentials, const DBOptions& options)
    : QObject(owner), databaseName_(databaseName), queryLog_(queryLog), location_(location),
      credentials_(credentials), options_(options) {
    const DatabaseLocation parsed = ParseDatabaseLocation(location);
    network_ = parsed.network;
    host_ = parsed.host;
    port_ = parsed.port;
    servers_ = parsed.servers;
    leaseHolder_ = ThisWorkstation() + QStringLiteral(" #") +
                   QString::number(QCoreApplication::applicationPid()) + QLatin1Char('.') +
                   QString::number(QRandomGenerator::system()->generate(), 16);
    if (!parsed.Valid()) {
        state_ = DBState::BadLocation;
        lastError_ = kConnectionFailed + ' ' + parsed.reason;
        errorDetail_ = QStringLiteral("the database location cannot work: ") + parsed.problem;
        return;
    }
    const QString creatable = options_.creatableFolder ? *options_.creatableFolder : DatabaseFolder();
    Connect(options_.createAnywhere || (!network_ && SameFolder(location_, creatable)));
}

DBStreamer::~DBStreamer() {
    CloseAll();
    if (mysql_) mysql_close(mysql_);
    mysql_ = nullptr;
}

void DBStreamer::Failed(const QString& detail) {
    state_ = DBState::Failed;
    lastError_ = kConnectionFailed;
    errorDetail_ = detail;
    // The password is never part of what is logged.
    qWarning().noquote() << "Quillmark: no connection to" << (network_ ? host_ : location_) << ":" << detail;
}

MYSQL* DBStreamer::ConnectServer(const ServerAddress& server, const QByteArray& user,
                                 const QByteArray& password, QString* failure, QString* detail) {
    MYSQL* m = mysql_init(nullptr);
    if (!m) {
        *detail = QStringLiteral("out of memory");
        return nullptr;
    }
    const char* charset = "utf8mb4";
    mysql_options(m, MYSQL_SET_CHARSET_NAME, charset);
    mysql_options(m, MYSQL_OPT_USE_REMOTE_CONNECTION, nullptr);
    const unsigned int protocol = MYSQL_PROTOCOL_TCP;
    mysql_options(m, MYSQL_OPT_PROTOCOL, &protocol);
    mysql_options(m, MYSQL_OPT_CONNECT_TIMEOUT, &options_.connectTimeout);
    mysql_options(m, MYSQL_OPT_READ_TIMEOUT, &options_.readTimeout);
    mysql_options(m, MYSQL_OPT_WRITE_TIMEOUT, &options_.writeTimeout);
    // TLS: required when asked for; with a CA file the server's certificate and host name are
    // checked against it.
    const QByteArray ca = QFile::encodeName(options_.tlsCaFile);
    if (options_.tls) {
        if (!ca.isEmpty() && !QFileInfo(options_.tlsCaFile).isReadable()) {
            *detail = QStringLiteral("CA file not readable: ") + options_.tlsCaFile;
            *failure = kNoCaFile.arg(options_.tlsCaFile);
            mysql_close(m);
            return nullptr;
        }
        mysql_ssl_set(m, nullptr, nullptr, ca.isEmpty() ? nullptr : ca.constData(), nullptr, nullptr);
        const my_bool enforce = 1;
        mysql_options(m, MYSQL_OPT_SSL_ENFORCE, &enforce);
        const my_bool verify = ca.isEmpty() ? 0 : 1;
        mysql_options(m, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &verify);
    }
    const QByteArray host = server.host.toUtf8();
    MYSQL* ok = nullptr;
    {
        const DefaultCaScope caScope(options_.tls ? ca : QByteArray());
        ok = mysql_real_connect(m, host.constData(), user.constData(), password.constData(), nullptr,
                                static_cast<unsigned int>(server.port), nullptr, 0);
    }
    // A server that answered without encryption is not taken when encryption was asked for.
    if (ok && options_.tls && SessionCipher(m).isEmpty()) {
        *detail = QStringLiteral("the server did not encrypt the connection");
        *failure = kTlsFailed.arg(server.Text());
        mysql_close(m);
        return nullptr;
    }
    if (!ok) {
        *detail = QString::fromUtf8(mysql_error(m));
        failure->clear();
        if (options_.tls && TlsError(m)) *failure = kTlsFailed.arg(server.Text());
        mysql_close(m);
        return nullptr;
    }
    return m;
}

bool DBStreamer::Connect(bool mayCreate) {
    QString reason;
    const QString folder = network_ ? QString() : QDir::cleanPath(QDir(location_).absolutePath());
    if (network_) {
        if (!engine::StartClient(&reason)) {
            Failed(reason);
            return false;
        }
    } else {
        switch (engine::StartEmbedded(location_, databaseName_, queryLog_, mayCreate, &reason)) {
        case engine::Start::Ok:
            break;
        case engine::Start::NoDatabase:
            state_ = DBState::NoDatabase;
            noDatabaseAt_ = folder;
            lastError_ = kConnectionFailed + ' ' + kNoDatabaseFolder.arg(folder);
            errorDetail_ = reason;
            return false;
        case engine::Start::InUse:
            state_ = DBState::InUse;
            lastError_ = kConnectionFailed + ' ' + kInUse.arg(folder);
            errorDetail_ = reason;
            return false;
        case engine::Start::NotAFolder:
            Failed(reason);
            lastError_ = kConnectionFailed + ' ' + kNotAFolder.arg(folder);
            return false;
        case engine::Start::Damaged:
            Failed(reason);
            lastError_ =
                kConnectionFailed + ' ' + (DiskFullUnder(folder, reason) ? lastError_ : kDamaged.arg(folder));
            return false;
        case engine::Start::Failed:
            Failed(reason);
            if (DiskFullUnder(folder, reason)) lastError_ = kConnectionFailed + ' ' + lastError_;
            return false;
        }
    }
    const QByteArray user = credentials_.user.toUtf8();
    const QByteArray password = credentials_.password.toUtf8();
    MYSQL* m = nullptr;
    if (network_) {
        // The servers of the location in their order, from the one to try first: the first that
        // answers is taken.
        QString failure, detail;
        for (size_t n = 0; n < servers_.size() && !m; ++n) {
            const size_t at = (server_ + n) % servers_.size();
            m = ConnectServer(servers_[at], user, password, &failure, &detail);
            if (m) server_ = at;
        }
        if (!m) {
            Failed(detail);
            if (!failure.isEmpty()) lastError_ = kConnectionFailed + ' ' + failure;
            return false;
        }
        host_ = servers_[server_].host;
        port_ = servers_[server_].port;
    } else {
        m = mysql_init(nullptr);
        if (!m) {
            Failed(QStringLiteral("out of memory"));
            return false;
        }
        const char* charset = "utf8mb4";
        mysql_options(m, MYSQL_SET_CHARSET_NAME, charset);
        mysql_options(m, MYSQL_OPT_USE_EMBEDDED_CONNECTION, nullptr);
        if (!mysql_real_connect(m, nullptr, user.constData(), password.constData(), nullptr, 0, nullptr, 0)) {
            Failed(QString::fromUtf8(mysql_error(m)));
            mysql_close(m);
            return false;
        }
    }
    cluster_ = network_ && ServerReplicates(m);
    if (cluster_) {
        // On a node of a cluster a read first waits until the node has applied what the others
        // committed before it: a note saved through one node is read whole through any other.
        const char causal[] = "SET SESSION wsrep_sync_wait=1";
        if (mysql_real_query(m, causal, sizeof(causal) - 1) != 0)
            qWarning().noquote() << "Quillmark: reads are not made to wait for the cluster:"
                                 << mysql_error(m);
    }
    bool missing = false;
    if (!EnsureDatabase(m, databaseName_, mayCreate, &missing, &reason)) {
        mysql_close(m);
        if (!missing) {
            Failed(reason);
            return false;
        }
        state_ = DBState::NoDatabase;
        noDatabaseAt_ = network_ ? QStringLiteral("%1:%2").arg(host_).arg(port_) : folder;
        lastError_ =
            kConnectionFailed + ' ' +
            (network_ ? kNoDatabaseServer.arg(noDatabaseAt_, databaseName_) : kNoDatabaseFolder.arg(folder));
        errorDetail_ = reason;
        return false;
    }
    if (!network_) {
        static const bool serverTables = (EnsureServerTables(m), true);
        Q_UNUSED(serverTables);
    }
    missingTables_ = FindMissingTables(m);
    mysql_ = m;
    state_ = DBState::Connected;
    if (network_ && connectedServer_ != server_) {
        const bool moved = connectedServer_ != kNoServer;
        connectedServer_ = server_;
        if (moved) emit ServerChanged(ServerInUse());
    }
    lastError_.clear();
    errorDetail_.clear();
    noDatabaseAt_.clear();
    return true;
}

QString DBStreamer::Warning() const {
    if (missingTables_.isEmpty()) return QString();
    return kMissingTables.arg(missingTables_.join(QStringLiteral(", ")));
}

bool DBStreamer::CreateDatabase() {
    if (mysql_) return true;
    if (state_ != DBState::NoDatabase) return false;
    return Connect(true);
}

bool DBStreamer::Reconnect() {
    if (state_ == DBState::BadLocation) return false;
    if (mysql_) mysql_close(mysql_);
    mysql_ = nullptr;
    inTransaction_ = false;
    const QString creatable = options_.creatableFolder ? *options_.creatableFolder : DatabaseFolder();
    return Connect(options_.createAnywhere || (!network_ && SameFolder(location_, creatable)));
}

bool DBStreamer::EnsureConnected() {
    if (mysql_) return true;
    if (state_ != DBState::Lost) {
        lastError_ = kNoConnection;
        return false;
    }
    // Statements of a transaction that was under way are gone with the connection: the rest of it
    // must not run on a new one. It ends with its Rollback.
    if (inTransaction_) {
        lastError_ = kLost;
        return false;
    }
    if (Reconnect()) {
        qWarning().noquote() << "Quillmark: connected again to" << (network_ ? host_ : location_);
        return true;
    }
    state_ = DBState::Lost; // tried again at the next command
    lastError_ = kLost;
    return false;
}

bool DBStreamer::ConnectionLost() {
    if (!mysql_ || !LostConnectionCode(mysql_errno(mysql_))) return false;
    errorDetail_ = QString::fromUtf8(mysql_error(mysql_));
    qWarning().noquote() << "Quillmark: the connection to" << (network_ ? host_ : location_)
                         << "was lost:" << errorDetail_;
    mysql_close(mysql_);
    mysql_ = nullptr;
    state_ = DBState::Lost;
    lastError_ = kLost;
    // The next connection tries the next server of the location first (the nodes of a cluster),
    // and this one last.
    if (!servers_.empty()) server_ = (server_ + 1) % servers_.size();
    return true;
}

void DBStreamer::SetCausalReads(bool on) {
    if (cluster_ && mysql_)
        Execute(on ? QStringLiteral("SET SESSION wsrep_sync_wait=1")
                   : QStringLiteral("SET SESSION wsrep_sync_wait=0"));
}

QString DBStreamer::ServerInUse() const {
    return network_ && mysql_ && server_ < servers_.size() ? servers_[server_].Text() : QString();
}

void DBStreamer::AfterStatement(const QString& sql) {
    if (statementHook_) statementHook_(sql);
    if (++statementsSinceLogCheck_ >= 200 && !inTransaction_) RotateQueryLog();
}

void DBStreamer::RotateQueryLog() {
    // FLUSH ends a transaction by itself: the log waits for the transaction to end.
    if (network_ || !queryLog_ || !mysql_ || inTransaction_ || openReaders_ > 0) return;
    statementsSinceLogCheck_ = 0;
    if (!engine::RotateQueryLogFile(engine::EmbeddedLocation(), options_.queryLogCap)) return;
    // The server goes on writing to the file it has open until it reopens its log.
    const char flush[] = "FLUSH GENERAL LOGS";
    if (mysql_real_query(mysql_, flush, sizeof(flush) - 1) != 0)
        qWarning().noquote() << "Quillmark: the query log was not reopened:" << mysql_error(mysql_);
}

} // namespace qm
