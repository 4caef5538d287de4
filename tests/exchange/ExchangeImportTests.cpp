// Exchange files into the database as new notes: one command, one transaction.
#include "DBField.h"
#include "DocumentList.h"
#include "ExchangeExport.h"
#include "ExchangeImport.h"
#include "ExchangeTestDb.h"

#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>
#include <vector>

namespace qm::test {
namespace {

using ImportTest = ExchangeTest;

const char* const kTables[] = {"NAKL",       "NAKL_MAR",     "NAKL_GRUZ",     "NAKL_VAG",      "NAKL_KONT",
                               "NAKL_PLOMB", "NAKL_PLAT",    "NAKL_DOC",      "NAKL_PRIL_DOC", "NAKL_SBOR",
                               "NAKL_PROV",  "NAKL_PEREVOZ", "NAKL_PRN_PARAM"};

// Every row of every table of a note with its links turned into positions: HID, NAKL, PARENTID, WAG
// and KONT become "the n-th row of that table in this note", so two copies of a note compare equal.
QStringList NoteDump(DBStreamer* db, qlonglong hid) {
    QStringList out;
    QStringList layers;
    {
        DBReader r(db,
                   QStringLiteral("SELECT HID FROM NAKL WHERE HID=%1 OR PARENTID=%1 ORDER BY PARENTID, HID")
                       .arg(hid));
        while (r.Next())
            layers << r.Text(0);
    }
    QHash<QString, QHash<qlonglong, int>> position; // table -> key -> position
    auto where = [&](const char* t) {
        return QLatin1String(t) == QLatin1String("NAKL")
                   ? QStringLiteral("HID=%1 OR PARENTID=%1 ORDER BY PARENTID, HID").arg(hid)
                   : QStringLiteral("NAKL IN (%1) ORDER BY PARENTID, NAKL, HID").arg(layers.join(','));
    };
    for (const char* t : kTables) {
        DBReader r(db, QStringLiteral("SELECT HID FROM %1 WHERE %2").arg(QLatin1String(t), where(t)));
        int n = 0;
        while (r.Next())
            position[t].insert(r.Integer(0), ++n);
    }
    auto link = [&](const char* table, const QString& value) {
        if (value.isEmpty() || value == "0") return value;
        return QStringLiteral("#%1").arg(position[table].value(value.toLongLong(), -1));
    };
    for (const char* t : kTables) {
        DBReader r(db, QStringLiteral("SELECT * FROM %1 WHERE %2").arg(QLatin1String(t), where(t)));
        while (r.Next()) {
            QStringList cells;
            for (const char* c : {"HID", "PARENTID"})
                cells << QStringLiteral("%1=%2").arg(c, link(t, r.Text(r.Column(c))));
            if (r.Column("NAKL") >= 0) cells << "NAKL=" + link("NAKL", r.Text(r.Column("NAKL")));
            if (r.Column("WAG") >= 0) cells << "WAG=" + link("NAKL_VAG", r.Text(r.Column("WAG")));
            if (r.Column("KONT") >= 0) cells << "KONT=" + link("NAKL_KONT", r.Text(r.Column("KONT")));
            out << QLatin1String(t) + ": " + cells.join(' ');
        }
    }
    return out;
}

// Every column of every row of a note, keys and links by position (see NoteDump), as text.
QStringList FullDump(DBStreamer* db, qlonglong hid) {
    QStringList out = NoteDump(db, hid);
    QStringList layers;
    {
        DBReader r(db, QStringLiteral("SELECT HID FROM NAKL WHERE HID=%1 OR PARENTID=%1").arg(hid));
        while (r.Next())
            layers << r.Text(0);
    }
    for (const char* t : kTables) {
        const QString where =
            QLatin1String(t) == QLatin1String("NAKL")
                ? QStringLiteral("HID=%1 OR PARENTID=%1 ORDER BY PARENTID, HID").arg(hid)
                : QStringLiteral("NAKL IN (%1) ORDER BY PARENTID, NAKL, HID").arg(layers.join(','));
        DBAlias* a =
            db->LoadQuery(QStringLiteral("SELECT * FROM %1 WHERE %2").arg(QLatin1String(t), where), "dump");
        EXPECT_TRUE(a);
        if (!a) continue;
        for (int r = 0; r < a->RecordCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < a->FieldCount(); ++c) {
                const QString name = a->Fields()[size_t(c)].name;
                if (QStringList{"HID", "PARENTID", "NAKL", "WAG", "KONT"}.contains(name)) continue;
                cells << name + "=" + DisplayText(a->ValueAt(r, c));
            }
            out << QLatin1String(t) + ": " + cells.join('|');
        }
        db->CloseAlias("dump");
    }
    return out;
}

TEST_F(ImportTest, ANoteComesBackEqualUnderNewKeys) {
    const qlonglong hid = SampleNote();
    ASSERT_EQ(ExportNote(db(), hid, Path("a.xml")).status, ExportResult::Done);
    const qlonglong before = AllRows();
    const ImportResult r = ImportFiles(db(), {Path("a.xml")});
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    ASSERT_EQ(r.notes.size(), 1u);
    const qlonglong copy = r.notes[0];
    EXPECT_GT(copy, hid);
    EXPECT_EQ(AllRows(), before * 2);
    // Every column of every table, except that floating columns lose their fractions.
    QStringList want = FullDump(db(), hid), got = FullDump(db(), copy);
    want.replaceInStrings("RATE=2.5", "RATE=2").replaceInStrings("RATE=3.5", "RATE=4");
    EXPECT_EQ(got, want);
    // The links point at the new rows: the layer at the new main row, the seal at the new wagon.
    const qlonglong layer =
        db()->ExecuteScalar(QStringLiteral("SELECT HID FROM NAKL WHERE PARENTID=%1").arg(copy)).toLongLong();
    EXPECT_GT(layer, copy);
    const qlonglong wagon =
        db()->ExecuteScalar(QStringLiteral("SELECT HID FROM NAKL_VAG WHERE NAKL=%1 AND PARENTID=0").arg(copy))
            .toLongLong();
    EXPECT_EQ(db()->ExecuteScalar(QStringLiteral("SELECT WAG FROM NAKL_PLOMB WHERE NAKL=%1").arg(copy))
                  .toLongLong(),
              wagon);
    EXPECT_EQ(Count(QStringLiteral("NAKL_VAG WHERE NAKL=%1 AND PARENTID=%2").arg(layer).arg(wagon)), 1);
    // A container on no wagon stays on none; print parameters belong to the new note.
    EXPECT_EQ(Count(QStringLiteral("NAKL_KONT WHERE NAKL IN (%1,%2) AND WAG=0").arg(copy).arg(layer)), 2);
    EXPECT_EQ(Count(QStringLiteral("NAKL_PRN_PARAM WHERE NAKL=%1").arg(copy)), 1);
    EXPECT_EQ(Count("NAKL WHERE HID<=0 OR PARENTID<0"), 0);
}

TEST_F(ImportTest, TheSameFileTwiceIsOneNoteAndTwoNotesGiveTwoListRows) {
    const qlonglong a = SampleNote("111"), b = SampleNote("222");
    ASSERT_EQ(ExportNote(db(), a, Path("a.xml")).status, ExportResult::Done);
    ASSERT_EQ(ExportNote(db(), b, Path("b.xml")).status, ExportResult::Done);
    ListRange range;
    range.from = QDate(2000, 1, 1);
    DBAlias* list = RefreshDocumentList(db(), range);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->RecordCount(), 2);

