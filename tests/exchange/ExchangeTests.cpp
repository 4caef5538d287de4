// Writing a note into an exchange file and reading files into rows.
#include "ExchangeExport.h"
#include "ExchangeReader.h"
#include "ExchangeTestDb.h"
#include "ExchangeTypes.h"
#include "NoteLoad.h"

#include <QRegularExpression>
#include <sys/stat.h>

namespace qm::test {
namespace {

using ExportTest = ExchangeTest;

// Checks the file's shape. The declaration and the doc element open the text with no byte-order
// mark. All thirteen tables come in a fixed order, each with its types block. Rows sit on a single
// line.
TEST_F(ExportTest, WritesEveryTableInOrderWithTypesAndRowsOnOneLine) {
    const qlonglong hid = SampleNote();
    const QString file = Path("smgs.xml");
    const ExportResult r = ExportNote(db(), hid, file);
    ASSERT_EQ(r.status, ExportResult::Done) << r.error.toStdString();
    const QString text = QString::fromUtf8(Read(file));
    EXPECT_TRUE(text.startsWith(
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><doc name=\"SMGS_MULTI_LANG\" version=\"1\">"));
    EXPECT_TRUE(text.endsWith("</table></doc>"));
    EXPECT_FALSE(Read(file).startsWith("\xEF\xBB\xBF"));
    // Every table, in order, even without rows.
    QStringList order;
    // globalMatch walks the text from left to right, so the captured names come in file order.
    for (const auto& m : QRegularExpression("<table name=\"([A-Z_]+)\">").globalMatch(text))
        order << m.captured(1);
    EXPECT_EQ(order, QStringList({"NAKL", "NAKL_MAR", "NAKL_GRUZ", "NAKL_VAG", "NAKL_KONT", "NAKL_PLOMB",
                                  "NAKL_PLAT", "NAKL_DOC", "NAKL_PRIL_DOC", "NAKL_SBOR", "NAKL_PROV",
                                  "NAKL_PEREVOZ", "NAKL_PRN_PARAM"}));
    EXPECT_TRUE(
        text.contains("<table name=\"NAKL_MAR\"><types><HID>N</HID><PARENTID>N</PARENTID><NAKL>N</NAKL>"));
    // NAKL_MAR has no rows in the sample, so its types block is followed directly by the table's
    // close and the next table.
    EXPECT_TRUE(text.contains("</types></table><table name=\"NAKL_GRUZ\">")); // no border station rows
    // Two layers, main first; one wagon per layer.
    auto section = [&](const QString& table) {
        const qsizetype from = text.indexOf("<table name=\"" + table + "\">");
        return text.mid(from, text.indexOf("</table>", from) - from);
    };
    // One data row for each layer: the RUS main row and the ENG layer.
    EXPECT_EQ(section("NAKL").count("<data>"), 2);
    EXPECT_EQ(section("NAKL_VAG").count("<data>"), 2);
    EXPECT_TRUE(section("NAKL").contains(
        QStringLiteral("<data><HID>%1</HID><PARENTID>0</PARENTID><LANGID>RUS</LANGID>").arg(hid)));
    // These are type codes from the types block: T for date-time, C for text, N for numbers.
    EXPECT_TRUE(section("NAKL").contains("<SMGSDAT>T</SMGSDAT>"));
    EXPECT_TRUE(section("NAKL").contains("<LANGID>C</LANGID>"));
    EXPECT_TRUE(section("NAKL").contains("<MNET>N</MNET>"));
    EXPECT_FALSE(text.contains('\n') && text.contains(">\n<"));
    EXPECT_EQ(text.count('\n'), 1); // the one line break inside the sender's name
}

TEST_F(ExportTest, ValuesTravelInTheirClass) {
    const qlonglong hid = SampleNote();
    QByteArray bytes;
    ASSERT_EQ(BuildNoteXml(db(), hid, &bytes).status, ExportResult::Done);
    const QString text = QString::fromUtf8(bytes);
    // Markup characters escaped, the line break kept.
    EXPECT_TRUE(text.contains(QStringLiteral(
        "<SNAME>ООО &quot;Альфа&quot; &lt;Транс&gt; &amp; &apos;Ко&apos;\nвторая строка</SNAME>")));
    // Date-times are written as day.month.year hours:minutes:seconds; a date-only column gets
    // midnight.
    EXPECT_TRUE(text.contains("<SMGSDAT>04.03.2026 05:06:07</SMGSDAT>"));
    EXPECT_TRUE(text.contains("<DATO>01.03.2026 00:00:00</DATO>"));
    // SampleNote never sets DATN, so it is null and is written as an empty element.
    EXPECT_TRUE(text.contains("<DATN></DATN>")); // null date
    // Exact decimals keep their fractions; floating numbers go as whole numbers, halves to even.
    EXPECT_TRUE(text.contains("<MNET>2.5</MNET>"));
    EXPECT_TRUE(text.contains("<MBRT>20000.125</MBRT>"));
    EXPECT_TRUE(text.contains("<VED_3>0.8125</VED_3>"));
    EXPECT_TRUE(text.contains("<RATE>2</RATE><NOTE>a</NOTE>"));
    EXPECT_TRUE(text.contains("<RATE>4</RATE><NOTE>b</NOTE>"));
    EXPECT_TRUE(text.contains("<RATE>N</RATE>"));
    // Worked rounding: 2.5 gives 2 and 3.5 gives 4 (half to even), -2.5 gives -2, and -0.4 gives 0
    // with no minus sign.
    EXPECT_EQ(WholeNumberText(2.5), "2");
    EXPECT_EQ(WholeNumberText(3.5), "4");
    EXPECT_EQ(WholeNumberText(-2.5), "-2");
    EXPECT_EQ(WholeNumberText(-0.4), "0");
    EXPECT_EQ(DecimalText(1000.5), "1000.5");
    EXPECT_EQ(DecimalText(-0.25), "-0.25");
    // DecimalText follows the default locale. C is set back afterwards so the rest of the suite
    // keeps the point separator.
    QLocale::setDefault(QLocale(QLocale::Russian));
    EXPECT_EQ(DecimalText(2.5), "2,5"); // the locale's separator
    QLocale::setDefault(QLocale::c());
}

// An exchange file follows the clerk's file-creation mask, but is never writable by others.
TEST_F(ExportTest, ExportedFileIsNeverWiderThanOwnerWritesEveryoneReads) {
    // The resulting mode is 0644 narrowed by the mask. For example, 0644 & ~0027 = 0640 and 0644 &
    // ~0077 = 0600. Masks 0002 and 0000 still give 0644, so others never get write access.
    const qlonglong hid = SampleNote();
    const struct {
        mode_t mask, mode;
    } cases[] = {{0002, 0644}, {0000, 0644}, {0022, 0644}, {0077, 0600}, {0027, 0640}};
    int n = 0;
    for (const auto& c : cases) {
        const QString file = Path(QStringLiteral("mode%1.xml").arg(++n));
        // umask returns the previous mask, which is restored right after the export so the rest of
        // the run keeps its own mask.
        const mode_t was = ::umask(c.mask);
        const ExportResult r = ExportNote(db(), hid, file);
        ::umask(was);
        ASSERT_EQ(r.status, ExportResult::Done) << r.error.toStdString();
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
        // Only the permission bits are compared; the file-type bits of st_mode are masked off.
        EXPECT_EQ(st.st_mode & 0777, c.mode) << "mask " << std::oct << c.mask;
    }
}

// Type names match without regard to case (INT and int). double falls in Whole together with the
// integers, and decimal gets its own class; both carry code N. blob and bit have no class and map
// to "Unknown".
TEST_F(ExportTest, EveryColumnTypeHasOneClass) {
    struct Case {
        const char* type;
        bool isUnsigned;
        ExchangeClass cls;
        QString code;
    } cases[] = {
        {"INT", false, ExchangeClass::Whole, "N"},          {"bigint", false, ExchangeClass::Whole, "N"},
        {"double", false, ExchangeClass::Whole, "N"},       {"decimal", false, ExchangeClass::Decimal, "N"},
        {"varchar", false, ExchangeClass::Text, "C"},       {"text", false, ExchangeClass::Text, "C"},
        {"date", false, ExchangeClass::DateTime, "T"},      {"datetime", false, ExchangeClass::DateTime, "T"},
        {"blob", false, ExchangeClass::Unknown, "Unknown"}, {"bit", false, ExchangeClass::Unknown, "Unknown"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TypeOfColumn(c.type, c.isUnsigned).cls, c.cls) << c.type;
        EXPECT_EQ(TypeCode(TypeOfColumn(c.type, c.isUnsigned).cls), c.code) << c.type;
    }
    // Signedness picks the range: a signed int tops out at 2147483647, an unsigned one at
    // 4294967295.
    EXPECT_EQ(TypeOfColumn("int", false).max, 2147483647);
    EXPECT_EQ(TypeOfColumn("int", true).max, 4294967295LL);
}

TEST_F(ExportTest, MissingNoteAndUnwritableFileAreReportedAndWriteNothing) {
    const qlonglong hid = SampleNote();
    ExportResult r = ExportNote(db(), hid + 1000, Path("gone.xml"));
    EXPECT_EQ(r.status, ExportResult::NoteDeleted);
    EXPECT_EQ(r.error, "Документ был удален, обновите список документов на форме.");
    EXPECT_FALSE(QFile::exists(Path("gone.xml")));
    // A layer is not a note.
    const qlonglong layer =
        db()->ExecuteScalar(QStringLiteral("SELECT HID FROM NAKL WHERE PARENTID=%1").arg(hid)).toLongLong();
    EXPECT_EQ(ExportNote(db(), layer, Path("layer.xml")).status, ExportResult::NoteDeleted);
    // A file in a folder that is not there.
    r = ExportNote(db(), hid, Path("no/such/folder/smgs.xml"));
    EXPECT_EQ(r.status, ExportResult::Failed);
    // The failure message carries the file's name.
    EXPECT_TRUE(r.error.contains("smgs.xml")) << r.error.toStdString();
    // An existing file is replaced whole, never left half written.
    Write(Path("old.xml"), QByteArray(100000, 'x'));
    ASSERT_EQ(ExportNote(db(), hid, Path("old.xml")).status, ExportResult::Done);
    EXPECT_TRUE(Read(Path("old.xml")).endsWith("</doc>"));
}

TEST_F(ExportTest, TheFileIsNamedAfterTheNotesNumberAndDate) {
    for (const auto& [number, name] : {std::pair{"4711", "SMGS_4711_2026-03-04.xml"},
                                       {"47/11 \\A:*", "SMGS_47_11__A___2026-03-04.xml"},
                                       {"", "SMGS_2026-03-04.xml"}}) {
        // SampleNote runs again for each case without clearing the tables; only the key it returns
        // is looked up.
        const qlonglong hid = SampleNote(number);
        QString file;
        ASSERT_EQ(NoteFileName(db(), hid, &file).status, ExportResult::Done);
        EXPECT_EQ(file, name);
    }
    QString file;
    EXPECT_EQ(NoteFileName(db(), 999999, &file).status, ExportResult::NoteDeleted);
}

// A note exported while another workstation deletes its wagons and seals between the reads is
// written whole, as it was when the export began.
TEST_F(ExportTest, ANoteIsReadAtOneMoment) {
    const qlonglong hid = SampleNote();
    ASSERT_EQ(ExportNote(db(), hid, Path("before.xml")).status, ExportResult::Done);
    // A second connection on the same embedded folder acts as the other workstation; its deletes
    // run as its own statements.
    DBStreamer other(nullptr, QStringLiteral("gr"), false, EmbeddedFolder());
    ASSERT_TRUE(other.Connected());
    // When the hook reports NAKL, the other connection deletes the wagons and seals of both layers
    // before the export reaches those tables.
    SetNoteReadHook([&](NoteTable table) {
        if (table != NoteTable::Nakl) return;
        for (const char* t : {"NAKL_PLOMB", "NAKL_VAG"})
            other.Execute(QStringLiteral("DELETE FROM %1 WHERE NAKL IN (SELECT HID FROM NAKL WHERE HID=%2 OR "
                                         "PARENTID=%2)")
                              .arg(QLatin1String(t))
                              .arg(hid));
    });
    const ExportResult r = ExportNote(db(), hid, Path("during.xml"));
    // An empty function removes the hook, so later exports run unaffected.
    SetNoteReadHook({});
    ASSERT_EQ(r.status, ExportResult::Done) << r.error.toStdString();
    // The deletes really happened, yet the file written during them matches the one written before
    // them.
    EXPECT_EQ(Count("NAKL_VAG"), 0);
    EXPECT_EQ(Read(Path("during.xml")), Read(Path("before.xml")));
}

// The column descriptions are kept from one export to the next; a column added meanwhile is in the
// next file with its class.
TEST_F(ExportTest, AColumnAddedBetweenExportsIsInTheNextFile) {
    const qlonglong hid = SampleNote();
    ASSERT_EQ(ExportNote(db(), hid, Path("before.xml")).status, ExportResult::Done);
    EXPECT_FALSE(Read(Path("before.xml")).contains("<EXTRA>"));
    // EXTRA appears after the first export, even though column descriptions are kept between
    // exports; the second file must still list it with class N and its value.
    db()->Execute("ALTER TABLE NAKL_GRUZ ADD COLUMN EXTRA INT NULL");
    db()->Execute("UPDATE NAKL_GRUZ SET EXTRA=42");
    const ExportResult r = ExportNote(db(), hid, Path("after.xml"));
    // Dropping it again returns the table to its earlier state, so the third file must match the
    // first byte for byte.
    db()->Execute("ALTER TABLE NAKL_GRUZ DROP COLUMN EXTRA");
    ASSERT_EQ(r.status, ExportResult::Done) << r.error.toStdString();
    const QByteArray after = Read(Path("after.xml"));
    EXPECT_TRUE(after.contains("<EXTRA>N</EXTRA>") && after.contains("<EXTRA>42</EXTRA>"))
        << after.constData();
    ASSERT_EQ(ExportNote(db(), hid, Path("again.xml")).status, ExportResult::Done);
    EXPECT_EQ(Read(Path("again.xml")), Read(Path("before.xml")));
}

// Reading files into rows, without the database's writing.
class ReaderTest : public ExchangeTest {
protected:
    // Loads the current column descriptions of the note tables and builds an empty import set from
    // them. As the reads below show, table index 0 is NAKL and index 4 is NAKL_KONT.
    void SetUp() override {
        ExchangeTest::SetUp();
        std::vector<std::vector<ColumnInfo>> columns;
        QString error;
        ASSERT_TRUE(LoadNoteColumns(db(), &columns, &error)) << error.toStdString();
        set = MakeImportSet(columns);
    }
    bool ReadText(const QString& xml, QString* error = nullptr) {
        QString e;
        // Every read is named t.xml, and error messages must carry that name.
        const bool ok = ReadExchangeData(xml.toUtf8(), "t.xml", &set, &e);
        if (error) *error = e;
        return ok;
    }
    QVariant Value(int table, int row, const char* column) {
        const ImportTable& t = set.tables[size_t(table)];
        // Column finds the column's index by name; Value then picks the cell by row and column
        // index.
        return t.Value(size_t(row), size_t(t.Column(column)));
    }
    ImportSet set;
};

// Keys from a file become their negatives (10 becomes -10), and a 0 link stays 0. Table and column
// names match regardless of case. Unknown tables and columns are skipped, and a row without HID is
// dropped.
TEST_F(ReaderTest, KeysAndLinksBecomeTemporaryKeys) {
    ASSERT_TRUE(ReadText(
        "<?xml version=\"1.0\"?><DOC><Table NAME=\"nakl\"><types><HID>N</HID></types>"
        "<data><hid>10</hid><PARENTID>0</PARENTID><LANGID>RUS</LANGID><MNET>2,5</MNET></data>"
        "<data><HID>11</HID><PARENTID>10</PARENTID><Unknown>x</Unknown><DATO></DATO></data>"
        "<data><HID>12</HID><PARENTID>10</PARENTID><SMGSDAT>04-03-2026T05:06:07</SMGSDAT></data>"
        "<data><PARENTID>10</PARENTID></data></Table>"
        "<table name=\"NO_SUCH\"><data><HID>1</HID></data></table>"
        "<table name=\"NAKL_KONT\"><data><HID>5</HID><NAKL>10</NAKL><WAG>0</WAG></data></table></DOC>"));
    ASSERT_EQ(set.tables[0].rows.size(), 3u); // the row without HID is not taken
    EXPECT_EQ(Value(0, 0, "HID").toLongLong(), -10);
    EXPECT_EQ(Value(0, 1, "HID").toLongLong(), -11);
    EXPECT_EQ(Value(0, 2, "HID").toLongLong(), -12);
    EXPECT_EQ(Value(0, 0, "PARENTID").toLongLong(), 0);
    EXPECT_EQ(Value(0, 1, "PARENTID").toLongLong(), -10);
    EXPECT_EQ(Value(0, 0, "LANGID").toString(), "RUS");
    // A comma is taken as the decimal separator, so 2,5 reads as 2.5.
    EXPECT_DOUBLE_EQ(Value(0, 0, "MNET").toDouble(), 2.5);
    EXPECT_TRUE(Value(0, 1, "DATO").isNull()); // empty stays null
    // Dates by position, whatever the separators.
    EXPECT_EQ(Value(0, 2, "SMGSDAT").toDateTime(), QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC));
    // The NAKL link of a NAKL_KONT row maps 10 to -10 like a key, while WAG 0 stays 0.
    EXPECT_EQ(Value(4, 0, "NAKL").toLongLong(), -10);
    EXPECT_EQ(Value(4, 0, "WAG").toLongLong(), 0);
}

// Each case must fail with its cause and the file's name. 99999999999999 is beyond PLACES' range,
// 1e300 doesn't fit MNET, and 31.02 is no real day. A HID of -5, 0 or empty is refused as a key,
// as is a negative link. Other cases: a second HID in one row, a LANGID longer than its column,
// and markup inside a value.
TEST_F(ReaderTest, BadValuesEndTheReadWithTheReason) {
    const struct {
        const char* data;
        const char* why;
    } cases[] = {
        {"<data><HID>1</HID><PLACES>2.5</PLACES></data>",
         "PLACES"}, // a fraction where a whole number belongs
        {"<data><HID>1</HID><PLACES>abc</PLACES></data>", "PLACES"},
        {"<data><HID>1</HID><PLACES>99999999999999</PLACES></data>", "диапазон"},
        {"<data><HID>1</HID><MNET>1e300</MNET></data>", "MNET"},
        {"<data><HID>1</HID><MNET>12abc</MNET></data>", "MNET"},
        {"<data><HID>1</HID><SMGSDAT>31.02.2026 00:00:00</SMGSDAT></data>", "SMGSDAT"},
        {"<data><HID>1</HID><SMGSDAT>yesterday</SMGSDAT></data>", "SMGSDAT"},
        {"<data><HID>-5</HID></data>", "ключ"}, // would point at a row of this database
        {"<data><HID>0</HID></data>", "ключ"},
        {"<data><HID></HID></data>", "ключ"},
        {"<data><HID>1</HID><PARENTID>-1</PARENTID></data>", "ключ"},
        {"<data><HID>1</HID><HID>2</HID></data>", "повторяется"},
        {"<data><HID>1</HID><LANGID>ABCDEFGHIJKLMNOP</LANGID></data>", "LANGID"},
        {"<data><HID>1</HID><SNAME><b>x</b></SNAME></data>", "внутри значения"},
    };
    for (const auto& c : cases) {
        // Clearing the rows and the key index keeps a row from the previous case from setting off
        // the repeated-key check.
        set.tables[0].rows.clear();
        set.tables[0].byKey.clear();
        QString error;
        EXPECT_FALSE(
            ReadText(QStringLiteral("<doc><table name=\"NAKL\">%1</table></doc>").arg(c.data), &error))
            << c.data;
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.why))) << error.toStdString();
        EXPECT_TRUE(error.contains("t.xml")) << error.toStdString();
    }
}

