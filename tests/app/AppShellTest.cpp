#include "AppPaths.h"
#include "AppSettings.h"
#include "CloseSignals.h"
#include "IniFile.h"
#include "SingleInstance.h"
#include "TAboutForm.h"
#include "TMDLang.h"
#include "TestSupport.h"
#include "TextDecode.h"
#include "WindowBounds.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <QWidget>
#include <algorithm>
#include <csignal>
#include <gtest/gtest.h>

using namespace qm;

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(SingleInstance, SecondStartEndsSilentlyWithStatusZero) {
    const QString helper = QCoreApplication::applicationDirPath() + "/qm_lock_helper";
    ASSERT_TRUE(QFileInfo(helper).isExecutable()) << qPrintable(helper);

    QProcess first;
    first.start(helper, {});
    ASSERT_TRUE(first.waitForStarted());
    ASSERT_TRUE(first.waitForReadyRead(10000));
    EXPECT_EQ(first.readLine().trimmed(), "first");

    QProcess second;
    QElapsedTimer clock;
    clock.start();
    second.start(helper, {});
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(second.readAllStandardOutput().isEmpty());
    EXPECT_TRUE(second.readAllStandardError().isEmpty());

    // the lock goes with the process, however it ends
    first.kill();
    ASSERT_TRUE(first.waitForFinished(10000));
    QProcess third;
    third.start(helper, {});
    ASSERT_TRUE(third.waitForReadyRead(10000));
    EXPECT_EQ(third.readLine().trimmed(), "first");
    third.closeWriteChannel();
    ASSERT_TRUE(third.waitForFinished(10000));
    EXPECT_EQ(third.exitCode(), 0);

    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    EXPECT_TRUE(QFileInfo::exists(runtime + "/qm_lock_helper.lock"));
}

// A second start of the program asks the first to bring its window to the front and ends at once,
// silently, with status 0; the first answers and runs on.
TEST(SingleInstance, SecondStartOfTheProgramRaisesTheFirst) {
    const QString program = qEnvironmentVariable("QM_BIN_DIR") + "/quillmark";
    ASSERT_TRUE(QFileInfo(program).isExecutable()) << program.toStdString();
    const QString home = test::FreshFolder(QStringLiteral("second-start"));
    QFile(home).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    env.insert("XDG_CONFIG_HOME", home + "/.config");
    env.insert("XDG_DATA_HOME", home + "/.local/share");
    env.insert("XDG_RUNTIME_DIR", home);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    const auto start = [&](QProcess& p) {
        p.setProcessEnvironment(env);
        p.start(program, {});
        return p.waitForStarted(10000);
    };
    QProcess first;
    ASSERT_TRUE(start(first));

    // the first listens once its window stands (its database is made on this first start)
    const SingleInstance probe(QStringLiteral("quillmark"), home);
    QElapsedTimer clock;
    clock.start();
    bool answered = false;
    while (!answered && first.state() == QProcess::Running && clock.elapsed() < 120000) {
        answered = probe.AskToRaise(1000);
        if (!answered) QThread::msleep(100);
    }
    ASSERT_TRUE(answered) << "the first start never answered; it said: "
                          << first.readAllStandardError().toStdString();
    EXPECT_TRUE(QFileInfo::exists(probe.SocketPath()));

    for (int again = 0; again < 2; ++again) {
        QProcess second;
        clock.restart();
        ASSERT_TRUE(start(second));
        ASSERT_TRUE(second.waitForFinished(10000));
        EXPECT_LT(clock.elapsed(), 5000);
        EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second.exitCode(), 0);
        EXPECT_TRUE(second.readAllStandardOutput().isEmpty());
        EXPECT_EQ(first.state(), QProcess::Running);
    }
    EXPECT_TRUE(probe.AskToRaise()) << "the first still answers";

    ::kill(pid_t(first.processId()), SIGTERM);
    ASSERT_TRUE(first.waitForFinished(60000));
    EXPECT_EQ(first.exitCode(), 0);
    EXPECT_FALSE(QFileInfo::exists(probe.SocketPath())) << "the socket goes with the program";
    EXPECT_FALSE(probe.AskToRaise(1000));

    // the program started while this test holds the lock asks the test to raise its window
    SingleInstance holder(QStringLiteral("quillmark"), home);
    ASSERT_TRUE(holder.Acquire());
    int raised = 0;
    ASSERT_TRUE(holder.Listen([&raised] { ++raised; }));
    QProcess second;
    ASSERT_TRUE(start(second));
    clock.restart();
    while (second.state() != QProcess::NotRunning && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(raised, 1);
}

