// The whole print pack of a filled note (the twelve sides, a wagon statement of 60 rows and the
// additional sheet) into a PDF, against the plain reference: a loop that paints the same vector form
// and the same texts with QPainter::drawText into a QPdfWriter.
#include "BenchSupport.h"
#include "FormGeometry.h"
#include "FormPictures.h"
#include "Report.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <cstdio>

using namespace qm;

namespace {

ReportData g_data;
qint64 g_subjectBytes = 0;
int g_subjectPages = 0;

// Every box part filled with words up to about its room, as a full note fills it.
void MakeData() {
    const QString words = QStringLiteral("Сведения о грузе перевозчике станции отправления Cargo details ");
    for (const BoxPart& part : FormGeometry::instance().parts()) {
        const int chars = qMax(4, part.rect.width() * part.rect.height() / 90);
        QString text;
        while (text.size() < chars)
            text += words;
        g_data.view.insert(part.name, text.left(chars));
    }
    ReportRows wagons;
    for (int i = 1; i <= 60; ++i)
        wagons.push_back({{"G29", "777001"},
                          {"PRIORITY", QString::number(i)},
                          {"NWAG_VED", QString::number(50000000 + i)},
                          {"GP", "69"},
                          {"AXES", "4"},
                          {"TARA", "23,5"},
                          {"PLACES", "10"},
                          {"WEIGHT", "65000"},
                          {"PRIM", i % 5 == 0 ? words : QString()},
                          {"G17s", "600"},
                          {"G18s", "3900000"}});
    g_data.datasets.insert("frxDatasetVag", wagons);
    g_data.datasets.insert("frxDatasetDop",
                           {{{"G29", "777001"}, {"DOPNAME", "Графа 4"}, {"DOPTEXT", words}}});
}

void Subject(benchmark::State& state) {
    Report report = Report::Smgs();
    report.hide("smgs07kont");
    report.hide("smgs07gruz");
    for (auto _ : state) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(1200);
        report.print(writer, g_data);
        buffer.close();
        g_subjectBytes = buffer.size();
    }
    g_subjectPages = 12 + 2 + 1;
}

void Plain(benchmark::State& state) {
    const FormPictures pictures;
    for (auto _ : state) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(1200);
        writer.setPageMargins(QMarginsF());
        QPainter painter(&writer);
        const double sx = writer.logicalDpiX() / 25.4 / (5590 / 1000.0);
        const double sy = writer.logicalDpiY() / 25.4 / (5670 / 1000.0);
        for (int sheet = 1; sheet <= 6; ++sheet)
            for (int side = 1; side <= 2; ++side) {
                if (sheet + side > 2) writer.newPage();
                painter.save();
                painter.scale(sx, sy);
                pictures.paint(painter, FormPictures::reportSideName(sheet, side));
                QFont font(QStringLiteral("Liberation Sans"));
                font.setPointSizeF(8.0 * 144 / writer.logicalDpiY());
                painter.setFont(font);
                for (const BoxPart& part :
                     FormGeometry::instance().partsOn(FormPictures::reportSide(sheet, side)))
                    painter.drawText(part.rect, int(part.alignment) | Qt::TextWordWrap,
                                     g_data.view.value(part.name));
                painter.restore();
            }
        // The wagon statement and the additional sheet: header, one row per wagon, footer.
        QFont font(QStringLiteral("Liberation Sans"));
        font.setPointSizeF(8.0 * 144 / writer.logicalDpiY());
        for (const char* statement : {"smgs07vag", "smgs07dop"}) {
            writer.newPage();
            painter.save();
            painter.scale(sx, sy);
            const QString name = QString::fromLatin1(statement);
            pictures.paint(painter, name + "_header");
            painter.setFont(font);
            int y = FormGeometry::instance().pictureSize(name + "_header").height();
            const ReportRows rows =
                g_data.datasets.value(name == "smgs07vag" ? "frxDatasetVag" : "frxDatasetDop");
            for (const ReportRow& row : rows) {
                if (y > 1000) {
                    painter.restore();
                    writer.newPage();
                    painter.save();
                    painter.scale(sx, sy);
                    pictures.paint(painter, name + "_header");
                    painter.setFont(font);
                    y = FormGeometry::instance().pictureSize(name + "_header").height();
                }
                for (const FormItem& item : FormGeometry::instance().itemsOf(name + "_header")) {
                    if (item.kind != "column") continue;
                    const QRect cell(item.rect.left(), y, item.rect.width(), 26);
                    painter.drawRect(cell);
                    painter.drawText(cell.adjusted(3, 3, -3, -3), Qt::AlignHCenter | Qt::TextWordWrap,
                                     row.value(item.key));
                }
                if (name == "smgs07dop")
                    painter.drawText(QRect(3, y, 1100, 400), Qt::TextWordWrap, row.value("DOPTEXT"));
                y += 26;
            }
            if (name == "smgs07vag") pictures.paint(painter, name + "_footer");
            painter.restore();
        }
        painter.end();
    }
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    MakeData();
    benchmark::RegisterBenchmark("report_pack", Subject)->UseRealTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("plain_pdf", Plain)->UseRealTime()->Unit(benchmark::kMillisecond);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nreport_pack %.1f ms per pack, PDF %.1f KB per page (aim: within 1.5x the plain loop)\n",
                reporter.Time("report_pack/real_time") * 1e3,
                g_subjectBytes / 1024.0 / qMax(1, g_subjectPages));
    PrintRatio("report_pack", reporter.Ratio("report_pack/real_time", "plain_pdf/real_time"));
    return 0;
}