// Each input is refused with the file's name in the error. The inputs are an internal entity
// expanding into a longer value, an external entity, an undefined entity, a text cut off
// mid-value, twenty nested elements, bytes that aren't XML, and bytes that aren't valid UTF-8.
TEST_F(ReaderTest, HostileAndDamagedFilesAreRefused) {
    const char* cases[] = {
        "<?xml version=\"1.0\"?><!DOCTYPE doc [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;\">]>"
        "<doc><table name=\"NAKL\"><data><HID>1</HID><SNAME>&b;</SNAME></data></table></doc>",
        "<?xml version=\"1.0\"?><!DOCTYPE doc [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><doc>&x;</doc>",
        "<doc><table name=\"NAKL\"><data><HID>1</HID><SNAME>&undefined;</SNAME></data></table></doc>",
        "<doc><table name=\"NAKL\"><data><HID>1</HID><SNAME>abc",
        "<doc><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a></a></a></a></a></a></a></a></a></"
        "a></a>"
        "</a></a></a></a></a></a></a></a></a></a></doc>",
        "\x01\x02\x03 binary",
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><doc><table "
        "name=\"NAKL\"><data><HID>1</HID><SNAME>\xff\xfe</SNAME>"
        "</data></table></doc>",
    };
    for (const char* c : cases) {
        QString error;
        EXPECT_FALSE(ReadExchangeData(QByteArray(c), "bad.xml", &set, &error)) << c;
        EXPECT_TRUE(error.contains("bad.xml")) << error.toStdString();
    }
}

