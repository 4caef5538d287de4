#include "NoteTestDb.h"
#include "TestSupport.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

namespace qm::test {
static DBStreamer* g_db = nullptr;
DBStreamer* NoteDb() {
    return g_db;
}
} // namespace qm::test

// The embedded engine starts once per process: this program owns one database folder, created from
// the delivered structure. Laying texts out needs a QGuiApplication (fonts).
int main(int argc, char** argv) {
    qm::test::UseFreshProfile();
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const QString folder = qm::test::FreshFolder("note-db");
    qm::DBStreamer db(nullptr, "gr", false, folder);
    qm::test::g_db = &db;
    return RUN_ALL_TESTS();
}
