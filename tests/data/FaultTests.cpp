// Processes that die at the worst moment, and a second process on the same folder.
// This program never starts a database engine itself: every database runs in a child process.
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <csignal>
#include <gtest/gtest.h>

namespace {

QString Tool() {
    return qEnvironmentVariable("QM_DBTOOL");
}

// Runs the tool to the end and returns what it printed.
QString RunTool(const QString& folder, const QString& what, int* exitCode = nullptr) {
    QProcess p;
    p.start(Tool(), {folder, what});
    p.waitForFinished(120000);
    if (exitCode) *exitCode = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput());
}

qlonglong Value(const QString& output, const QString& key) {
    for (const QString& line : output.split('\n'))
        if (line.startsWith(key + " ")) return line.mid(key.size() + 1).toLongLong();
    return -1;
}

} // namespace

TEST(Faults, KilledWriterLosesNoCommittedRow) {
    const QString folder = qm::test::FreshFolder("killed-writer");
    QProcess writer;
    writer.start(Tool(), {folder, "write"});
    ASSERT_TRUE(writer.waitForStarted());
    qlonglong committed = 0;
    QString pending;
    QElapsedTimer t;
    t.start();
    while (committed < 200 && t.elapsed() < 60000) {
        writer.waitForReadyRead(1000);
        pending += QString::fromUtf8(writer.readAllStandardOutput());
        const int last = int(pending.lastIndexOf("committed "));
        if (last >= 0) {
            const int end = int(pending.indexOf('\n', last));
            if (end > 0) committed = pending.mid(last + 10, end - last - 10).toLongLong();
        }
    }
    ::kill(pid_t(writer.processId()), SIGKILL);
    writer.waitForFinished();
    ASSERT_GE(committed, 200);

    int code = -1;
    const QString out = RunTool(folder, "count", &code);
    ASSERT_EQ(code, 0) << out.toStdString();
    EXPECT_GE(Value(out, "rows"), committed) << out.toStdString();
    EXPECT_GT(Value(out, "tables"), 20);
}

TEST(Faults, KilledCreationIsRedoneNextStart) {
    const QString folder = qm::test::FreshFolder("killed-creation");
    QProcess first;
    first.start(Tool(), {folder, "count"});
    ASSERT_TRUE(first.waitForStarted());
    // Wait until the new folder is being built, then kill the program building it.
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 30000 && QDir(folder).entryList({"data.new-*"}, QDir::Dirs).isEmpty() &&
           first.state() == QProcess::Running)
        QThread::msleep(5);
    ::kill(pid_t(first.processId()), SIGKILL);
    first.waitForFinished();
    QThread::msleep(300); // the builder dies with its parent
    EXPECT_FALSE(QDir(folder + "/data").exists()) << "a half-made folder was put in place";

    int code = -1;
    const QString out = RunTool(folder, "count", &code);
    ASSERT_EQ(code, 0) << out.toStdString();
    EXPECT_GT(Value(out, "tables"), 20);
    EXPECT_TRUE(QDir(folder).entryList({"data.new-*"}, QDir::Dirs).isEmpty());
}

TEST(Faults, SecondProcessFailsAtOnce) {
    const QString folder = qm::test::FreshFolder("second-process");
    QProcess holder;
    holder.start(Tool(), {folder, "hold"});
    ASSERT_TRUE(holder.waitForStarted());
    QString said;
    QElapsedTimer t;
    t.start();
    while (!said.contains("ready") && t.elapsed() < 60000 && holder.state() == QProcess::Running) {
        holder.waitForReadyRead(1000);
        said += QString::fromUtf8(holder.readAllStandardOutput());
    }
    ASSERT_TRUE(said.contains("ready")) << said.toStdString();

    QElapsedTimer second;
    second.start();
    int code = 0;
    const QString out = RunTool(folder, "open", &code);
    EXPECT_LT(second.elapsed(), 5000);
    EXPECT_EQ(code, 1);
    EXPECT_TRUE(out.startsWith("error Ошибка соединения с БД.")) << out.toStdString();
    EXPECT_TRUE(out.contains("in use by another process")) << out.toStdString();

    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished(30000));
    EXPECT_EQ(holder.exitCode(), 0);
    // Once the first one has ended, the folder opens again.
    EXPECT_TRUE(RunTool(folder, "open").startsWith("open"));
}
