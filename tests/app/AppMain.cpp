#include "TestPrompts.h"
#include "TestSupport.h"

#include <QApplication>
#include <gtest/gtest.h>

// Widget tests need the application object; a fresh profile keeps the real one untouched.
int main(int argc, char** argv) {
    qm::test::UseFreshProfile();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    qm::test::TestPrompts::Install(); // answers every message and question of the program
    return RUN_ALL_TESTS();
}