    ImportResult r = ImportFiles(db(), {Path("a.xml"), Path("a.xml")});
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.notes.size(), 1u);
    EXPECT_EQ(Count("NAKL WHERE PARENTID=0"), 3);

    r = ImportFiles(db(), {Path("a.xml"), Path("b.xml")});
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    ASSERT_EQ(r.notes.size(), 2u);
    EXPECT_EQ(list->RecordCount(), 5);
    for (qlonglong hid : r.notes) {
        ASSERT_TRUE(list->Locate("HID", hid));
        EXPECT_EQ(list->FieldByName("LANGID")->AsString(), "RUS\nENG");
        EXPECT_EQ(list->FieldByName("WAG")->AsString(), "12345678");
    }
    ASSERT_TRUE(list->Locate("HID", r.notes[1]));
    EXPECT_EQ(list->FieldByName("SMGS")->AsString(), "222");
}

// Every office counts its keys from 1: files of ten offices hold the same keys for different notes.
TEST_F(ImportTest, FilesOfTenOfficesImportTogether) {
    QStringList files;
    for (int office = 1; office <= 10; ++office) {
        for (const NoteTableInfo& t : NoteTables())
            db()->Execute(QStringLiteral("TRUNCATE TABLE %1").arg(t.table));
        const qlonglong hid = SampleNote(QString::number(office));
        ASSERT_EQ(hid, 1);
        files << Path(QStringLiteral("office%1.xml").arg(office));
        ASSERT_EQ(ExportNote(db(), hid, files.last()).status, ExportResult::Done);
    }
    const QStringList want = NoteDump(db(), 1);
    for (const NoteTableInfo& t : NoteTables())
        db()->Execute(QStringLiteral("TRUNCATE TABLE %1").arg(t.table));
    SampleNote("0"); // the receiving office's own note keeps its keys 1...

    const ImportResult r = ImportFiles(db(), files);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    ASSERT_EQ(r.notes.size(), 10u);
    for (int office = 1; office <= 10; ++office) {
        const qlonglong hid = r.notes[size_t(office - 1)];
        EXPECT_EQ(
            db()->ExecuteScalar(QStringLiteral("SELECT SMGS FROM NAKL WHERE HID=%1").arg(hid)).toString(),
            QString::number(office));
        EXPECT_EQ(NoteDump(db(), hid), want) << office;
    }
    // Every link stays inside its own note.
    EXPECT_EQ(Count("NAKL_PLOMB p JOIN NAKL_VAG v ON p.WAG=v.HID WHERE p.NAKL<>v.NAKL"), 0);
    EXPECT_EQ(Count("NAKL_VAG v JOIN NAKL_VAG m ON v.PARENTID=m.HID JOIN NAKL l ON v.NAKL=l.HID "
                    "WHERE l.PARENTID<>m.NAKL"),
              0);
    EXPECT_EQ(Count("NAKL WHERE PARENTID=0"), 11);
}

