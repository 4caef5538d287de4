#include "ItemTexts.h"

#include "ParseNumber.h"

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

double NumberOf(const QString& text) {
    double d = 0;
    return ParseNumber(text, &d) ? d : 0;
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

// A column's text; the name is used where it stands, without making a string of it each time.
template <size_t N> QString col(const RowTexts& r, const char16_t (&column)[N]) {
    return r.value(QString::fromRawData(reinterpret_cast<const QChar*>(column), qsizetype(N - 1)));
}

const QString kBlank = QStringLiteral(" ");

QString dangerText(const RowTexts& r) {
    if (IntOf(col(r, u"DANGSIGN")) < 1) return QString();
    if (!IsMainRow(r) && col(r, u"OONN").isEmpty()) return QString();
    QString t = col(r, u"DANGERC");
    if (!col(r, u"OONC").isEmpty() || !col(r, u"OONN").isEmpty()) {
        if (!t.isEmpty()) t += '/';
        t += QStringLiteral("ООН") + col(r, u"OONC");
        if (!col(r, u"OONN").isEmpty()) t += kBlank + col(r, u"OONN");
    }
    if (!col(r, u"DANGNOM").isEmpty()) {
        QString sign = col(r, u"DANGNOM");
        if (!col(r, u"DANGNOMD").isEmpty()) sign += " (" + col(r, u"DANGNOMD") + ")";
        t = AppendPart(t, sign, QStringLiteral(", "));
    }
    t = AppendPart(t, col(r, u"PACKINGG"), QStringLiteral(", "));
    if (!col(r, u"AVCARD").isEmpty())
        t = t.isEmpty() ? col(r, u"AVCARD") : t + QStringLiteral(", АК ") + col(r, u"AVCARD");
    return t;
}

} // namespace

CargoTexts CargoParts(const RowTexts& r) {
    CargoTexts c;
    const bool main = IsMainRow(r);
    c.name = col(r, u"GNGN");
    if (!col(r, u"GNGC").isEmpty() || !col(r, u"ETSNGC").isEmpty()) {
        c.codes = col(r, u"GNGC");
        if (!col(r, u"ETSNGC").isEmpty())
            c.codes = AppendPart(c.codes, "(" + col(r, u"ETSNGC") + ")", kBlank);
    }
    c.devices = col(r, u"TOOLSN");
    c.danger = dangerText(r);
    const qlonglong packs = IntOf(col(r, u"PLACESP"));
    if (packs >= 1 && main) c.packageWord = QStringLiteral("Пакет");
    c.packageName = col(r, u"PACKINGN");
    if (c.packageName.isEmpty() && main) c.packageName = col(r, u"PACKINGS");
    if (packs > 0) c.packageCount = col(r, u"PLACESP");
    c.places = col(r, u"PLACEST").isEmpty() ? col(r, u"PLACES") : col(r, u"PLACEST");
    c.massBlock = QStringLiteral("Н: ") + col(r, u"MNET") + QStringLiteral("\nУП: ") + col(r, u"TARA") +
                  QStringLiteral("\nПП: ") + col(r, u"TOOLS") + QStringLiteral("\nБ: ") + col(r, u"MBRT");
    c.net = col(r, u"MNET");
    if (IntOf(col(r, u"TARA")) > 0) c.net = AppendPart(c.net, col(r, u"TARA"), QStringLiteral("\n"));
    if (IntOf(col(r, u"TOOLS")) > 0) c.deviceMass = col(r, u"TOOLS");
    return c;
}

QString ContainerText(const RowTexts& r) {
    QString t = col(r, u"PRIN") + col(r, u"NKON");
    if (!col(r, u"KIND").isEmpty()) t += QStringLiteral(" - ") + col(r, u"KIND");
    return AppendPart(t, "(" + col(r, u"GP") + ")", kBlank);
}

QString ProvidedBy(const QString& ownType) {
    const qlonglong type = IntOf(ownType);
    if (type == 3) return QStringLiteral("П");
    if (type > 0) return QStringLiteral("О");
    return QString();
}

