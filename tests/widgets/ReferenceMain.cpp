#include "TestPrompts.h"
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    qm::test::TestPrompts::Install(); // answers every message and question of the program
    return RUN_ALL_TESTS();
}
