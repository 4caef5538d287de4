#pragma once

#include <QString>

namespace qm {

// What a database location names: a folder for the embedded server, or "network=" (any letter
// case) followed by a host and an optional ":" and port (default 3306).
struct DatabaseLocation {
    bool network = false;
    QString folder; // the embedded server's folder
    QString host;
    int port = 3306;
    // Why the location cannot work (empty when it can): an empty location, a network location
    // without a host or with a port that is no number from 1 to 65535, a ";" (the embedded
    // server's arguments cannot carry one).
    QString problem;

    bool Valid() const { return problem.isEmpty(); }
};

DatabaseLocation ParseDatabaseLocation(const QString& location);

} // namespace qm