std::array<QString, 6> WagonParts(const RowTexts& r) {
    QString number = JoinPresent({col(r, u"NWAG"), col(r, u"KLIENTN"), col(r, u"OWNERN")}, kBlank);
    if (!col(r, u"REFNUM").isEmpty()) {
        number = number.isEmpty() ? col(r, u"REFNUM") : number + QStringLiteral(" РС - ") + col(r, u"REFNUM");
        if (IntOf(col(r, u"REFCOUNT")) > 0) number += " (" + col(r, u"REFCOUNT") + ")";
    }
    return {number,         ProvidedBy(col(r, u"OWNTYPE")), col(r, u"GP"), col(r, u"AXES"), col(r, u"TARA"),
            col(r, u"CIST")};
}

SealTexts SealParts(const RowTexts& r) {
    return {col(r, u"KOL"), JoinPresent({col(r, u"ADMN"), col(r, u"TYPEF"), col(r, u"NUM")}, kBlank)};
}

StationTexts StationParts(const RowTexts& r) {
    const QString brief = JoinPresent({col(r, u"STATIONN"), col(r, u"ADMN")}, kBlank);
    return {AppendPart(brief, col(r, u"STATIONC"), kBlank), brief};
}

PayerTexts PayerParts(const RowTexts& r) {
    PayerTexts p;
    p.lead = JoinPresent({col(r, u"PEREVOZS"), col(r, u"EXPEDITORO"), col(r, u"PAYTYPE")}, kBlank);
    p.brief = JoinPresent({col(r, u"EXPEDITORO"), col(r, u"PAYTYPE")}, kBlank);
    const QString code = col(r, u"EXPEDITOC"), sub = col(r, u"EXPEDOC");
    p.code = code;
    if (!sub.isEmpty()) p.code += (code.isEmpty() ? QStringLiteral(" /") : QStringLiteral("/")) + sub;
    p.full = AppendPart(p.lead, code, kBlank);
    if (!sub.isEmpty()) p.full += (code.isEmpty() ? QStringLiteral(" /") : QStringLiteral("/")) + sub;
    return p;
}

DocumentTexts DocumentParts(const RowTexts& r) {
    DocumentTexts d;
    d.lead = JoinPresent({col(r, u"EDI_CODE"), col(r, u"NAME")}, kBlank);
    if (!col(r, u"NUM").isEmpty()) d.lead = AppendPart(d.lead, QStringLiteral("№") + col(r, u"NUM"), kBlank);
    d.lead = AppendPart(d.lead, col(r, u"DT"), kBlank);
    d.name = col(r, u"NAME");
    if (IntOf(col(r, u"KOL")) > 1) d.copies = col(r, u"KOL") + QStringLiteral("экз.");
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
        t["G15_3_1"] = col(r, u"PRIN") + col(r, u"NKON");
        t["G15_3_2"] = col(r, u"KIND");
        t["G15_3_3"] = col(r, u"GP");
    } else if (view == QLatin1String("nakl_vag_view")) {
        const std::array<QString, 6> w = WagonParts(r);
        t["PRIORITY"] = col(r, u"PRIORITY");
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
            t["HID2"] = col(entry, u"HID");
            t["PARENTID2"] = col(entry, u"PARENTID");
        }
        t["G6"] = line;
    } else if (view == QLatin1String("nakl_per_view")) {
        t["G22_1"] = col(r, u"PEREVOZS") + kBlank + col(r, u"PEREVOZC");
        t["G22_2"] = col(r, u"STATIONBN") + '\n' + col(r, u"STATIONEN");
        t["G22_3"] = col(r, u"STATIONBC") + '\n' + col(r, u"STATIONEC");
    } else if (view == QLatin1String("nakl_plat_view")) {
        t["G23"] = PayerParts(r).full;
    } else if (view == QLatin1String("nakl_pril_doc_view")) {
        t["G24"] = DocumentParts(r).full;
    }
    return t;
}

} // namespace qm
