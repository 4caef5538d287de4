#include "EmbeddedEngine.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <mysql.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qm::engine {

namespace {

enum class Mode { None, Embedded, Client };
Mode g_mode = Mode::None;
QString g_location;
int g_lockFd = -1;
QString g_errorLog; // where the server's own lines go while it starts and ends

// Runs work with standard error pointed at a file (appended to), then gives the process its own
// standard error back: the server takes fd 2 for its log while it starts and ends.
template <typename Work> void WithStderrIn(const QString& file, bool truncate, Work work) {
    std::fflush(stderr);
    const int saved = ::dup(2);
    int fd = -1;
    if (!file.isEmpty()) {
        fd = ::open(QFile::encodeName(file).constData(),
                    O_WRONLY | O_CREAT | O_CLOEXEC | (truncate ? O_TRUNC : O_APPEND), 0600);
        if (fd >= 0) ::dup2(fd, 2);
    }
    work();
    std::fflush(stderr);
    if (saved >= 0) {
        ::dup2(saved, 2);
        ::close(saved);
    }
    if (fd >= 0) ::close(fd);
}

void EndEngine() {
    if (g_mode != Mode::None) WithStderrIn(g_errorLog, false, [] { mysql_library_end(); });
    if (g_lockFd >= 0) ::close(g_lockFd);
}

// Lines every start of a server without its own system tables writes; they mean nothing here.
bool ExpectedStartLine(const QByteArray& line) {
    return line.contains("mysql.plugin") || line.contains("mysql.func");
}

// The database folder holds every note's text (the tables and the query log): only the clerk may
// read it. What is there already is closed to others, and the server is told to make its own files
// and folders for the owner only (it reads these variables once, when it starts).
void KeepFolderPrivate(const QString& folder) {
    ::chmod(QFile::encodeName(folder).constData(), 0700);
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo f = it.nextFileInfo();
        if (f.isSymLink()) continue;
        ::chmod(QFile::encodeName(f.filePath()).constData(), f.isDir() ? 0700 : 0600);
    }
}

// Starts the library. The file-creation mask// Starts the library. The file-creation mask the server sets for
// itself (0006: group-writable files) is given back, and so is standard error. With capture set, what the
// server writes while it starts goes to that file and only unexpected lines are passed on to standard error.
// The server keeps pointers into its arguments (the base and data folders, the log files) for as
// long as it runs, so their text lives until the process ends; the engine starts once per process.
bool InitLibrary(const QStringList& args, const QString& capture, QString* reason) {
    static std::vector<QByteArray> storage;
    static std::vector<char*> argv;
    storage.clear();
    storage.push_back(QByteArray("quillmark"));
    for (const QString& a : args)
        storage.push_back(a.toLocal8Bit());
    argv.clear();
    for (QByteArray& b : storage)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    const mode_t mask = ::umask(0077);
    ::umask(mask);
    ServerFilesForOwnerOnly();
    int status = 0;
    WithStderrIn(capture, true,
                 [&] { status = mysql_library_init(int(argv.size()) - 1, argv.data(), nullptr); });
    ::umask(mask);
    if (!capture.isEmpty()) {
        QFile said(capture);
        if (said.open(QIODevice::ReadOnly)) {
            for (const QByteArray& line : said.readAll().split('\n'))
                if (!line.trimmed().isEmpty() && !ExpectedStartLine(line))
                    std::fprintf(stderr, "%s\n", line.constData());
        }
    }
    if (status != 0) {
        *reason = QStringLiteral("the database engine did not start (see the error log)");
        return false;
    }
    std::atexit(EndEngine);
    return true;
}

// Scratch folders of client processes: each holds a lock file for the life of its process, so one
// whose lock can be taken belongs to a process that died.
const char kClientPrefix[] = "quillmark-client-";
const char kClientLock[] = "client.lock";

