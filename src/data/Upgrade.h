#pragma once

#include <QString>

namespace qm {

class DBStreamer;

// The version of the database structure this program expects.
inline const QString kDatabaseVersion = QStringLiteral("1.6");

// Brings the database from the version in the table VERSION up to "1.6", one step at a time:
// "1.0" print items of box 64 and the form copy marks, "1.1" the carriers and PNSI_CARRIER, "1.2" the
// wider carrier names, "1.3" VED_CARGO of the containers, "1.4" the indexes a note is found by, "1.5" the
// workstations' leases. One workstation at a time runs it (a lease, so also across the nodes of a
// cluster); the others wait. Run once per start right after the DBStreamer exists; silent. Each step runs
// whole inside its own guard: a failure
// leaves the version where it was, the later steps wait, and the next start tries the step again from its
// beginning (every step checks what it adds before adding it). A database without VERSION, or without a
// connection, is left alone. The program and its command-line tools all run it at start, under the
// same lock of the database (the embedded folder's own). Returns, when a step failed, the clerk's
// words for it (the database then stays at an older version); empty otherwise.
QString UpgradeDatabase(DBStreamer* db);

} // namespace qm
