#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdlib>

namespace qm::test {

QString FreshFolder(const QString& name) {
    static QTemporaryDir* root = [] {
        auto* dir = new QTemporaryDir(QDir::tempPath() + "/quillmark-test-XXXXXX");
        dir->setAutoRemove(qEnvironmentVariableIsEmpty("QM_KEEP_TEST_FILES"));
        return dir;
    }();
    const QString path = root->path() + "/" + name;
    QDir(path).removeRecursively();
    QDir().mkpath(path);
    return path;
}

QString NetworkServer() {
    return qEnvironmentVariable("QM_TEST_NETWORK");
}

void UseFreshProfile() {
    const QString home = FreshFolder("home");
    qputenv("HOME", home.toUtf8());
    qputenv("XDG_CONFIG_HOME", (home + "/.config").toUtf8());
    qputenv("XDG_DATA_HOME", (home + "/.local/share").toUtf8());
    qputenv("XDG_CACHE_HOME", (home + "/.cache").toUtf8());
    const QString runtime = FreshFolder("runtime");
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
    QStandardPaths::setTestModeEnabled(false);
}

} // namespace qm::test
