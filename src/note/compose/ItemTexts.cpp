#include "ItemTexts.h"

#include <QHash>

namespace qm {

qlonglong IntOf(const QString& text) {
    const QString t = text.trimmed();
    bool ok = false;
    const qlonglong n = t.toLongLong(&ok);
    if (ok) return n;
    const double d = QString(t).replace(',', '.').toDouble(&ok);
    return ok ? qlonglong(d) : 0;
}

bool IsMainRow(const RowTexts& row) {
    return IntOf(row.value(QStringLiteral("PARENTID"))) == 0;
}

QString JoinPresent(const QStringList& parts, const QString& separator) {
    QString text;
    for (const QString& p : parts)
        text = AppendPart(text, p, separator);
    return text;
}

namespace {

QString col(const RowTexts& r, const char* column) {
    return r.value(QLatin1String(column));
}

const QString kBlank = QStringLiteral(" ");

QString dangerText(const RowTexts& r) {
    if (IntOf(col(r, "DANGSIGN")) < 1) return QString();
    if (!IsMainRow(r) && col(r, "OONN").isEmpty()) return QString();
    QString t = col(r, "DANGERC");
    if (!col(r, "OONC").isEmpty() || !col(r, "OONN").isEmpty()) {
        if (!t.isEmpty()) t += '/';
        t += QStringLiteral("ООН") + col(r, "OONC");
        if (!col(r, "OONN").isEmpty()) t += kBlank + col(r, "OONN");
    }
    if (!col(r, "DANGNOM").isEmpty()) {
        QString sign = col(r, "DANGNOM");
        if (!col(r, "DANGNOMD").isEmpty()) sign += " (" + col(r, "DANGNOMD") + ")";
        t = AppendPart(t, sign, QStringLiteral(", "));
    }
    t = AppendPart(t, col(r, "PACKINGG"), QStringLiteral(", "));
    if (!col(r, "AVCARD").isEmpty())
        t = t.isEmpty() ? col(r, "AVCARD") : t + QStringLiteral(", АК ") + col(r, "AVCARD");
    return t;
}

} // namespace

CargoTexts CargoParts(const RowTexts& r) {
    CargoTexts c;
    const bool main = IsMainRow(r);
    c.name = col(r, "GNGN");
    if (!col(r, "GNGC").isEmpty() || !col(r, "ETSNGC").isEmpty()) {
        c.codes = col(r, "GNGC");
        if (!col(r, "ETSNGC").isEmpty()) c.codes = AppendPart(c.codes, "(" + col(r, "ETSNGC") + ")", kBlank);
    }
    c.devices = col(r, "TOOLSN");
    c.danger = dangerText(r);
    const qlonglong packs = IntOf(col(r, "PLACESP"));
    if (packs >= 1 && main) c.packageWord = QStringLiteral("Пакет");
    c.packageName = col(r, "PACKINGN");
    if (c.packageName.isEmpty() && main) c.packageName = col(r, "PACKINGS");
    if (packs > 0) c.packageCount = col(r, "PLACESP");
    c.places = col(r, "PLACEST").isEmpty() ? col(r, "PLACES") : col(r, "PLACEST");
    c.massBlock = QStringLiteral("Н: ") + col(r, "MNET") + QStringLiteral("\nУП: ") + col(r, "TARA") +
                  QStringLiteral("\nПП: ") + col(r, "TOOLS") + QStringLiteral("\nБ: ") + col(r, "MBRT");
    c.net = col(r, "MNET");
    if (IntOf(col(r, "TARA")) > 0) c.net = AppendPart(c.net, col(r, "TARA"), QStringLiteral("\n"));
    if (IntOf(col(r, "TOOLS")) > 0) c.deviceMass = col(r, "TOOLS");
    return c;
}

QString ContainerText(const RowTexts& r) {
    QString t = col(r, "PRIN") + col(r, "NKON");
    if (!col(r, "KIND").isEmpty()) t += QStringLiteral(" - ") + col(r, "KIND");
    return AppendPart(t, "(" + col(r, "GP") + ")", kBlank);
}

QString ProvidedBy(const QString& ownType) {
    const qlonglong type = IntOf(ownType);
    if (type == 3) return QStringLiteral("П");
    if (type > 0) return QStringLiteral("О");
    return QString();
}

std::array<QString, 6> WagonParts(const RowTexts& r) {
    QString number = JoinPresent({col(r, "NWAG"), col(r, "KLIENTN"), col(r, "OWNERN")}, kBlank);
    if (!col(r, "REFNUM").isEmpty()) {
        number = number.isEmpty() ? col(r, "REFNUM") : number + QStringLiteral(" РС - ") + col(r, "REFNUM");
        if (IntOf(col(r, "REFCOUNT")) > 0) number += " (" + col(r, "REFCOUNT") + ")";
    }
    return {number,        ProvidedBy(col(r, "OWNTYPE")), col(r, "GP"), col(r, "AXES"), col(r, "TARA"),
            col(r, "CIST")};
}

SealTexts SealParts(const RowTexts& r) {
    return {col(r, "KOL"), JoinPresent({col(r, "ADMN"), col(r, "TYPEF"), col(r, "NUM")}, kBlank)};
}

StationTexts StationParts(const RowTexts& r) {
    const QString brief = JoinPresent({col(r, "STATIONN"), col(r, "ADMN")}, kBlank);
    return {AppendPart(brief, col(r, "STATIONC"), kBlank), brief};
}

PayerTexts PayerParts(const RowTexts& r) {
    PayerTexts p;
    p.lead = JoinPresent({col(r, "PEREVOZS"), col(r, "EXPEDITORO"), col(r, "PAYTYPE")}, kBlank);
    p.brief = JoinPresent({col(r, "EXPEDITORO"), col(r, "PAYTYPE")}, kBlank);
    const QString code = col(r, "EXPEDITOC"), sub = col(r, "EXPEDOC");
    p.code = code;
    if (!sub.isEmpty()) p.code += (code.isEmpty() ? QStringLiteral(" /") : QStringLiteral("/")) + sub;
    p.full = AppendPart(p.lead, code, kBlank);
    if (!sub.isEmpty()) p.full += (code.isEmpty() ? QStringLiteral(" /") : QStringLiteral("/")) + sub;
    return p;
}

DocumentTexts DocumentParts(const RowTexts& r) {
    DocumentTexts d;
    d.lead = JoinPresent({col(r, "EDI_CODE"), col(r, "NAME")}, kBlank);
    if (!col(r, "NUM").isEmpty()) d.lead = AppendPart(d.lead, QStringLiteral("№") + col(r, "NUM"), kBlank);
    d.lead = AppendPart(d.lead, col(r, "DT"), kBlank);
    d.name = col(r, "NAME");
    if (IntOf(col(r, "KOL")) > 1) d.copies = col(r, "KOL") + QStringLiteral("экз.");
    d.full = AppendPart(d.lead, d.copies, kBlank);
    return d;
}

// ---------------------------------------------------------------- item grids

const QVector<GridColumn>& GridColumns(const QString& viewSuffix) {
    static const QHash<QString, QVector<GridColumn>> columns = {
        {"nakl_gruz_view",
         {{"G15", GridColumn::Text, 4000},
          {"G16", GridColumn::Text, 4000},
          {"G17", GridColumn::Text, 4000},
          {"G18", GridColumn::Text, 4000},
          {"PARENTID", GridColumn::Integer, 0}}},
        {"nakl_kont_view",
         {{"G15_3_1", GridColumn::Text, 20},
          {"G15_3_2", GridColumn::Text, 20},
          {"G15_3_3", GridColumn::Text, 20},
          {"PARENTID", GridColumn::Integer, 0}}},
        {"nakl_vag_view",
         {{"PRIORITY", GridColumn::Integer, 0},
          {"G7", GridColumn::Text, 100},
          {"G8", GridColumn::Text, 20},
          {"G9", GridColumn::Text, 20},
          {"G10", GridColumn::Text, 20},
          {"G11", GridColumn::Text, 20},
          {"G12", GridColumn::Text, 20},
          {"PARENTID", GridColumn::Integer, 0}}},
        {"nakl_plomb_view",
         {{"G19_1", GridColumn::Text, 10},
          {"G19_2", GridColumn::Text, 50},
          {"PARENTID", GridColumn::Integer, 0}}},
        {"nakl_mar_view",
         {{"HID2", GridColumn::Integer, 0},
          {"G6", GridColumn::Text, 100},
          {"PARENTID", GridColumn::Integer, 0},
          {"PARENTID2", GridColumn::Integer, 0}}},
        {"nakl_per_view",
         {{"G22_1", GridColumn::Text, 50},
          {"G22_2", GridColumn::Text, 250},
          {"G22_3", GridColumn::Text, 50},
          {"PARENTID", GridColumn::Integer, 0}}},
        {"nakl_plat_view", {{"G23", GridColumn::Text, 250}, {"PARENTID", GridColumn::Integer, 0}}},
        {"nakl_pril_doc_view", {{"G24", GridColumn::Text, 250}, {"PARENTID", GridColumn::Integer, 0}}},
    };
    static const QVector<GridColumn> none;
    const auto it = columns.constFind(viewSuffix);
    return it == columns.constEnd() ? none : *it;
}

RowTexts GridTexts(const QString& view, const RowTexts& r, const RowTexts& entry) {
    RowTexts t;
    if (view == QLatin1String("nakl_gruz_view")) {
        const CargoTexts c = CargoParts(r);
        t["G15"] = JoinPresent({c.name, c.codes, c.devices, c.danger});
        t["G16"] = JoinPresent({c.packageWord, c.packageName});
        t["G17"] = JoinPresent({c.packageCount, c.places});
        t["G18"] = c.massBlock;
    } else if (view == QLatin1String("nakl_kont_view")) {
        t["G15_3_1"] = col(r, "PRIN") + col(r, "NKON");
        t["G15_3_2"] = col(r, "KIND");
        t["G15_3_3"] = col(r, "GP");
    } else if (view == QLatin1String("nakl_vag_view")) {
        const std::array<QString, 6> w = WagonParts(r);
        t["PRIORITY"] = col(r, "PRIORITY");
        for (int k = 0; k < 6; ++k)
            t[QStringLiteral("G%1").arg(7 + k)] = w[size_t(k)];
    } else if (view == QLatin1String("nakl_plomb_view")) {
        const SealTexts s = SealParts(r);
        t["G19_1"] = s.count;
        t["G19_2"] = s.text;
    } else if (view == QLatin1String("nakl_mar_view")) {
        QString line = StationParts(r).full;
        if (!entry.isEmpty()) {
            const QString second = StationParts(entry).full;
            if (!second.isEmpty()) line += QStringLiteral(" - ") + second;
            t["HID2"] = col(entry, "HID");
            t["PARENTID2"] = col(entry, "PARENTID");
        }
        t["G6"] = line;
    } else if (view == QLatin1String("nakl_per_view")) {
        t["G22_1"] = col(r, "PEREVOZS") + kBlank + col(r, "PEREVOZC");
        t["G22_2"] = col(r, "STATIONBN") + '\n' + col(r, "STATIONEN");
        t["G22_3"] = col(r, "STATIONBC") + '\n' + col(r, "STATIONEC");
    } else if (view == QLatin1String("nakl_plat_view")) {
        t["G23"] = PayerParts(r).full;
    } else if (view == QLatin1String("nakl_pril_doc_view")) {
        t["G24"] = DocumentParts(r).full;
    }
    return t;
}

} // namespace qm