// Line breaks as a parser hands them on: a carriage return (alone or before a line feed) is a line feed.
QString Lines(QString text) {
    return text.replace("\r\n", "\n").replace('\r', '\n');
}

// Texts pasted from other programs carry control characters that no XML file may hold: the export
// leaves them out and says where, the file is well-formed, and the import takes it.
TEST_F(ImportTest, EveryCharacterAFileCannotHoldIsLeftOutAndTheFileImports) {
    const QString xmllint = QStandardPaths::findExecutable("xmllint");
    ASSERT_FALSE(xmllint.isEmpty()) << "xmllint (libxml2-utils) is needed";
    QString all = "a";
    for (char16_t c = 0; c < 0x20; ++c)
        all += QChar(c) + QStringLiteral("%1").arg(int(c));
    all += QChar(0xFFFE) + QStringLiteral("fe") + QChar(0xFFFF) + "ff" + QChar(0xFFFD) + "€😀";
    const qlonglong hid = SampleNote("4711");
    db()->Execute(QStringLiteral("UPDATE NAKL SET SNAME=%1 WHERE HID=%2").arg(db()->Quote(all)).arg(hid));
    db()->Execute(QStringLiteral("UPDATE NAKL_GRUZ SET GNGN=%1").arg(db()->Quote(QString("Лошади\v"))));
    ASSERT_EQ(db()->ExecuteScalar(QStringLiteral("SELECT SNAME FROM NAKL WHERE HID=%1").arg(hid)).toString(),
              all);

    const ExportResult e = ExportNote(db(), hid, Path("ctl.xml"));
    ASSERT_EQ(e.status, ExportResult::Done) << e.error.toStdString();
    ASSERT_EQ(e.warnings.size(), 2) << e.warnings.join('\n').toStdString();
    EXPECT_EQ(e.warnings[0],
              "Документ № 4711, таблица NAKL, поле SNAME: не записаны знаки, недопустимые в "
              "файле обмена: U+0000, U+0001, U+0002, U+0003, U+0004, U+0005, U+0006, U+0007, "
              "U+0008, U+000B, U+000C, U+000E, U+000F, U+0010, U+0011, U+0012, U+0013, U+0014, "
              "U+0015, U+0016, U+0017, U+0018, U+0019, U+001A, U+001B, U+001C, U+001D, U+001E, "
              "U+001F, U+FFFE, U+FFFF.");
    EXPECT_TRUE(e.warnings[1].contains("NAKL_GRUZ, поле GNGN") && e.warnings[1].contains("U+000B"));

    QProcess lint;
    lint.start(xmllint, {"--noout", Path("ctl.xml")});
    ASSERT_TRUE(lint.waitForFinished(60000));
    EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();

    const ImportResult r = ImportFiles(db(), {Path("ctl.xml")});
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    ASSERT_EQ(r.notes.size(), 1u);
    EXPECT_TRUE(r.warnings.isEmpty());
    const QString back =
        db()->ExecuteScalar(QStringLiteral("SELECT SNAME FROM NAKL WHERE HID=%1").arg(r.notes[0])).toString();
    QString kept = "a";
    for (int c = 0; c < 0x20; ++c)
        kept += (c == 9 || c == 10 || c == 13 ? QString(QChar(c)) : QString()) + QString::number(c);
    kept += "feff" + QString(QChar(0xFFFD)) + "€😀";
    EXPECT_EQ(Lines(back), Lines(kept));
}

