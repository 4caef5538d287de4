#include "DocumentList.h"

#include "DBStreamer.h"

#include <algorithm>
#include <iterator>
#include <numeric>
#include <tuple>

namespace qm {

namespace {

const QString kList = QStringLiteral("smgs_list");
constexpr size_t kFirstSliceRows = 192;

QString Day(const QDate& d) {
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

// The conditions of a range on the notes' date, each in front of " AND": "" when both ends are off.
QString DateConditions(const ListRange& r) {
    QString sql;
    if (r.fromChecked) sql += " AND (SMGSDAT>='" + Day(r.from) + " 00:00:00')";
    if (r.toChecked) sql += " AND (SMGSDAT<='" + Day(r.to) + " 23:59:59')";
    return sql;
}

// Keys as the list of an IN condition.
QString KeyList(const std::vector<qlonglong>& keys) {
    QString list;
    list.reserve(qsizetype(keys.size()) * 8);
    for (qlonglong k : keys) {
        if (!list.isEmpty()) list += QChar(',');
        list += QString::number(k);
    }
    return list;
}

// Appends a line to a cell the way AddLine does, in place.
void AddLineTo(QString& cell, const QString& line) {
    if (!cell.isEmpty()) cell += QChar(10);
    cell += line;
}

// Appends a part to a line the way JoinParts does, in place.
void JoinTo(QString& line, const QString& part) {
    if (part.isEmpty()) return;
    if (!line.isEmpty()) line += QChar(' ');
    line += part;
}

// One row of the list while its slice is read: the note's own values and its folded cells.
struct NoteRow {
    qlonglong hid = 0;
    QVariant date, number, train, status;
    QString lang, from, to, sender, recipient, wagons, containers, cargo;
};

// The notes of one slice in key order. The item queries deliver their rows in the order of the
// note key too, so a cursor that only moves forward finds each row's note.
class SliceCursor {
public:
    explicit SliceCursor(std::vector<NoteRow>& notes) : notes_(notes) {}
    NoteRow* Find(qlonglong key) {
        while (at_ < notes_.size() && notes_[at_].hid < key)
            ++at_;
        return at_ < notes_.size() && notes_[at_].hid == key ? &notes_[at_] : nullptr;
    }

private:
    std::vector<NoteRow>& notes_;
    size_t at_ = 0;
};

// The list is read in slices of notes by key, so that neither the server nor this process ever
// holds more than one slice's rows of the big item tables. A slice is a run of keys of the range's
// layers. Rows are made with their note, so a slice's layers and, as a rule, its cargo lie in runs
// of keys that one pass reads in key order; what was made elsewhere is asked for besides. Wagons
// and containers are asked for by the keys of the slice's notes.
class ListBuilder {
public:
    // `layers`: the keys of every layer dated within the range, in order.
    ListBuilder(DBStreamer* db, const ListRange& range, const std::vector<qlonglong>& layers)
        : db_(db), range_(range), layers_(layers), dated_(range.fromChecked || range.toChecked) {}

    // The rows of the notes whose main layers lie in the run of keys, each with its cells complete.
    std::vector<NoteListRow> Slice(qlonglong lo, qlonglong hi) {
        notes_.clear();
        ReadLayers(lo, hi);
        std::vector<NoteListRow> rows;
        if (notes_.empty()) return rows;
        std::vector<qlonglong> keys;
        keys.reserve(notes_.size());
        for (const NoteRow& n : notes_)
            keys.push_back(n.hid);
        const QString notes = KeyList(keys);
        ReadWagons(notes);
        ReadContainers(notes);
        ReadCargo(notes, lo, hi);
        rows.reserve(notes_.size());
        for (NoteRow& n : notes_)
            rows.push_back(Finished(n));
        return rows;
    }

private:
    // A further layer of a note: the lines it adds to the language, station and party cells.
    struct Layer {
        qlonglong parent, hid;
        QString lang, from, to, sender, recipient;
    };

    // The layers of the slice's run of keys in one pass: the main layers make the rows (HID, date,
    // number, train, status and the first lines); the further layers, together with those of the
    // slice's notes made outside the run, then add their lines in the order of their keys.
    void ReadLayers(qlonglong lo, qlonglong hi) {
        std::vector<Layer> further;
        {
            DBReader r(db_,
                       QStringLiteral("SELECT HID, COALESCE(PARENTID,-1), SMGSDAT, SMGS, TRAIN, STATUS, "
                                      "LANGID, STATIONOC, STATIONON, ADMON, STATIONNC, STATIONNN, ADMNN, "
                                      "SCODE, SNAME, RCODE, RNAME FROM NAKL WHERE (HID BETWEEN %1 AND %2)")
                               .arg(lo)
                               .arg(hi) +
                           DateConditions(range_) + QStringLiteral(" ORDER BY HID"));
            while (r.Next()) {
                const qlonglong parent = r.Integer(1);
                if (parent > 0) {
                    further.push_back(FurtherLayer(r, parent, 0, 6, 8, 9, 11, 12, 14, 16));
                    continue;
                }
                if (parent != 0) continue;
                NoteRow& n = notes_.emplace_back();
                n.hid = r.Integer(0);
                n.date = r.Value(2);
                n.number = r.Value(3);
                n.train = r.Value(4);
                n.status = r.Value(5);
                n.lang = r.Text(6);
                for (int c : {7, 8, 9})
                    JoinTo(n.from, r.Text(c));
                for (int c : {10, 11, 12})
                    JoinTo(n.to, r.Text(c));
                for (int c : {13, 14})
                    JoinTo(n.sender, r.Text(c));
                for (int c : {15, 16})
                    JoinTo(n.recipient, r.Text(c));
            }
        }
        if (notes_.empty()) return;
        {
            DBReader r(db_,
                       QStringLiteral("SELECT PARENTID, HID, LANGID, STATIONON, ADMON, STATIONNN, ADMNN, "
                                      "SNAME, RNAME FROM NAKL WHERE (PARENTID BETWEEN %1 AND %2) AND "
                                      "(HID<%3 OR HID>%4)")
                               .arg(notes_.front().hid)
                               .arg(notes_.back().hid)
                               .arg(lo)
                               .arg(hi) +
                           DateConditions(range_));
            while (r.Next())
                further.push_back(FurtherLayer(r, r.Integer(0), 1, 2, 3, 4, 5, 6, 7, 8));
        }
        std::sort(further.begin(), further.end(), [](const Layer& a, const Layer& b) {
            return std::tie(a.parent, a.hid) < std::tie(b.parent, b.hid);
        });
        SliceCursor cursor(notes_);
        for (const Layer& l : further) {
            NoteRow* n = cursor.Find(l.parent);
            if (!n) continue;
            AddLineTo(n->lang, l.lang);
            AddLineTo(n->from, l.from);
            AddLineTo(n->to, l.to);
            AddLineTo(n->sender, l.sender);
            AddLineTo(n->recipient, l.recipient);
        }
    }

    // Columns: key, language, station of departure and its railway, of destination and its railway,
    // sender, recipient.
    static Layer FurtherLayer(const DBReader& r, qlonglong parent, int hid, int lang, int from, int fromAdm,
                              int to, int toAdm, int sender, int recipient) {
        Layer l{parent,     r.Integer(hid), r.Text(lang),     r.Text(from),
                r.Text(to), r.Text(sender), r.Text(recipient)};
        JoinTo(l.from, r.Text(fromAdm));
        JoinTo(l.to, r.Text(toAdm));
        return l;
    }

    // Wagons in the order of their order numbers, empty numbers left out.
    void ReadWagons(const QString& keys) {
        DBReader r(db_, "SELECT NAKL, NWAG FROM NAKL_VAG WHERE NAKL IN (" + keys +
                            ") ORDER BY NAKL, PRIORITY, HID");
        SliceCursor cursor(notes_);
        while (r.Next()) {
            NoteRow* n = cursor.Find(r.Integer(0));
            if (!n) continue;
            const QString number = r.Text(1);
            if (!number.isEmpty()) AddLineTo(n->wagons, number);
        }
    }

    // Containers: owner prefix and number, both empty left out.
    void ReadContainers(const QString& keys) {
        DBReader r(db_,
                   "SELECT NAKL, PRIN, NKON FROM NAKL_KONT WHERE NAKL IN (" + keys + ") ORDER BY NAKL, HID");
        SliceCursor cursor(notes_);
        while (r.Next()) {
            NoteRow* n = cursor.Find(r.Integer(0));
            if (!n) continue;
            const QString line = r.Text(1) + r.Text(2);
            if (!line.isEmpty()) AddLineTo(n->containers, line);
        }
    }

    // Cargo: the GNG code, the ETSNG code in brackets, the name, then the name in every further layer.
    // The slice's main cargo lines and the translations bound to them are gathered first, then the
    // translations are added to their lines in the order the cargo query gives them (by layer,
    // then key), and the lines to their notes in key order.
    struct CargoLine {
        qlonglong hid;
        NoteRow* note;
        QString text;
    };
    struct Translation {
        qlonglong parent, layer, hid;
        QString name;
    };

    void ReadCargo(const QString& keys, qlonglong lo, qlonglong hi) {
        std::vector<CargoLine> lines;
        std::vector<Translation> translations;
        if (!ReadCargoRun(lo, hi, lines, translations)) ReadCargoOfNotes(keys, lines, translations);
        if (lines.empty()) return;
        std::vector<size_t> byKey(lines.size());
        std::iota(byKey.begin(), byKey.end(), size_t(0));
        std::sort(byKey.begin(), byKey.end(),
                  [&lines](size_t a, size_t b) { return lines[a].hid < lines[b].hid; });
        std::sort(translations.begin(), translations.end(), [](const Translation& a, const Translation& b) {
            return std::tie(a.parent, a.layer, a.hid) < std::tie(b.parent, b.layer, b.hid);
        });
        size_t at = 0;
        for (Translation& t : translations) {
            // A translation counts only when its own layer is dated within the range.
            if (dated_ && !std::binary_search(layers_.begin(), layers_.end(), t.layer)) continue;
            while (at < byKey.size() && lines[byKey[at]].hid < t.parent)
                ++at;
            if (at == byKey.size()) break;
            if (lines[byKey[at]].hid == t.parent) JoinTo(lines[byKey[at]].text, t.name);
        }
        for (CargoLine& line : lines)
            AddLineTo(line.note->cargo, line.text);
    }

    void AddCargoLine(std::vector<CargoLine>& lines, NoteRow* note, const DBReader& r, int hid, int gngc,
                      int gngn, int etsngc) {
        CargoLine& line = lines.emplace_back(CargoLine{r.Integer(hid), note, r.Text(gngc)});
        const QString etsng = r.Text(etsngc);
        if (!etsng.isEmpty()) JoinTo(line.text, "(" + etsng + ")");
        JoinTo(line.text, r.Text(gngn));
    }

    // Cargo rows are made with their note, so the cargo of a run of notes lies in a run of cargo
    // keys: one pass over that run in key order reads the lines and their translations at once,
    // and only translations made elsewhere are asked for besides. Returns false, reading nothing,
    // when the slice's cargo is spread too thinly over the keys for that to pay.
    bool ReadCargoRun(qlonglong lo, qlonglong hi, std::vector<CargoLine>& lines,
                      std::vector<Translation>& translations) {
        qlonglong count = 0, first = 0, last = 0;
        {
            DBReader r(db_, QStringLiteral("SELECT COUNT(*), MIN(HID), MAX(HID) FROM NAKL_GRUZ WHERE NAKL "
                                           "BETWEEN %1 AND %2")
                                .arg(lo)
                                .arg(hi));
            if (!r.Next()) return false;
            count = r.Integer(0);
            first = r.Integer(1);
            last = r.Integer(2);
        }
        if (count == 0) return true;
        if (last - first + 1 > 2 * count) return false;
        const QString run = QStringLiteral("%1 AND %2").arg(first).arg(last);
        {
            DBReader r(db_, "SELECT HID, COALESCE(NAKL,-1), COALESCE(PARENTID,-1), GNGC, GNGN, ETSNGC FROM "
                            "NAKL_GRUZ WHERE HID BETWEEN " +
                                run + " ORDER BY HID");
            while (r.Next()) {
                const qlonglong parent = r.Integer(2);
                if (parent > 0) {
                    translations.push_back({parent, r.Integer(1), r.Integer(0), r.Text(4)});
                } else if (parent == 0) {
                    if (NoteRow* n = FindNote(r.Integer(1))) AddCargoLine(lines, n, r, 0, 3, 4, 5);
                }
            }
        }
        if (lines.empty()) return true;
        qlonglong lowest = lines.front().hid, highest = lines.back().hid; // the run is read in key order
        DBReader r(db_, QStringLiteral("SELECT PARENTID, COALESCE(NAKL,-1), HID, GNGN FROM NAKL_GRUZ WHERE "
                                       "(PARENTID BETWEEN %1 AND %2) AND (HID<%3 OR HID>%4)")
                            .arg(lowest)
                            .arg(highest)
                            .arg(first)
                            .arg(last));
        while (r.Next())
            translations.push_back({r.Integer(0), r.Integer(1), r.Integer(2), r.Text(3)});
        return true;
    }

    // The cargo of the slice's notes asked for by their keys, for notes whose cargo is spread out.
    void ReadCargoOfNotes(const QString& keys, std::vector<CargoLine>& lines,
                          std::vector<Translation>& translations) {
        {
            DBReader r(db_, "SELECT HID, NAKL, GNGC, GNGN, ETSNGC FROM NAKL_GRUZ WHERE (NAKL IN (" + keys +
                                ")) AND (PARENTID=0) ORDER BY NAKL, HID");
            SliceCursor cursor(notes_);
            while (r.Next())
                if (NoteRow* n = cursor.Find(r.Integer(1))) AddCargoLine(lines, n, r, 0, 2, 3, 4);
        }
        if (lines.empty()) return;
        std::vector<qlonglong> lineKeys;
        lineKeys.reserve(lines.size());
        for (const CargoLine& line : lines)
            lineKeys.push_back(line.hid);
        DBReader r(db_, "SELECT PARENTID, COALESCE(NAKL,-1), HID, GNGN FROM NAKL_GRUZ WHERE PARENTID IN (" +
                            KeyList(lineKeys) + ")");
        while (r.Next())
            translations.push_back({r.Integer(0), r.Integer(1), r.Integer(2), r.Text(3)});
    }

    NoteRow* FindNote(qlonglong key) {
        auto it = std::lower_bound(notes_.begin(), notes_.end(), key,
                                   [](const NoteRow& n, qlonglong k) { return n.hid < k; });
        return it != notes_.end() && it->hid == key ? &*it : nullptr;
    }

    static NoteListRow Finished(NoteRow& n) {
        NoteListRow row{n.hid,
                        std::move(n.date),
                        std::move(n.number),
                        std::move(n.train),
                        std::move(n.status),
                        std::move(n.lang),
                        std::move(n.from),
                        std::move(n.to),
                        std::move(n.sender),
                        std::move(n.recipient),
                        std::move(n.wagons),
                        std::move(n.containers),
                        std::move(n.cargo)};
        for (QString* cell : {&row.langid, &row.stationo, &row.stationn, &row.sname, &row.rname, &row.wag,
                              &row.kont, &row.gruz})
            cell->squeeze(); // a cell grown line by line keeps no spare room in the list
        return row;
    }

    DBStreamer* db_;
    ListRange range_;
    const std::vector<qlonglong>& layers_;
    bool dated_;
    std::vector<NoteRow> notes_;
};

} // namespace

QString AddLine(const QString& cell, const QString& line) {
    if (cell.isEmpty()) return line;
    return cell + QChar(10) + line;
}

QString JoinParts(const QStringList& parts) {
    QString joined;
    for (const QString& p : parts)
        JoinTo(joined, p);
    return joined;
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
    return "SELECT HID FROM NAKL WHERE (PARENTID=0)" + DateConditions(r);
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

DBAlias* NewDocumentList(DBStreamer* db) {
    DBAlias* list = db->LoadQuery(
        QStringLiteral("SELECT HID, SMGSDAT, SMGS, TRAIN, STATUS FROM NAKL WHERE (HID=-1)"), kList);
    if (!list) return nullptr;
    for (const char* c : {"LANGID", "STATIONO", "STATIONN", "SNAME", "RNAME", "WAG", "KONT", "GRUZ"})
        list->AddField(QLatin1String(c), FieldType::WideMemo, 0, 0);
    list->NoDeletedRows = true;
    list->AddIndex(QStringLiteral("HID"), QStringLiteral("HID"));
    list->AddIndex(QStringLiteral("SMGSDAT"), QStringLiteral("SMGSDAT;SMGS"));
    return list;
}

namespace {

// The slices of a read: the first ones small, so that the first rows show at once, each twice the
// one before until they reach their size.
class SliceSizes {
public:
    explicit SliceSizes(int largest)
        : largest_(size_t(std::max(largest, 1))), next_(std::min(largest_, kFirstSliceRows)) {}
    size_t Next() {
        const size_t size = next_;
        next_ = std::min(largest_, next_ * 2);
        return size;
    }

private:
    size_t largest_, next_;
};

// A range with both ends off: the keys are read a slice at a time by key, so the first rows need
// no reading of every key first. Progress counts in keys up to the highest.
bool ReadEveryNote(DBStreamer* db, const ListRange& range, const ListRowsSink& sink, int sliceRows) {
    qlonglong highest = 0;
    {
        DBReader r(db, QStringLiteral("SELECT COALESCE(MAX(HID),0) FROM NAKL"));
        if (!r.Ok()) return false;
        if (r.Next()) highest = r.Integer(0);
    }
    const std::vector<qlonglong> none; // an undated range asks no layer whether it is in range
    ListBuilder builder(db, range, none);
    if (!sink({}, 0, highest)) return true;
    SliceSizes sizes(sliceRows);
    for (qlonglong after = 0; after < highest;) {
        qlonglong first = -1, last = -1;
        {
            DBReader r(db, QStringLiteral("SELECT HID FROM NAKL WHERE HID>%1 ORDER BY HID LIMIT %2")
                               .arg(after)
                               .arg(sizes.Next()));
            while (r.Next()) {
                last = r.Integer(0);
                if (first < 0) first = last;
            }
        }
        if (first < 0) break;
        if (!sink(builder.Slice(first, last), last, highest)) break;
        after = last;
    }
    return true;
}

} // namespace

bool ReadDocumentList(DBStreamer* db, const ListRange& range, const ListRowsSink& sink, int sliceRows) {
    if (!range.fromChecked && !range.toChecked) return ReadEveryNote(db, range, sink, sliceRows);
    // The keys of every layer of the range (the date's index alone answers), then the notes slice
    // by slice in key order: each row is delivered once, with its cells complete.
    std::vector<qlonglong> keys;
    {
        QString dates = DateConditions(range);
        if (!dates.isEmpty()) dates.replace(0, 4, QStringLiteral(" WHERE"));
        DBReader r(db, "SELECT HID FROM NAKL" + dates);
        if (!r.Ok()) return false;
        while (r.Next())
            keys.push_back(r.Integer(0));
    }
    std::sort(keys.begin(), keys.end());
    ListBuilder builder(db, range, keys);
    const qint64 total = qint64(keys.size());
    if (!sink({}, 0, total)) return true;
    SliceSizes sizes(sliceRows);
    for (size_t first = 0, slice = sizes.Next(); first < keys.size(); first += slice, slice = sizes.Next()) {
        const size_t end = std::min(first + slice, keys.size());
        if (!sink(builder.Slice(keys[first], keys[end - 1]), qint64(end), total)) break;
    }
    return true;
}

void AppendListRows(DBAlias* list, std::vector<NoteListRow>& rows) {
    static const char* const kColumns[] = {"HID",    "SMGSDAT",  "SMGS",     "TRAIN", "STATUS",
                                           "LANGID", "STATIONO", "STATIONN", "SNAME", "RNAME",
                                           "WAG",    "KONT",     "GRUZ"};
    int at[std::size(kColumns)];
    for (size_t c = 0; c < std::size(kColumns); ++c)
        at[c] = list->FieldIndex(QLatin1String(kColumns[c]));
    std::vector<std::vector<QVariant>> values(rows.size(), std::vector<QVariant>(size_t(list->FieldCount())));
    for (size_t r = 0; r < rows.size(); ++r) {
        NoteListRow& n = rows[r];
        QVariant cells[] = {std::move(n.hid),      std::move(n.smgsdat),  std::move(n.smgs),
                            std::move(n.train),    std::move(n.status),   std::move(n.langid),
                            std::move(n.stationo), std::move(n.stationn), std::move(n.sname),
                            std::move(n.rname),    std::move(n.wag),      std::move(n.kont),
                            std::move(n.gruz)};
        for (size_t c = 0; c < std::size(kColumns); ++c)
            if (at[c] >= 0) values[r][size_t(at[c])] = std::move(cells[c]);
    }
    list->AppendValues(values);
}

void OrderDocumentList(DBAlias* list) {
    list->SetIndex(QStringLiteral("SMGSDAT"), 1);
    list->First();
}

DBAlias* RefreshDocumentList(DBStreamer* db, const ListRange& range, int sliceRows) {
    db->CloseAlias(kList);
    DBAlias* list = NewDocumentList(db);
    if (!list) return nullptr;
    list->BeginUpdate();
    ReadDocumentList(
        db, range,
        [list](std::vector<NoteListRow>&& rows, qint64, qint64) {
            AppendListRows(list, rows);
            return true;
        },
        sliceRows);
    OrderDocumentList(list);
    list->EndUpdate();
    return list;
}

} // namespace qm
