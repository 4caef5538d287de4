#include "AppSettings.h"

#include "AppPaths.h"
#include "IniFile.h"

namespace qm {

QString ini::ColumnWidthKey(int position) {
    return QStringLiteral("Колонка №") + QString::number(position) + QStringLiteral(", Ширина");
}

AppSettings AppSettings::Defaults() {
    AppSettings settings;
    settings.databaseLocation = DatabaseFolder();
    return settings;
}

void LoadAppSettings(AppSettings& s, const QString& path) {
    IniFile file;
    file.Load(path); // a missing or unreadable file leaves every value at its default

    s.x = file.ReadInteger(ini::kGeneral, ini::kX, s.x);
    s.y = file.ReadInteger(ini::kGeneral, ini::kY, s.y);
    s.width = file.ReadInteger(ini::kGeneral, ini::kWidth, s.width);
    s.height = file.ReadInteger(ini::kGeneral, ini::kHeight, s.height);
    const int state = file.ReadInteger(ini::kGeneral, ini::kState, s.windowState);
    if (state >= kStateNormal && state <= kStateMaximized) s.windowState = state;
    s.language = file.ReadString(ini::kGeneral, ini::kLanguage, s.language);

    for (int i = 0; i < s.columnWidths.size(); ++i)
        s.columnWidths[i] = file.ReadInteger(ini::kTable, ini::ColumnWidthKey(i), s.columnWidths[i]);
    const int maxLines = file.ReadInteger(ini::kTable, ini::kMaxLines, s.maxLines);
    if (maxLines >= 0) s.maxLines = maxLines;

    s.shiftX = file.ReadFloat(ini::kDocument, ini::kShiftX, s.shiftX);
    s.shiftY = file.ReadFloat(ini::kDocument, ini::kShiftY, s.shiftY);
    s.autoCargoWagons = file.ReadBool(ini::kDocument, ini::kAutoCargoWagons, s.autoCargoWagons);
    s.autoCargoContainers = file.ReadBool(ini::kDocument, ini::kAutoCargoContainers, s.autoCargoContainers);

    s.intervalDays = file.ReadInteger(ini::kView, ini::kInterval, s.intervalDays);
    const QString location = s.databaseLocation.isEmpty() ? DatabaseFolder() : s.databaseLocation;
    s.databaseLocation = file.ReadString(ini::kBase, ini::kPath, location);
    s.mailingAddresses = file.ReadString(ini::kMailing, ini::kAddresses, s.mailingAddresses);
}

bool SaveAppSettings(const AppSettings& s, const QString& path, QString* error) {
    IniFile file;
    file.Load(path); // keeps the comments and keys of a hand-edited file

    if (s.windowState == kStateNormal) {
        file.WriteInteger(ini::kGeneral, ini::kX, s.x);
        file.WriteInteger(ini::kGeneral, ini::kY, s.y);
        file.WriteInteger(ini::kGeneral, ini::kWidth, s.width);
        file.WriteInteger(ini::kGeneral, ini::kHeight, s.height);
    }
    file.WriteInteger(ini::kGeneral, ini::kState, s.windowState);
    file.WriteString(ini::kGeneral, ini::kLanguage, s.language);

    for (int i = 0; i < s.columnWidths.size(); ++i)
        file.WriteInteger(ini::kTable, ini::ColumnWidthKey(i), s.columnWidths[i]);
    file.WriteInteger(ini::kTable, ini::kMaxLines, s.maxLines);

    file.WriteFloat(ini::kDocument, ini::kShiftX, s.shiftX);
    file.WriteFloat(ini::kDocument, ini::kShiftY, s.shiftY);
    file.WriteBool(ini::kDocument, ini::kAutoCargoWagons, s.autoCargoWagons);
    file.WriteBool(ini::kDocument, ini::kAutoCargoContainers, s.autoCargoContainers);

    file.WriteInteger(ini::kView, ini::kInterval, s.intervalDays);
    file.WriteString(ini::kBase, ini::kPath, s.databaseLocation);
    file.WriteString(ini::kMailing, ini::kAddresses, s.mailingAddresses);
    return file.Save(path, error);
}

QString ReadSetting(const QString& section, const QString& key, const QString& defaultValue,
                    const QString& path) {
    IniFile file;
    file.Load(path);
    return file.ReadString(section, key, defaultValue);
}

int ReadSettingInteger(const QString& section, const QString& key, int defaultValue, const QString& path) {
    IniFile file;
    file.Load(path);
    return file.ReadInteger(section, key, defaultValue);
}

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
