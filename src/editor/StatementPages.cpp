#include "StatementPages.h"

#include "DBAlias.h"
#include "DataSourceModel.h"

#include <QLabel>
#include <QLocale>

namespace qm {

namespace {

struct StatementColumn {
    int page;
    const char* field;
    const char* title;
    int width;
    Qt::Alignment alignment;
};

const StatementColumn kColumns[] = {
    {4, "NWAG_VED", "7 Вагон", 260, Qt::AlignLeft},
    {4, "G8", "8", 40, Qt::AlignHCenter},
    {4, "GP", "9", 60, Qt::AlignHCenter},
    {4, "AXES", "10", 40, Qt::AlignHCenter},
    {4, "TARA", "11", 60, Qt::AlignHCenter},
    {4, "G19_1", "к-во", 60, Qt::AlignHCenter},
    {4, "G19_2", "знаки", 190, Qt::AlignLeft},
    {4, "PRIM", "Примечание", 220, Qt::AlignLeft},
    {5, "PRIORITY", "№", 40, Qt::AlignHCenter},
    {5, "PRINNKON", "Контейнер", 200, Qt::AlignLeft},
    {5, "G7_1", "7 Вагон", 110, Qt::AlignLeft},
    {5, "G8_1", "8", 36, Qt::AlignHCenter},
    {5, "G9_1", "9", 56, Qt::AlignHCenter},
    {5, "G10_1", "10", 40, Qt::AlignHCenter},
    {5, "G11_1", "11", 56, Qt::AlignHCenter},
    {5, "G19_1", "к-во", 56, Qt::AlignHCenter},
    {5, "G19_2", "знаки", 150, Qt::AlignLeft},
    {5, "PRIM", "Примечание", 180, Qt::AlignLeft},
    {6, "PRIORITY", "№", 40, Qt::AlignHCenter},
    {6, "G15", "15 Наименование груза", 420, Qt::AlignLeft},
    {6, "G16", "16 Род упаковки", 160, Qt::AlignLeft},
    {6, "G17", "17 К-во мест", 110, Qt::AlignHCenter},
    {6, "G18", "18 Масса (в кг)", 160, Qt::AlignRight},
    {7, "DOPVIEW", "Дополнительный лист", 900, Qt::AlignLeft},
};

struct StatementTotal {
    int page;
    const char* field;
    int left;
    int width;
};

// The totals stand on the footer's total line, under the columns of places and mass.
const StatementTotal kTotals[] = {
    {4, "G17s", 560, 120},   {4, "G18s", 700, 160},   {5, "G17s", 420, 110}, {5, "G18_1s", 540, 110},
    {5, "G18_2s", 660, 110}, {5, "G18_3s", 780, 110}, {6, "G17s", 620, 110}, {6, "G18s", 740, 160},
};

int TotalOffset(int page) {
    return page == 4 ? 12 : page == 5 ? 9 : 6;
}

QString TotalName(int page, const char* field) {
    return QStringLiteral("Total%1_%2").arg(page).arg(QLatin1String(field));
}

} // namespace

void AddStatementColumns(DataSourceModel* model, int page) {
    if (!model) return;
    for (const StatementColumn& c : kColumns)
        if (c.page == page)
            model->AddColumn(QLatin1String(c.field), QString::fromUtf8(c.title), c.width, c.alignment,
                             Qt::AlignHCenter);
}

void AddStatementTotals(QLabel* footer, int page) {
    if (!footer) return;
    for (const StatementTotal& t : kTotals) {
        if (t.page != page) continue;
        auto* total = new QLabel(footer);
        total->setObjectName(TotalName(page, t.field));
        total->setAlignment(Qt::AlignRight | Qt::AlignTop);
        total->setGeometry(t.left, TotalOffset(page), t.width, 20);
    }
}

void ShowStatementTotals(QWidget* panel, int page, DBAlias* statement) {
    if (!panel) return;
    const bool rows = statement && statement->RecordCount() > 0;
    if (rows) statement->First();
    for (const StatementTotal& t : kTotals) {
        if (t.page != page) continue;
        auto* total = panel->findChild<QLabel*>(TotalName(page, t.field));
        if (!total) continue;
        QString value;
        if (rows && statement->FieldIndex(QLatin1String(t.field)) >= 0)
            value = statement->FieldByName(QLatin1String(t.field))->AsString();
        total->setText(value);
    }
}

} // namespace qm
