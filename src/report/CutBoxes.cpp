#include "CutBoxes.h"

#include "BoxMeasure.h"
#include "DBAlias.h"
#include "DBField.h"

#include <QSet>

namespace qm {

namespace {

// "G19_2_3" is a part of box 19.
QString boxOf(const QString& part) {
    return part.section(QLatin1Char('_'), 0, 0);
}

QString trimmedEnd(QString text) {
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    return text;
}

// One message per box, its parts' lines added up, in the order of the parts.
QVector<NumberedMessage> perBox(const QVector<CutPart>& cut, bool stillCut, const QString& text) {
    QStringList boxes;
    QHash<QString, int> lines;
    for (const CutPart& c : cut) {
        if (stillCut && c.fitting > 0) continue;
        const QString box = boxOf(c.part);
        if (!lines.contains(box)) boxes << box;
        lines[box] += stillCut ? c.lostSmallest : c.lost;
    }
    QVector<NumberedMessage> messages;
    for (const QString& box : boxes)
        messages << NumberedMessage{{text}, {box.mid(1), QString::number(lines.value(box))}};
    return messages;
}

} // namespace

int LargestFittingSize(const ReportObject& object, const QString& text, QSize area) {
    const int own = object.font.pointSize() > 0 ? object.font.pointSize() : 8;
    QFont font = object.font;
    for (int size = own - 1; size >= SmallestFontSize; --size) {
        font.setPointSize(size);
        if (BoxMeasure(font, object.alignment, area.width(), area.height()).fits(text)) return size;
    }
    return 0;
}

QVector<CutPart> FindCutParts(const Report& report, const ReportRow& view) {
    QVector<CutPart> cut;
    QSet<QString> seen;
    for (const ReportPage& page : report.pages()) {
        if (!page.visible || !page.statement.isEmpty()) continue;
        for (const ReportObject& o : page.objects) {
            if (!o.visible || o.kind != ReportObject::Text || o.column.isEmpty() || seen.contains(o.column))
                continue;
            seen.insert(o.column);
            const QString text = trimmedEnd(view.value(o.column));
            if (text.isEmpty()) continue;
            const QSize area = Report::textArea(o, view);
            // Laid out whole: a cut box is told with the lines it loses.
            BoxMeasure measure(o.font, o.alignment, area.width(), area.height());
            const int lost = measure.lineCount(text) - measure.capacity();
            if (lost <= 0) continue;
            CutPart c;
            c.part = o.column;
            c.lost = lost;
            c.size = o.font.pointSize() > 0 ? o.font.pointSize() : 8;
            c.fitting = LargestFittingSize(o, text, area);
            if (c.fitting == 0) {
                QFont smallest = o.font;
                smallest.setPointSize(SmallestFontSize);
                BoxMeasure least(smallest, o.alignment, area.width(), area.height());
                c.lostSmallest = least.lineCount(text) - least.capacity();
            }
            cut << c;
        }
    }
    return cut;
}

QVector<NumberedMessage> CutMessages(const QVector<CutPart>& cut) {
    return perBox(cut, false, QStringLiteral("Графа %1 не вмещает свой текст: не напечатано строк: %2."));
}

QVector<NumberedMessage> StillCutMessages(const QVector<CutPart>& cut) {
    return perBox(cut, true,
                  QStringLiteral("Графа %1 не вмещает свой текст и при самом мелком шрифте: не напечатано "
                                 "строк: %2."));
}

void ShrinkCutParts(Report& report, const QVector<CutPart>& cut) {
    for (const CutPart& c : cut)
        report.setFontSize(c.part, c.fitting > 0 ? c.fitting : SmallestFontSize);
}

void KeepShrunkSizes(DBAlias* prn, const QVector<CutPart>& cut, qlonglong note) {
    if (!prn) return;
    const int name = prn->FieldIndex(QStringLiteral("NAME"));
    const int type = prn->FieldIndex(QStringLiteral("PARAMTP"));
    if (name < 0) return;
    for (const CutPart& c : cut) {
        // The part's box print parameters: its first row that is not an additional-sheet flag.
        int row = -1;
        for (int r = 0; r < prn->RecordCount() && row < 0; ++r)
            if (DisplayText(prn->ValueAt(r, name)) == c.part &&
                (type < 0 || DisplayText(prn->ValueAt(r, type)).toLongLong() == 0))
                row = r;
        if (row >= 0) {
            prn->MoveTo(row);
            prn->Edit();
        } else {
            prn->Append();
            prn->SetValue(QStringLiteral("PARAMTP"), 0);
            prn->SetValue(QStringLiteral("NAME"), c.part);
            for (const char* style : {"FBOLD", "FITALIC", "FUNDER", "FSTRIKE"})
                prn->SetValue(QLatin1String(style), 0);
            prn->SetValue(QStringLiteral("LEFT"), 0.0);
            prn->SetValue(QStringLiteral("TOP"), 0.0);
            prn->SetValue(QStringLiteral("WIDTH"), 100.0);
            prn->SetValue(QStringLiteral("HEIGHT"), 100.0);
            if (note > 0 && prn->FieldIndex(QStringLiteral("NAKL")) >= 0)
                prn->SetValue(QStringLiteral("NAKL"), note);
        }
        prn->SetValue(QStringLiteral("FSIZE"), c.fitting > 0 ? c.fitting : SmallestFontSize);
        prn->Post();
    }
}

} // namespace qm
