/*
 * Keeps the main window's settings in one struct and moves them to and from the settings file
 * through a table of keys, whose member pointers choose how each value is parsed and written.
 * LoadAppSettings reads every key over the values the caller put in, then sets out-of-range values
 * back. SaveAppSettings writes only the keys marked for closing time into the file as it was
 * loaded, so other keys and comments stay. The single-key readers and writers load and save the
 * whole file on every call.
 */
#include "AppSettings.h"

#include "AppPaths.h"
#include "IniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <type_traits>

namespace qm {

// Position 3 gives "Колонка №3, Ширина"; the loops below pass positions counted from 0.
QString ini::ColumnWidthKey(int position) {
    return QStringLiteral("Колонка №") + QString::number(position) + QStringLiteral(", Ширина");
}

AppSettings AppSettings::Defaults() {
    AppSettings settings;
    settings.databaseLocation = DatabaseFolder();
    return settings;
}

namespace {
// Points at settings owned by whoever set them; nothing here deletes them.
AppSettings* g_held = nullptr;
}

AppSettings* HeldSettings() {
    return g_held;
}

void SetHeldSettings(AppSettings* settings) {
    g_held = settings;
}

const std::vector<SettingKey>& SettingKeys() {
    using S = AppSettings;
    // Built once, on the first call; within a section, keys missing from the file are appended in
    // this order.
    static const std::vector<SettingKey> keys = {
        {&ini::kGeneral, &ini::kX, &S::x, true, true},
        {&ini::kGeneral, &ini::kY, &S::y, true, true},
        {&ini::kGeneral, &ini::kWidth, &S::width, true, true},
        {&ini::kGeneral, &ini::kHeight, &S::height, true, true},
        {&ini::kGeneral, &ini::kState, &S::windowState},
        {&ini::kGeneral, &ini::kLanguage, &S::language},
        {&ini::kGeneral, &ini::kEditorState, &S::editorState, false},
        {&ini::kGeneral, &ini::kDirectoryState, &S::directoryState, false},
        {&ini::kTable, &ini::kMaxLines, &S::maxLines},
        {&ini::kDocument, &ini::kShiftX, &S::shiftX},
        {&ini::kDocument, &ini::kShiftY, &S::shiftY},
        {&ini::kDocument, &ini::kAutoCargoWagons, &S::autoCargoWagons},
        {&ini::kDocument, &ini::kAutoCargoContainers, &S::autoCargoContainers},
        {&ini::kView, &ini::kInterval, &S::intervalDays},
        {&ini::kBase, &ini::kPath, &S::databaseLocation},
        {&ini::kBase, &ini::kEncryption, &S::encryption},
        {&ini::kBase, &ini::kServerCertificate, &S::serverCertificate},
        {&ini::kBase, &ini::kLocalWithoutPassword, &S::localWithoutPassword},
        {&ini::kMailing, &ini::kAddresses, &S::mailingAddresses},
        {&ini::kNote, &ini::kCopiedFields, &S::copiedFields, false},
    };
    return keys;
}

QString ResolveDatabaseLocation(const QString& location, const QString& programFolder) {
    // Relative names, "network=" locations and paths starting with "//" stand as written; "/DB"
    // with program folder "/opt/qm" becomes "/opt/qm/DB" when "/DB" is no folder but "/opt/qm/DB"
    // is.
    if (!location.startsWith(QLatin1Char('/')) || location.startsWith(QLatin1String("//"))) return location;
    if (QFileInfo(location).isDir()) return location;
    const QString below = QDir::cleanPath(programFolder + location);
    if (QFileInfo(below).isDir()) return below;
    // A one-segment name such as "/DB" is moved below the program folder even when neither folder
    // exists; "/var/db" or a bare "/" is returned as given.
    const bool singleName = location.indexOf(QLatin1Char('/'), 1) < 0 && location.size() > 1;
    return singleName ? below : location;
}

namespace {

void ReadKey(const IniFile& file, const SettingKey& k, AppSettings& s) {
    std::visit(
        [&](auto member) {
            // The member pointer's type picks the reader, and the member's current value serves as
            // the default, so a missing or unparsable key leaves it unchanged.
            auto& value = s.*member;
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, int>)
                value = file.ReadInteger(*k.section, *k.key, value);
            else if constexpr (std::is_same_v<T, bool>)
                value = file.ReadBool(*k.section, *k.key, value);
            else if constexpr (std::is_same_v<T, double>)
                value = file.ReadFloat(*k.section, *k.key, value);
            else
                value = file.ReadString(*k.section, *k.key, value);
        },
        k.member);
}

void WriteKey(IniFile& file, const SettingKey& k, const AppSettings& s) {
    std::visit(
        [&](auto member) {
            const auto& value = s.*member;
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, int>)
                file.WriteInteger(*k.section, *k.key, value);
            else if constexpr (std::is_same_v<T, bool>)
                file.WriteBool(*k.section, *k.key, value);
            else if constexpr (std::is_same_v<T, double>)
                file.WriteFloat(*k.section, *k.key, value);
            else
                file.WriteString(*k.section, *k.key, value);
        },
        k.member);
}

