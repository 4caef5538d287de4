// quillmark-exchange on a database folder of its own (the test program's own database is held by
// this process).
#include "AppPaths.h"
#include "ExchangeExport.h"
#include "ExchangeTestDb.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <iostream>
#include <sys/mount.h>
#include <sys/ptrace.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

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

// Runs quillmark-exchange and gives its status, its error text and the peak of its resident memory.
// The peak is read from the kernel's high-water mark (VmHWM) when the child stops on its way out,
// its memory still its own: the resource usage wait4 reports would also count the memory of this
// process, which the child started as a copy of.
struct PeakRun {
    int status = -1;
    QString err;
    long peakKb = 0;
};

long HighWaterKb(pid_t pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

PeakRun ExchangeWithPeak(const QStringList& args, const QString& errFile) {
    std::vector<QByteArray> storage{
        QFile::encodeName(qEnvironmentVariable("QM_BIN_DIR") + "/quillmark-exchange")};
    for (const QString& a : args)
        storage.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& b : storage)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    const QByteArray err = QFile::encodeName(errFile);
    PeakRun r;
    const pid_t pid = ::fork();
    if (pid < 0) return r;
    if (pid == 0) { // only calls that are safe after a fork, until the program is started
        const int out = ::open("/dev/null", O_WRONLY),
                  e = ::open(err.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || e < 0 || ::dup2(out, 1) < 0 || ::dup2(e, 2) < 0) ::_exit(126);
        ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        ::execve(argv[0], argv.data(), environ);
        ::_exit(127);
    }
    int status = 0;
    // Stopped at the start of the program: asked to stop again on the way out.
    if (::waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status)) return r;
    ::ptrace(PTRACE_SETOPTIONS, pid, nullptr, reinterpret_cast<void*>(PTRACE_O_TRACEEXIT));
    ::ptrace(PTRACE_CONT, pid, nullptr, nullptr);
    while (::waitpid(pid, &status, 0) == pid) {
        if (WIFEXITED(status) || WIFSIGNALED(status)) break;
        if (!WIFSTOPPED(status)) continue;
        int signal = WSTOPSIG(status);
        if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
            r.peakKb = HighWaterKb(pid);
            signal = 0;
        } else if (signal == SIGTRAP) {
            signal = 0;
        }
        ::ptrace(PTRACE_CONT, pid, nullptr, reinterpret_cast<void*>(long(signal)));
    }
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    QFile f(errFile);
    if (f.open(QIODevice::ReadOnly)) r.err = QString::fromUtf8(f.readAll());
    return r;
}

// An exchange file of `notes` notes, each a main row and `rows` rows more, until `bytes` are written
// when that comes first, without its end when `cut`: bare wagon rows (the shortest rows a file can
// hold), or with `text` layers of the note holding it as the sender's address.
QByteArray NotesFile(int notes, int rows, const QByteArray& text, qsizetype bytes, bool cut) {
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?><doc>";
    qlonglong key = 0;
    for (int n = 1; n <= notes && xml.size() < bytes; ++n) {
        const QByteArray note = QByteArray::number(++key);
        xml += "<table name=\"NAKL\"><data><HID>" + note + "</HID><PARENTID>0</PARENTID></data>";
        if (!text.isEmpty())
            for (int r = 0; r < rows && xml.size() < bytes; ++r)
                xml += "<data><HID>" + QByteArray::number(++key) + "</HID><PARENTID>" + note +
                       "</PARENTID><SADDR>" + text + "</SADDR></data>";
        xml += "</table>";
        if (rows == 0 || !text.isEmpty()) continue;
        xml += "<table name=\"NAKL_VAG\">";
        for (int r = 0; r < rows; ++r)
            xml += "<data><HID>" + QByteArray::number(++key) + "</HID><NAKL>" + note + "</NAKL></data>";
        xml += "</table>";
    }
    if (!cut) xml += "</doc>";
    return xml;
}

