#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <variant>
#include <vector>

namespace qm {

// Sections and keys of the settings file, exactly as they stand in it.
namespace ini {
inline const QString kGeneral = QStringLiteral("Общие параметры");
inline const QString kX = QStringLiteral("X");
inline const QString kY = QStringLiteral("Y");
inline const QString kWidth = QStringLiteral("Ширина");
inline const QString kHeight = QStringLiteral("Высота");
inline const QString kState = QStringLiteral("Статус");
inline const QString kLanguage = QStringLiteral("Язык интерфейса");
inline const QString kEditorState = QStringLiteral("Статус СМГС");
inline const QString kDirectoryState = QStringLiteral("Статус НСИ");
inline const QString kTable = QStringLiteral("Таблица");
inline const QString kMaxLines = QStringLiteral("Максимальное количество строк текста в к строке таблиц");
inline const QString kDocument = QStringLiteral("Документ");
inline const QString kShiftX = QStringLiteral("Общий сдвиг всех страниц по горизонтали");
inline const QString kShiftY = QStringLiteral("Общий сдвиг всех страниц по вертикали");
inline const QString kAutoCargoWagons = QStringLiteral("Автомат груза при создании вагонов");
inline const QString kAutoCargoContainers = QStringLiteral("Автомат груза при создании контейнеров");
inline const QString kView = QStringLiteral("Вид");
inline const QString kInterval = QStringLiteral("Интервал");
inline const QString kBase = QStringLiteral("База");
inline const QString kPath = QStringLiteral("Путь");
inline const QString kEncryption = QStringLiteral("Шифрование");
inline const QString kServerCertificate = QStringLiteral("Сертификат сервера");
inline const QString kLocalWithoutPassword = QStringLiteral("Локальный сервер без пароля");
inline const QString kMailing = QStringLiteral("Рассылка");
inline const QString kAddresses = QStringLiteral("Адреса");
inline const QString kNote = QStringLiteral("Накладная");
inline const QString kCopiedFields = QStringLiteral("Копируемые поля");

// "Колонка №" + position + ", Ширина": the key of a list column's width.
QString ColumnWidthKey(int position);
} // namespace ini

// Window states as the settings file keeps them.
enum WindowStateCode { kStateNormal = 0, kStateMinimized = 1, kStateMaximized = 2 };

// The workstation's settings held in memory for the whole run: read when the main window is
// created, changed by the settings dialog, written back when the main window closes.
struct AppSettings {
    // "Общие параметры": the main window's bounds default to its designed ones.
    int x = 0;
    int y = 0;
    int width = 800;
    int height = 600;
    int windowState = kStateNormal;
    QString language = QStringLiteral("Русский");
    // "Таблица": one width per list column, defaulting to the designed widths.
    QList<int> columnWidths;
    int maxLines = 5;
    // "Документ"
    double shiftX = 0;
    double shiftY = 0;
    bool autoCargoWagons = true;
    bool autoCargoContainers = false;
    // "Вид"
    int intervalDays = 7;
    // "База"/"Путь": a folder, or "network=" host[:port]
    QString databaseLocation;
    // "База"/"Шифрование": network connections use TLS; "База"/"Сертификат сервера": the CA file the
    // server's certificate is checked against (with its host name); empty = encrypted, unchecked.
    bool encryption = false;
    QString serverCertificate;
    // "База"/"Локальный сервер без пароля": a server on this machine is reached as root without a
    // password (the clerk's choice, shown with its danger); otherwise with the network password.
    bool localWithoutPassword = false;
    // "Рассылка"/"Адреса"
    QString mailingAddresses;
    // Kept by other windows, each read and written at its own time (see kSettingKeys).
    int editorState = kStateNormal;    // "Статус СМГС"
    int directoryState = kStateNormal; // "Статус НСИ"
    QString copiedFields;              // "Накладная"/"Копируемые поля"

    // The defaults of a fresh workstation: the database in the database folder.
    static AppSettings Defaults();
};

// The settings of this run held in memory: the main window's, once it has read them; none before (or
// without) a main window. A window that keeps a setting there (the print dialog's page shift)
// changes it in this object, and the main window writes it back when it closes.
AppSettings* HeldSettings();
void SetHeldSettings(AppSettings* settings);

// One key of the settings file and the setting it holds. `atClose`: written back when the main
// window closes (the other keys are written by their own windows); `boundsOnly`: written only while
// the window state is normal.
struct SettingKey {
    const QString* section;
    const QString* key;
    std::variant<int AppSettings::*, bool AppSettings::*, double AppSettings::*, QString AppSettings::*>
        member;
    bool atClose = true;
    bool boundsOnly = false;
};
// Every key of the settings file but the column widths (one key per list column, see
// ini::ColumnWidthKey), in file order.
const std::vector<SettingKey>& SettingKeys();

// A location kept by an earlier version relative to the folder the program was started from
// ("/DB"): when no such absolute folder exists but one does below the program file's folder, that
// one; a single "/name" found nowhere is taken below the program file's folder too (a database at
// the disk's root is never meant). Anything else stands as written.
QString ResolveDatabaseLocation(const QString& location, const QString& programFolder);

// Reads every setting of the main window from the settings file; each value missing or unreadable
// keeps the value `settings` holds (so the caller puts the designed bounds and column widths in
// first). Values out of their range (a window state other than 0-2, negative line limits or
// intervals, the database location resolved as above) keep the value held. The file is opened,
// read and closed.
// `error`, when given, says why a settings file that is there could not be read (empty otherwise).
void LoadAppSettings(AppSettings& settings, const QString& path, QString* error = nullptr);
// Writes them back, keeping what else the file holds. The bounds are written only when the window
// state is normal, so that a maximized or minimized window keeps the last normal bounds; the
// interval is never written below 0.
bool SaveAppSettings(const AppSettings& settings, const QString& path, QString* error = nullptr);

// Single readers and writers for the settings other windows keep (editor and directory window
// states, the copied boxes): each opens the file, reads or writes its key and closes it.
QString ReadSetting(const QString& section, const QString& key, const QString& defaultValue,
                    const QString& path);
int ReadSettingInteger(const QString& section, const QString& key, int defaultValue, const QString& path);
bool WriteSetting(const QString& section, const QString& key, const QString& value, const QString& path);
bool WriteSettingInteger(const QString& section, const QString& key, int value, const QString& path);

} // namespace qm
