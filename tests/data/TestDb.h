#pragma once

#include "DBStreamer.h"

#include <gtest/gtest.h>

namespace qm::test {

// The streamer of this test program (embedded or network), made once in main().
DBStreamer* Db();
bool NetworkMode();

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
