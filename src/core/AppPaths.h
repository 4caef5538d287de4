#pragma once

#include <QFileDevice>
#include <QString>

namespace qm {

// The program file's own name, with its extension, without its folder.
QString ProgramFileName();

// The user's data folder: the configuration folder followed by "/Quillmark"; the current
// directory when the platform gives none.
QString DataFolder();

// The database folder: the user's data folder followed by "/Quillmark/DB"; the current
// directory's "DB" when the platform gives none.
QString DatabaseFolder();

// Creates the data folder and the database folder with all missing parents; failures are not
// reported (the settings then stay at their defaults and the connection reports its own error).
void MakeAppFolders();

// The settings file: the data folder, "/", the program file's name with the extension ".ini".
QString SettingsFilePath();

// The icon file next to the program file (its name with ".ico", or ".png"), empty when there is none.
QString IconFilePath();

// The permissions of a file the clerk writes out for others (an exchange file): what the process's
// file-creation mask allows, but never more than the owner writing and everyone reading (0644).
QFileDevice::Permissions SharedFilePermissions();

} // namespace qm