// A peer's file holding such characters as they stood (or as references to them) is not refused:
// they are left out, and the clerk is told the file and the column.
TEST_F(ImportTest, APeersFileWithControlCharactersImportsWithoutThem) {
    const QByteArray text =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><doc><table name=\"NAKL\"><data><HID>1</HID>"
        "<PARENTID>0</PARENTID><SMGS>5\x0c</SMGS><SNAME>a\x0b"
        "b&#12;c&#x1F;d\xEF\xBF\xBE"
        "e&#x9;f&amp;#11;</SNAME></data></table></doc>";
    Write(Path("peer.xml"), text);
    const ImportResult r = ImportFiles(db(), {Path("peer.xml")});
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    ASSERT_EQ(r.notes.size(), 1u);
    EXPECT_EQ(
        db()->ExecuteScalar(QStringLiteral("SELECT SNAME FROM NAKL WHERE HID=%1").arg(r.notes[0])).toString(),
        "abcde\tf&#11;");
    EXPECT_EQ(
        db()->ExecuteScalar(QStringLiteral("SELECT SMGS FROM NAKL WHERE HID=%1").arg(r.notes[0])).toString(),
        "5");
    ASSERT_EQ(r.warnings.size(), 2) << r.warnings.join('\n').toStdString();
    EXPECT_EQ(r.warnings[1],
              "Файл «" + Path("peer.xml") +
                  "», таблица NAKL, поле SNAME: убраны знаки, недопустимые в тексте документа: "
                  "U+000B, U+000C, U+001F, U+FFFE.");
}

TEST_F(ImportTest, AFileWithoutDocImportsNothing) {
    Write(Path("other.xml"),
          "<?xml version=\"1.0\"?><smgs><table name=\"NAKL\"><data><HID>1</HID></data></table></smgs>");
    const ImportResult r = ImportFiles(db(), {Path("other.xml")});
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_TRUE(r.notes.empty());
    EXPECT_EQ(AllRows(), 0);
}

TEST_F(ImportTest, AFailureInTheThirdFileWritesNoneAndNamesIt) {
    const qlonglong a = SampleNote("111"), b = SampleNote("222"), c = SampleNote("333");
    for (auto [hid, name] : {std::pair{a, "a.xml"}, {b, "b.xml"}, {c, "c.xml"}})
        ASSERT_EQ(ExportNote(db(), hid, Path(name)).status, ExportResult::Done);
    QByteArray third = Read(Path("c.xml"));
    third.replace("<PLACES>12</PLACES>", "<PLACES>двенадцать</PLACES>");
    Write(Path("c.xml"), third);
    const qlonglong before = AllRows();
    ImportResult r = ImportFiles(db(), {Path("a.xml"), Path("b.xml"), Path("c.xml")});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.file, Path("c.xml"));
    EXPECT_TRUE(r.error.contains("c.xml") && r.error.contains("PLACES")) << r.error.toStdString();
    EXPECT_EQ(AllRows(), before);

    // A failure while writing (the database refuses a row) takes back the notes written before it.
    db()->Execute("ALTER TABLE NAKL_PRN_PARAM ADD CONSTRAINT test_no_g13 CHECK (NAME <> 'G13')");
    Write(Path("c.xml"), QByteArray(Read(Path("c.xml")))
                             .replace("двенадцать", "12")
                             .replace("<NAME>G4_2</NAME>", "<NAME>G13</NAME>"));
    ListRange range;
    range.from = QDate(2000, 1, 1);
    DBAlias* list = RefreshDocumentList(db(), range);
    ASSERT_TRUE(list);
    const int listRows = list->RecordCount();
    r = ImportFiles(db(), {Path("a.xml"), Path("b.xml"), Path("c.xml")});
    db()->Execute("ALTER TABLE NAKL_PRN_PARAM DROP CONSTRAINT test_no_g13");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.file, Path("c.xml"));
    EXPECT_TRUE(r.error.contains("c.xml")) << r.error.toStdString();
    EXPECT_EQ(AllRows(), before);
    EXPECT_EQ(list->RecordCount(), listRows);
}

