#include "SimplifiedBoxes.h"

#include "DBGuards.h"
#include "DBStreamer.h"

namespace qm {

namespace {} // namespace

bool CanSimplify(int box) {
    return box == 1 || box == 4 || box == 6 || box == 23 || box == 24;
}

QString SimplifiedColumn(int box) {
    switch (box) {
    case 1:
        return QStringLiteral("SADDR");
    case 4:
        return QStringLiteral("RADDR");
    case 6:
        return QStringLiteral("GR_6");
    case 23:
        return QStringLiteral("GR_23");
    case 24:
        return QStringLiteral("GR_24");
    default:
        return QString();
    }
}

bool StartsSimplified(int box, const RowTexts& row) {
    const QString column = SimplifiedColumn(box);
    return !column.isEmpty() && !row.value(column).isEmpty();
}

QStringList StructuredColumns(int box) {
    if (box != 1 && box != 4) return {};
    const QString p = box == 1 ? QStringLiteral("S") : QStringLiteral("R");
    QStringList columns;
    for (const char* c : {"ADDRIND", "COUNTRYN", "COUNTRYC", "REGION", "ADDRCITY", "ADDRUL", "ADDRDOM",
                          "OKPO", "UNP", "MFO", "RS", "BANK", "BANKT"})
        columns << p + QLatin1String(c);
    return columns;
}

QStringList SimplifiedItemDatasets(int box) {
    switch (box) {
    case 6:
        return {QStringLiteral("nakl_mar"), QStringLiteral("nakl_mar_view")};
    case 23:
        return {QStringLiteral("nakl_plat"), QStringLiteral("nakl_plat_view")};
    case 24:
        return {QStringLiteral("nakl_pril_doc"), QStringLiteral("nakl_pril_doc_view")};
    default:
        return {};
    }
}

bool ClearSwitchedBox(DBStreamer* db, const QString& prefix, int box, bool toFreeText) {
    DBAlias* nakl = db ? db->FindAlias(prefix + QStringLiteral("nakl")) : nullptr;
    if (!nakl || !CanSimplify(box)) return false;
    // Every layer's value goes, whatever layer the editor shows.
    const FilterLifted allLayers(nakl);
    const QStringList columns = toFreeText ? StructuredColumns(box) : QStringList{SimplifiedColumn(box)};
    for (const QString& column : columns)
        if (nakl->FieldIndex(column) >= 0) nakl->SetValueAll(column, QVariant());
    if (!toFreeText) return true;
    for (const QString& suffix : SimplifiedItemDatasets(box)) {
        if (DBAlias* items = db->FindAlias(prefix + suffix)) {
            const FilterLifted allItems(items);
            items->DeleteAll();
        }
    }
    return true;
}

} // namespace qm
