// The settings file, the typed settings, the program's folders and the window bounds: the core
// library without windows.
#include "AppPaths.h"
#include "AppSettings.h"
#include "Encodings.h"
#include "IniFile.h"
#include "TestSupport.h"
#include "TextDecode.h"
#include "WindowBounds.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace qm;

// Declared inside the Qt namespace so googletest finds this printer by argument-dependent lookup
// and shows a failing QString as readable quoted text instead of raw bytes.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

// An unopenable file gives an empty array, so a byte comparison against it fails instead of the
// test stopping.
QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ASSERT_TRUE in a void helper returns from this helper only; the calling test runs on, and its
// later checks report the missing file.
void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The main window's designed bounds and list column widths.
AppSettings Designed() {
    // Starts from the defaults and overrides the bounds and widths, so a load that finds no key
    // leaves these values visible to the checks.
    AppSettings s = AppSettings::Defaults();
    s.x = 120;
    s.y = 80;
    s.width = 1000;
    s.height = 700;
    // Twelve widths, indexes 0 to 11; the round-trip test changes the first and the last.
    s.columnWidths = {125, 120, 40, 150, 150, 70, 120, 120, 250, 150, 150, 50};
    return s;
}

} // namespace

// The expected folders are built from HOME, and the settings file and program names follow the
// test executable's name, core_tests.
TEST(AppPaths, FreshProfileGetsItsFoldersAndFileNames) {
    const QString home = qEnvironmentVariable("HOME");
    MakeAppFolders();
    EXPECT_EQ(DataFolder(), home + "/.config/Quillmark");
    EXPECT_EQ(DatabaseFolder(), home + "/.local/share/Quillmark/DB");
    EXPECT_TRUE(QFileInfo(DataFolder()).isDir());
    EXPECT_TRUE(QFileInfo(DatabaseFolder()).isDir());
    EXPECT_EQ(SettingsFilePath(), DataFolder() + "/core_tests.ini");
    EXPECT_EQ(ProgramFileName(), "core_tests");
}

TEST(AppSettings, FreshProfileReadsTheDefaults) {
    const QString path = test::FreshFolder("fresh") + "/quillmark.ini";
    AppSettings s = Designed();
    // The path does not exist, so every field keeps what Designed() or the defaults put there, and
    // the file must still be absent afterwards.
    LoadAppSettings(s, path);
    EXPECT_EQ(s.x, 120);
    EXPECT_EQ(s.width, 1000);
    EXPECT_EQ(s.windowState, kStateNormal);
    EXPECT_EQ(s.language, QStringLiteral("Русский"));
    EXPECT_EQ(s.columnWidths, Designed().columnWidths);
    EXPECT_EQ(s.maxLines, 5);
    EXPECT_EQ(s.shiftX, 0.0);
    EXPECT_EQ(s.shiftY, 0.0);
    EXPECT_TRUE(s.autoCargoWagons);
    EXPECT_FALSE(s.autoCargoContainers);
    EXPECT_EQ(s.intervalDays, 7);
    EXPECT_EQ(s.databaseLocation, DatabaseFolder());
    EXPECT_EQ(s.mailingAddresses, QString());
    EXPECT_FALSE(QFileInfo::exists(path)) << "reading never creates the file";
}