// An import tells how far it has come (the bytes read, then the notes written) and stops when told
// to, at either stage, with nothing written and no row left in the list of notes.
TEST_F(ImportTest, ProgressIsToldAndAStopWritesNothing) {
    QStringList files;
    for (int i = 1; i <= 3; ++i) {
        files << Path(QStringLiteral("p%1.xml").arg(i));
        ASSERT_EQ(ExportNote(db(), SampleNote(QString::number(i)), files.last()).status, ExportResult::Done);
    }
    ListRange range;
    range.from = QDate(2000, 1, 1);
    DBAlias* list = RefreshDocumentList(db(), range);
    ASSERT_TRUE(list);
    const int listRows = list->RecordCount();
    const qlonglong before = AllRows();

    for (const int stopAt : {1, 5}) { // while reading the first file, after the second note is written
        std::vector<std::pair<qint64, qint64>> told;
        const ImportResult r = ImportFiles(db(), files, {}, [&told, stopAt](qint64 done, qint64 total) {
            told.emplace_back(done, total);
            return int(told.size()) < stopAt;
        });
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.cancelled && r.error.isEmpty()) << r.error.toStdString();
        EXPECT_EQ(AllRows(), before) << "stopped at call " << stopAt;
        EXPECT_EQ(list->RecordCount(), listRows);
        if (stopAt == 5) {
            EXPECT_EQ(told.back(), std::make_pair(qint64(2), qint64(3))) << told.size();
        }
    }

    std::vector<std::pair<qint64, qint64>> told;
    const ImportResult r = ImportFiles(db(), files, {}, [&told](qint64 done, qint64 total) {
        told.emplace_back(done, total);
        return true;
    });
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // Each of three small files is one piece: its bytes, then the three notes one by one.
    qint64 bytes = 0;
    for (const QString& f : files)
        bytes += QFileInfo(f).size();
    ASSERT_EQ(told.size(), 6u);
    EXPECT_EQ(told[2], std::make_pair(bytes, bytes));
    EXPECT_EQ(told.back(), std::make_pair(qint64(3), qint64(3)));
    for (const auto& [done, total] : told)
        EXPECT_LE(done, total);
}

// A carriage return in a text comes back as it left, alone or before a line feed.
TEST_F(ImportTest, CarriageReturnsInTextsComeBack) {
    const QString text = QStringLiteral("первая\r\nвторая\rтретья\n");
    const qlonglong hid =
        Insert("NAKL", {{"PARENTID", 0}, {"LANGID", "RUS"}, {"SMGS", "13"}, {"SNAME", text}});
    ASSERT_EQ(ExportNote(db(), hid, Path("cr.xml")).status, ExportResult::Done);
    EXPECT_TRUE(Read(Path("cr.xml")).contains("<SNAME>первая&#13;\nвторая&#13;третья\n</SNAME>"));
    const ImportResult r = ImportFiles(db(), {Path("cr.xml")});
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    ASSERT_EQ(r.notes.size(), 1u);
    EXPECT_EQ(db()->ExecuteScalar(QStringLiteral("SELECT SNAME FROM NAKL WHERE HID=%1").arg(r.notes[0]))
                  .toString()
                  .toStdString(),
              text.toStdString());
}