// A file of empty notes (the rows a broken program writes by the hundred thousand) is refused at
// once with the limit named. The largest files within the limits, cut at their end, are read whole
// and refused: as many rows as a file may hold, each as short as it can be, and 100 MB of the
// longest texts. The command's peak grows by less than twice the file's size over an import of
// one small note, and stays under 200 MB but for the file of texts, which are held until written.
TEST_F(CliTest, AFileBeyondTheLimitsIsRefusedEarlyWithinBoundedMemory) {
    static const QString base = DatabaseFolder();
    ASSERT_TRUE(QDir().mkpath(base));
    const qlonglong hid = SampleNote("778");
    ASSERT_EQ(ExportNote(db(), hid, Path("small.xml")).status, ExportResult::Done);
    const PeakRun small = ExchangeWithPeak({"--db", base, "import", Path("small.xml")}, Path("small.err"));
    ASSERT_EQ(small.status, 0) << small.err.toStdString();
    ASSERT_GT(small.peakKb, 0);

    const qsizetype mb100 = 100 << 20;
    const struct {
        const char* name;
        std::function<QByteArray()> xml;
        const char* says;
        bool under200;
    } files[] = {
        {"empty.xml", [=] { return NotesFile(100000000, 0, {}, mb100, false); }, "больше 100 документов",
         true},
        {"rows.xml", [=] { return NotesFile(100, 9999, {}, mb100, true); }, "файл повреждён", true},
        {"texts.xml", [=] { return NotesFile(100, 9999, QByteArray(65000, 'a'), mb100, true); },
         "файл повреждён", false},
    };
    for (const auto& f : files) {
        qsizetype size = 0;
        {
            const QByteArray xml = f.xml();
            size = xml.size();
            Write(Path(f.name), xml);
        }
        const PeakRun big = ExchangeWithPeak({"--db", base, "import", Path(f.name)}, Path("big.err"));
        EXPECT_EQ(big.status, 1) << f.name;
        EXPECT_TRUE(big.err.contains(QString::fromUtf8(f.says))) << big.err.toStdString();
        EXPECT_LT((big.peakKb - small.peakKb) * 1024, 2 * size)
            << f.name << " of " << size / 1024 << " kB: peak " << big.peakKb << " kB, of one note "
            << small.peakKb << " kB";
        if (f.under200) {
            EXPECT_LT(big.peakKb, 200 * 1024) << f.name;
        }
        std::cerr << f.name << " (" << size / 1024 << " kB): peak " << big.peakKb << " kB, of one note "
                  << small.peakKb << " kB\n";
        QFile::remove(Path(f.name));
    }
}

// A database folder on a disk without room: the command says that the disk is full, where, and that
// nothing was lost, not that the files are damaged. The disk is a small memory file system of its
// own, so the test needs the right to mount one; it is skipped without.
TEST_F(CliTest, AFullDiskIsToldAsSuch) {
    const QString disk = Path("disk");
    ASSERT_TRUE(QDir().mkpath(disk));
    if (::mount("tmpfs", QFile::encodeName(disk).constData(), "tmpfs", 0, "size=160m") != 0)
        GTEST_SKIP() << "no right to mount a small file system here";
    struct Unmount {
        QByteArray at;
        ~Unmount() { ::umount2(at.constData(), MNT_DETACH); }
    } unmount{QFile::encodeName(disk)};
    const QString base = disk + "/DB";
    QProcess init;
    init.start(qEnvironmentVariable("QM_BIN_DIR") + "/quillmark-initdb", {base, "data", "gr"});
    ASSERT_TRUE(init.waitForFinished(120000));
    ASSERT_EQ(init.exitCode(), 0) << init.readAll().toStdString();
    const qlonglong hid = SampleNote("779");
    ASSERT_EQ(ExportNote(db(), hid, Path("a.xml")).status, ExportResult::Done);
    // Everything but a few blocks taken.
    struct statvfs room {};
    ASSERT_EQ(::statvfs(QFile::encodeName(disk).constData(), &room), 0);
    const int fd = ::open(QFile::encodeName(disk + "/filler").constData(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::posix_fallocate(fd, 0, off_t(room.f_bavail * room.f_frsize) - 256 * 1024), 0);
    ::close(fd);

    const CliRun r = Exchange({"--db", base, "import", Path("a.xml")});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains("На диске нет места") && r.err.contains(base) && r.err.contains("потерян"))
        << r.err.toStdString();
    EXPECT_FALSE(r.err.contains("повреждены")) << r.err.toStdString();
}

} // namespace
} // namespace qm::test
