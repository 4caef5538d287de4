#include "NoteSearch.h"

#include "DBStreamer.h"

#include <QRegularExpression>

namespace qm {

namespace {

// A LIKE pattern for values beginning with the text ("!" escapes the pattern's own characters).
QString BeginsWith(DBStreamer* db, const QString& text) {
    QString escaped = text;
    escaped.replace('!', QStringLiteral("!!"))
        .replace('%', QStringLiteral("!%"))
        .replace('_', QStringLiteral("!_"));
    return db->Quote(escaped + '%') + QStringLiteral(" ESCAPE '!'");
}

// The words of the text, each to begin a word of the value, for a full-text search; words shorter
// than the full-text index keeps are left to the prefix search. Empty when no word is long enough.
QString WordsBeginning(DBStreamer* db, const QString& text) {
    static const QRegularExpression nonWord(QStringLiteral("[^\\w]+"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    QStringList terms;
    for (const QString& word : text.split(nonWord, Qt::SkipEmptyParts))
        if (word.size() >= 3 && word != QStringLiteral("_")) terms << '+' + QString(word).remove('_') + '*';
    return terms.isEmpty() ? QString() : db->Quote(terms.join(' ')) + QStringLiteral(" IN BOOLEAN MODE");
}

// A container number typed with its owner's prefix: "CSQU3054383" is PRIN "CSQU", NKON "3054383…".
bool SplitContainer(const QString& text, QString* prefix, QString* number) {
    static const QRegularExpression typed(QStringLiteral("^([A-Za-z]{4})\\s*(\\d+)$"));
    const QRegularExpressionMatch m = typed.match(text);
    if (!m.hasMatch()) return false;
    *prefix = m.captured(1);
    *number = m.captured(2);
    return true;
}

} // namespace

QString FindNotesQuery(DBStreamer* db, const QString& typed, int cap) {
    const QString text = typed.trimmed();
    if (!db || text.isEmpty()) return QString();
    const QString like = BeginsWith(db, text);
    const QString words = WordsBeginning(db, text);
    const auto kind = [](NoteMatchKind k) { return QString::number(int(k)); };
    // Each branch gives the note row (any layer) or the item's layer row that matched, what matched
    // and its kind; item rows are taken from the main layer only (the further layers copy them).
    QStringList branches{
        "SELECT HID AS NOTE, " + kind(NoteMatchKind::Number) +
            " AS KIND, SMGS AS VAL FROM NAKL WHERE SMGS LIKE " + like,
        "SELECT NAKL, " + kind(NoteMatchKind::Wagon) + ", NWAG FROM NAKL_VAG WHERE NWAG LIKE " + like +
            " AND IFNULL(PARENTID,0)=0",
        "SELECT NAKL, " + kind(NoteMatchKind::Container) +
            ", CONCAT(IFNULL(PRIN,''),NKON) FROM NAKL_KONT WHERE NKON LIKE " + like +
            " AND IFNULL(PARENTID,0)=0",
        "SELECT NAKL, " + kind(NoteMatchKind::Seal) + ", NUM FROM NAKL_PLOMB WHERE NUM LIKE " + like +
            " AND IFNULL(PARENTID,0)=0",
        "SELECT HID, " + kind(NoteMatchKind::Sender) + ", SNAME FROM NAKL WHERE SNAME LIKE " + like,
        "SELECT HID, " + kind(NoteMatchKind::Sender) + ", SCODE FROM NAKL WHERE SCODE LIKE " + like,
    };
    QString prefix, number;
    if (SplitContainer(text, &prefix, &number))
        branches << "SELECT NAKL, " + kind(NoteMatchKind::Container) +
                        ", CONCAT(IFNULL(PRIN,''),NKON) FROM NAKL_KONT WHERE NKON LIKE " +
                        BeginsWith(db, number) + " AND PRIN=" + db->Quote(prefix) +
                        " AND IFNULL(PARENTID,0)=0";
    if (!words.isEmpty()) {
        branches << "SELECT NAKL, " + kind(NoteMatchKind::Seal) +
                        ", NUM FROM NAKL_PLOMB WHERE MATCH(NUM) AGAINST(" + words +
                        ") AND IFNULL(PARENTID,0)=0";
        branches << "SELECT HID, " + kind(NoteMatchKind::Sender) +
                        ", SNAME FROM NAKL WHERE MATCH(SNAME) AGAINST(" + words + ")";
    }
    // The row that matched leads to its layer's note row, and that to the main layer's.
    return "SELECT DISTINCT N.HID, N.SMGSDAT, N.SMGS, N.SNAME, N.STATIONON, N.STATIONNN, F.KIND, F.VAL FROM "
           "(" +
           branches.join(QStringLiteral(" UNION ALL ")) +
           ") F JOIN NAKL L ON L.HID=F.NOTE JOIN NAKL N ON N.HID=IF(IFNULL(L.PARENTID,0)=0,L.HID,L.PARENTID) "
           "WHERE IFNULL(N.PARENTID,0)=0 ORDER BY N.SMGSDAT DESC, N.HID DESC, F.KIND, F.VAL LIMIT " +
           QString::number(cap);
}

bool FindNotes(DBStreamer* db, const QString& text, std::vector<FoundNote>* found, QString* error) {
    found->clear();
    const QString sql = FindNotesQuery(db, text);
    if (sql.isEmpty()) return true;
    DBReader rows(db, sql);
    if (!rows.Ok()) {
        if (error) *error = rows.Error();
        return false;
    }
    while (rows.Next()) {
        const qlonglong hid = rows.Integer(0);
        if (found->empty() || found->back().hid != hid) {
            FoundNote note;
            note.hid = hid;
            note.date = rows.Value(1).toDateTime();
            note.number = rows.Text(2);
            note.sender = rows.Text(3);
            note.stationFrom = rows.Text(4);
            note.stationTo = rows.Text(5);
            found->push_back(std::move(note));
        }
        std::vector<NoteMatch>& matches = found->back().matches;
        const NoteMatch match{NoteMatchKind(rows.Integer(6)), rows.Text(7)};
        const bool known = std::any_of(matches.begin(), matches.end(), [&](const NoteMatch& m) {
            return m.kind == match.kind && m.value == match.value;
        });
        if (!known) matches.push_back(match);
    }
    return true;
}

ListRange RangeShowing(const ListRange& range, const QDate& date, const QDate& today) {
    const bool afterFrom = !range.fromChecked || date >= range.from;
    const bool beforeTo = !range.toChecked || date <= range.to;
    if (afterFrom && beforeTo) return range;
    const QDate end = range.toChecked ? range.to : today;
    const qint64 length = range.fromChecked ? std::max<qint64>(0, range.from.daysTo(end)) : 0;
    ListRange moved;
    moved.fromChecked = true;
    moved.from = date;
    moved.toChecked = true;
    moved.to = date.addDays(length);
    return moved;
}

} // namespace qm
