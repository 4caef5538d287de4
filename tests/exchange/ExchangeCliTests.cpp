// quillmark-exchange on a database folder of its own (the test program's own database is held by
// this process).
#include "AppPaths.h"
#include "ExchangeExport.h"
#include "ExchangeTestDb.h"

#include <QDir>
#include <QProcess>

namespace qm::test {
namespace {

struct CliRun {
    int status = -1;
    QString out, err;
};

CliRun Exchange(const QStringList& args) {
    QProcess p;
    p.start(qEnvironmentVariable("QM_BIN_DIR") + "/quillmark-exchange", args);
    CliRun r;
    if (!p.waitForFinished(120000)) return r;
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

using CliTest = ExchangeTest;

TEST_F(CliTest, ImportsExportsAndSaysWhyItCannot) {
    const qlonglong hid = SampleNote("777");
    ASSERT_EQ(ExportNote(db(), hid, Path("a.xml")).status, ExportResult::Done);
    // The program's own database folder of this test's fresh profile (the child shares the profile):
    // the one place a new database is made without asking.
    static const QString base = DatabaseFolder();
    ASSERT_TRUE(QDir().mkpath(base));

    CliRun r = Exchange({"--db", base, "import", Path("a.xml")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const qlonglong key = r.out.trimmed().toLongLong();
    EXPECT_GT(key, 0) << r.out.toStdString();

    // The same file again: the note is in the database; skipped with a word unless --again.
    r = Exchange({"--db", base, "import", Path("a.xml")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.trimmed().isEmpty()) << r.out.toStdString();
    EXPECT_TRUE(r.err.contains("Документ № 777") && r.err.contains("уже есть в базе данных") &&
                r.err.contains("--again"))
        << r.err.toStdString();
    r = Exchange({"--db", base, "import", "--again", Path("a.xml")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const qlonglong again = r.out.trimmed().toLongLong();
    EXPECT_GT(again, key) << r.out.toStdString();
    // Two notes of one number: --note cannot tell them apart.
    r = Exchange({"--db", base, "export", "--note", "777", Path("b.xml")});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains("несколько")) << r.err.toStdString();
    r = Exchange({"--db", base, "export", "--hid", QString::number(key), Path("b.xml")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    r = Exchange({"--db", base, "export", "--hid", QString::number(key), Path("c.xml")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(Read(Path("b.xml")), Read(Path("c.xml")));
    // The tool's database was made at the first version; it runs the program's upgrade at start, so
    // the file carries the columns the upgrade adds.
    EXPECT_TRUE(Read(Path("c.xml")).contains("<VED_CARGO>C</VED_CARGO>"));
    EXPECT_TRUE(Read(Path("b.xml")).contains("<SMGS>777</SMGS>"));

    // Several notes in one call: one file per note in a folder, named after number and date (the
    // key added to the second of two notes of one number and date).
    const QString one = "SMGS_777_2026-03-04.xml",
                  two = QStringLiteral("SMGS_777_2026-03-04_%1.xml").arg(again);
    const struct {
        QStringList select;
        QStringList files;
    } many[] = {
        {{"--hid", QString::number(key), "--hid", QString::number(again)}, {one, two}},
        {{"--from", "2026-03-04", "--to", "04.03.2026"}, {one, two}},
        {{"--note", "777", "--hid", QString::number(key)}, {}}, // two notes of the number: refused
        {{"--from", "2026-03-05"}, {}},
    };
    int n = 0;
    for (const auto& m : many) {
        const QString into = Path(QStringLiteral("many%1").arg(++n));
        r = Exchange(QStringList{"--db", base, "export"} + m.select + QStringList{into});
        EXPECT_EQ(r.status, m.select.first() == "--note" ? 1 : 0) << r.err.toStdString();
        const QStringList written = QDir(into).entryList(QDir::Files, QDir::Name);
        EXPECT_EQ(written, m.files) << m.select.join(' ').toStdString();
        for (const QString& f : m.files) {
            EXPECT_TRUE(r.out.contains(QDir(into).filePath(f))) << r.out.toStdString();
            EXPECT_TRUE(Read(QDir(into).filePath(f)).endsWith("</doc>"));
        }
    }
    EXPECT_EQ(Read(Path("many1/" + one)), Read(Path("c.xml")));

    const struct {
        QStringList args;
        const char* says;
    } failures[] = {
        {{"--db", base, "export", "--note", "no-such", Path("d.xml")}, "не найден"},
        {{"--db", base, "export", "--hid", "999999", Path("d.xml")}, "Документ был удален"},
        {{"--db", base, "import", Path("missing.xml")}, "missing.xml"},
        {{"--db", Path("no-such-folder"), "import", Path("a.xml")}, "no-such-folder"},
        {{"--db", base, "export", "--hid", QString::number(key), Path("no/folder/e.xml")}, "e.xml"},
    };
    for (const auto& f : failures) {
        r = Exchange(f.args);
        EXPECT_EQ(r.status, 1) << f.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(f.says))) << r.err.toStdString();
    }
    EXPECT_FALSE(QFile::exists(Path("d.xml")));
    EXPECT_EQ(Exchange({"frobnicate"}).status, 2);
}

} // namespace
} // namespace qm::test
