// One screen of the note list: 30 rows of three language layers, two wagons, two containers and
// three cargo lines each, painted into an image as the main window paints it.
#include "DBAlias.h"
#include "DataSourceModel.h"
#include "TDBGrid.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

using namespace qm;

FieldDef Column(const char* name, FieldClass cls = FieldClass::Text) {
    FieldDef def;
    def.name = QString::fromLatin1(name);
    def.cls = cls;
    def.memo = cls == FieldClass::Text;
    return def;
}

struct Screen {
    DBAlias list{{Column("HID", FieldClass::Integer), Column("SMGSDAT", FieldClass::DateTime), Column("SMGS"),
                  Column("LANGID"), Column("STATIONO"), Column("STATIONN"), Column("TRAIN"), Column("WAG"),
                  Column("KONT"), Column("GRUZ"), Column("SNAME"), Column("RNAME"), Column("STATUS")}};
    DataSourceModel model;
    TDBGrid grid;
    QImage image;

    Screen() {
        const auto u = [](const char* text) { return QString::fromUtf8(text); };
        list.BeginUpdate();
        for (int i = 1; i <= 30; ++i) {
            list.Append();
            list.SetValue("HID", i);
            list.SetValue("SMGSDAT", QDateTime(QDate(2024, 3, 1 + i % 28), QTime(10, i)));
            list.SetValue("SMGS", QString::number(12345000 + i));
            list.SetValue("LANGID", u("RUS\nENG\nDEU"));
            list.SetValue("STATIONO", u("123456 Брест-Центральный БЧ\nBrest-Tsentralny BCh\nBrest-Zentral"));
            list.SetValue("STATIONN", u("654321 Малашевиче ПКП\nMalaszewicze PKP\nMalaszewicze"));
            list.SetValue("TRAIN", QString::number(1000 + i));
            list.SetValue("WAG", QStringLiteral("5234%1\n5234%2").arg(1000 + i).arg(2000 + i));
            list.SetValue("KONT", QStringLiteral("TGHU%1\nMSKU%2").arg(100000 + i).arg(200000 + i));
            list.SetValue("GRUZ", u("44011000 (081005) Дрова топливные хвойных пород Firewood Brennholz\n"
                                    "72142000 (312047) Прокат стальной Steel bars Stahlstangen\n"
                                    "27011200 (161005) Уголь каменный Coal Steinkohle"));
            list.SetValue("SNAME", u("1234 ООО \"Стройгруз\"\nStroygruz LLC\nStroygruz GmbH"));
            list.SetValue("RNAME", u("5678 АО \"Лесторг\"\nLestorg JSC\nLestorg AG"));
            list.SetValue("STATUS", 1);
            list.Post();
        }
        list.EndUpdate();
        struct Col {
            const char* field;
            const char* title;
            int width;
        };
        for (const Col& c :
             {Col{"SMGSDAT", "Дата создания", 125}, Col{"SMGS", "№ накладной", 120},
              Col{"LANGID", "Языки", 40}, Col{"STATIONO", "Станция отправления", 150},
              Col{"STATIONN", "Станция назначения", 150}, Col{"TRAIN", "Поезд", 70},
              Col{"WAG", "Вагоны", 120}, Col{"KONT", "Контейнеры", 120}, Col{"GRUZ", "Груз", 250},
              Col{"SNAME", "Отправитель", 150}, Col{"RNAME", "Получатель", 150}, Col{"STATUS", "Статус", 50}})
            model.AddColumn(c.field, QString::fromUtf8(c.title), c.width, Qt::AlignLeft, Qt::AlignCenter);
        model.SetDataSet(&list);
        grid.setFont(QFont(QStringLiteral("Liberation Sans"), 9));
        grid.SetDataSource(&model);
        grid.SetMaxLines(5);
        grid.SetHighlight(QString::fromUtf8("груз"));
        // Tall enough for the 30 rows at five lines each (the cargo wraps up to the limit).
        grid.resize(1700, 30 * (5 * grid.LineHeight() + 1) + 40);
        list.MoveTo(4);
        image = QImage(grid.size(), QImage::Format_ARGB32_Premultiplied);
        Paint();
    }
    void Paint() {
        QPainter painter(&image);
        grid.render(&painter);
    }
};

Screen& TheScreen() {
    static Screen screen;
    return screen;
}

// Rows measured before: what scrolling back and forth or moving the selection costs.
void BM_GridPaintScreen(benchmark::State& state) {
    Screen& s = TheScreen();
    for (auto _ : state)
        s.Paint();
    int shown = 0;
    for (int row = 0; row < s.model.rowCount(); ++row)
        if (s.grid.rowViewportPosition(row) + s.grid.rowHeight(row) <= s.grid.viewport()->height()) ++shown;
    state.counters["rows_in_view"] = shown;
    state.counters["image_height"] = s.image.height();
}
BENCHMARK(BM_GridPaintScreen)->Unit(benchmark::kMillisecond);

// Every cell laid out again, as after a column resize or a refresh.
void BM_GridPaintScreenMeasuring(benchmark::State& state) {
    Screen& s = TheScreen();
    int step = 1;
    for (auto _ : state) {
        step = -step; // every column one pixel wider, then narrower again
        for (int c = 0; c < s.model.columnCount(); ++c)
            s.grid.setColumnWidth(c, s.grid.columnWidth(c) + step);
        s.Paint();
    }
}
BENCHMARK(BM_GridPaintScreenMeasuring)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