TEST(AppSettings, RoundTripWritesReadableRussianKeys) {
    const QString path = test::FreshFolder("roundtrip") + "/quillmark.ini";
    // Each field is set away from its designed or default value so that every key must really be
    // written and read back.
    AppSettings s = Designed();
    s.language = "English";
    s.columnWidths[0] = 133;
    s.columnWidths[11] = 61;
    s.maxLines = 0;
    s.shiftX = 0.1;
    s.shiftY = -2.75e-3;
    s.autoCargoWagons = false;
    s.autoCargoContainers = true;
    s.intervalDays = 10;
    s.databaseLocation = "network=db.office:3307";
    s.mailingAddresses = QStringLiteral("склад@office.ru; clerk@office.ru");
    ASSERT_TRUE(SaveAppSettings(s, path));

    const QString text = QString::fromUtf8(ReadBytes(path));
    // Checks that sections and keys appear as readable UTF-8 text; shiftY is left out here and
    // checked by exact equality after the reload instead.
    for (const char* line :
         {"[Общие параметры]", "X=120", "Ширина=1000", "Статус=0", "Язык интерфейса=English", "[Таблица]",
          "Колонка №0, Ширина=133", "Колонка №11, Ширина=61",
          "Максимальное количество строк текста в к строке таблиц=0", "[Документ]",
          "Общий сдвиг всех страниц по горизонтали=0.1", "Автомат груза при создании вагонов=0",
          "Автомат груза при создании контейнеров=1", "[Вид]", "Интервал=10", "[База]",
          "Путь=network=db.office:3307", "[Рассылка]"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(line))) << line << "\n" << text.toStdString();

    // Reloads into a fresh Designed() so that only values taken from the file can differ from it.
    AppSettings back = Designed();
    LoadAppSettings(back, path);
    EXPECT_EQ(back.language, "English");
    EXPECT_EQ(back.columnWidths, s.columnWidths);
    EXPECT_EQ(back.maxLines, 0);
    EXPECT_EQ(back.shiftX, s.shiftX);
    EXPECT_EQ(back.shiftY, s.shiftY);
    EXPECT_FALSE(back.autoCargoWagons);
    EXPECT_TRUE(back.autoCargoContainers);
    EXPECT_EQ(back.intervalDays, 10);
    EXPECT_EQ(back.databaseLocation, s.databaseLocation);
    EXPECT_EQ(back.mailingAddresses, s.mailingAddresses);
}

// Two saves, first normal and then maximized; the reload must keep x 10 and width 900 from the
// first save, not 0 and 1920 from the maximized one.
TEST(AppSettings, MaximizedCloseKeepsTheLastNormalBounds) {
    const QString path = test::FreshFolder("maximized") + "/quillmark.ini";
    AppSettings s = Designed();
    s.x = 10;
    s.width = 900;
    ASSERT_TRUE(SaveAppSettings(s, path));
    s.x = 0;
    s.width = 1920;
    s.windowState = kStateMaximized;
    ASSERT_TRUE(SaveAppSettings(s, path));

    AppSettings back = Designed();
    LoadAppSettings(back, path);
    EXPECT_EQ(back.x, 10);
    EXPECT_EQ(back.width, 900);
    EXPECT_EQ(back.windowState, kStateMaximized);
}

TEST(AppSettings, HandEditedFileKeepsCommentsAndUnknownKeys) {
    const QString path = test::FreshFolder("handmade") + "/quillmark.ini";
    // A lower-case section and key, padded with blanks and ending in CRLF, plus a key and a
    // section the program does not know, all of which must survive a save.
    const QString original = QStringLiteral("; настройки рабочего места\r\n"
                                            "[общие параметры]\r\n"
                                            "  ширина = 1111  \r\n"
                                            "Своя настройка=оставить\r\n"
                                            "\r\n"
                                            "[Своя секция]\r\n"
                                            "Ключ=Значение\r\n");
    WriteBytes(path, original.toUtf8());
    AppSettings s = Designed();
    LoadAppSettings(s, path);
    EXPECT_EQ(s.width, 1111) << "names are found without regard to case and blanks";
    s.width = 1200;
    ASSERT_TRUE(SaveAppSettings(s, path));

    IniFile file;
    ASSERT_TRUE(file.Load(path));
    const QString text = file.ToText();
    // The leading comment line is kept, and ToText gives it with a plain newline in place of CRLF.
    EXPECT_TRUE(text.startsWith(QStringLiteral("; настройки рабочего места\n")));
    EXPECT_EQ(file.ReadString(QStringLiteral("Общие параметры"), QStringLiteral("Своя настройка"), ""),
              QStringLiteral("оставить"));
    EXPECT_EQ(file.ReadString(QStringLiteral("Своя секция"), QStringLiteral("Ключ"), ""),
              QStringLiteral("Значение"));
    EXPECT_EQ(file.ReadInteger(ini::kGeneral, ini::kWidth, 0), 1200);
    const QStringList keys = file.Keys(ini::kGeneral);
    // Counts width keys case-insensitively: the hand-written lower-case key must have been
    // replaced, leaving exactly one.
    EXPECT_EQ(
        std::count_if(keys.begin(), keys.end(),
                      [](const QString& k) { return k.compare(ini::kWidth, Qt::CaseInsensitive) == 0; }),
        1)
        << "the key is rewritten in place, not added twice";
}

