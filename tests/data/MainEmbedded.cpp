#include "TestDb.h"
#include "TestSupport.h"

#include <QCoreApplication>

namespace qm::test {
static DBStreamer* g_db = nullptr;
DBStreamer* Db() {
    return g_db;
}
bool NetworkMode() {
    return false;
}
} // namespace qm::test

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // The engine starts once per process: this program owns one database folder.
    const QString folder = qm::test::FreshFolder("embedded-db");
    qm::DBStreamer db(nullptr, "gr", false, folder);
    qm::test::g_db = &db;
    return RUN_ALL_TESTS();
}