// The file reaches the parser in pieces: a character to leave out that a piece cuts in two is
// still found.
TEST_F(ReaderTest, CharactersToLeaveOutAreFoundAcrossPieces) {
    // The pad length puts the start of the bad sequence exactly cut bytes before the 65536-byte
    // mark, so every cut splits it at a different byte; the last value of cut leaves it whole just
    // before the mark.
    const QByteArray head = "<doc><table name=\"NAKL\"><data><HID>1</HID><PAD>", tail = "</PAD><SNAME>";
    // U+FFFF in UTF-8 and the vertical tab as hex and decimal references must each be dropped from
    // SNAME with exactly one warning; the unknown PAD column only carries the padding.
    for (const QByteArray& bad : {QByteArray("\xEF\xBF\xBF"), QByteArray("&#x0B;"), QByteArray("&#11;")}) {
        for (int cut = 1; cut < bad.size() + 1; ++cut) {
            set.tables[0].rows.clear();
            set.tables[0].byKey.clear();
            set.warnings.clear();
            const QByteArray pad((1 << 16) - head.size() - tail.size() - cut, 'a');
            QString error;
            ASSERT_TRUE(ReadExchangeData(head + pad + tail + bad + "z</SNAME></data></table></doc>",
                                         "cut.xml", &set, &error))
                << bad.constData() << " " << error.toStdString();
            EXPECT_EQ(Value(0, 0, "SNAME").toString(), "z");
            EXPECT_EQ(set.warnings.size(), 1);
        }
    }
}

