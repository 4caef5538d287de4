#include "SingleInstance.h"

#include <QCoreApplication>
#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    qm::SingleInstance instance;
    if (!instance.Acquire()) return 0;
    std::puts("first");
    std::fflush(stdout);
    std::string line;
    std::getline(std::cin, line);
    return 0;
}
