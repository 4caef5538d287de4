#include "EmbeddedEngine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <mysql.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace qm::engine {

namespace {

enum class Mode { None, Embedded, Client };
Mode g_mode = Mode::None;
QString g_location;
int g_lockFd = -1;

void EndEngine() {
    if (g_mode != Mode::None) mysql_library_end();
    if (g_lockFd >= 0) ::close(g_lockFd);
}

bool InitLibrary(const QStringList& args, QString* reason) {
    std::vector<QByteArray> storage;
    storage.push_back(QByteArray("quillmark"));
    for (const QString& a : args)
        storage.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& b : storage)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    if (mysql_library_init(int(argv.size()) - 1, argv.data(), nullptr) != 0) {
        *reason = QStringLiteral("the database engine did not start (see the error log)");
        return false;
    }
    std::atexit(EndEngine);
    return true;
}

QString InitProgram() {
    QStringList candidates;
    if (QCoreApplication::instance())
        candidates << QCoreApplication::applicationDirPath() + "/quillmark-initdb";
    candidates << QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath() + "/quillmark-initdb";
    candidates << QStringLiteral(QM_INITDB_FALLBACK);
    for (const QString& c : candidates)
        if (QFileInfo(c).isExecutable()) return c;
    return QString();
}

// A new data folder is built under a temporary name by a child process that ends the server
// cleanly; only a complete folder is renamed into place, so a crash leaves nothing half made.
bool CreateDataFolder(const QString& location, const QString& database, QString* reason) {
    QDir dir(location);
    for (const QString& stale :
         dir.entryList({QStringLiteral("data.new-*")}, QDir::Dirs | QDir::NoDotAndDotDot))
        QDir(dir.filePath(stale)).removeRecursively();
    const QString temp = QStringLiteral("data.new-%1").arg(QCoreApplication::applicationPid());
    const QString program = InitProgram();
    if (program.isEmpty()) {
        *reason = QStringLiteral("the program quillmark-initdb that creates a database folder was not found");
        return false;
    }
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The builder dies with us: a killed start leaves only a temporary folder, removed next time.
    child.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    child.start(program, {location, temp, database});
    if (!child.waitForStarted(10000) || !child.waitForFinished(300000)) {
        child.kill();
        child.waitForFinished(5000);
        *reason = QStringLiteral("creating the database folder did not finish");
        QDir(dir.filePath(temp)).removeRecursively();
        return false;
    }
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        *reason = QStringLiteral("creating the database folder failed: %1")
                      .arg(QString::fromLocal8Bit(child.readAll()).trimmed());
        QDir(dir.filePath(temp)).removeRecursively();
        return false;
    }
    if (!dir.rename(temp, QStringLiteral("data"))) {
        *reason = QStringLiteral("the new database folder could not be renamed into place");
        return false;
    }
    return true;
}

} // namespace

QString LockFileName() {
    return QStringLiteral("quillmark.lock");
}

QStringList EmbeddedArguments(const QString& location, const QString& dataDir, bool queryLog, bool logError) {
    const QString data = location + "/" + dataDir;
    QStringList args;
    args << QStringLiteral("--no-defaults") << "--basedir=" + location << "--datadir=" + data
         << QStringLiteral("--skip-networking") << "--innodb_data_home_dir=" + data;
    if (queryLog)
        args << QStringLiteral("--general_log=1") << "--general_log_file=" + data + "/general-emb.log";
    if (logError) args << "--log-error=" + data + "/error-emb.log";
    args << QStringLiteral("--slow-launch-time=10") << "--slow-query-log-file=" + data + "/slow-emb.log";
    // Crash safety: one shared tablespace survives a killed process; small redo logs.
    args << QStringLiteral("--innodb-file-per-table=0") << QStringLiteral("--innodb-log-file-size=16M");
    // Without the server's own system tables the statistics the optimizer plans with must be
    // worked out when a table opens; kept statistics would need those tables and stay empty.
    args << QStringLiteral("--innodb-stats-persistent=0");
    // The server's page cache lives in this process and counts in its memory, so it is sized on
    // purpose. 64 MB keeps a busy office's week of notes warm with room to spare (a note of three
    // layers with its wagons, containers and cargo takes about 3 KB of pages: even 5,000 notes a
    // week are some 15 MB) together with the directories, while a list of 100,000 notes (about
    // 300 MB of pages) read through it costs the process no more than these 64 MB. The pages in use
    // at close are listed and read back in the background at the next start (the server's
    // default), so the week's list is warm again after a restart.
    args << QStringLiteral("--innodb-buffer-pool-size=64M");
    args << QStringLiteral("--character-set-server=utf8mb4")
         << QStringLiteral("--collation-server=utf8mb4_general_ci");
    if (QFileInfo::exists(QStringLiteral("/usr/share/mysql/english/errmsg.sys")))
        args << QStringLiteral("--lc-messages-dir=/usr/share/mysql");
    return args;
}

QString EmbeddedLocation() {
    return g_mode == Mode::Embedded ? g_location : QString();
}

bool StartEmbedded(const QString& location, const QString& database, bool queryLog, QString* reason) {
    const QString folder = QDir::cleanPath(QDir(location).absolutePath());
    if (g_mode == Mode::Embedded) {
        if (folder == g_location) return true;
        *reason = QStringLiteral("the embedded server of this process already serves %1").arg(g_location);
        return false;
    }
    if (g_mode == Mode::Client) {
        *reason = QStringLiteral("this process already works with a network server");
        return false;
    }
    if (!QDir().mkpath(folder)) {
        *reason = QStringLiteral("the database folder %1 cannot be created").arg(folder);
        return false;
    }
    // Our own lock first: the server's lock would block for 30 seconds.
    const QByteArray lockPath = QFile::encodeName(folder + "/" + LockFileName());
    const int fd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        *reason = QStringLiteral("the lock file %1 cannot be opened: %2")
                      .arg(QString::fromLocal8Bit(lockPath), QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        *reason = QStringLiteral("the database folder %1 is in use by another process").arg(folder);
        return false;
    }
    if (!QFileInfo::exists(folder + "/data") && !CreateDataFolder(folder, database, reason)) {
        ::close(fd);
        return false;
    }
    if (!InitLibrary(EmbeddedArguments(folder, QStringLiteral("data"), queryLog, true), reason)) {
        ::close(fd);
        return false;
    }
    g_lockFd = fd;
    g_mode = Mode::Embedded;
    g_location = folder;
    return true;
}

bool StartClient(QString* reason) {
    if (g_mode != Mode::None) return true;
    // The library still carries a server; give it an empty scratch folder and no storage engine
    // that writes, so that it never touches the system's own database.
    static QTemporaryDir scratch(QDir::tempPath() + "/quillmark-client-XXXXXX");
    if (!scratch.isValid()) {
        *reason = QStringLiteral("no scratch folder for the database client");
        return false;
    }
    QStringList args{QStringLiteral("--no-defaults"),
                     "--datadir=" + scratch.path(),
                     QStringLiteral("--innodb=OFF"),
                     QStringLiteral("--default-storage-engine=MyISAM"),
                     QStringLiteral("--default-tmp-storage-engine=MyISAM"),
                     QStringLiteral("--skip-networking")};
    if (QFileInfo::exists(QStringLiteral("/usr/share/mysql/english/errmsg.sys")))
        args << QStringLiteral("--lc-messages-dir=/usr/share/mysql");
    if (!InitLibrary(args, reason)) return false;
    g_mode = Mode::Client;
    return true;
}

} // namespace qm::engine
