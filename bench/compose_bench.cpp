// ComposeBoxes with the empty list on a note of three layers with 50 wagons, 20 cargo lines and 40
// seals, against the plain reference: laying out the texts it produced once, each in a QTextDocument
// of its box's font, alignment and width.
#include "BenchSupport.h"
#include "BoxMeasure.h"
#include "ComposeBoxes.h"
#include "DBStreamer.h"
#include "FormGeometry.h"
#include "ViewDatasets.h"

#include <QAbstractTextDocumentLayout>
#include <QDate>
#include <QGuiApplication>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <cstdio>
#include <utility>
#include <vector>

using namespace qm;

namespace {

// Every dataset of the benchmark note is named with this prefix plus a table suffix. MakeNote
// loads them under it and both ComposeBoxes calls get it through ComposeContext, so all three must
// use the same value.
const QString kPrefix = QStringLiteral("bench1_");
// Set in main from the BenchDatabase and cleared before main returns, so the benchmark functions
// can only read it while the database object is alive.
DBStreamer* g_db = nullptr;
// Filled once in main after one ComposeBoxes run. It holds only the view columns that have a box
// part in FormGeometry and a non-empty text. LayoutPlain lays out exactly these pairs.
std::vector<std::pair<const BoxPart*, QString>> g_texts;

// Appends one row, sets the given columns in the order listed, then posts it. Each call adds
// exactly one record to the alias.
void fill(DBAlias* alias, const std::vector<std::pair<QString, QVariant>>& values) {
    alias->Append();
    for (const auto& [column, value] : values)
        alias->SetValue(column, value);
    alias->Post();
}

// The note: the head of every layer filled as a clerk fills it, and its items in every layer.
bool MakeNote(DBStreamer* db) {
    // Each table's dataset is loaded with the condition HID=0 under kPrefix plus the lower-cased
    // table name. This gives it the table's columns before rows are appended by hand.
    for (const char* table : {"NAKL", "NAKL_GRUZ", "NAKL_VAG", "NAKL_KONT", "NAKL_PLOMB", "NAKL_MAR",
                              "NAKL_PLAT", "NAKL_PRIL_DOC", "NAKL_PEREVOZ", "NAKL_PRN_PARAM"}) {
        QString suffix = QString::fromLatin1(table).toLower();
        // NAKL_PRN_PARAM is the one table whose dataset suffix differs from its lower-cased name.
        if (suffix == QLatin1String("nakl_prn_param")) suffix = QStringLiteral("nakl_prn");
        if (!db->LoadQuery(QStringLiteral("SELECT * FROM %1 WHERE (HID=0)").arg(table), kPrefix + suffix))
            return false;
    }
    DBAlias* nakl = db->FindAlias(kPrefix + "nakl");
    // Three layers with head keys -1, -2 and -3. The RUS layer is the main one (PARENTID 0), and
    // the other two point to it through PARENTID -1.
    const char* langs[] = {"RUS", "ENG", "DEU"};
    for (int l = 0; l < 3; ++l) {
        const QString tag = QString::fromLatin1(langs[l]);
        fill(nakl, {{"HID", -1 - l},
                    {"PARENTID", l == 0 ? 0 : -1},
                    {"LANGID", tag},
                    {"SCODE", "1001"},
                    {"SNAME", "ООО «Альфа-Транс Логистик» " + tag},
                    {"SADDRIND", "220004"},
                    {"SADDRCITY", "Минск " + tag},
                    {"SADDRUL", "ул. Короля " + tag},
                    {"SADDRDOM", "51"},
                    {"SOKPO", "123456789"},
                    {"SUNPN", "УНП"},
                    {"SUNP", "190000001"},
                    {"SBANK", "ОАО Беларусбанк " + tag},
                    {"SMFO", "153001795"},
                    {"SRS", "3012000000001"},
                    {"SMGSFIO", "Иванов " + tag},
                    {"RCODE", "2002"},
                    {"RNAME", "ТОО «Бета» " + tag},
                    {"RADDR", "Казахстан, Алматы, пр. Абая 10 " + tag},
                    {"STATIONOC", "130007"},
                    {"STATIONON", "Брест-Центральный " + tag},
                    {"ADMON", "БЧ"},
                    {"STATIONNC", "708507"},
                    {"STATIONNN", "Достык " + tag},
                    {"ADMNN", "КЗХ"},
                    {"PUT_VIGR", "путь 3"},
                    {"DECLARE", "Без заявлений " + tag},
                    {"PRICETXT", "10000 USD"},
                    {"LOADING", "4"},
                    {"WDEFN", "на весах " + tag},
                    {"POGR_VES", "0,5%"},
                    {"NDOG", "D-15/2024"},
                    {"RAILMARKS", "Для банка " + tag},
                    {"DATO", QDate(2024, 3, 15)},
                    {"DATN", QDate(2024, 3, 20)},
                    {"TAMMARKS", "Досмотрено " + tag},
                    {"SMGS", "12345678"},
                    {"RM", "Отметка " + tag},
                    {"G91", "Расчёт " + tag},
                    {"DOPINFO", "Дополнительно " + tag},
                    {"MBRT", "1500000.000"}});
    }
    // Item keys start at -10 and count down, so they never meet the head keys -1 to -3. Each item
    // takes three keys, one per layer. For example, wagon 0 gets -10 (RUS, PARENTID 0) and -11 and
    // -12 (PARENTID -10), and wagon 1 starts at -13.
    int key = -10;
    // values(i, l) gives the columns of item i in layer l. The lambda adds the key, the link to
    // that layer's head (NAKL = -1 - l) and the link to the item's main-layer row.
    auto items = [&](const char* suffix, int count, auto values) {
        DBAlias* a = db->FindAlias(kPrefix + suffix);
        for (int i = 0; i < count; ++i) {
            const int main = key;
            for (int l = 0; l < 3; ++l) {
                std::vector<std::pair<QString, QVariant>> v = values(i, l);
                v.push_back({"HID", key--});
                v.push_back({"NAKL", -1 - l});
                v.push_back({"PARENTID", l == 0 ? 0 : main});
                fill(a, v);
            }
        }
    };
    // Wagon numbers run up from 61234563 with PRIORITY 1 to 50. Every layer of a wagon gets the
    // same values.
    items("nakl_vag", 50, [](int i, int) {
        return std::vector<std::pair<QString, QVariant>>{
            {"NWAG", QString::number(61234563 + i)}, {"PRIORITY", i + 1}, {"TARA", "23000"}, {"GP", "69"}};
    });
    // The cargo name carries both the item and the layer index, so each of the 60 rows has its own
    // text.
    items("nakl_gruz", 20, [](int i, int l) {
        return std::vector<std::pair<QString, QVariant>>{
            {"GNGN", QString("Уголь каменный, партия %1/%2").arg(i).arg(l)},
            {"GNGC", "27011900"},
            {"ETSNGC", "161005"},
            {"PLACES", 1},
            {"MNET", "68000"},
            {"MBRT", "68000"}};
    });
    items("nakl_plomb", 40, [](int i, int) {
        return std::vector<std::pair<QString, QVariant>>{{"KOL", 1},
                                                         {"NUM", QString("ЗПУ %1").arg(100000 + i)}};
    });
    // Only the main-layer head (PARENTID=0) is copied into nakl_view, ordered on HID. The note
    // counts as made only if both the copy and BuildViewDatasets succeed.
    DBAlias* view = nakl->CopyTo(kPrefix + "nakl_view", QStringLiteral("PARENTID=0"), QStringLiteral("HID"));
    return view && BuildViewDatasets(db, kPrefix);
}

void Compose(benchmark::State& state) {
    ComposeContext context;
    context.streamer = g_db;
    context.prefix = kPrefix;
    // Each iteration composes the same unchanged datasets again, so every run does the same work.
    for (auto _ : state) {
        const bool done = ComposeBoxes(context, QString());
        benchmark::DoNotOptimize(done);
    }
}

// Every composed text laid out once in a document of its box.
void LayoutPlain(benchmark::State& state) {
    // The line counts add up across all iterations and are passed to DoNotOptimize, so the layout
    // work cannot be dropped.
    long lines = 0;
    for (auto _ : state) {
        for (const auto& [part, text] : g_texts) {
            QTextDocument doc;
            // A fresh document per text, measured on the form's paint device, so the font metrics
            // match those BoxMeasure uses rather than the screen's.
            doc.documentLayout()->setPaintDevice(BoxMeasure::formDevice());
            doc.setDocumentMargin(0);
            doc.setDefaultFont(part->font());
            QTextOption option(part->alignment);
            // Words longer than the box width are broken anywhere instead of overflowing the line.
            option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            doc.setDefaultTextOption(option);
            doc.setTextWidth(part->rect.width());
            doc.setPlainText(text);
            // Asking each block for its line count forces the layout of every block.
            for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
                lines += b.layout()->lineCount();
        }
    }
    benchmark::DoNotOptimize(lines);
    state.counters["texts"] = double(g_texts.size());
}

} // namespace

