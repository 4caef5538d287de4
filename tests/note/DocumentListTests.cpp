// The list of notes, read in slices, holds exactly what the five queries of the list give when
// folded row by row: a plain reference fold over the queries' rows is set against it on awkward
// notes (layers dated apart from their note, stray layers and items, translations of cargo in
// layers out of the range), for every kind of range and for slices down to one layer.
#include "DocumentList.h"
#include "ListLoader.h"
#include "TestDb.h"

#include <QEventLoop>
#include <map>
#include <random>

using namespace qm;

namespace {

// One expected list row per main note. The first four values are kept as raw variants, so a null
// and an empty text remain distinguishable until compared.
struct Row {
    QVariant date, number, train, status;
    QString cells[8]; // LANGID, STATIONO, STATIONN, SNAME, RNAME, WAG, KONT, GRUZ
};

// A null variant compares as empty text.
QString Text(const QVariant& v) {
    return v.isNull() ? QString() : v.toString();
}

// The list as the five queries give it, folded row by row in the queries' own order.
std::map<qlonglong, Row> Reference(DBStreamer* db, const ListRange& range) {
    // Keyed by the main note's HID; the map's ascending order is the key order used for ties
    // later.
    std::map<qlonglong, Row> rows;
    {
        // First query: main rows and their layers, in the order the query returns them.
        DBReader r(db, DocumentListQuery(range));
        while (r.Next()) {
            auto t = [&r](const char* c) { return r.Text(r.Column(QLatin1String(c))); };
            // A row with a null PARENTID is neither a main row nor a layer and adds nothing.
            if (r.Value(r.Column("PARENTID")).isNull()) continue;
            const qlonglong parent = r.Integer(r.Column("PARENTID"));
            // A main row sets the four leading values by column position, and its first five cells
            // with codes joined to their names.
            if (parent == 0) {
                Row& row = rows[r.Integer(0)];
                row.date = r.Value(1);
                row.number = r.Value(2);
                row.train = r.Value(3);
                row.status = r.Value(4);
                row.cells[0] = t("LANGID");
                row.cells[1] = JoinParts({t("STATIONOC"), t("STATIONON"), t("ADMON")});
                row.cells[2] = JoinParts({t("STATIONNC"), t("STATIONNN"), t("ADMNN")});
                row.cells[3] = JoinParts({t("SCODE"), t("SNAME")});
                row.cells[4] = JoinParts({t("RCODE"), t("RNAME")});
                continue;
            }
            // A layer adds lines only if its main note was already read. A layer of a missing
            // note, or a layer of a layer, is dropped. The layer's lines omit the codes.
            auto it = rows.find(parent);
            if (it == rows.end()) continue;
            QString* c = it->second.cells;
            c[0] = AddLine(c[0], t("LANGID"));
            c[1] = AddLine(c[1], JoinParts({t("STATIONON"), t("ADMON")}));
            c[2] = AddLine(c[2], JoinParts({t("STATIONNN"), t("ADMNN")}));
            c[3] = AddLine(c[3], t("SNAME"));
            c[4] = AddLine(c[4], t("RNAME"));
        }
    }
    // Wagons and containers of the listed notes each add a line to their cell. Items whose NAKL is
    // not a main note in rows, or whose text is empty, are skipped.
    const QString s = ItemNotesQuery(range);
    auto items = [&](const QString& sql, int cell, auto line) {
        DBReader r(db, sql);
        while (r.Next()) {
            auto it = rows.find(r.Integer(0));
            const QString text = line(r);
            if (it != rows.end() && !text.isEmpty())
                it->second.cells[cell] = AddLine(it->second.cells[cell], text);
        }
    };
    // Wagons are ordered by PRIORITY first, so that order decides the line order in the WAG cell.
    items("SELECT NAKL, NWAG FROM NAKL_VAG WHERE NAKL IN (" + s + ") ORDER BY  PRIORITY, NAKL, HID", 5,
          [](DBReader& r) { return r.Text(1); });
    items("SELECT NAKL, PRIN, NKON FROM NAKL_KONT WHERE NAKL IN (" + s + ") ORDER BY NAKL, HID", 6,
          [](DBReader& r) { return r.Text(1) + r.Text(2); });
    // An empty condition reads the cargo of every note.
    const QString c = CargoNotesCondition(range);
    struct Cargo {
        qlonglong hid, note, parent;
        QString gngc, gngn, etsngc;
    };
    std::vector<Cargo> cargo;
    {
        DBReader r(db, "SELECT HID, NAKL, GNGC, GNGN, ETSNGC, ETSNGN, PARENTID FROM NAKL_GRUZ" +
                           (c.isEmpty() ? QString() : " WHERE NAKL IN (" + c + ")") +
                           " ORDER BY PARENTID, NAKL, HID");
        // A null PARENTID becomes -1, so such a line is neither a main cargo line (0) nor a
        // translation of any key.
        while (r.Next())
            cargo.push_back({r.Integer(0), r.Integer(1), r.Value(6).isNull() ? -1 : r.Integer(6), r.Text(2),
                             r.Text(3), r.Text(4)});
    }
    // Each main cargo line of a listed main note gives one GRUZ line. The parts are GNGC, the
    // ETSNGC in parentheses when present, GNGN, then every translation whose PARENTID is this
    // line's HID, from any note. For example, "4407", "(0810)", "Лес" and "Timber" are joined into
    // one line.
    for (const Cargo& m : cargo) {
        if (m.parent != 0) continue;
        auto it = rows.find(m.note);
        if (it == rows.end()) continue;
        QStringList parts{m.gngc};
        if (!m.etsngc.isEmpty()) parts << "(" + m.etsngc + ")";
        parts << m.gngn;
        for (const Cargo& t : cargo)
            if (t.parent == m.hid) parts << t.gngn;
        it->second.cells[7] = AddLine(it->second.cells[7], JoinParts(parts));
    }
    return rows;
}

class DocumentListTest : public test::DbTest {
protected:
    // Builds an INSERT from the map's keys, in QMap key order, with each value quoted by the
    // database, and returns the new row's key.
    qlonglong Insert(const QString& table, const QVariantMap& values) {
        QStringList names, quoted;
        for (auto it = values.begin(); it != values.end(); ++it) {
            names << it.key();
            quoted << db()->Quote(it.value());
        }
        db()->Execute("INSERT INTO " + table + " (" + names.join(',') + ") VALUES (" + quoted.join(',') +
                      ")");
        return db()->LastInsertId();
    }