TEST_F(ReaderTest, AValueLongerThanAnyColumnEndsTheReadBeforeItIsHeld) {
    ReaderLimits limits;
    limits.maxValueBytes = 100;
    // A value of 300 bytes and one of 3000000 bytes both get the same refusal against a 100-byte
    // limit.
    for (const QByteArray& value : {QByteArray(300, 'a'), QByteArray(3000000, 'a')}) {
        QString error;
        EXPECT_FALSE(ReadExchangeData("<doc><table name=\"NAKL\"><data><HID>1</HID><SNAME>" + value +
                                          "</SNAME></data></table></doc>",
                                      "long.xml", &set, &error, limits));
        EXPECT_TRUE(error.contains("слишком длинное значение")) << error.toStdString();
    }
}

// Limits of one file: notes in it, rows of one note (all tables and layers), bytes of one value in
// UTF-8 (a Cyrillic letter is two); each is named in the refusal, and a file just within them reads.
TEST_F(ReaderTest, AFileIsRefusedAtTheFirstRowBeyondItsLimits) {
    // The first case has two notes of three rows each (NAKL plus two wagons) and a name of ten
    // two-byte letters, exactly 20 bytes, so it reads. A third note, a fourth row, or eleven
    // letters (22 bytes) is refused.
    ReaderLimits limits;
    limits.maxNotesPerFile = 2;
    limits.maxRowsPerNote = 3;
    limits.maxValueBytes = 20;
    // Writes one main NAKL row and rows-1 wagons keyed hid*100+r that link to it, so a note has
    // exactly `rows` rows.
    const auto note = [](int hid, int rows, const QString& name = "x") {
        QString xml = QStringLiteral("<table name=\"NAKL\"><data><HID>%1</HID><PARENTID>0</PARENTID>"
                                     "<SNAME>%2</SNAME></data></table><table name=\"NAKL_VAG\">")
                          .arg(hid)
                          .arg(name);
        for (int r = 1; r < rows; ++r)
            xml += QStringLiteral("<data><HID>%1</HID><NAKL>%2</NAKL></data>").arg(hid * 100 + r).arg(hid);
        return xml + "</table>";
    };
    const struct {
        QString body;
        const char* refusal; // nullptr: read
    } cases[] = {
        {note(1, 3) + note(2, 3, QString(10, QChar(0x0416))), nullptr},
        {note(1, 1) + note(2, 1) + note(3, 1), "больше 2 документов"},
        {note(1, 4), "в документе больше 3 записей"},
        {note(1, 1, QString(11, QChar(0x0416))), "больше 20 байт"},
    };
    for (const auto& c : cases) {
        // A fresh import set for each case, so rows from an earlier case don't count toward the
        // limits.
        std::vector<std::vector<ColumnInfo>> columns;
        QString error;
        ASSERT_TRUE(LoadNoteColumns(db(), &columns, &error));
        set = MakeImportSet(columns);
        const bool read =
            ReadExchangeData(("<doc>" + c.body + "</doc>").toUtf8(), "n.xml", &set, &error, limits);
        if (!c.refusal) {
            EXPECT_TRUE(read) << error.toStdString();
            // Only the two main rows, one per note, land in NAKL.
            EXPECT_EQ(set.tables[0].rows.size(), 2u);
        } else {
            EXPECT_FALSE(read);
            EXPECT_TRUE(error.contains(QString::fromUtf8(c.refusal))) << error.toStdString();
        }
    }
}

