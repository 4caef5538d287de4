#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdlib>
#include <vector>

namespace qm::test {

QString FreshFolder(const QString& name) {
    // Removed when the program ends, after its databases were closed (QM_KEEP_TEST_FILES keeps it).
    static QTemporaryDir root(QDir::tempPath() + "/quillmark-test-XXXXXX");
    static const bool removeAtEnd = [] {
        root.setAutoRemove(qEnvironmentVariableIsEmpty("QM_KEEP_TEST_FILES"));
        return true;
    }();
    Q_UNUSED(removeAtEnd);
    const QString path = root.path() + "/" + name;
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

namespace {
std::vector<std::function<void()>>& EndWork() {
    static std::vector<std::function<void()>> work;
    return work;
}
} // namespace

void OnTestProgramEnd(std::function<void()> work) {
    EndWork().push_back(std::move(work));
}

void AtTestProgramEnd() {
    auto& work = EndWork();
    while (!work.empty()) {
        auto last = std::move(work.back());
        work.pop_back();
        last();
    }
}

} // namespace qm::test
