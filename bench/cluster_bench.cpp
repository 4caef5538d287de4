// The price of a cluster: the same work through one node of a three-node Galera cluster
// (QM_BENCH_CLUSTER, e.g. network=127.0.0.1:34421) against a single MariaDB server on the same machine
// (QM_BENCH_SINGLE, e.g. network=127.0.0.1:34555) — the reference — run interleaved, one round of
// each after the other, medians of the rounds:
//   save    a new note of two layers with five wagons, saved (SaveNote), per note;
//   list    the list of every note of a 10,000-note database refreshed (RefreshDocumentList);
//   import  100 exchange files imported in one transaction (ImportFiles).
// With QM_BENCH_CLUSTER_ALL (the three nodes) and QM_BENCH_CLUSTER_DIR (scripts/cluster.sh's folder)
// it also times a node's death: node 1 killed, from the kill to the next command answered.
#include "DBAlias.h"
#include "DBStreamer.h"
#include "DocumentList.h"
#include "ExchangeExport.h"
#include "ExchangeImport.h"
#include "NoteLoad.h"
#include "NoteSave.h"
#include "Upgrade.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace qm;

namespace {

constexpr int kRounds = 7, kSaves = 20, kListNotes = 10000, kFiles = 100;
const QString kDatabase = QStringLiteral("qm_cluster_bench");

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

std::unique_ptr<DBStreamer> Open(const QString& location) {
    DBOptions options;
    options.createAnywhere = true;
    auto db = std::make_unique<DBStreamer>(nullptr, kDatabase, false, location, DBCredentials{}, options);
    if (!db->Connected()) {
        std::fprintf(stderr, "no connection to %s: %s\n", qPrintable(location),
                     qPrintable(db->ErrorDetail()));
        return nullptr;
    }
    UpgradeDatabase(db.get());
    return db;
}

// A new note with two layers and five wagons, saved; its key.
qlonglong SaveOne(DBStreamer* db, int n) {
    NoteCounter counter;
    const NoteLoadResult r = LoadNewNote(db, counter);
    if (r.status != NoteLoadResult::Done) return -1;
    DBAlias* nakl = db->FindAlias(r.prefix + "nakl");
    nakl->Edit();
    nakl->SetValue(QStringLiteral("SMGS"), QStringLiteral("B-%1").arg(n));
    nakl->SetValue(QStringLiteral("SNAME"), QStringLiteral("ООО «Альфа-Транс»"));
    nakl->Post();
    DBAlias* vag = db->FindAlias(r.prefix + "nakl_vag");
    for (int w = 0; w < 5; ++w) {
        vag->Append();
        vag->SetValue(QStringLiteral("HID"), -1 - w);
        vag->SetValue(QStringLiteral("PARENTID"), 0);
        vag->SetValue(QStringLiteral("NAKL"), -1);
        vag->SetValue(QStringLiteral("NWAG"), QString::number(61234563 + w));
        vag->SetValue(QStringLiteral("PRIORITY"), w + 1);
        vag->Post();
    }
    const NoteSaveResult s = SaveNote(db, r.prefix);
    FreeNoteDatasets(db, r.prefix);
    return s.status == NoteSaveResult::Saved ? s.hid : -1;
}

// 10,000 notes with two wagons each, written raw in a few statements.
bool FillList(DBStreamer* db) {
    if (db->ExecuteScalar(QStringLiteral("SELECT COUNT(*) FROM NAKL")).toLongLong() >= kListNotes)
        return true;
    for (int start = 0; start < kListNotes; start += 1000) {
        QStringList rows;
        for (int n = start; n < start + 1000; ++n)
            rows << QStringLiteral("(0,'RUS','L-%1',NOW() - INTERVAL %2 HOUR,'ООО «Альфа»','ТОО "
                                   "«Бета»','Брест','Достык')")
                        .arg(n)
                        .arg(n % 2000);
        db->Execute(
            QStringLiteral("INSERT INTO NAKL (PARENTID,LANGID,SMGS,SMGSDAT,SNAME,RNAME,STATIONON,STATIONNN) "
                           "VALUES ") +
            rows.join(','));
    }
    db->Execute(QStringLiteral(
        "INSERT INTO NAKL_VAG (PARENTID,NAKL,NWAG,PRIORITY) SELECT 0,HID,'61234563',1 FROM NAKL"));
    db->Execute(QStringLiteral(
        "INSERT INTO NAKL_VAG (PARENTID,NAKL,NWAG,PRIORITY) SELECT 0,HID,'52345670',2 FROM NAKL "
        "WHERE HID NOT IN (SELECT NAKL FROM NAKL_VAG WHERE PRIORITY=2)"));
    return true;
}

struct Side {
    QString name;
    std::unique_ptr<DBStreamer> db;
    std::vector<double> save, list, import;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString single = qEnvironmentVariable("QM_BENCH_SINGLE");
    const QString cluster = qEnvironmentVariable("QM_BENCH_CLUSTER");
    if (single.isEmpty() || cluster.isEmpty()) {
        std::fprintf(stderr,
                     "set QM_BENCH_SINGLE and QM_BENCH_CLUSTER (network=HOST:PORT of a server and of one "
                     "node)\n");
        return 2;
    }
    Side sides[2];
    sides[0].name = QStringLiteral("cluster node");
    sides[1].name = QStringLiteral("single server");
    sides[0].db = Open(cluster);
    sides[1].db = Open(single);
    if (!sides[0].db || !sides[1].db) return 1;

