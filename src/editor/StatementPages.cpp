/*
 * Describes the grids and value fields of attachment pages 4 to 7 from their form pictures. Grid
 * columns come from the header picture's "column" items, and value labels come from its "field"
 * items. AddStatementTotals must create the labels, named by TotalName, on a picture inside the
 * panel before ShowStatementTotals can find them by that name and fill them from the statement's
 * first row.
 */
#include "StatementPages.h"

#include "DBAlias.h"
#include "DBField.h"
#include "DataSourceModel.h"
#include "FormGeometry.h"

#include <QLabel>
#include <QLocale>

#include <algorithm>

namespace qm {

namespace {

// The pictures of the pages: the header names the columns of the statement, the footer holds its
// totals.
const char* PictureOf(int page) {
    // Pages other than 4 to 7 have no picture, so the functions below return early or yield no
    // items for them.
    switch (page) {
    case 4:
        return "smgs07vag";
    case 5:
        return "smgs07kont";
    case 6:
        return "smgs07gruz";
    case 7:
        return "smgs07dop";
    default:
        return nullptr;
    }
}

Qt::Alignment AlignmentOf(const QString& field) {
    static const QStringList left = {"NWAG_VED", "PRINNKON", "KIND", "G19_2", "PRIM",
                                     "G15",      "G16",      "G7_1", "G7_2",  "DOPVIEW"};
    static const QStringList right = {"G18", "WEIGHT", "WEIGHTB"};
    // The left list is checked first, and a field in neither list is centred.
    if (left.contains(field)) return Qt::AlignLeft;
    if (right.contains(field)) return Qt::AlignRight;
    return Qt::AlignHCenter;
}

// For example, page 4 and field "G17s" give "Total4_G17s"; creating and filling a label both
// depend on this one name.
QString TotalName(int page, const QString& field) {
    return QStringLiteral("Total%1_").arg(page) + field;
}

// Keeps the items of the picture plus part (for example "smgs07vag_header") whose kind matches.
QVector<FormItem> ItemsOf(int page, const char* part, const QString& kind) {
    QVector<FormItem> items;
    if (!PictureOf(page)) return items;
    for (const FormItem& item :
         FormGeometry::instance().itemsOf(QLatin1String(PictureOf(page)) + QLatin1String(part)))
        if (item.kind == kind) items << item;
    return items;
}

} // namespace

void AddStatementColumns(DataSourceModel* model, int page) {
    if (!model || !PictureOf(page)) return;
    if (page == 7) { // the additional sheet has one column: the title of each box over its text
        const QSize size = FormGeometry::instance().pictureSize(QStringLiteral("smgs07dop_header"));
        // The single column spans the header picture less 4 pixels, but is never narrower than
        // 100.
        model->AddColumn(QStringLiteral("DOPVIEW"), QString(), qMax(100, size.width() - 4), Qt::AlignLeft,
                         Qt::AlignHCenter);
        return;
    }
    // The grid's columns stand under the columns of the header picture, edge on edge.
    QVector<FormItem> columns = ItemsOf(page, "_header", QStringLiteral("column"));
    std::sort(columns.begin(), columns.end(),
              [](const FormItem& a, const FormItem& b) { return a.rect.left() < b.rect.left(); });
    for (int i = 0; i < columns.size(); ++i) {
        // The first column also takes the margin before it: at left 10 and width 50, it gets width
        // 60.
        const int left = i == 0 ? 0 : columns[i].rect.left();
        const int right = columns[i].rect.left() + columns[i].rect.width();
        model->AddColumn(columns[i].key, QString(), right - left, AlignmentOf(columns[i].key),
                         Qt::AlignHCenter);
    }
}

void AddStatementTotals(QLabel* picture, int page, const char* part) {
    if (!picture) return;
    for (const FormItem& field : ItemsOf(page, part, QStringLiteral("field"))) {
        auto* total = new QLabel(picture);
        total->setObjectName(TotalName(page, field.key));
        // The field's horizontal alignment, always centred vertically.
        total->setAlignment(field.alignment | Qt::AlignVCenter);
        total->setGeometry(field.rect);
        QFont font = total->font();
        // A size of 0 or less keeps the font the label inherits.
        if (field.fontSize > 0) font.setPointSizeF(field.fontSize);
        total->setFont(font);
    }
}

void ShowStatementTotals(QWidget* panel, int page, DBAlias* statement) {
    if (!panel) return;
    const bool rows = statement && statement->RecordCount() > 0;
    // Moves to the first row, which the values below are read from.
    if (rows) statement->First();
    for (const FormItem& field : ItemsOf(page, "_header", QStringLiteral("field")) +
                                     ItemsOf(page, "_footer", QStringLiteral("field"))) {
        auto* total = panel->findChild<QLabel*>(TotalName(page, field.key));
        // A field without a label on this panel is skipped.
        if (!total) continue;
        QString value;
        // Without rows, or without the column in the statement, the label is cleared.
        if (const int column = rows ? statement->FieldIndex(field.key) : -1; column >= 0)
            value = NumberText(statement->FieldByName(field.key)->Value(),
                               statement->Fields()[size_t(column)].cls);
        total->setText(value);
    }
}

} // namespace qm
