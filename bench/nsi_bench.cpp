// The stations directory with 20,000 rows in its maintenance window, filtered keystroke by keystroke
// as a clerk types a name (five columns, LIKE '%text%' joined with OR), against a plain scan of the
// same strings with QString::contains. Prints the time per keystroke and "ratio: X" (window / plain).
//
// Environment: QM_BENCH_FOLDER keeps the database in that folder (filled once, reused later);
// without it a temporary folder is made and removed at the end.
#include "BenchSupport.h"
#include "DBAlias.h"
#include "DBStreamer.h"
#include "DataSourceModel.h"
#include "NsiWindows.h"
#include "TDBGrid.h"
#include "TNsiEditForm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using namespace qm;

constexpr int kStations = 20000;
const QString kWord = QString::fromUtf8("Новосибирск");

DBStreamer* g_db = nullptr;
TNsiEditForm* g_form = nullptr;
std::vector<std::array<QString, 5>> g_plain; // the same five columns as plain strings

// Station names built from parts, so that every keystroke of kWord narrows the rows differently.
void FillStations(DBStreamer* db) {
    if (db->ExecuteScalar(QStringLiteral("SELECT COUNT(*) FROM PNSI_STA")).toLongLong() >= kStations) return;
    const QStringList first =
        QString::fromUtf8("Ново,Старо,Верхне,Нижне,Красно,Бело,Черно,Южно,Северо,Усть").split(',');
    const QStringList second =
        QString::fromUtf8(
            "сибирск,московск,уральск,волжск,донск,камск,онежск,ладожск,байкальск,амурск,бирск,сибирь")
            .split(',');
    const QStringList third = QString::fromUtf8(",-Пассажирский,-Сортировочный,-Товарный,-I,-II").split(',');
    DBTransaction tx(db);
    db->Execute(QStringLiteral("DELETE FROM PNSI_STA"));
    QStringList tuples;
    for (int i = 0; i < kStations; ++i) {
        const QString name = first[i % first.size()] + second[(i / first.size()) % second.size()] +
                             third[(i / (first.size() * second.size())) % third.size()] +
                             (i >= 720 ? QStringLiteral(" %1").arg(i / 720) : QString());
        const QString code = QStringLiteral("%1").arg(100000 + i * 7 % 900000, 6, 10, QChar('0'));
        tuples << QStringLiteral("('%1','%2','%3',%4,%5)")
                      .arg(20 + i % 40)
                      .arg(i % 97, 2, 10, QChar('0'))
                      .arg(code, i % 5 == 0 ? QStringLiteral("'§ %1'").arg(i % 13) : QStringLiteral("NULL"))
                      .arg(db->Quote(name));
        if (tuples.size() == 1000) {
            db->Execute("INSERT INTO PNSI_STA (ADMC, RAILC, CODE, PARAGRAPH, NAME_RUS) VALUES " +
                        tuples.join(','));
            tuples.clear();
        }
    }
    tx.Commit();
}

// One iteration: the word typed letter by letter, then the line cleared.
void Keystrokes(benchmark::State& state) {
    const bool paint = state.range(0) != 0;
    long shown = 0;
    for (auto _ : state) {
        for (int n = 1; n <= kWord.size(); ++n) {
            g_form->Edit1->setText(kWord.left(n));
            shown += g_form->Rows()->RecordCount();
            if (paint) g_form->DBGrid1->viewport()->repaint();
        }
        g_form->Edit1->clear();
        if (paint) g_form->DBGrid1->viewport()->repaint();
    }
    benchmark::DoNotOptimize(shown);
    state.counters["keystrokes"] = double(kWord.size() + 1);
}

void KeystrokesPlain(benchmark::State& state) {
    long shown = 0;
    for (auto _ : state) {
        for (int n = 1; n <= kWord.size() + 1; ++n) {
            const QString text = n <= kWord.size() ? kWord.left(n) : QString();
            for (const auto& row : g_plain) {
                bool hit = text.isEmpty();
                for (int c = 0; c < 5 && !hit; ++c)
                    hit = row[size_t(c)].contains(text, Qt::CaseInsensitive);
                shown += hit;
            }
        }
    }
    benchmark::DoNotOptimize(shown);
    state.counters["keystrokes"] = double(kWord.size() + 1);
}

// Times per keystroke of the window, with and without painting the grid, and of the plain scan.
void Summary(const RatioReporter& reporter) {
    const double per = double(kWord.size() + 1) / 1e3; // seconds per iteration -> ms per keystroke
    auto at = [&](const char* name) {
        const double t = reporter.Time(name);
        return t < 0 ? -1.0 : t / per;
    };
    const double window = at("filter_keystrokes/0/real_time");
    const double painted = at("filter_keystrokes/1/real_time");
    const double plain = at("plain_scan/real_time");
    std::printf("\nper keystroke: window %.2f ms, window with grid painting %.2f ms, plain scan %.2f ms "
                "(aim: well under 50 ms)\n",
                window, painted, plain);
    if (window > 0 && plain > 0) PrintRatio("filter_keystrokes", window / plain);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    BenchDatabase db;
    g_db = db.Get();
    if (!g_db) return 1;
    QElapsedTimer clock;
    clock.start();
    FillStations(g_db);
    std::printf("PNSI_STA holds %lld rows (filled in %.1f s)\n",
                g_db->ExecuteScalar(QStringLiteral("SELECT COUNT(*) FROM PNSI_STA")).toLongLong(),
                clock.elapsed() / 1e3);

    clock.restart();
    const NsiDefinition* stations = FindNsi(QStringLiteral("PNSI_STA"));
    auto form = std::make_unique<TNsiEditForm>(nullptr, stations->Query(), stations->Table(),
                                               stations->Title(), g_db);
    form->SetColumns(stations->Captions(), stations->Fields(), QStringLiteral("RUS"));
    form->resize(1000, 700);
    form->show();
    QApplication::processEvents();
    g_form = form.get();
    std::printf("the window opened in %.1f ms with %d columns\n", double(clock.nsecsElapsed()) / 1e6,
                form->DBGrid1->DataSource()->columnCount());

    DBAlias* rows = form->Rows();
    for (int r = 0; r < rows->RecordCount(); ++r) {
        std::array<QString, 5> line;
        for (int c = 0; c < 5; ++c)
            line[size_t(c)] =
                DisplayText(rows->ValueAt(r, rows->FieldIndex(form->DBGrid1->DataSource()->FieldName(c))));
        g_plain.push_back(line);
    }

    benchmark::RegisterBenchmark("filter_keystrokes", Keystrokes)
        ->Arg(0)
        ->Arg(1)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("plain_scan", KeystrokesPlain)->UseRealTime()->Unit(benchmark::kMillisecond);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    Summary(reporter);
    g_form = nullptr;
    form.reset();
    g_db = nullptr;
    return 0;
}
