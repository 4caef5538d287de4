#include "TestDb.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <memory>

namespace qm::test {
static DBStreamer* g_db = nullptr;
DBStreamer* Db() {
    return g_db;
}
bool NetworkMode() {
    return true;
}
} // namespace qm::test

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    std::unique_ptr<qm::DBStreamer> db;
    const QString server = qm::test::NetworkServer();
    if (!server.isEmpty()) {
        // Upper-case prefix on purpose: the prefix is recognised without regard to case.
        db = std::make_unique<qm::DBStreamer>(nullptr, "gr", false, "NETWORK=" + server);
        qm::test::g_db = db.get();
    }
    return RUN_ALL_TESTS();
}
