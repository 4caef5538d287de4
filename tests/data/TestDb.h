#pragma once

#include "DBStreamer.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>

namespace qm::test {

// The same tests run on the embedded server and, in a second program, on the network server.
#ifdef QM_TEST_NETWORK_MODE
inline bool NetworkMode() {
    return true;
}
#else
inline bool NetworkMode() {
    return false;
}
#endif
inline DBStreamer* Db() {
    return NetworkMode() ? NetworkDb() : EmbeddedDb();
}

// A data-layer test: skipped when the program's database is not reachable.
class DbTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Db()) GTEST_SKIP() << "no network server given (QM_TEST_NETWORK)";
        ASSERT_TRUE(Db()->Connected()) << Db()->ErrorDetail().toStdString();
    }
    void TearDown() override {
        if (Db()) Db()->CloseAll();
    }
    DBStreamer* db() { return Db(); }
};

} // namespace qm::test