// A socket file left by a program that died does not keep the next first start from listening.
TEST(SingleInstance, StaleSocketIsReplaced) {
    const QString folder = test::FreshFolder(QStringLiteral("stale-socket"));
    QFile stale(folder + "/stale.socket");
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();

    SingleInstance first(QStringLiteral("stale"), folder);
    ASSERT_TRUE(first.Acquire());
    int raised = 0;
    ASSERT_TRUE(first.Listen([&raised] { ++raised; }));

    // the second start asks from its own thread, as from its own process, while this one serves
    bool answered = false;
    QThread* asker =
        QThread::create([&] { answered = SingleInstance(QStringLiteral("stale"), folder).AskToRaise(); });
    asker->start();
    QElapsedTimer clock;
    clock.start();
    while (!asker->isFinished() && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    asker->wait();
    delete asker;
    EXPECT_TRUE(answered);
    EXPECT_EQ(raised, 1);

    SingleInstance second(QStringLiteral("stale"), folder);
    EXPECT_FALSE(second.Acquire());
    EXPECT_FALSE(second.Listen([] {})) << "only the holder of the lock listens";
}

TEST(SingleInstance, OtherProgramFilesDoNotShareTheLock) {
    SingleInstance a(QStringLiteral("one"));
    SingleInstance again(QStringLiteral("one"));
    SingleInstance b(QStringLiteral("two"));
    EXPECT_TRUE(a.Acquire());
    EXPECT_FALSE(again.Acquire());
    EXPECT_TRUE(b.Acquire());
}

TEST(CloseSignals, TermClosesModalWindowsThenTheMainWindow) {
    QWidget mainWindow;
    mainWindow.show();
    auto* modal = new QDialog(&mainWindow);
    modal->setModal(true);
    modal->show();
    ASSERT_TRUE(InstallCloseSignals(&mainWindow));

    for (int signal : {SIGTERM, SIGHUP}) {
        mainWindow.show();
        ::raise(signal);
        QElapsedTimer clock;
        clock.start();
        while (mainWindow.isVisible() && clock.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        EXPECT_FALSE(mainWindow.isVisible()) << "signal " << signal;
        EXPECT_FALSE(modal->isVisible());
    }
}

// A logout while the program is still starting (creating its database) ends it the normal way:
// status 0 and the settings written, never a process killed half way.
TEST(CloseSignals, TermDuringStartUpEndsCleanly) {
    const QString program = qEnvironmentVariable("QM_BIN_DIR") + "/quillmark";
    ASSERT_TRUE(QFileInfo(program).isExecutable()) << program.toStdString();
    for (int delay : {150, 600}) {
        SCOPED_TRACE(delay);
        const QString home = test::FreshFolder(QStringLiteral("term-start-%1").arg(delay));
        // a runtime folder open to others is passed over for the shared one, where a running copy of
        // the program would hold the lock
        QFile(home).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home);
        env.insert("XDG_CONFIG_HOME", home + "/.config");
        env.insert("XDG_DATA_HOME", home + "/.local/share");
        env.insert("XDG_RUNTIME_DIR", home);
        env.insert("QT_QPA_PLATFORM", "offscreen");
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(program, {});
        ASSERT_TRUE(p.waitForStarted(10000));
        QThread::msleep(delay);
        ::kill(pid_t(p.processId()), SIGTERM);
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0);
        EXPECT_TRUE(ReadBytes(home + "/.config/Quillmark/quillmark.ini").contains("Статус="))
            << "the settings are written";
    }
}

// The sample-notes tool refuses nonsense before it opens (or creates) any database.
TEST(SampleTool, RefusesNonsenseArguments) {
    const QString tool = qEnvironmentVariable("QM_BIN_DIR") + "/quillmark-samples";
    const QString folder = test::FreshFolder("samples-args") + "/DB";
    const QStringList cases[] = {
        {folder, "-5"}, {folder, "abc"}, {folder, "5", "0"}, {folder, "5", "7", "9"}, {folder}};
    for (const QStringList& args : cases) {
        SCOPED_TRACE(args.join(' ').toStdString());
        QProcess p;
        p.start(tool, args);
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), 2);
        EXPECT_FALSE(QFileInfo::exists(folder)) << "no database made";
    }
}

TEST(TAboutForm, ShowsTheVersionAndIsFullyTranslated) {
    QFile file(qEnvironmentVariable("QM_SOURCE_DIR") + "/resources/Languages/English.lng");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    TMDLang::LoadText(DecodeText(file.readAll()));

    TAboutForm about(nullptr);
    auto* version = about.findChild<QLabel*>("LabelVersion");
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->text(), TAboutForm::Version());
    EXPECT_FALSE(TAboutForm::Version().isEmpty());
    EXPECT_EQ(about.windowTitle(), "About");
    // The credit the station lists' licence asks for.
    auto* credit = about.findChild<QLabel*>("LabelCredit");
    ASSERT_NE(credit, nullptr);
    EXPECT_TRUE(credit->text().contains(QStringLiteral("© OpenStreetMap contributors")))
        << credit->text().toStdString();
    EXPECT_TRUE(credit->text().contains(QStringLiteral("ODbL 1.0")));

    const QRegularExpression cyrillic(QStringLiteral("[\u0400-\u04FF]"));
    for (const QString& text : TMDLang::CollectTexts(&about))
        EXPECT_FALSE(text.contains(cyrillic)) << "not in English.lng: " << qPrintable(text);
}