    // Notes made out of date order, with the awkward rows a long-used database gathers.
    void MakeNotes() {
        // Empties the four tables, so only the notes below exist.
        for (const char* t : {"NAKL", "NAKL_VAG", "NAKL_KONT", "NAKL_GRUZ"})
            db()->Execute(QString("DELETE FROM %1").arg(t));
        // The fixed seed makes the same notes on every run.
        std::mt19937 rng{7};
        auto pick = [&rng](int n) { return int(rng() % unsigned(n)); };
        int serial = 0; // every text its own, so that a line out of place shows
        auto maybe = [&](const char* text) {
            // One value in four is null; the others get a unique serial suffix.
            return pick(4) == 0 ? QVariant() : QVariant(QString(text) + QString::number(++serial));
        };
        const char* langs[] = {"RUS", "ENG", "DEU"};
        std::vector<qlonglong> mains, cargoKeys;
        for (int i = 0; i < 40; ++i) {
            // 40 main notes on 1 to 20 March at random times. Numbers are three zero-padded
            // digits, so equal date and number can occur and ties fall back to key order.
            const QDateTime when(QDate(2026, 3, 1).addDays(pick(20)), QTime(pick(24), pick(60)));
            const qlonglong main =
                Insert("NAKL", {{"PARENTID", 0},
                                {"SMGSDAT", when},
                                {"SMGS", QString("N%1").arg(pick(1000), 3, 10, QChar('0'))},
                                {"TRAIN", maybe("20")},
                                {"STATUS", maybe("")},
                                {"LANGID", "RUS"},
                                {"STATIONOC", maybe("13")},
                                {"STATIONON", maybe("Брест")},
                                {"ADMON", maybe("Б")},
                                {"STATIONNC", maybe("70")},
                                {"STATIONNN", maybe("Достык")},
                                {"SCODE", maybe("12")},
                                {"SNAME", maybe("Стройгруз")},
                                {"RNAME", maybe("Северный лес")}});
            mains.push_back(main);
            std::vector<qlonglong> layers{main};
            // Zero to two further layers, in ENG or DEU. One in five is dated 15 days after its
            // note.
            for (int l = 1, n = pick(3); l <= n; ++l) // further layers, now and then dated elsewhere
                layers.push_back(Insert("NAKL", {{"PARENTID", main},
                                                 {"SMGSDAT", pick(5) == 0 ? when.addDays(15) : when},
                                                 {"LANGID", langs[l]},
                                                 {"STATIONON", maybe("Brest")},
                                                 {"ADMNN", maybe("K")},
                                                 {"SNAME", maybe("Stroygruz")},
                                                 {"RNAME", maybe("Severny")}}));
            // Wagons may belong to any layer, and a null PRIORITY is possible.
            for (int w = 0, n = pick(4); w < n; ++w) // wagons of any layer, some without number or order
                Insert("NAKL_VAG", {{"NAKL", layers[size_t(pick(int(layers.size())))]},
                                    {"PARENTID", 0},
                                    {"NWAG", maybe("61")},
                                    {"PRIORITY", pick(3) == 0 ? QVariant() : QVariant(pick(3))}});
            for (int k = 0, n = pick(3); k < n; ++k)
                Insert("NAKL_KONT",
                       {{"NAKL", main}, {"PARENTID", 0}, {"PRIN", maybe("CS")}, {"NKON", maybe("30")}});
            // Each cargo line sits on a random layer of the note, with one translation in every
            // further layer pointing back to it.
            for (int g = 0, n = pick(4); g < n; ++g) {
                const qlonglong line =
                    Insert("NAKL_GRUZ", {{"NAKL", layers[size_t(pick(int(layers.size())))]},
                                         {"PARENTID", 0},
                                         {"GNGC", maybe("4407")},
                                         {"ETSNGC", maybe("0810")},
                                         {"GNGN", maybe("Лес")}});
                cargoKeys.push_back(line);
                for (size_t l = 1; l < layers.size(); ++l)
                    Insert("NAKL_GRUZ", {{"NAKL", layers[l]}, {"PARENTID", line}, {"GNGN", maybe("Timber")}});
            }
        }
        // A translation in a layer dated after the range: counted only when the range has no end.
        const QDateTime inside(QDate(2026, 3, 10), QTime(9, 0));
        // The note lies inside the range, while its layer is dated 30 March, after the 16 March
        // end.
        const qlonglong note = Insert("NAKL", {{"PARENTID", 0}, {"SMGSDAT", inside}, {"LANGID", "RUS"}});
        const qlonglong late =
            Insert("NAKL", {{"PARENTID", note}, {"SMGSDAT", inside.addDays(20)}, {"LANGID", "ENG"}});
        const qlonglong wood = Insert("NAKL_GRUZ", {{"NAKL", note}, {"PARENTID", 0}, {"GNGN", "Лес"}});
        Insert("NAKL_GRUZ", {{"NAKL", late}, {"PARENTID", wood}, {"GNGN", "Wood"}});
        // A cargo line added to an old note long after it was made, with its translation: the
        // note's cargo no longer lies in one run of keys.
        std::vector<qlonglong> layersOfSecond;
        // Collects the further layers of the second main note, which may have none.
        for (DBReader r(db(), QString("SELECT HID FROM NAKL WHERE PARENTID=%1").arg(mains[1])); r.Next();)
            layersOfSecond.push_back(r.Integer(0));
        const qlonglong added =
            Insert("NAKL_GRUZ", {{"NAKL", mains[1]}, {"PARENTID", 0}, {"GNGC", "2701"}, {"GNGN", "Уголь"}});
        // The translation is added only when the note has a further layer.
        if (!layersOfSecond.empty())
            Insert("NAKL_GRUZ", {{"NAKL", layersOfSecond.front()}, {"PARENTID", added}, {"GNGN", "Coal"}});
        // Rows without a parent are neither main rows nor layers or translations.
        Insert("NAKL", {{"PARENTID", QVariant()}, {"SMGSDAT", inside}, {"LANGID", "ENG"}, {"SMGS", "X"}});
        // Cargo with a null parent on a listed note, for the -1 case above.
        Insert("NAKL_GRUZ", {{"NAKL", note}, {"PARENTID", QVariant()}, {"GNGN", "Ничей"}});
        // Stray rows: a layer of a missing note, a layer of a layer, a translation of a translation,
        // a translation bound to another note's cargo.
        Insert("NAKL", {{"PARENTID", 999999},
                        {"SMGSDAT", QDateTime(QDate(2026, 3, 5), QTime(9, 0))},
                        {"LANGID", "ENG"}});
        // A second layer of the fourth main note, dated 5 March, which carries the stray rows
        // below.
        const qlonglong layer = Insert("NAKL", {{"PARENTID", mains[3]},
                                                {"SMGSDAT", QDateTime(QDate(2026, 3, 5), QTime(9, 0))},
                                                {"LANGID", "ENG"}});
        Insert(
            "NAKL",
            {{"PARENTID", layer}, {"SMGSDAT", QDateTime(QDate(2026, 3, 5), QTime(9, 0))}, {"LANGID", "DEU"}});
        // Translation bound to a cargo line that may belong to another note, and then a
        // translation of that translation.
        const qlonglong t =
            Insert("NAKL_GRUZ", {{"NAKL", layer}, {"PARENTID", cargoKeys[2]}, {"GNGN", "Holz"}});
        Insert("NAKL_GRUZ", {{"NAKL", layer}, {"PARENTID", t}, {"GNGN", "Drewno"}});
        // A cargo row on the first main note bound as a translation to the last cargo line made.
        Insert("NAKL_GRUZ", {{"NAKL", mains[0]}, {"PARENTID", cargoKeys.back()}, {"GNGN", "Bois"}});
    }
};

// For each of the four range kinds, the list read in several slice sizes and by the background
// loader must match the reference fold row for row.
TEST_F(DocumentListTest, SlicesHoldWhatTheFiveQueriesGive) {
    MakeNotes();
    struct Case {
        bool from, to;
    };
    for (const Case& c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
        ListRange range;
        range.fromChecked = c.from;
        // The dates are set every time but count only when the matching box is checked.
        range.from = QDate(2026, 3, 6);
        range.toChecked = c.to;
        range.to = QDate(2026, 3, 16);
        const std::map<qlonglong, Row> expected = Reference(db(), range);
        // An empty reference would let the checks pass on an empty list.
        ASSERT_FALSE(expected.empty());
        // The order the list shows: by date and number, ties in key order.
        std::vector<std::pair<qlonglong, const Row*>> order;
        for (const auto& [hid, row] : expected)
            order.emplace_back(hid, &row);
        // stable_sort keeps the map's ascending-key order for equal date and number, giving the
        // list's tie order.
        std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
            const auto ka = std::make_pair(a.second->date.toDateTime(), a.second->number.toString());
            const auto kb = std::make_pair(b.second->date.toDateTime(), b.second->number.toString());
            return ka < kb;
        });
        auto check = [&](DBAlias* list) {
            ASSERT_NE(list, nullptr);
            // Both the row count and the index name must match before the rows are walked.
            ASSERT_EQ(list->RecordCount(), int(expected.size()));
            EXPECT_EQ(list->IndexName(), "SMGSDAT");
            size_t at = 0;
            for (list->First(); !list->Eof(); list->Next(), ++at) {
                const qlonglong hid = list->FieldByName("HID")->AsInteger();
                // ASSERT, so that a misordered list stops before cells of different notes are
                // compared.
                ASSERT_EQ(hid, order[at].first);
                const Row& row = *order[at].second;
                EXPECT_EQ(list->FieldByName("SMGSDAT")->AsDateTime(), row.date.toDateTime());
                EXPECT_EQ(list->FieldByName("SMGS")->AsString(), Text(row.number));
                EXPECT_EQ(list->FieldByName("TRAIN")->AsString(), Text(row.train));
                EXPECT_EQ(list->FieldByName("STATUS")->AsString(), Text(row.status));
                int i = 0;
                for (const char* cell :
                     {"LANGID", "STATIONO", "STATIONN", "SNAME", "RNAME", "WAG", "KONT", "GRUZ"})
                    EXPECT_EQ(list->FieldByName(cell)->AsString(), row.cells[i++]) << cell << " of " << hid;
            }
        };
        // Slices of 1, 2, 7 and the default size must all give the same list, so notes split
        // across slice boundaries lose and repeat no lines.
        for (int slice : {1, 2, 7, kListSliceRows}) {
            SCOPED_TRACE(QString("from %1 to %2 slice %3").arg(c.from).arg(c.to).arg(slice).toStdString());
            check(RefreshDocumentList(db(), range, slice));
        }
        // The same read on a connection and a thread of its own, handed over batch by batch.
        SCOPED_TRACE(QString("from %1 to %2 on a second connection").arg(c.from).arg(c.to).toStdString());
        // Closes the list that the last refresh left, so NewDocumentList starts from an empty one.
        db()->CloseAlias("smgs_list");
        DBAlias* list = NewDocumentList(db());
        ASSERT_NE(list, nullptr);
        ListLoader loader(db(), range, nullptr, 3);
        QEventLoop loop;
        bool read = false;
        // Every batch is appended as it arrives; the two counts passed with it are not checked.
        QObject::connect(&loader, &ListLoader::Rows, [&](std::vector<NoteListRow>* rows, qint64, qint64) {
            AppendListRows(list, *rows);
        });
        // Finished records success and ends the event loop; if it were never emitted, exec would
        // not return.
        QObject::connect(&loader, &ListLoader::Finished, [&](bool ok, const QString& error) {
            read = ok;
            EXPECT_TRUE(error.isEmpty()) << error.toStdString();
            loop.quit();
        });
        loop.exec();
        EXPECT_TRUE(read);
        // Batches come in read order, so the list is ordered before the same check.
        OrderDocumentList(list);
        check(list);
    }
}

} // namespace
