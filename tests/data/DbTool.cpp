// A small program the fault tests start and kill: it opens a database folder and works on it.
//   qm_dbtool FOLDER write   inserts rows one by one, printing "committed N" after each
//   qm_dbtool FOLDER count   prints "rows N" (the rows of the writes) and "tables N"
//   qm_dbtool FOLDER hold    prints "ready" and keeps the folder open until its input closes
//   qm_dbtool FOLDER open    prints "error TEXT" or "open" and how long opening took
#include "DBStreamer.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3) return 2;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const std::string what = argv[2];
    QElapsedTimer timer;
    timer.start();
    qm::DBStreamer db(nullptr, "gr", false, folder);
    if (!db.Connected()) {
        std::printf("error %s | %s | %lld ms\n", db.LastError().toUtf8().constData(),
                    db.ErrorDetail().toUtf8().constData(), timer.elapsed());
        std::fflush(stdout);
        return 1;
    }
    try {
        if (what == "open") {
            std::printf("open %lld ms\n", timer.elapsed());
        } else if (what == "write") {
            db.Execute(
                "CREATE TABLE IF NOT EXISTS QT_FAULT (HID INT NOT NULL AUTO_INCREMENT PRIMARY KEY, N INT) "
                "ENGINE=InnoDB");
            for (int n = 1;; ++n) {
                db.Execute(QString("INSERT INTO QT_FAULT (N) VALUES (%1)").arg(n));
                std::printf("committed %d\n", n);
                std::fflush(stdout);
            }
        } else if (what == "count") {
            const QVariant t = db.ExecuteScalar("SELECT COUNT(*) FROM information_schema.TABLES WHERE "
                                                "TABLE_SCHEMA='gr' AND TABLE_NAME<>'QT_FAULT'");
            const QVariant has = db.ExecuteScalar("SELECT COUNT(*) FROM information_schema.TABLES WHERE "
                                                  "TABLE_SCHEMA='gr' AND TABLE_NAME='QT_FAULT'");
            const qlonglong rows =
                has.toLongLong() ? db.ExecuteScalar("SELECT COUNT(*) FROM QT_FAULT").toLongLong() : 0;
            std::printf("tables %lld\nrows %lld\n", t.toLongLong(), rows);
        } else if (what == "hold") {
            std::printf("ready\n");
            std::fflush(stdout);
            std::string line;
            while (std::getline(std::cin, line)) {
            }
        }
    } catch (const qm::DBError& e) {
        std::printf("failed %s\n", e.Message().toUtf8().constData());
        return 1;
    }
    std::fflush(stdout);
    return 0;
}
