// Damaged and hostile variants of a real exchange file: none crashes the import, none leaves part of
// a note in the database.
#include "ExchangeExport.h"
#include "ExchangeImport.h"
#include "ExchangeTestDb.h"

#include <QRandomGenerator>
#include <QRegularExpression>

namespace qm::test {
namespace {

using FuzzTest = ExchangeTest;

// Rows that are not part of a whole note: a key of this workstation's temporary kind, a layer or an
// item of no note, a translation of no main row, a wagon or container link to no row.
QString BrokenRows() {
    QStringList parts = {
        "(SELECT COUNT(*) FROM NAKL WHERE HID<=0 OR PARENTID<0 OR (PARENTID>0 AND PARENTID NOT IN "
        "(SELECT HID FROM NAKL WHERE PARENTID=0)))",
        "(SELECT COUNT(*) FROM NAKL_KONT WHERE WAG<>0 AND WAG NOT IN (SELECT HID FROM NAKL_VAG))",
        "(SELECT COUNT(*) FROM NAKL_PLOMB WHERE (WAG<>0 AND WAG NOT IN (SELECT HID FROM NAKL_VAG)) OR "
        "(KONT<>0 AND KONT NOT IN (SELECT HID FROM NAKL_KONT)))"};
    for (const char* t :
         {"NAKL_MAR", "NAKL_GRUZ", "NAKL_VAG", "NAKL_KONT", "NAKL_PLOMB", "NAKL_DOC", "NAKL_PRN_PARAM"})
        parts << QStringLiteral(
                     "(SELECT COUNT(*) FROM %1 x WHERE x.NAKL NOT IN (SELECT HID FROM NAKL) OR "
                     "(x.PARENTID<>0 AND x.PARENTID NOT IN (SELECT HID FROM %1 WHERE PARENTID=0)))")
                     .arg(QLatin1String(t));
    return "SELECT " + parts.join(QLatin1Char('+'));
}
const QString kBroken = BrokenRows();

// One damaged copy of the file.
QByteArray Mutate(const QByteArray& original, QRandomGenerator& random) {
    QByteArray b = original;
    auto at = [&](qsizetype size) { return qsizetype(random.bounded(int(std::max<qsizetype>(size, 1)))); };
    // Whole elements: a data row, a column value or a table.
    static const QRegularExpression element("<(data|table[^>]*|[A-Z_0-9]+)>.*?</\\1>|<data>.*?</data>");
    switch (random.bounded(9)) {
    case 0: // truncated
        b.truncate(at(b.size()));
        break;
    case 1: // flipped bytes
        for (int i = 0, n = 1 + random.bounded(4); i < n; ++i)
            b[at(b.size())] = char(random.bounded(256));
        break;
    case 2:
    case 3: { // an element deleted or repeated
        const QString text = QString::fromUtf8(b);
        QList<QRegularExpressionMatch> found;
        for (const auto& m : QRegularExpression("<data>.*?</data>|<([A-Z_]+)>[^<]*</\\1>").globalMatch(text))
            found << m;
        if (found.isEmpty()) break;
        const auto& m = found[random.bounded(int(found.size()))];
        QString changed = text;
        if (random.bounded(2) == 0)
            changed.remove(m.capturedStart(), m.capturedLength());
        else
            changed.insert(m.capturedEnd(), m.captured());
        b = changed.toUtf8();
        break;
    }
    case 4: { // a huge or strange number in place of a value
        static const char* numbers[] = {
            "99999999999999999999999", "-1", "1e308", "2147483648", "NaN", "0x10", "١٢", "-0"};
        const QString text = QString::fromUtf8(b);
        QList<QRegularExpressionMatch> found;
        for (const auto& m : QRegularExpression("<([A-Z_]+)>(\\d+)</\\1>").globalMatch(text))
            found << m;
        if (found.isEmpty()) break;
        const auto& m = found[random.bounded(int(found.size()))];
        QString changed = text;
        changed.replace(m.capturedStart(2), m.capturedLength(2),
                        QString::fromUtf8(numbers[random.bounded(8)]));
        b = changed.toUtf8();
        break;
    }
    case 5: // entity declarations
        b.replace(
            "<doc ",
            "<!DOCTYPE doc [<!ENTITY a \"aaaaaaaaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]><doc ");
        b.replace("<SNAME>", "<SNAME>&b;");
        break;
    case 6: // binary junk in the middle
        b.insert(at(b.size()), QByteArray("\x00\xff\xfe\x01<\x80", 6));
        break;
    case 7: // a different encoding declared
        b.replace("encoding=\"utf-8\"",
                  random.bounded(2) ? "encoding=\"windows-1251\"" : "encoding=\"utf-16\"");
        break;
    default: // a key changed to another row's key or to nothing
        b.replace(QByteArray("<WAG>"), QByteArray("<WAG>9"));
        b.replace(QByteArray("<PARENTID>"),
                  random.bounded(2) ? QByteArray("<PARENTID>1") : QByteArray("<PARENTID>"));
        break;
    }
    return b;
}

TEST_F(FuzzTest, DamagedFilesNeverCrashNorLeavePartOfANote) {
    const qlonglong hid = SampleNote();
    ASSERT_EQ(ExportNote(db(), hid, Path("a.xml")).status, ExportResult::Done);
    const QByteArray original = Read(Path("a.xml"));
    const qlonglong noteRows = AllRows();
    QRandomGenerator random(20261213);
    // Hundreds of small commits: the log need not reach the disk at each one here.
    const QVariant flush = db()->ExecuteScalar("SELECT @@GLOBAL.innodb_flush_log_at_trx_commit");
    db()->Execute("SET GLOBAL innodb_flush_log_at_trx_commit=0");
    struct RestoreFlush {
        QVariant value;
        ~RestoreFlush() {
            try {
                EmbeddedDb()->Execute("SET GLOBAL innodb_flush_log_at_trx_commit=" + value.toString());
            } catch (...) {
            }
        }
    } restore{flush};
    int imported = 0, refused = 0;
    for (int i = 0; i < 2000; ++i) {
        const QString file = Path(QStringLiteral("m%1.xml").arg(i % 8));
        Write(file, Mutate(original, random));
        const qlonglong before = AllRows();
        const ImportResult r = ImportFiles(db(), {file});
        if (!r.ok) {
            ++refused;
            ASSERT_EQ(AllRows(), before) << i;
            ASSERT_FALSE(r.error.isEmpty());
            continue;
        }
        imported += int(r.notes.size());
        // Whatever came in is whole notes: every row belongs to a note, every link to a row.
        ASSERT_EQ(db()->ExecuteScalar(kBroken).toLongLong(), 0) << i;
        if (AllRows() > noteRows * 6) SetUp(); // keep the tables small
    }
    EXPECT_GT(imported, 0);
    EXPECT_GT(refused, 0);
    std::printf("%d notes imported, %d files refused\n", imported, refused);
}

} // namespace
} // namespace qm::test