TEST(AppSettings, WindowsFileAndGarbageGiveWhatCanBeRead) {
    const QString folder = test::FreshFolder("odd");
    // a file written on an old workstation, in Windows-1251, with a decimal comma
    WriteBytes(folder + "/cp1251.ini",
               test::Cp1251(QStringLiteral("[Общие параметры]\r\nЯзык интерфейса=Deutsch\r\n[Документ]\r\n"
                                           "Общий сдвиг всех страниц по вертикали=1,5\r\n"
                                           "[Рассылка]\r\nАдреса=Отдел перевозок\r\n")));
    AppSettings s = Designed();
    LoadAppSettings(s, folder + "/cp1251.ini");
    EXPECT_EQ(s.language, "Deutsch");
    // The decimal comma in 1,5 is read as 1.5.
    EXPECT_EQ(s.shiftY, 1.5);
    EXPECT_EQ(s.mailingAddresses, QStringLiteral("Отдел перевозок"));

    // 4096 random bytes from a fixed seed, 7, give the same garbage on every run; the lines
    // appended after it carry a non-numeric interval and an empty width.
    QByteArray garbage(4096, '\0');
    QRandomGenerator generator(7);
    for (char& c : garbage)
        c = char(generator.bounded(256));
    garbage.append("\n[Вид]\nИнтервал=abc\n[Таблица]\nКолонка №0, Ширина=\n");
    WriteBytes(folder + "/garbage.ini", garbage);
    AppSettings g = Designed();
    LoadAppSettings(g, folder + "/garbage.ini");
    // Unreadable values leave the designed ones: interval 7, the designed widths and the normal
    // state.
    EXPECT_EQ(g.intervalDays, 7);
    EXPECT_EQ(g.columnWidths, Designed().columnWidths);
    EXPECT_EQ(g.windowState, kStateNormal);

    // a folder in the place of the file: unreadable
    QDir().mkpath(folder + "/folder.ini");
    AppSettings f = Designed();
    // A folder where the file should be: loading keeps the defaults and saving returns false.
    LoadAppSettings(f, folder + "/folder.ini");
    EXPECT_EQ(f.language, QStringLiteral("Русский"));
    EXPECT_FALSE(SaveAppSettings(f, folder + "/folder.ini")) << "a failed write reports, never throws";
}

// One stray byte in a UTF-8 file costs that byte only: every setting stays, and the file the
// program could not read whole is kept beside the rewritten one.
TEST(AppSettings, StrayByteKeepsTheFileUtf8AndACopyBesideIt) {
    const QString folder = test::FreshFolder("stray");
    const QString path = folder + "/quillmark.ini";
    QByteArray bytes = QStringLiteral("[Общие параметры]\nЯзык интерфейса=English\n[База]\nПуть=/srv/база\n"
                                      "[Рассылка]\nАдреса=Отдел \xE9 перевозок\n")
                           .toUtf8();
    bytes.replace("\xc3\xa9", "\xE9"); // a lone Latin-1 byte in the middle of UTF-8 text
    WriteBytes(path, bytes);
    AppSettings s = Designed();
    LoadAppSettings(s, path);
    EXPECT_EQ(s.language, "English");
    EXPECT_EQ(s.databaseLocation, QStringLiteral("/srv/база"));
    // The lone byte becomes one U+FFFD replacement character; the text around it on the same line
    // is kept.
    EXPECT_EQ(s.mailingAddresses, QStringLiteral("Отдел \uFFFD перевозок"));

    ASSERT_TRUE(SaveAppSettings(s, path));
    // After the first save exactly one backup matching quillmark.ini.*.bak exists, and it must
    // equal the bytes written before.
    const QStringList copies = QDir(folder).entryList({"quillmark.ini.*.bak"}, QDir::Files);
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(ReadBytes(folder + "/" + copies.first()), bytes) << "the original kept byte for byte";
    EXPECT_TRUE(ReadBytes(path).contains(QStringLiteral("Путь=/srv/база").toUtf8()));

    // a clean file is rewritten without a copy
    ASSERT_TRUE(SaveAppSettings(s, path));
    // The second save reads a fully valid file, so the count of backups stays at one.
    EXPECT_EQ(QDir(folder).entryList({"quillmark.ini.*.bak"}, QDir::Files).size(), 1);
}

