// Adds sample notes to a database, so that the program can be looked at with a filled list.
//   quillmark-samples LOCATION COUNT [DAYS]
// LOCATION is a database folder (the program's is ~/.local/share/Quillmark/DB) or network=HOST[:PORT].
#include "DBStreamer.h"
#include "SampleNotes.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: quillmark-samples LOCATION COUNT [DAYS]\n");
        return 2;
    }
    qm::DBStreamer db(nullptr, "gr", false, QString::fromLocal8Bit(argv[1]));
    if (!db.Connected()) {
        std::fprintf(stderr, "%s %s\n", qPrintable(db.LastError()), qPrintable(db.ErrorDetail()));
        return 1;
    }
    const int count = std::atoi(argv[2]);
    const int days = argc > 3 ? std::atoi(argv[3]) : 7;
    try {
        qm::InsertSampleNotes(&db, count, QDate::currentDate(), days);
    } catch (const qm::DBError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.Message()));
        return 1;
    }
    std::printf("%d notes added\n", count);
    return 0;
}
