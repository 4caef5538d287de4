#pragma once

#include <QString>

namespace qm {

class DBStreamer;

// What one workstation holds in a shared database and every other workstation must see — a note
// open for editing, the version upgrade under way — on one server and on every node of a cluster
// alike (a server lock is local to its node). A lease is a row of WORKSTATION_LEASE that names its
// holder and expires unless renewed: a workstation that dies leaves it for at most the lease's
// time, and at once where its connection is seen to be gone on the same server.
// Every call raises DBError when the server fails.
enum class LeaseState { Held, Free, Elsewhere };

// How this running program is named to the others: "user@host".
QString ThisWorkstation();

// The table, made when missing (also by the version upgrade and with a new database).
void EnsureLeaseTable(DBStreamer* db);
QString LeaseTableSql();
// The lease a new database's first workstation takes for good while it fills the directories:
// on a cluster whose nodes make the tables at the same moment, one fills them.
inline const QString kDatabaseMadeLease = QStringLiteral("database.made");

// Takes the lease called name for this workstation: true when it is held here now (taken, or held
// already); false when another workstation holds it (named in *holder).
bool TakeLease(DBStreamer* db, const QString& name, QString* holder);
void ReleaseLease(DBStreamer* db, const QString& name);
LeaseState CheckLease(DBStreamer* db, const QString& name, QString* holder);
// Renews every lease this workstation holds in the database (the program does it every
// LeaseRenewSeconds(); the rows name the connection in use, after a move to another server too).
void RenewLeases(DBStreamer* db);

// A lease taken for a while: waits up to waitMs for another workstation to let it go (asking again
// every 200 ms), and lets it go when the object goes. Raises DBError when the server fails.
class HeldLease {
public:
    HeldLease(DBStreamer* db, const QString& name, int waitMs);
    ~HeldLease();
    HeldLease(const HeldLease&) = delete;
    HeldLease& operator=(const HeldLease&) = delete;
    bool Held() const { return held_; }
    const QString& Holder() const { return holder_; } // who holds it when not held here

private:
    DBStreamer* db_;
    QString name_, holder_;
    bool held_ = false;
};

// A lease lasts LeaseSeconds() from its last renewal (60 by default; tests shorten it).
int LeaseSeconds();
int LeaseRenewSeconds();
void SetLeaseSeconds(int seconds);

} // namespace qm