bool ValidState(int state) {
    return state >= kStateNormal && state <= kStateMaximized;
}

} // namespace

void LoadAppSettings(AppSettings& s, const QString& path, QString* error) {
    IniFile file;
    QString reason;
    // a missing or unreadable file leaves every value at its default
    if (!file.Load(path, &reason) && error && QFileInfo::exists(path)) *error = reason;

    // A copy of the values from before the read, used to restore any value the file holds out of
    // range.
    const AppSettings held = s;
    for (const SettingKey& k : SettingKeys())
        ReadKey(file, k, s);
    // Only as many widths as the caller put in are read; the list's size is never changed here.
    for (int i = 0; i < s.columnWidths.size(); ++i)
        s.columnWidths[i] = file.ReadInteger(ini::kTable, ini::ColumnWidthKey(i), s.columnWidths[i]);

    if (!ValidState(s.windowState)) s.windowState = held.windowState;
    if (!ValidState(s.editorState)) s.editorState = held.editorState;
    if (!ValidState(s.directoryState)) s.directoryState = held.directoryState;
    if (s.maxLines < 0) s.maxLines = held.maxLines;
    if (s.intervalDays < 0) s.intervalDays = held.intervalDays;
    if (s.databaseLocation.trimmed().isEmpty())
        s.databaseLocation = held.databaseLocation.isEmpty() ? DatabaseFolder() : held.databaseLocation;
    s.databaseLocation = ResolveDatabaseLocation(s.databaseLocation, QCoreApplication::applicationDirPath());
}

bool SaveAppSettings(const AppSettings& settings, const QString& path, QString* error) {
    IniFile file;
    file.Load(path); // keeps the comments and keys of a hand-edited file

    AppSettings s = settings;
    // Works on a copy, so the interval can be clamped without touching the caller's settings; -3
    // is written as 0.
    s.intervalDays = std::max(0, s.intervalDays);
    for (const SettingKey& k : SettingKeys()) {
        // Keys that other windows keep are skipped, and the four bounds keys are written only
        // while the state is normal, so a maximized window leaves the last normal bounds in the
        // file.
        if (!k.atClose || (k.boundsOnly && s.windowState != kStateNormal)) continue;
        WriteKey(file, k, s);
    }
    for (int i = 0; i < s.columnWidths.size(); ++i)
        file.WriteInteger(ini::kTable, ini::ColumnWidthKey(i), s.columnWidths[i]);
    // After a failed load the file is rewritten holding only these keys, and when an unreadable
    // file was there a backup is kept first.
    return file.Save(path, error);
}

QString ReadSetting(const QString& section, const QString& key, const QString& defaultValue,
                    const QString& path) {
    // A missing or unreadable file gives the default, because ReadString then finds no entry.
    IniFile file;
    file.Load(path);
    return file.ReadString(section, key, defaultValue);
}

int ReadSettingInteger(const QString& section, const QString& key, int defaultValue, const QString& path) {
    IniFile file;
    file.Load(path);
    return file.ReadInteger(section, key, defaultValue);
}

// Every call loads and rewrites the whole file, keeping its other keys and lines.
bool WriteSetting(const QString& section, const QString& key, const QString& value, const QString& path) {
    IniFile file;
    file.Load(path);
    file.WriteString(section, key, value);
    return file.Save(path);
}

bool WriteSettingInteger(const QString& section, const QString& key, int value, const QString& path) {
    return WriteSetting(section, key, QString::number(value), path);
}

} // namespace qm