void RemoveStaleClientFolders() {
    QDir temp(QDir::tempPath());
    const QFileInfoList folders = temp.entryInfoList({QLatin1String(kClientPrefix) + "*"},
                                                     QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo& f : folders) {
        if (f.isSymLink() || f.ownerId() != ::getuid()) continue;
        const QString lock = f.absoluteFilePath() + "/" + kClientLock;
        bool stale = false;
        if (QFileInfo::exists(lock)) {
            const int fd = ::open(QFile::encodeName(lock).constData(), O_RDWR | O_CLOEXEC);
            if (fd >= 0) {
                stale = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
                ::close(fd);
            }
        } else {
            // Made before lock files were kept, or a moment ago by a process still starting.
            stale = f.lastModified().secsTo(QDateTime::currentDateTime()) > 60;
        }
        if (stale) QDir(f.absoluteFilePath()).removeRecursively();
    }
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

void ServerFilesForOwnerOnly() {
    qputenv("UMASK", "0600");
    qputenv("UMASK_DIR", "0700");
}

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

QString QueryLogPath(const QString& location) {
    return location + QStringLiteral("/data/general-emb.log");
}

bool RotateQueryLogFile(const QString& location, qint64 cap) {
    const QString log = QueryLogPath(location);
    const QFileInfo info(log);
    if (!info.isFile() || info.size() <= cap) return false;
    const QString older = log + QStringLiteral(".1");
    QFile::remove(older);
    return QFile::rename(log, older);
}

Start StartEmbedded(const QString& location, const QString& database, bool queryLog, bool mayCreate,
                    QString* reason) {
    const QString folder = QDir::cleanPath(QDir(location).absolutePath());
    if (g_mode == Mode::Embedded) {
        if (folder == g_location) return Start::Ok;
        *reason = QStringLiteral("the embedded server of this process already serves %1").arg(g_location);
        return Start::Failed;
    }
    if (g_mode == Mode::Client) {
        *reason = QStringLiteral("this process already works with a network server");
        return Start::Failed;
    }
    const QFileInfo folderInfo(folder);
    if (folderInfo.exists() && !folderInfo.isDir()) {
        *reason = QStringLiteral("%1 is a file, not a folder").arg(folder);
        return Start::NotAFolder;
    }
    if (!folderInfo.exists()) {
        // A mistyped path gets nothing made, not even its parents, unless a new database was asked for.
        if (!mayCreate) {
            *reason = QStringLiteral("the folder %1 does not exist").arg(folder);
            return Start::NoDatabase;
        }
        if (!QDir().mkpath(folder)) {
            *reason = QStringLiteral("the database folder %1 cannot be created").arg(folder);
            return Start::Failed;
        }
    }
    // Our own lock first: the server's lock would block for 30 seconds.
    const QByteArray lockPath = QFile::encodeName(folder + "/" + LockFileName());
    const int fd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        *reason = QStringLiteral("the lock file %1 cannot be opened: %2")
                      .arg(QString::fromLocal8Bit(lockPath), QString::fromLocal8Bit(std::strerror(errno)));
        return Start::Failed;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        *reason = QStringLiteral("the database folder %1 is in use by another process").arg(folder);
        return Start::InUse;
    }
    const QFileInfo data(folder + "/data");
    if (data.exists() && !data.isDir()) {
        ::close(fd);
        *reason = QStringLiteral("%1 is a file, not the database's data folder").arg(data.filePath());
        return Start::Damaged;
    }
    if (data.exists() && !QFileInfo::exists(data.filePath() + "/ibdata1")) {
        // Without its system tablespace the server would make a new, empty database in the folder.
        if (!QDir(data.filePath()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
            ::close(fd);
            *reason = QStringLiteral("the file ibdata1 is missing in %1").arg(data.filePath());
            return Start::Damaged;
        }
        if (!mayCreate) {
            ::close(fd);
            *reason = QStringLiteral("the folder %1 is empty").arg(data.filePath());
            return Start::NoDatabase;
        }
        QDir().rmdir(data.filePath());
    }
    if (!QFileInfo::exists(data.filePath())) {
        // Only the lock file is left (the data folder was moved away): that is no database, not
        // a place for a new one.
        if (!mayCreate) {
            ::close(fd);
            *reason = QStringLiteral("the folder %1 holds no database").arg(folder);
            return Start::NoDatabase;
        }
        ServerFilesForOwnerOnly();
        if (!CreateDataFolder(folder, database, reason)) {
            ::close(fd);
            return Start::Failed;
        }
    }
    RotateQueryLogFile(folder, kQueryLogCap);
    KeepFolderPrivate(folder);
    g_errorLog = folder + "/data/error-emb.log";
    const qint64 logStart = QFileInfo(g_errorLog).size();
    if (!InitLibrary(EmbeddedArguments(folder, QStringLiteral("data"), queryLog, true), QString(), reason)) {
        ::close(fd);
        // The server's own words from this start.
        QFile log(g_errorLog);
        QStringList said;
        if (log.open(QIODevice::ReadOnly) && log.seek(logStart)) {
            for (const QByteArray& line : log.readAll().split('\n'))
                if (line.contains("ERROR") && !ExpectedStartLine(line))
                    said << QString::fromUtf8(line.trimmed()).remove(QStringLiteral("Got ERROR: "));
        }
        if (!said.isEmpty()) *reason = said.join(QStringLiteral("; "));
        return Start::Damaged;
    }
    g_lockFd = fd;
    g_mode = Mode::Embedded;
    g_location = folder;
    return Start::Ok;
}

bool StartClient(QString* reason) {
    if (g_mode != Mode::None) return true;
    RemoveStaleClientFolders();
    // The library still carries a server; give it an empty scratch folder and no storage engine
    // that writes, so that it never touches the system's own database.
    static QTemporaryDir scratch(QDir::tempPath() + "/" + kClientPrefix + "XXXXXX");
    if (!scratch.isValid()) {
        *reason = QStringLiteral("no scratch folder for the database client");
        return false;
    }
    // Held until the process ends: the folder is in use while the lock is.
    static const int lock = [] {
        const int fd = ::open(QFile::encodeName(scratch.filePath(kClientLock)).constData(),
                              O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd >= 0) ::flock(fd, LOCK_EX | LOCK_NB);
        return fd;
    }();
    Q_UNUSED(lock);
    QStringList args{QStringLiteral("--no-defaults"),
                     "--datadir=" + scratch.path(),
                     QStringLiteral("--innodb=OFF"),
                     QStringLiteral("--default-storage-engine=MyISAM"),
                     QStringLiteral("--default-tmp-storage-engine=MyISAM"),
                     QStringLiteral("--skip-networking")};
    if (QFileInfo::exists(QStringLiteral("/usr/share/mysql/english/errmsg.sys")))
        args << QStringLiteral("--lc-messages-dir=/usr/share/mysql");
    if (!InitLibrary(args, scratch.filePath(QStringLiteral("start.log")), reason)) return false;
    g_mode = Mode::Client;
    return true;
}

} // namespace qm::engine
