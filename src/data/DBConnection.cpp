// The connection of a DBStreamer: opening it in either setup, the states it can be left in, and
// opening it again after a loss.
#include "AppPaths.h"
#include "DBStreamer.h"
#include "DBTexts.h"
#include "DatabaseLocation.h"
#include "EmbeddedEngine.h"
#include "Schema.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

#include <mysql.h>

namespace qm {

namespace {

const QString kConnectionFailed = QStringLiteral("Ошибка соединения с БД.");
const QString kNoDatabaseFolder = QStringLiteral("В папке «%1» нет базы данных.");
const QString kNoDatabaseServer = QStringLiteral("На сервере %1 нет базы данных «%2».");
const QString kInUse = QStringLiteral("Папка базы данных «%1» занята другой программой.");
const QString kNotAFolder = QStringLiteral("«%1» — это файл, а не папка базы данных.");
const QString kDamaged = QStringLiteral("Файлы базы данных в папке «%1» повреждены или недоступны.");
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
            lastError_ = kConnectionFailed + ' ' + kDamaged.arg(folder);
            return false;
        case engine::Start::Failed:
            Failed(reason);
            return false;
        }
    }
    MYSQL* m = mysql_init(nullptr);
    if (!m) {
        Failed(QStringLiteral("out of memory"));
        return false;
    }
    const char* charset = "utf8mb4";
    mysql_options(m, MYSQL_SET_CHARSET_NAME, charset);
    const QByteArray user = credentials_.user.toUtf8();
    const QByteArray password = credentials_.password.toUtf8();
    MYSQL* ok = nullptr;
    if (network_) {
        mysql_options(m, MYSQL_OPT_USE_REMOTE_CONNECTION, nullptr);
        const unsigned int protocol = MYSQL_PROTOCOL_TCP;
        mysql_options(m, MYSQL_OPT_PROTOCOL, &protocol);
        mysql_options(m, MYSQL_OPT_CONNECT_TIMEOUT, &options_.connectTimeout);
        mysql_options(m, MYSQL_OPT_READ_TIMEOUT, &options_.readTimeout);
        mysql_options(m, MYSQL_OPT_WRITE_TIMEOUT, &options_.writeTimeout);
        const QByteArray host = host_.toUtf8();
        ok = mysql_real_connect(m, host.constData(), user.constData(), password.constData(), nullptr,
                                static_cast<unsigned int>(port_), nullptr, 0);
    } else {
        mysql_options(m, MYSQL_OPT_USE_EMBEDDED_CONNECTION, nullptr);
        ok = mysql_real_connect(m, nullptr, user.constData(), password.constData(), nullptr, 0, nullptr, 0);
    }
    if (!ok) {
        Failed(QString::fromUtf8(mysql_error(m)));
        mysql_close(m);
        return false;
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
    return true;
}

void DBStreamer::AfterStatement(const QString& sql) {
    if (statementHook_) statementHook_(sql);
    if (++statementsSinceLogCheck_ >= 200 && !inTransaction_) RotateQueryLog();
}

void DBStreamer::RotateQueryLog() {
    // FLUSH ends a transaction by itself: the log waits for the transaction to end.
    if (network_ || !queryLog_ || !mysql_ || inTransaction_) return;
    statementsSinceLogCheck_ = 0;
    if (!engine::RotateQueryLogFile(engine::EmbeddedLocation(), options_.queryLogCap)) return;
    // The server goes on writing to the file it has open until it reopens its log.
    const char flush[] = "FLUSH GENERAL LOGS";
    if (mysql_real_query(mysql_, flush, sizeof(flush) - 1) != 0)
        qWarning().noquote() << "Quillmark: the query log was not reopened:" << mysql_error(mysql_);
}

} // namespace qm