int main(int argc, char** argv) {
    // The offscreen platform is set unless one is given, so the benchmark runs without a display.
    // QGuiApplication is still needed for fonts and text layout.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    BenchDatabase db;
    g_db = db.Get();
    if (!g_db) return 1;
    if (!MakeNote(g_db)) {
        std::fprintf(stderr, "the note could not be made: %s\n", qPrintable(g_db->LastError()));
        return 1;
    }
    ComposeContext context;
    context.streamer = g_db;
    context.prefix = kPrefix;
    // One compose run before timing writes the box texts into nakl_view. The loop below reads them
    // from its current row to build g_texts.
    ComposeBoxes(context, QString());
    DBAlias* view = g_db->FindAlias(kPrefix + "nakl_view");
    for (const ViewColumn& c : NaklViewColumns()) {
        const BoxPart* part = FormGeometry::instance().part(c.name);
        const QString text = view->FieldByName(c.name)->AsString();
        if (part && !text.isEmpty()) g_texts.emplace_back(part, text);
    }
    std::printf("composed texts: %zu\n", g_texts.size());

    benchmark::RegisterBenchmark("compose_boxes", Compose)->UseRealTime()->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("layout_plain", LayoutPlain)->UseRealTime()->Unit(benchmark::kMicrosecond);
    // The reporter's Time is multiplied by 1e6 for the microsecond print, so it is read as
    // seconds.
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\ncompose_boxes %.1f us per run (aim: within 2x the plain layout)\n",
                reporter.Time("compose_boxes/real_time") * 1e6);
    // Compose time divided by plain layout time. The aim printed above is a ratio of at most 2.
    PrintRatio("compose_boxes", reporter.Ratio("compose_boxes/real_time", "layout_plain/real_time"));
    // Cleared before the BenchDatabase goes out of scope, so no pointer to a closed streamer stays
    // in the global.
    g_db = nullptr;
    return 0;
}