// A range whose "from" lies after its "to" is never kept as a negative interval, and a negative
// interval already in a file falls back to the default week.
TEST(AppSettings, IntervalIsNeverNegative) {
    const QString path = test::FreshFolder("interval") + "/quillmark.ini";
    AppSettings s = Designed();
    // A negative interval must be stored as 0.
    s.intervalDays = -5;
    ASSERT_TRUE(SaveAppSettings(s, path));
    IniFile file;
    file.Load(path);
    // The default of 99 tells a missing key apart from the 0 that must have been written.
    EXPECT_EQ(file.ReadInteger(ini::kView, ini::kInterval, 99), 0);

    WriteBytes(path, QStringLiteral("[Вид]\nИнтервал=-30\n").toUtf8());
    AppSettings r = Designed();
    LoadAppSettings(r, path);
    // A negative interval read from a file gives the default of 7.
    EXPECT_EQ(r.intervalDays, 7);
}

TEST(WindowBounds, SavedBoundsComeBackOntoAScreen) {
    // Used as the fallback when saved bounds are absurd or too small.
    const QRect designed(40, 40, 1200, 720);
    const QRect laptop(0, 0, 1366, 768);
    const QRect second(1366, 0, 1920, 1080);
    struct Case {
        const char* what;
        QRect saved;
        QList<QRect> screens;
        QRect expected;
    };
    // Traced cases: with the second screen gone, x 1500 plus width 800 is pulled back to 1366 -
    // 800 = 566; half off the edge gives x 566 and y 768 - 600 = 168; larger than the screen is
    // clamped to 1366 by 768; with no screen known the bounds stay unchanged.
    const Case cases[] = {
        {"on its screen", {100, 50, 800, 600}, {laptop}, {100, 50, 800, 600}},
        {"on the second screen", {1500, 100, 800, 600}, {laptop, second}, {1500, 100, 800, 600}},
        {"second screen gone", {1500, 100, 800, 600}, {laptop}, {566, 100, 800, 600}},
        {"far away", {-5000, -4000, 800, 600}, {laptop}, {0, 0, 800, 600}},
        {"larger than the screen", {0, 0, 3000, 2000}, {laptop}, {0, 0, 1366, 768}},
        {"absurd size", {10, 10, 2147483647, 2147483647}, {laptop}, {40, 40, 1200, 720}},
        {"absurd place", {2147483647, 5, 800, 600}, {laptop}, {40, 40, 1200, 720}},
        {"too small", {10, 10, 20, 5}, {laptop}, {40, 40, 1200, 720}},
        {"half off the edge", {1000, 500, 800, 600}, {laptop}, {566, 168, 800, 600}},
        {"no screen known", {100, 50, 800, 600}, {}, {100, 50, 800, 600}},
    };
    for (const Case& c : cases) {
        // Labels any failure with the case's description.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FitWindowBounds(c.saved, c.screens, designed), c.expected);
    }
}

TEST(AppSettings, SingleKeysOfOtherWindows) {
    const QString path = test::FreshFolder("single") + "/quillmark.ini";
    // Reading a key from a file that does not exist yet returns the given default.
    EXPECT_EQ(ReadSetting(ini::kNote, ini::kCopiedFields, "", path), QString());
    ASSERT_TRUE(WriteSetting(ini::kNote, ini::kCopiedFields, "SMGS,::LANGS,::VAG", path));
    ASSERT_TRUE(WriteSettingInteger(ini::kGeneral, ini::kEditorState, 2, path));
    EXPECT_EQ(ReadSetting(ini::kNote, ini::kCopiedFields, "", path), "SMGS,::LANGS,::VAG");
    EXPECT_EQ(ReadSettingInteger(ini::kGeneral, ini::kEditorState, 0, path), 2);
    // A key never written returns its default even though the file now exists.
    EXPECT_EQ(ReadSettingInteger(ini::kGeneral, ini::kDirectoryState, 0, path), 0);
}