// The database fails while the fourth of five files is written: everything is taken back, and the
// message says that no file was imported and why, without blaming the file being written.
TEST_F(ImportTest, AServerFaultSaysThatNothingWasImportedAndWhy) {
    QStringList files;
    for (int i = 1; i <= 5; ++i) {
        const qlonglong hid = SampleNote(QString::number(100 + i));
        files << Path(QStringLiteral("n%1.xml").arg(i));
        ASSERT_EQ(ExportNote(db(), hid, files.last()).status, ExportResult::Done);
    }
    QByteArray fourth = Read(files[3]);
    fourth.replace("<NWAG>12345678</NWAG>", "<NWAG>FAULT</NWAG>");
    Write(files[3], fourth);
    const qlonglong before = AllRows();
    const struct {
        const char* fault; // what the server answers when the fourth note's wagon is written
        const char* says;
    } cases[] = {
        {"SET MYSQL_ERRNO=2013, MESSAGE_TEXT='Lost connection to server during query'",
         "Соединение с сервером БД потеряно"},
        {"SET MYSQL_ERRNO=1114, MESSAGE_TEXT='The table \\'NAKL_VAG\\' is full'", "На диске нет места"},
    };
    for (const auto& c : cases) {
        db()->Execute(QStringLiteral("CREATE TRIGGER test_fault BEFORE INSERT ON NAKL_VAG FOR EACH ROW "
                                     "IF NEW.NWAG='FAULT' THEN SIGNAL SQLSTATE 'HY000' %1; END IF")
                          .arg(QLatin1String(c.fault)));
        const ImportResult r = ImportFiles(db(), files);
        db()->Execute("DROP TRIGGER test_fault");
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.file.isEmpty()) << r.file.toStdString();
        EXPECT_TRUE(r.error.contains("Ни один документ не импортирован (файлов: 5)"))
            << r.error.toStdString();
        EXPECT_TRUE(r.error.contains(QString::fromUtf8(c.says))) << r.error.toStdString();
        EXPECT_FALSE(r.error.contains("n4.xml")) << r.error.toStdString();
        EXPECT_EQ(AllRows(), before);
    }
}

TEST_F(ImportTest, RowsOfNoNoteAreRefusedAndLinksToMissingWagonsCleared) {
    const QString head = "<doc><table name=\"NAKL\"><data><HID>10</HID><PARENTID>0</PARENTID></data>"
                         "<data><HID>11</HID><PARENTID>10</PARENTID></data></table>";
    const struct {
        const char* body;
        bool ok;
    } cases[] = {
        {"<table name=\"NAKL_VAG\"><data><HID>1</HID><NAKL>99</NAKL><PARENTID>0</PARENTID></data></table>",
         false},
        {"<table name=\"NAKL_VAG\"><data><HID>1</HID><PARENTID>0</PARENTID></data></table>", false},
        {"<table name=\"NAKL_VAG\"><data><HID>2</HID><NAKL>11</NAKL><PARENTID>7</PARENTID></data></table>",
         false},
        {"<table name=\"NAKL\"><data><HID>12</HID><PARENTID>11</PARENTID></data></table>", false},
        // A translation listed before its main row is still written after it.
        {"<table name=\"NAKL_VAG\"><data><HID>2</HID><NAKL>11</NAKL><PARENTID>1</PARENTID></data>"
         "<data><HID>1</HID><NAKL>10</NAKL><PARENTID>0</PARENTID></data></table>"
         "<table "
         "name=\"NAKL_KONT\"><data><HID>3</HID><NAKL>10</NAKL><PARENTID>0</PARENTID><WAG>55</WAG></data></"
         "table>",
         true},
    };
    int n = 0;
    for (const auto& c : cases) {
        const QString name = Path(QStringLiteral("case%1.xml").arg(++n));
        Write(name, (head + c.body + "</doc>").toUtf8());
        const ImportResult r = ImportFiles(db(), {name});
        EXPECT_EQ(r.ok, c.ok) << c.body << " " << r.error.toStdString();
        if (!c.ok) {
            EXPECT_TRUE(r.error.contains(name)) << r.error.toStdString();
            EXPECT_EQ(AllRows(), 0);
        }
    }
    EXPECT_EQ(Count("NAKL_VAG WHERE PARENTID<0 OR NAKL<=0"), 0);
    EXPECT_EQ(Count("NAKL_VAG v JOIN NAKL_VAG m ON v.PARENTID=m.HID"), 1);
    EXPECT_EQ(Count("NAKL_KONT WHERE WAG=0"), 1);
}

} // namespace
} // namespace qm::test
