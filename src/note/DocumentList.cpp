#include "DocumentList.h"

#include "DBStreamer.h"

#include <QHash>

#include <functional>

namespace qm {

namespace {

const QString kList = QStringLiteral("smgs_list");

QString Day(const QDate& d) {
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

// Puts the list on the note's row; consecutive item rows of one note skip the search.
bool OnNote(DBAlias* list, DBField* hid, qlonglong note) {
    if (list->RecordCount() > 0 && hid->AsInteger() == note) return true;
    return list->Locate(QStringLiteral("HID"), note);
}

// Adds one line per item row to a cell of its note's row. The rows are read one at a time and
// never kept: a list of a hundred thousand notes holds only itself.
void FoldItems(DBStreamer* db, DBAlias* list, const QString& sql, const char* cell,
               const std::function<QString(const DBReader&)>& line) {
    DBReader items(db, sql);
    if (!items.Ok()) return;
    const int note = items.Column(QStringLiteral("NAKL"));
    DBField* hid = list->FieldByName(QStringLiteral("HID"));
    DBField* target = list->FieldByName(QLatin1String(cell));
    while (items.Next()) {
        const QString text = line(items);
        if (text.isEmpty()) continue;
        if (!OnNote(list, hid, items.Integer(note))) continue;
        list->Edit();
        target->SetValue(AddLine(target->AsString(), text));
        list->Post();
    }
}

} // namespace

QString AddLine(const QString& cell, const QString& line) {
    if (cell.isEmpty()) return line;
    return cell + QChar(10) + line;
}

QString JoinParts(const QStringList& parts) {
    QStringList kept;
    for (const QString& p : parts)
        if (!p.isEmpty()) kept << p;
    return kept.join(QChar(' '));
}

QString DocumentListQuery(const ListRange& r) {
    QString sql =
        QStringLiteral("SELECT HID, SMGSDAT, SMGS, TRAIN, STATUS, PARENTID, LANGID, STATIONOC, STATIONON, "
                       "ADMON, STATIONNC, STATIONNN, ADMNN, SCODE, SNAME, RCODE, RNAME FROM NAKL");
    if (r.fromChecked || r.toChecked) sql += QStringLiteral(" WHERE");
    if (r.fromChecked) sql += " (SMGSDAT>='" + Day(r.from) + " 00:00:00')";
    if (r.toChecked) {
        if (r.fromChecked) sql += QStringLiteral(" AND");
        sql += " (SMGSDAT<='" + Day(r.to) + " 23:59:59')";
    }
    return sql + QStringLiteral(" ORDER BY PARENTID,HID");
}

QString ItemNotesQuery(const ListRange& r) {
    QString sql = QStringLiteral("SELECT HID FROM NAKL WHERE (PARENTID=0)");
    if (r.fromChecked) sql += " AND (SMGSDAT>='" + Day(r.from) + " 00:00:00')";
    if (r.toChecked) sql += " AND (SMGSDAT<='" + Day(r.to) + " 23:59:59')";
    return sql;
}

QString CargoNotesCondition(const ListRange& r) {
    QString c;
    if (r.fromChecked) c += " (SMGSDAT>='" + Day(r.from) + " 00:00:00')";
    if (r.toChecked) {
        if (!c.isEmpty()) c += QStringLiteral(" AND");
        c += " (SMGSDAT<='" + Day(r.to) + " 23:59:59')";
    }
    if (!c.isEmpty()) c = "SELECT HID FROM NAKL WHERE" + c;
    return c;
}

DBAlias* RefreshDocumentList(DBStreamer* db, const ListRange& range) {
    db->CloseAlias(kList);
    DBAlias* list = db->LoadQuery(
        QStringLiteral("SELECT HID, SMGSDAT, SMGS, TRAIN, STATUS FROM NAKL WHERE (HID=-1)"), kList);
    if (!list) return nullptr;
    for (const char* c : {"LANGID", "STATIONO", "STATIONN", "SNAME", "RNAME", "WAG", "KONT", "GRUZ"})
        list->AddField(QLatin1String(c), FieldType::WideMemo, 0, 0);
    list->NoDeletedRows = true;
    list->AddIndex(QStringLiteral("HID"), QStringLiteral("HID"));
    list->AddIndex(QStringLiteral("SMGSDAT"), QStringLiteral("SMGSDAT;SMGS"));
    list->SetIndex(QStringLiteral("HID"), 1);
    list->BeginUpdate();
    auto F = [list](const char* c) { return list->FieldByName(QLatin1String(c)); };
    DBField *hid = F("HID"), *langCell = F("LANGID"), *fromCell = F("STATIONO"), *toCell = F("STATIONN"),
            *senderCell = F("SNAME"), *recipientCell = F("RNAME");

    // The notes: the main layers come first (the query orders by PARENTID) and make the rows; every
    // further layer adds its lines to its note's row.
    {
        DBReader layers(db, DocumentListQuery(range));
        auto L = [&layers](const char* c) { return layers.Column(QLatin1String(c)); };
        const int parent = L("PARENTID"), lang = L("LANGID"), fromCode = L("STATIONOC"),
                  fromName = L("STATIONON"), fromAdm = L("ADMON"), toCode = L("STATIONNC"),
                  toName = L("STATIONNN"), toAdm = L("ADMNN"), senderCode = L("SCODE"), sender = L("SNAME"),
                  recipientCode = L("RCODE"), recipient = L("RNAME");
        std::vector<std::pair<DBField*, int>> copied; // list column, query column
        for (const char* c : {"HID", "SMGSDAT", "SMGS", "STATUS", "TRAIN", "LANGID"})
            copied.emplace_back(F(c), L(c));
        while (layers.Next()) {
            if (layers.Integer(parent) == 0) {
                list->Append();
                for (auto& [to, from] : copied)
                    to->SetValue(layers.Value(from));
                fromCell->SetValue(
                    JoinParts({layers.Text(fromCode), layers.Text(fromName), layers.Text(fromAdm)}));
                toCell->SetValue(JoinParts({layers.Text(toCode), layers.Text(toName), layers.Text(toAdm)}));
                senderCell->SetValue(JoinParts({layers.Text(senderCode), layers.Text(sender)}));
                recipientCell->SetValue(JoinParts({layers.Text(recipientCode), layers.Text(recipient)}));
                list->Post();
                continue;
            }
            if (!OnNote(list, hid, layers.Integer(parent))) continue;
            list->Edit();
            langCell->SetValue(AddLine(langCell->AsString(), layers.Text(lang)));
            fromCell->SetValue(
                AddLine(fromCell->AsString(), JoinParts({layers.Text(fromName), layers.Text(fromAdm)})));
            toCell->SetValue(
                AddLine(toCell->AsString(), JoinParts({layers.Text(toName), layers.Text(toAdm)})));
            senderCell->SetValue(AddLine(senderCell->AsString(), layers.Text(sender)));
            recipientCell->SetValue(AddLine(recipientCell->AsString(), layers.Text(recipient)));
            list->Post();
        }
    }

    // Wagons and containers of the main layers.
    const QString s = ItemNotesQuery(range);
    FoldItems(db, list,
              "SELECT NAKL, NWAG FROM NAKL_VAG WHERE NAKL IN (" + s + ") ORDER BY  PRIORITY, NAKL, HID",
              "WAG", [](const DBReader& r) { return r.Text(1); });
    FoldItems(db, list, "SELECT NAKL, PRIN, NKON FROM NAKL_KONT WHERE NAKL IN (" + s + ") ORDER BY NAKL, HID",
              "KONT", [](const DBReader& r) { return r.Text(1) + r.Text(2); });

    // Cargo: the GNG code, the ETSNG code in brackets, the name in every layer. The query orders by
    // PARENTID: the main lines first, then the translations grouped by the main line they belong to.
    const QString c = CargoNotesCondition(range);
    QString cargoSql =
        QStringLiteral("SELECT HID, NAKL, GNGC, GNGN, ETSNGC, ETSNGN, PARENTID FROM NAKL_GRUZ");
    if (!c.isEmpty()) cargoSql += " WHERE NAKL IN (" + c + ")";
    cargoSql += QStringLiteral(" ORDER BY PARENTID, NAKL, HID");
    struct CargoLine {
        qlonglong key, note;
        QStringList parts;
    };
    std::vector<CargoLine> lines;
    QHash<qlonglong, QStringList> translations;
    {
        DBReader cargo(db, cargoSql);
        while (cargo.Next()) {
            const qlonglong parent = cargo.Integer(6);
            if (parent != 0) {
                translations[parent] << cargo.Text(3);
                continue;
            }
            CargoLine line{cargo.Integer(0), cargo.Integer(1), {cargo.Text(2)}};
            if (!cargo.Text(4).isEmpty()) line.parts << "(" + cargo.Text(4) + ")";
            line.parts << cargo.Text(3);
            lines.push_back(std::move(line));
        }
    }
    DBField* cargoCell = F("GRUZ");
    for (CargoLine& line : lines) {
        if (!OnNote(list, hid, line.note)) continue;
        line.parts << translations.value(line.key);
        list->Edit();
        cargoCell->SetValue(AddLine(cargoCell->AsString(), JoinParts(line.parts)));
        list->Post();
    }

    list->SetIndex(QStringLiteral("SMGSDAT"), 1);
    list->First();
    list->EndUpdate();
    return list;
}

} // namespace qm
