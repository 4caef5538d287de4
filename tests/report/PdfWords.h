#pragma once

// The words of a printed PDF with their boxes, read back with pdftotext -bbox.
#include "BoxMeasure.h"
#include "Report.h"

#include <QDir>
#include <QImage>
#include <QMarginsF>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QString>
#include <QTemporaryDir>
#include <QVector>
#include <gtest/gtest.h>

namespace qm::test {

constexpr double kPointsPerMm = 72.0 / 25.4;

struct Word {
    QString text;
    QRectF box; // points, from the top left corner of the page
};
using Pages = QVector<QVector<Word>>;

// The words of every page of a PDF file with their boxes.
inline Pages ReadWords(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(p.waitForFinished(60000));
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    Pages pages;
    static const QRegularExpression page(QStringLiteral("<page "));
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    for (const QString& chunk : html.split(page).mid(1)) {
        QVector<Word> words;
        for (auto m = word.globalMatch(chunk); m.hasNext();) {
            const auto w = m.next();
            const double x0 = w.captured(1).toDouble(), y0 = w.captured(2).toDouble();
            words.push_back({w.captured(5)
                                 .replace(QLatin1String("&amp;"), QLatin1String("&"))
                                 .replace(QLatin1String("&lt;"), QLatin1String("<"))
                                 .replace(QLatin1String("&gt;"), QLatin1String(">"))
                                 .replace(QLatin1String("&quot;"), QLatin1String("\"")),
                             QRectF(x0, y0, w.captured(3).toDouble() - x0, w.captured(4).toDouble() - y0)});
        }
        pages.push_back(words);
    }
    return pages;
}

// The one scale of a print of every sheet: the form shrunk into the printer's reach.
inline double PrintScale() {
    static const double scale = Report::Smgs().fitScale(Report::SafeMarginMm);
    return scale;
}

// A rectangle of the form (form pixels) on the printed page of a side, in points, where a print of
// every sheet puts it.
inline QRectF OnPage(const QRectF& r, const QString& side = QStringLiteral("smgs0101")) {
    Report report = Report::Smgs();
    const QTransform place =
        QTransform::fromScale(1000.0 / BoxMeasure::DotsPerMeterX, 1000.0 / BoxMeasure::DotsPerMeterY) *
        report.placement(*report.page(side), PrintScale(), Report::SafeMarginMm) *
        QTransform::fromScale(kPointsPerMm, kPointsPerMm);
    return place.mapRect(r);
}

inline const Word* Find(const QVector<Word>& words, const QString& text) {
    for (const Word& w : words)
        if (w.text == text) return &w;
    return nullptr;
}

inline bool Contains(const Pages& pages, int page, const QString& text) {
    return page < pages.size() && Find(pages[page], text);
}

// The page that carries the word, or -1.
inline int PageWith(const Pages& pages, const QString& text) {
    for (int i = 0; i < pages.size(); ++i)
        if (Find(pages[i], text)) return i;
    return -1;
}

// How far the ink of every page of a PDF keeps from the edges of its paper, in millimetres (the pages
// drawn by pdftoppm at 100 dpi; a pixel darker than light grey is ink, so a line's edge is found to
// within the width of one pixel, InkPixelMm). A page without ink gives margins of -1.
constexpr double InkPixelMm = 25.4 / 100;
inline QVector<QMarginsF> InkMarginsMm(const QString& pdf) {
    QTemporaryDir dir;
    QProcess p;
    p.start(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-gray"), pdf, dir.filePath("p")});
    EXPECT_TRUE(p.waitForFinished(120000));
    QVector<QMarginsF> margins;
    QStringList files = QDir(dir.path()).entryList({QStringLiteral("p-*.pgm")}, QDir::Files, QDir::Name);
    for (const QString& file : files) {
        QImage page(dir.filePath(file));
        EXPECT_FALSE(page.isNull()) << file.toStdString();
        page = page.convertToFormat(QImage::Format_Grayscale8);
        int left = page.width(), top = page.height(), right = -1, bottom = -1;
        for (int y = 0; y < page.height(); ++y) {
            const uchar* line = page.constScanLine(y);
            for (int x = 0; x < page.width(); ++x)
                if (line[x] < 200) {
                    left = qMin(left, x);
                    right = qMax(right, x);
                    top = qMin(top, y);
                    bottom = qMax(bottom, y);
                }
        }
        const double mm = InkPixelMm;
        margins << (right < 0 ? QMarginsF(-1, -1, -1, -1)
                              : QMarginsF(left * mm, top * mm, (page.width() - 1 - right) * mm,
                                          (page.height() - 1 - bottom) * mm));
    }
    return margins;
}

} // namespace qm::test
