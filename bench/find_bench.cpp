// Finding a note by a wagon number in a database of 200,000 notes (FindNotes, the search of the main
// window) against the same indexed SELECT through the MariaDB C API with a bare fetch of its rows.
// The two take turns on the same wagon numbers (a different one each round, the order of the two
// swapped every round); the medians and their ratio are printed. Aim: under 50 ms, at most 1.5x.
//
// The notes are made once by multi-row INSERTs in QM_BENCH_FOLDER (default /tmp/quillmark-find-bench)
// after the version upgrade has made the indexes, and reused by later runs: two layers (RUS, ENG) per
// note, two wagons, a container and a seal in each, every wagon number its own, dated over four years.
#include "BenchSupport.h"
#include "DBStreamer.h"
#include "NoteSearch.h"
#include "Upgrade.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <mysql.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

namespace {

using namespace qm;

constexpr int kNotes = 200000;
constexpr int kRounds = 61;

// Wagon numbers of eight digits, each note its own two.
QString WagonNumber(int note, int wagon) {
    return QString::number(50000000 + note * 2 + wagon);
}

void Fill(DBStreamer* db) {
    const qlonglong have = db->ExecuteScalar("SELECT COUNT(*) FROM NAKL WHERE PARENTID=0").toLongLong();
    if (have >= kNotes) return;
    QElapsedTimer timer;
    timer.start();
    db->Execute("DELETE FROM NAKL");
    db->Execute("DELETE FROM NAKL_VAG");
    db->Execute("DELETE FROM NAKL_KONT");
    db->Execute("DELETE FROM NAKL_PLOMB");
    const char* senders[][2] = {{"ООО «Стройгруз»", "Stroygruz LLC"},
                                {"АО «Северный лес»", "Severny Les JSC"},
                                {"ЗАО «Уральская сталь»", "Ural Steel CJSC"}};
    constexpr int kChunk = 2000;
    for (int done = 0; done < kNotes; done += kChunk) {
        QStringList notes, wagons, containers, seals;
        for (int i = done; i < done + kChunk; ++i) {
            const qlonglong main = qlonglong(i) * 2 + 1, eng = main + 1;
            const QString when = QDateTime(QDate(2023, 1, 1), QTime(0, 0))
                                     .addSecs(qlonglong(i) * 630)
                                     .toString("yyyy-MM-dd HH:mm:ss");
            for (int l = 0; l < 2; ++l) {
                const qlonglong key = l == 0 ? main : eng;
                notes << QString("(%1,%2,'%3','%4','%5',%6,'%7')")
                             .arg(key)
                             .arg(l == 0 ? 0 : main)
                             .arg(l == 0 ? "RUS" : "ENG", when)
                             .arg(100000 + i)
                             .arg(db->Quote(QString::fromUtf8(senders[i % 3][l])))
                             .arg(10000000 + i % 3);
                for (int w = 0; w < 2; ++w)
                    wagons << QString("(%1,%2,%3,'%4',%5)")
                                  .arg(key * 2 + w)
                                  .arg(key)
                                  .arg(l == 0 ? 0 : main * 2 + w)
                                  .arg(WagonNumber(i, w))
                                  .arg(w + 1);
                containers << QString("(%1,%2,%3,'CSQU','%4')")
                                  .arg(key)
                                  .arg(key)
                                  .arg(l == 0 ? 0 : main)
                                  .arg(3000000 + i);
                seals << QString("(%1,%2,%3,'ЗПУ %4')")
                             .arg(key)
                             .arg(key)
                             .arg(l == 0 ? 0 : main)
                             .arg(700000 + i);
            }
        }
        DBTransaction tx(db);
        db->Execute("INSERT INTO NAKL (HID,PARENTID,LANGID,SMGSDAT,SMGS,SNAME,SCODE) VALUES " +
                    notes.join(','));
        db->Execute("INSERT INTO NAKL_VAG (HID,NAKL,PARENTID,NWAG,PRIORITY) VALUES " + wagons.join(','));
        db->Execute("INSERT INTO NAKL_KONT (HID,NAKL,PARENTID,PRIN,NKON) VALUES " + containers.join(','));
        db->Execute("INSERT INTO NAKL_PLOMB (HID,NAKL,PARENTID,NUM) VALUES " + seals.join(','));
        tx.Commit();
    }
    for (const char* t : {"NAKL", "NAKL_VAG", "NAKL_KONT", "NAKL_PLOMB"})
        db->Execute(QString("ANALYZE TABLE %1").arg(t));
    std::printf("made %d notes (two layers each) in %.1f s\n", kNotes, timer.elapsed() / 1e3);
}

// The same SELECT through the C API: every row fetched, nothing made of it.
int PlainFetch(MYSQL* plain, const QByteArray& sql) {
    if (mysql_real_query(plain, sql.constData(), sql.size()) != 0) return -1;
    MYSQL_RES* res = mysql_store_result(plain);
    if (!res) return -1;
    int rows = 0;
    while (mysql_fetch_row(res))
        ++rows;
    mysql_free_result(res);
    return rows;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("QM_BENCH_FOLDER"))
        qputenv("QM_BENCH_FOLDER", "/tmp/quillmark-find-bench");
    BenchDatabase database;
    DBStreamer* db = database.Get();
    if (!db) return 1;
    const QString problem = UpgradeDatabase(db);
    if (!problem.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(problem));
        return 1;
    }
    Fill(db);
    MYSQL* plain = database.ConnectPlain();
    if (!plain) return 1;

    std::mt19937 rng{28};
    std::vector<double> subject, reference;
    std::vector<FoundNote> found;
    for (int round = 0; round < kRounds; ++round) {
        const int note = int(rng() % kNotes);
        const QString wagon = WagonNumber(note, int(rng() % 2));
        const QByteArray sql = FindNotesQuery(db, wagon).toUtf8();
        QElapsedTimer t;
        auto runSubject = [&] {
            t.start();
            const bool ok = FindNotes(db, wagon, &found);
            subject.push_back(t.nsecsElapsed() / 1e6);
            if (!ok || found.size() != 1 || found[0].number != QString::number(100000 + note))
                std::fprintf(stderr, "wrong answer for %s\n", qPrintable(wagon));
        };
        auto runPlain = [&] {
            t.start();
            const int rows = PlainFetch(plain, sql);
            reference.push_back(t.nsecsElapsed() / 1e6);
            if (rows != 1) std::fprintf(stderr, "plain SELECT for %s: %d rows\n", qPrintable(wagon), rows);
        };
        if (round % 2 == 0) {
            runSubject();
            runPlain();
        } else {
            runPlain();
            runSubject();
        }
    }
    // the first round warms both up
    subject.erase(subject.begin());
    reference.erase(reference.begin());
    const double s = Median(subject), p = Median(reference);
    std::printf("wagon number in %d notes: FindNotes median %.2f ms, same SELECT through the C API %.2f ms "
                "(%d rounds, interleaved); aim: under 50 ms, at most 1.5x\n",
                kNotes, s, p, kRounds - 1);
    PrintRatio("find_wagon_200k", s / p);
    return 0;
}
