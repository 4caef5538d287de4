// Creates a new database folder: starts the embedded server on a folder under a temporary name,
// creates the database with its tables and rows, and ends the server cleanly. The caller renames
// the folder into place only when this program ends with status 0.
#include "EmbeddedEngine.h"
#include "Schema.h"

#include <QCoreApplication>
#include <QDir>

#include <mysql.h>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: quillmark-initdb DATABASE-FOLDER TEMPORARY-DATA-NAME DATABASE\n");
        return 2;
    }
    const QString location = QDir::cleanPath(QDir(args[1]).absolutePath());
    const QString dataName = args[2];
    if (!QDir().mkpath(location + "/" + dataName)) {
        std::fprintf(stderr, "cannot create %s/%s\n", qPrintable(location), qPrintable(dataName));
        return 1;
    }
    qm::engine::ServerFilesForOwnerOnly();
    const QStringList serverArgs = qm::engine::EmbeddedArguments(location, dataName, false, false);
    std::vector<QByteArray> storage{QByteArray("quillmark-initdb")};
    for (const QString& a : serverArgs)
        storage.push_back(a.toLocal8Bit());
    std::vector<char*> argvServer;
    for (QByteArray& b : storage)
        argvServer.push_back(b.data());
    if (mysql_library_init(int(argvServer.size()), argvServer.data(), nullptr) != 0) {
        std::fprintf(stderr, "the embedded server did not start\n");
        return 1;
    }
    int status = 0;
    MYSQL* m = mysql_init(nullptr);
    mysql_options(m, MYSQL_OPT_USE_EMBEDDED_CONNECTION, nullptr);
    mysql_options(m, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    if (!mysql_real_connect(m, nullptr, "root", nullptr, nullptr, 0, nullptr, 0)) {
        std::fprintf(stderr, "connection failed: %s\n", mysql_error(m));
        status = 1;
    } else {
        QString reason;
        if (!qm::EnsureDatabase(m, args[3], &reason)) {
            std::fprintf(stderr, "%s\n", reason.toLocal8Bit().constData());
            status = 1;
        }
        qm::EnsureServerTables(m);
    }
    mysql_close(m);
    mysql_library_end();
    return status;
}
