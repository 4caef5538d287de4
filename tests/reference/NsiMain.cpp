#include "NsiTestDb.h"
#include "TestPrompts.h"
#include "TestSupport.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace qm::test {
static DBStreamer* g_db = nullptr;
DBStreamer* NsiDb() {
    return g_db;
}
} // namespace qm::test

// The embedded engine starts once per process: this program owns one database folder, created
// from the delivered structure and rows.
int main(int argc, char** argv) {
    qm::test::UseFreshProfile();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    qm::test::TestPrompts::Install(); // answers every message and question of the program
    const QString folder = qm::test::FreshFolder("nsi-db");
    qm::DBStreamer db(nullptr, "gr", false, folder);
    qm::test::g_db = &db;
    return RUN_ALL_TESTS();
}
