#include "DocumentList.h"

#include "DBStreamer.h"

namespace qm {

namespace {

const QString kList = QStringLiteral("smgs_list");

QString Day(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

QString Text(DBAlias* a, const char* column) {
    DBField* f = a->FieldByName(QLatin1String(column));
    return f ? f->AsString() : QString();
}

// Adds a line to a cell of the list's current row.
void AddToCell(DBAlias* list, const char* column, const QString& line) {
    DBField* f = list->FieldByName(QLatin1String(column));
    f->SetValue(AddLine(f->AsString(), line));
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
    for (items->First(); !items->Eof(); items->Next()) {
        const QString text = line(items);
        if (text.isEmpty()) continue;
        if (!OnNote(list, items->FieldByName(QStringLiteral("NAKL"))->AsInteger())) continue;
        list->Edit();
        AddToCell(list, cell, text);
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

    // The notes: the main layer makes the row, every further layer adds its lines.
    if (DBAlias* layers = db->LoadQuery(DocumentListQuery(range), QStringLiteral("smgs_lang_list"))) {
        DBAlias* main = layers->CopyTo(QStringLiteral("smgs_lang_main"), QStringLiteral("PARENTID=0"), QString());
        DBAlias* child = layers->CopyTo(QStringLiteral("smgs_lang_child"), QStringLiteral("PARENTID!=0"), QString());
        if (main) {
            for (main->First(); !main->Eof(); main->Next()) {
                list->Append();
                for (const char* c : {"HID", "SMGSDAT", "SMGS", "STATUS", "TRAIN", "LANGID"})
                    list->SetValue(QLatin1String(c), main->FieldByName(QLatin1String(c))->Value());
                list->SetValue(QStringLiteral("STATIONO"),
                               JoinParts({Text(main, "STATIONOC"), Text(main, "STATIONON"), Text(main, "ADMON")}));
                list->SetValue(QStringLiteral("STATIONN"),
                               JoinParts({Text(main, "STATIONNC"), Text(main, "STATIONNN"), Text(main, "ADMNN")}));
                list->SetValue(QStringLiteral("SNAME"), JoinParts({Text(main, "SCODE"), Text(main, "SNAME")}));
                list->SetValue(QStringLiteral("RNAME"), JoinParts({Text(main, "RCODE"), Text(main, "RNAME")}));
                list->Post();
            }
            db->FreeAlias(main);
        }
        if (child) {
            for (child->First(); !child->Eof(); child->Next()) {
                if (!OnNote(list, child->FieldByName(QStringLiteral("PARENTID"))->AsInteger())) continue;
                list->Edit();
                AddToCell(list, "LANGID", Text(child, "LANGID"));
                AddToCell(list, "STATIONO", JoinParts({Text(child, "STATIONON"), Text(child, "ADMON")}));
                AddToCell(list, "STATIONN", JoinParts({Text(child, "STATIONNN"), Text(child, "ADMNN")}));
                AddToCell(list, "SNAME", Text(child, "SNAME"));
                AddToCell(list, "RNAME", Text(child, "RNAME"));
                list->Post();
            }
            db->FreeAlias(child);
        }
        db->FreeAlias(layers);
    }

    // Wagons and containers of the main layers.
    const QString s = ItemNotesQuery(range);
    FoldItems(db, list, "SELECT NAKL, NWAG FROM NAKL_VAG WHERE NAKL IN (" + s + ") ORDER BY  PRIORITY, NAKL, HID",
              QStringLiteral("smgs_vag_list"), "WAG", WagonLine);
    FoldItems(db, list, "SELECT NAKL, PRIN, NKON FROM NAKL_KONT WHERE NAKL IN (" + s + ") ORDER BY NAKL, HID",
              QStringLiteral("smgs_kont_list"), "KONT", ContainerLine);

    // Cargo: the GNG code, the ETSNG code in brackets, the name in every layer.
    const QString c = CargoNotesCondition(range);
    QString cargoSql = QStringLiteral("SELECT HID, NAKL, GNGC, GNGN, ETSNGC, ETSNGN, PARENTID FROM NAKL_GRUZ");
    if (!c.isEmpty()) cargoSql += " WHERE NAKL IN (" + c + ")";
    cargoSql += QStringLiteral(" ORDER BY PARENTID, NAKL, HID");
    if (DBAlias* cargo = db->LoadQuery(cargoSql, QStringLiteral("smgs_gruz_list"))) {
        DBAlias* main = cargo->CopyTo(QStringLiteral("smgs_gruz_list_main"), QStringLiteral("PARENTID=0"), QString());
        DBAlias* child = cargo->CopyTo(QStringLiteral("smgs_gruz_list_child"), QStringLiteral("PARENTID!=0"), QString());
        if (main && child) {
            for (main->First(); !main->Eof(); main->Next()) {
                if (!OnNote(list, main->FieldByName(QStringLiteral("NAKL"))->AsInteger())) continue;
                QStringList parts{Text(main, "GNGC")};
                if (!Text(main, "ETSNGC").isEmpty()) parts << "(" + Text(main, "ETSNGC") + ")";
                parts << Text(main, "GNGN");
                child->SetFilter("PARENTID=" + QString::number(main->FieldByName(QStringLiteral("HID"))->AsInteger()));
                for (child->First(); !child->Eof(); child->Next()) parts << Text(child, "GNGN");
                list->Edit();
                AddToCell(list, "GRUZ", JoinParts(parts));
                list->Post();
            }
        }
        db->FreeAlias(main);
        db->FreeAlias(child);
        db->FreeAlias(cargo);
    }

    list->SetIndex(QStringLiteral("SMGSDAT"), 1);
    list->First();
    list->EndUpdate();
    return list;
}

} // namespace qm
