#include "DocumentList.h"

#include "DBStreamer.h"

#include <QHash>

namespace qm {

namespace {

const QString kList = QStringLiteral("smgs_list");

QString Day(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

QString Text(DBAlias* a, const char* column) {
    DBField* f = a->FieldByName(QLatin1String(column));
    return f ? f->AsString() : QString();
}

// Puts the list on the note's row; consecutive item rows of one note skip the search.
bool OnNote(DBAlias* list, qlonglong note) {
    if (list->RecordCount() > 0 && list->FieldByName(QStringLiteral("HID"))->AsInteger() == note) return true;
    return list->Locate(QStringLiteral("HID"), note);
}

// Adds one line per item row to a cell: item queries of the notes in the list.
void FoldItems(DBStreamer* db, DBAlias* list, const QString& sql, const QString& name, const char* cell,
               QString (*line)(DBAlias*)) {
    DBAlias* items = db->LoadQuery(sql, name);
    if (!items) return;
    DBField* note = items->FieldByName(QStringLiteral("NAKL"));
    DBField* target = list->FieldByName(QLatin1String(cell));
    for (items->First(); !items->Eof(); items->Next()) {
        const QString text = line(items);
        if (text.isEmpty()) continue;
        if (!OnNote(list, note->AsInteger())) continue;
        list->Edit();
        target->SetValue(AddLine(target->AsString(), text));
        list->Post();
    }
    db->FreeAlias(items);
}

QString WagonLine(DBAlias* wagon) { return Text(wagon, "NWAG"); }
QString ContainerLine(DBAlias* container) { return Text(container, "PRIN") + Text(container, "NKON"); }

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
    QString sql = QStringLiteral("SELECT HID, SMGSDAT, SMGS, TRAIN, STATUS, PARENTID, LANGID, STATIONOC, STATIONON, "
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
    DBAlias* list = db->LoadQuery(QStringLiteral("SELECT HID, SMGSDAT, SMGS, TRAIN, STATUS FROM NAKL WHERE (HID=-1)"), kList);
    if (!list) return nullptr;
    for (const char* c : {"LANGID", "STATIONO", "STATIONN", "SNAME", "RNAME", "WAG", "KONT", "GRUZ"})
        list->AddField(QLatin1String(c), FieldType::WideMemo, 0, 0);
    list->NoDeletedRows = true;
    list->AddIndex(QStringLiteral("HID"), QStringLiteral("HID"));
    list->AddIndex(QStringLiteral("SMGSDAT"), QStringLiteral("SMGSDAT;SMGS"));
    list->SetIndex(QStringLiteral("HID"), 1);
    list->BeginUpdate();
    auto F = [list](const char* c) { return list->FieldByName(QLatin1String(c)); };
    DBField *langCell = F("LANGID"), *fromCell = F("STATIONO"), *toCell = F("STATIONN"),
            *senderCell = F("SNAME"), *recipientCell = F("RNAME");

    // The notes: the main layers come first (the query orders by PARENTID) and make the rows; every
    // further layer adds its lines to its note's row.
    if (DBAlias* layers = db->LoadQuery(DocumentListQuery(range), QStringLiteral("smgs_lang_list"))) {
        auto L = [layers](const char* c) { return layers->FieldByName(QLatin1String(c)); };
        DBField *parent = L("PARENTID"), *lang = L("LANGID"), *fromCode = L("STATIONOC"), *fromName = L("STATIONON"),
                *fromAdm = L("ADMON"), *toCode = L("STATIONNC"), *toName = L("STATIONNN"), *toAdm = L("ADMNN"),
                *senderCode = L("SCODE"), *sender = L("SNAME"), *recipientCode = L("RCODE"), *recipient = L("RNAME");
        std::vector<std::pair<DBField*, DBField*>> copied; // list column, layer column
        for (const char* c : {"HID", "SMGSDAT", "SMGS", "STATUS", "TRAIN", "LANGID"}) copied.emplace_back(F(c), L(c));
        for (layers->First(); !layers->Eof(); layers->Next()) {
            if (parent->AsInteger() == 0) {
                list->Append();
                for (auto& [to, from] : copied) to->SetValue(from->Value());
                fromCell->SetValue(JoinParts({fromCode->AsString(), fromName->AsString(), fromAdm->AsString()}));
                toCell->SetValue(JoinParts({toCode->AsString(), toName->AsString(), toAdm->AsString()}));
                senderCell->SetValue(JoinParts({senderCode->AsString(), sender->AsString()}));
                recipientCell->SetValue(JoinParts({recipientCode->AsString(), recipient->AsString()}));
                list->Post();
                continue;
            }
            if (!OnNote(list, parent->AsInteger())) continue;
            list->Edit();
            langCell->SetValue(AddLine(langCell->AsString(), lang->AsString()));
            fromCell->SetValue(AddLine(fromCell->AsString(), JoinParts({fromName->AsString(), fromAdm->AsString()})));
            toCell->SetValue(AddLine(toCell->AsString(), JoinParts({toName->AsString(), toAdm->AsString()})));
            senderCell->SetValue(AddLine(senderCell->AsString(), sender->AsString()));
            recipientCell->SetValue(AddLine(recipientCell->AsString(), recipient->AsString()));
            list->Post();
        }
        db->FreeAlias(layers);
    }

    // Wagons and containers of the main layers.
    const QString s = ItemNotesQuery(range);
    FoldItems(db, list, "SELECT NAKL, NWAG FROM NAKL_VAG WHERE NAKL IN (" + s + ") ORDER BY  PRIORITY, NAKL, HID",
              QStringLiteral("smgs_vag_list"), "WAG", WagonLine);
    FoldItems(db, list, "SELECT NAKL, PRIN, NKON FROM NAKL_KONT WHERE NAKL IN (" + s + ") ORDER BY NAKL, HID",
              QStringLiteral("smgs_kont_list"), "KONT", ContainerLine);

    // Cargo: the GNG code, the ETSNG code in brackets, the name in every layer. The query orders by
    // PARENTID: the main lines first, then the translations grouped by the main line they belong to.
    const QString c = CargoNotesCondition(range);
    QString cargoSql = QStringLiteral("SELECT HID, NAKL, GNGC, GNGN, ETSNGC, ETSNGN, PARENTID FROM NAKL_GRUZ");
    if (!c.isEmpty()) cargoSql += " WHERE NAKL IN (" + c + ")";
    cargoSql += QStringLiteral(" ORDER BY PARENTID, NAKL, HID");
    if (DBAlias* cargo = db->LoadQuery(cargoSql, QStringLiteral("smgs_gruz_list"))) {
        DBField *key = cargo->FieldByName(QStringLiteral("HID")), *note = cargo->FieldByName(QStringLiteral("NAKL")),
                *parent = cargo->FieldByName(QStringLiteral("PARENTID")), *gng = cargo->FieldByName(QStringLiteral("GNGC")),
                *etsng = cargo->FieldByName(QStringLiteral("ETSNGC")), *name = cargo->FieldByName(QStringLiteral("GNGN"));
        QHash<qlonglong, QStringList> translations;
        std::vector<int> mains;
        for (cargo->First(); !cargo->Eof(); cargo->Next()) {
            if (parent->AsInteger() == 0) mains.push_back(cargo->CurrentRow());
            else translations[parent->AsInteger()] << name->AsString();
        }
        DBField* cell = F("GRUZ");
        for (int row : mains) {
            cargo->MoveTo(row);
            if (!OnNote(list, note->AsInteger())) continue;
            QStringList parts{gng->AsString()};
            if (!etsng->AsString().isEmpty()) parts << "(" + etsng->AsString() + ")";
            parts << name->AsString() << translations.value(key->AsInteger());
            list->Edit();
            cell->SetValue(AddLine(cell->AsString(), JoinParts(parts)));
            list->Post();
        }
        db->FreeAlias(cargo);
    }

    list->SetIndex(QStringLiteral("SMGSDAT"), 1);
    list->First();
    list->EndUpdate();
    return list;
}

} // namespace qm