// Keys count only within one read: key 7 read twice gives two rows, and Find with 0 or 1 as its
// first argument locates each read's row. Inside one file, a repeated identical row adds one row
// (2 becomes 3), while the same key with a different SMGS is refused and the error names NAKL.
TEST_F(ReaderTest, KeysBelongToTheirFileAndARepeatedKeyInOneFileMustBeTheSameRow) {
    const QString a =
        "<doc><table "
        "name=\"NAKL\"><data><HID>7</HID><PARENTID>0</PARENTID><SMGS>1</SMGS></data></table></doc>";
    const QString other = QString(a).replace("<SMGS>1</SMGS>", "<SMGS>2</SMGS>");
    // Another file (another office) may use the same key for another row.
    ASSERT_TRUE(ReadText(a));
    ASSERT_TRUE(ReadText(other));
    ASSERT_EQ(set.tables[0].rows.size(), 2u);
    EXPECT_EQ(set.tables[0].Find(0, -7), 0);
    EXPECT_EQ(set.tables[0].Find(1, -7), 1);
    // Within one file the same row twice is taken once, a different one under the same key refused.
    const QString twice = QString(a).replace(
        "</table>", "<data><HID>7</HID><PARENTID>0</PARENTID><SMGS>1</SMGS></data></table>");
    ASSERT_TRUE(ReadText(twice));
    EXPECT_EQ(set.tables[0].rows.size(), 3u);
    QString error;
    EXPECT_FALSE(ReadText(
        QString(twice).replace("<SMGS>1</SMGS></data></table>", "<SMGS>3</SMGS></data></table>"), &error));
    EXPECT_TRUE(error.contains("NAKL")) << error.toStdString();
    // No doc: nothing.
    const size_t before = set.tables[0].rows.size();
    // A root other than doc (case aside) reads without error but adds no rows.
    ASSERT_TRUE(ReadText("<smgs><table name=\"NAKL\"><data><HID>9</HID></data></table></smgs>"));
    EXPECT_EQ(set.tables[0].rows.size(), before);
}

} // namespace
} // namespace qm::test
