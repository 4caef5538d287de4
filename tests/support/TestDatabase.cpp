#include "TestDatabase.h"

#include "TestSupport.h"

#include <memory>

namespace qm::test {

namespace {

std::unique_ptr<DBStreamer>& Embedded() {
    static std::unique_ptr<DBStreamer> db;
    return db;
}

std::unique_ptr<DBStreamer>& Network() {
    static std::unique_ptr<DBStreamer> db;
    return db;
}

} // namespace

QString EmbeddedFolder() {
    static const QString folder = FreshFolder(QStringLiteral("embedded-db"));
    return folder;
}

DBStreamer* EmbeddedDb() {
    if (!Embedded()) {
        Embedded() = std::make_unique<DBStreamer>(nullptr, QStringLiteral("gr"), false, EmbeddedFolder());
        OnTestProgramEnd([] { Embedded().reset(); });
    }
    return Embedded().get();
}

DBStreamer* NetworkDb() {
    const QString server = NetworkServer();
    if (server.isEmpty()) return nullptr;
    if (!Network()) {
        // Upper-case prefix on purpose: the prefix is recognised without regard to case.
        Network() = std::make_unique<DBStreamer>(nullptr, QStringLiteral("gr"), false, "NETWORK=" + server);
        OnTestProgramEnd([] { Network().reset(); });
    }
    return Network().get();
}

} // namespace qm::test
