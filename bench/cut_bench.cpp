// What the print dialog does before it prints: every text box of the twelve sides of a filled note of
// three layers is checked against its frame, and for every box that would print cut the largest font
// size that holds its text (not under 5 pt) is found (FindCutParts) - the warning with its "Уменьшить
// шрифт" waits for it. Five multi-line boxes carry their three layers' texts three times over, so that
// a dozen boxes overflow, some far.
//
// The reference does the same plainly: each box laid out whole once to find whether it is cut, then laid
// out whole once per candidate size (every size from its own down to 5 pt), the largest that holds the
// text taken. The subject tries the sizes from the largest down and lays each out only until the box is
// full. Both run interleaved in the same process, repeated until the runs agree.
#include "BenchSupport.h"
#include "BoxMeasure.h"
#include "ComposeBoxes.h"
#include "CutBoxes.h"
#include "DBStreamer.h"
#include "FilledNotes.h"
#include "NoteLoad.h"
#include "PrintNote.h"
#include "ViewDatasets.h"

#include <QGuiApplication>
#include <QSet>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

using namespace qm;

namespace {

NotePrint g_note;
Report g_report;
int g_subjectCut = 0;
int g_plainCut = 0;

bool MakeNote(DBStreamer* db, QString* error) {
    qlonglong hid = 0;
    if (!FindNoteByNumber(db, QStringLiteral("40417"), &hid, nullptr)) hid = InsertFilledNote(db, "40417");
    const NoteLoadResult loaded = LoadNoteForView(db, hid);
    if (loaded.status != NoteLoadResult::Done) {
        *error = loaded.error;
        return false;
    }
    ComposeContext context;
    context.streamer = db;
    context.prefix = loaded.prefix;
    const bool done = BuildViewDatasets(db, loaded.prefix) && ComposeBoxes(context, QString(), error) &&
                      PrepareNotePrint(context, &g_note, error);
    FreeNoteDatasets(db, loaded.prefix);
    for (const char* box : {"G3", "G4_2", "G23", "G24", "G28"}) {
        QString& text = g_note.data.view[QLatin1String(box)];
        text = QStringList{text, text, text}.join(QLatin1Char('\n'));
    }
    g_report = PrepareReport(PrintChoice(), g_note.printParameters);
    return done;
}

void Subject(benchmark::State& state) {
    for (auto _ : state) {
        const QVector<CutPart> cut = FindCutParts(g_report, g_note.data.view);
        g_subjectCut = int(cut.size());
        benchmark::DoNotOptimize(cut.data());
    }
}

// Every box laid out whole, and each cut one laid out whole once per candidate size.
void Plain(benchmark::State& state) {
    for (auto _ : state) {
        int cut = 0;
        QSet<QString> seen;
        for (const ReportPage& page : g_report.pages()) {
            if (!page.visible || !page.statement.isEmpty()) continue;
            for (const ReportObject& o : page.objects) {
                if (!o.visible || o.kind != ReportObject::Text || o.column.isEmpty() ||
                    seen.contains(o.column))
                    continue;
                seen.insert(o.column);
                QString text = g_note.data.view.value(o.column);
                while (!text.isEmpty() && text.back().isSpace())
                    text.chop(1);
                if (text.isEmpty()) continue;
                const QSize area = Report::textArea(o, g_note.data.view);
                BoxMeasure own(o.font, o.alignment, area.width(), area.height());
                if (own.lineCount(text) <= own.capacity()) continue;
                ++cut;
                int fitting = 0;
                QFont font = o.font;
                for (int size = SmallestFontSize; size < o.font.pointSize(); ++size) {
                    font.setPointSize(size);
                    BoxMeasure m(font, o.alignment, area.width(), area.height());
                    if (m.lineCount(text) <= m.capacity()) fitting = size;
                }
                benchmark::DoNotOptimize(fitting);
            }
        }
        g_plainCut = cut;
    }
}

// The reporter that keeps the median of the repetitions of each run.
class MedianReporter : public RatioReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
                medians_[r.run_name.function_name] =
                    r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
        RatioReporter::ReportRuns(runs);
    }
    double Median(const std::string& name) const {
        auto it = medians_.find(name);
        return it == medians_.end() ? -1 : it->second;
    }

private:
    std::map<std::string, double> medians_;
};

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The subject and the reference take turns, each repeated, unless told otherwise.
    std::vector<char*> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    char repetitions[] = "--benchmark_repetitions=30";
    char aggregates[] = "--benchmark_report_aggregates_only=true";
    bool told = false;
    for (int i = 1; i < argc; ++i)
        told = told || std::strncmp(argv[i], "--benchmark_repetitions", 23) == 0;
    if (!told) args.insert(args.end(), {interleave, repetitions, aggregates});
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    BenchDatabase database;
    if (!database.Get()) return 1;
    QString error;
    if (!MakeNote(database.Get(), &error)) {
        std::fprintf(stderr, "the note cannot be composed: %s\n", qPrintable(error));
        return 1;
    }
    benchmark::RegisterBenchmark("cut_search", Subject)->UseRealTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("plain_cut_search", Plain)->UseRealTime()->Unit(benchmark::kMillisecond);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (g_subjectCut != g_plainCut)
        std::fprintf(stderr, "the subject finds %d cut boxes, the reference %d\n", g_subjectCut, g_plainCut);
    std::printf("\ncut_search: %d cut boxes of a three-layer note, median %.1f ms (reference %.1f ms); aim: "
                "the warning in under 100 ms\n",
                g_subjectCut, reporter.Median("cut_search") * 1e3, reporter.Median("plain_cut_search") * 1e3);
    const double plain = reporter.Median("plain_cut_search");
    PrintRatio("cut_search", plain > 0 ? reporter.Median("cut_search") / plain : -1);
    return 0;
}
