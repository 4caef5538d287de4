// The one main() of every test program: a fresh profile, the application object the program's
// subject needs (QM_TEST_APP: QCoreApplication, QGuiApplication or QApplication), the tests, and
// the program's databases closed before the application object goes.
#include "TestSupport.h"

#include <gtest/gtest.h>

#if QM_TEST_APP_KIND == 2
#include "TestPrompts.h"
#include "WheelGuard.h"

#include <QApplication>
using TestApplication = QApplication;
#elif QM_TEST_APP_KIND == 1
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

int main(int argc, char** argv) {
    qm::test::UseFreshProfile();
    TestApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
#if QM_TEST_APP_KIND == 2
    qm::test::TestPrompts::Install(); // answers every message and question of the program
    qm::InstallWheelGuard();          // the wheel as the program takes it
#endif
    const int status = RUN_ALL_TESTS();
    qm::test::AtTestProgramEnd();
    // Nothing ran but skips: ctest is to show the program as skipped, not as passed.
    const ::testing::UnitTest& run = *::testing::UnitTest::GetInstance();
    if (status == 0 && run.successful_test_count() == 0 && run.skipped_test_count() > 0) return 77;
    return status;
}
