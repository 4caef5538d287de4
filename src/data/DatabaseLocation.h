#pragma once

#include <QString>
#include <vector>

namespace qm {

// One server of a network location.
struct ServerAddress {
    QString host;
    int port = 3306;
    QString Text() const { return host + QLatin1Char(':') + QString::number(port); }
};

// What a database location names: a folder for the embedded server, or "network=" (any letter
// case) followed by one or more servers separated by "," (the nodes of a cluster, tried in their
// order), each a host with an optional ":" and port (default 3306).
struct DatabaseLocation {
    bool network = false;
    QString folder; // the embedded server's folder
    QString host;   // the first server
    int port = 3306;
    std::vector<ServerAddress> servers; // every server of a network location
    // Why the location cannot work (empty when it can): an empty location, a network location
    // without a host (or an empty place in its list of servers) or with a port that is no number from 1 to
    // 65535, a ";" (the embedded server's arguments cannot carry one).
    QString problem;
    // The same in the clerk's words.
    QString reason;

    bool Valid() const { return problem.isEmpty(); }
};

DatabaseLocation ParseDatabaseLocation(const QString& location);

} // namespace qm