    // The files to import: one note exported 100 times over.
    QTemporaryDir folder;
    QStringList files;
    const qlonglong source = SaveOne(sides[1].db.get(), -1);
    for (int f = 0; f < kFiles; ++f) {
        files << folder.filePath(QStringLiteral("n%1.xml").arg(f));
        if (ExportNote(sides[1].db.get(), source, files.last()).status != ExportResult::Done) return 1;
    }
    for (Side& s : sides)
        if (!FillList(s.db.get())) return 1;

    const auto again = [](const RepeatedNote&) { return RepeatChoice::Again; };
    for (int round = 0; round < kRounds; ++round) {
        for (Side& s : sides) {
            DBStreamer* db = s.db.get();
            QElapsedTimer t;
            t.start();
            for (int n = 0; n < kSaves; ++n)
                if (SaveOne(db, n) < 0) return 1;
            s.save.push_back(double(t.nsecsElapsed()) / 1e6 / kSaves);

            ListRange range;
            range.fromChecked = false;
            t.restart();
            DBAlias* list = RefreshDocumentList(db, range);
            s.list.push_back(double(t.nsecsElapsed()) / 1e6);
            if (!list) return 1;
            db->FreeAlias(list);

            t.restart();
            const ImportResult r = ImportFiles(db, files, again);
            s.import.push_back(double(t.nsecsElapsed()) / 1e6);
            if (!r.ok) {
                std::fprintf(stderr, "import failed: %s\n", qPrintable(r.error));
                return 1;
            }
            // The imported and saved notes go again, so that every round lists the same notes.
            db->Execute(QStringLiteral("DELETE v FROM NAKL_VAG v JOIN NAKL n ON v.NAKL=n.HID "
                                       "WHERE n.SMGS LIKE 'B-%' AND n.HID<>%1")
                            .arg(source));
            db->Execute(QStringLiteral("DELETE FROM NAKL WHERE SMGS LIKE 'B-%' AND HID<>%1").arg(source));
        }
    }
    std::printf("%-14s %12s %12s %12s\n", "", "save, ms", "list, ms", "import, ms");
    for (const Side& s : sides)
        std::printf("%-14s %12.2f %12.1f %12.1f\n", qPrintable(s.name), Median(s.save), Median(s.list),
                    Median(s.import));
    std::printf("ratio          %12.2f %12.2f %12.2f   (aim: at most 1.5)\n",
                Median(sides[0].save) / Median(sides[1].save), Median(sides[0].list) / Median(sides[1].list),
                Median(sides[0].import) / Median(sides[1].import));

    // A node's death: from the kill to the next command answered by another node.
    const QString all = qEnvironmentVariable("QM_BENCH_CLUSTER_ALL");
    const QString dir = qEnvironmentVariable("QM_BENCH_CLUSTER_DIR");
    if (!all.isEmpty() && !dir.isEmpty()) {
        auto clerk = Open(all);
        if (!clerk) return 1;
        const QString script =
            qEnvironmentVariable("QM_SOURCE_DIR", QStringLiteral(".")) + "/scripts/cluster.sh";
        const QString before = clerk->ServerInUse();
        QElapsedTimer t;
        QProcess::execute(script, {QStringLiteral("kill"), dir, QStringLiteral("1")});
        t.start();
        bool answered = false;
        for (int attempt = 0; attempt < 3 && !answered; ++attempt) {
            try {
                clerk->ExecuteScalar(QStringLiteral("SELECT COUNT(*) FROM NAKL"));
                answered = true;
            } catch (const std::exception&) {
            }
        }
        std::printf("a node's death: %s -> %s, next command answered after %.0f ms (aim: under 5000)\n",
                    qPrintable(before), qPrintable(clerk->ServerInUse()), double(t.nsecsElapsed()) / 1e6);
        QProcess::execute(script, {QStringLiteral("node"), dir, QStringLiteral("1")});
    }
    return 0;
}
