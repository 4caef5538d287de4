#pragma once

#include "DBStreamer.h"

#include <QString>

namespace qm {

// The account the connection logs in with. The user name is "root"; the password of the network
// account is a setting of its own, kept out of the settings file and out of every log, in a file in
// the data folder that only its owner may read (the way database clients keep their passwords).

// The password file: the data folder followed by "/quillmark.password".
QString NetworkPasswordPath();

// User "root" and the password from the password file (empty when there is none or it cannot be read).
DBCredentials LoadNetworkCredentials();

// The account for a database location: the embedded server with its own account, root without a
// password; a server on the network with LoadNetworkCredentials(). A server on this very machine
// ("localhost", "127.0.0.1", "::1" or the machine's own name) is reached without a password only when
// the clerk chose so in the settings (localWithoutPassword): every program of the machine could then
// read and change the notes.
DBCredentials CredentialsFor(const QString& location, bool localWithoutPassword = false);

// Writes the password file atomically, readable and writable by its owner only; an empty password
// removes the file (the defaults apply again). Returns false with the reason on failure.
bool SaveNetworkPassword(const QString& password, QString* error = nullptr);

} // namespace qm
