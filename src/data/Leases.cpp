#include "Leases.h"

#include "DBError.h"
#include "DBStreamer.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QSysInfo>
#include <QThread>
#include <QVariant>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <sys/types.h>

namespace qm {

namespace {

std::atomic<int> g_leaseSeconds{60};

// The holder of this connection's leases: the workstation as the others see it and a token that
// tells this connection from another of the same program or machine.
QString Token(DBStreamer* db) {
    return db->LeaseHolder();
}

// The workstation part of a holder's token.
QString WorkstationOf(const QString& holder) {
    const qsizetype hash = holder.lastIndexOf(QStringLiteral(" #"));
    return hash >= 0 ? holder.left(hash) : holder;
}

// This connection as the lease rows name it: the server (host and port, which tells the nodes of a
// cluster on one machine apart) and the connection's number there.
const char* const kServer = "CONCAT(@@hostname, ':', @@port)";

constexpr unsigned int kNoTable = 1146;

// Whether the holder ("user@host #pid.token") is a program of this machine that no longer runs.
bool HolderIsGoneFromThisMachine(const QString& holder) {
    const qsizetype hash = holder.lastIndexOf(QStringLiteral(" #"));
    if (hash < 0 || holder.left(hash) != ThisWorkstation()) return false;
    bool ok = false;
    const qint64 pid = holder.mid(hash + 2).section(QLatin1Char('.'), 0, 0).toLongLong(&ok);
    if (!ok || pid <= 0) return false;
    return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

// Runs a statement on the leases; a database without the table (not yet upgraded) holds none.
template <typename F> void Missing(DBStreamer*, F statement) {
    try {
        statement();
    } catch (const DBError& e) {
        if (e.Code() != kNoTable) throw;
    }
}

} // namespace

QString ThisWorkstation() {
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty()) user = qEnvironmentVariable("LOGNAME");
    const QString host = QSysInfo::machineHostName();
    return user.isEmpty() ? host : user + QLatin1Char('@') + host;
}

QString LeaseTableSql() {
    return QStringLiteral("CREATE TABLE IF NOT EXISTS WORKSTATION_LEASE ("
                          "NAME VARCHAR(100) NOT NULL PRIMARY KEY, "
                          "HOLDER VARCHAR(250) NOT NULL, "
                          "SERVER VARCHAR(250) NOT NULL, "
                          "CONNECTION BIGINT NOT NULL, "
                          "EXPIRES DATETIME NOT NULL"
                          ") ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci");
}

void EnsureLeaseTable(DBStreamer* db) {
    db->Execute(LeaseTableSql());
}

bool TakeLease(DBStreamer* db, const QString& name, QString* holder) {
    // A database not yet upgraded gets the table here.
    try {
        db->ExecuteScalar(QStringLiteral("SELECT 1 FROM WORKSTATION_LEASE LIMIT 0"));
    } catch (const DBError& e) {
        if (e.Code() != kNoTable) throw;
        EnsureLeaseTable(db);
    }
    const QString quotedName = db->Quote(name);
    // A lease held by a program of this machine that no longer runs (killed, or a crash) is free.
    const QString other =
        db->ExecuteScalar(
              QStringLiteral("SELECT HOLDER FROM WORKSTATION_LEASE WHERE NAME=%1").arg(quotedName))
            .toString();
    if (!other.isEmpty() && other != Token(db) && HolderIsGoneFromThisMachine(other))
        db->Execute(QStringLiteral("DELETE FROM WORKSTATION_LEASE WHERE NAME=%1 AND HOLDER=%2")
                        .arg(quotedName, db->Quote(other)));
    // A lease that expired, or whose holder's connection is gone from this very server, is free.
    db->Execute(QStringLiteral("DELETE FROM WORKSTATION_LEASE WHERE NAME=%1 AND HOLDER<>%2 AND "
                               "(EXPIRES<UTC_TIMESTAMP() OR (SERVER=%3 AND CONNECTION NOT IN "
                               "(SELECT ID FROM information_schema.PROCESSLIST)))")
                    .arg(quotedName, db->Quote(Token(db)), QLatin1String(kServer)));
    // Taken when free; renewed when held here already; left alone when held by another.
    try {
        db->Execute(
            QStringLiteral("INSERT INTO WORKSTATION_LEASE (NAME, HOLDER, SERVER, CONNECTION, EXPIRES) "
                           "VALUES (%1, %2, %3, CONNECTION_ID(), UTC_TIMESTAMP() + INTERVAL %4 SECOND) "
                           "ON DUPLICATE KEY UPDATE "
                           "SERVER=IF(HOLDER=VALUES(HOLDER), VALUES(SERVER), SERVER), "
                           "CONNECTION=IF(HOLDER=VALUES(HOLDER), VALUES(CONNECTION), CONNECTION), "
                           "EXPIRES=IF(HOLDER=VALUES(HOLDER), VALUES(EXPIRES), EXPIRES)")
                .arg(quotedName, db->Quote(Token(db)), QLatin1String(kServer))
                .arg(LeaseSeconds()));
    } catch (const DBError& e) {
        // Two nodes took it at the same moment: the other one's commit won.
        if (e.Code() != 1213) throw;
    }
    return CheckLease(db, name, holder) == LeaseState::Held;
}

void ReleaseLease(DBStreamer* db, const QString& name) {
    Missing(db, [&] {
        db->Execute(QStringLiteral("DELETE FROM WORKSTATION_LEASE WHERE NAME=%1 AND HOLDER=%2")
                        .arg(db->Quote(name), db->Quote(Token(db))));
    });
}

LeaseState CheckLease(DBStreamer* db, const QString& name, QString* holder) {
    QVariant who;
    Missing(db, [&] {
        who = db->ExecuteScalar(
            QStringLiteral("SELECT HOLDER FROM WORKSTATION_LEASE WHERE NAME=%1 AND EXPIRES>=UTC_TIMESTAMP()")
                .arg(db->Quote(name)));
    });
    if (who.isNull()) return LeaseState::Free;
    if (who.toString() == Token(db)) return LeaseState::Held;
    if (holder) *holder = WorkstationOf(who.toString());
    return LeaseState::Elsewhere;
}

void RenewLeases(DBStreamer* db) {
    Missing(db, [&] {
        db->Execute(QStringLiteral("UPDATE WORKSTATION_LEASE SET SERVER=%1, CONNECTION=CONNECTION_ID(), "
                                   "EXPIRES=UTC_TIMESTAMP() + INTERVAL %2 SECOND WHERE HOLDER=%3")
                        .arg(QLatin1String(kServer))
                        .arg(LeaseSeconds())
                        .arg(db->Quote(Token(db))));
    });
}

HeldLease::HeldLease(DBStreamer* db, const QString& name, int waitMs) : db_(db), name_(name) {
    for (int waited = 0; !(held_ = TakeLease(db_, name_, &holder_)) && waited < waitMs; waited += 200)
        QThread::msleep(200);
}

HeldLease::~HeldLease() {
    if (!held_) return;
    try {
        ReleaseLease(db_, name_);
    } catch (...) {
    }
}

int LeaseSeconds() {
    return g_leaseSeconds;
}

int LeaseRenewSeconds() {
    return qMax(1, g_leaseSeconds / 3);
}

void SetLeaseSeconds(int seconds) {
    g_leaseSeconds = qMax(1, seconds);
}

} // namespace qm
