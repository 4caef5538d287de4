#include "ExchangeImport.h"

#include "DBAlias.h"
#include "DBError.h"
#include "DBField.h"
#include "DBStreamer.h"
#include "DBTexts.h"
#include "ExchangeReader.h"
#include "NoteListRow.h"
#include "NoteSave.h"
#include "NoteTables.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>

namespace qm {

namespace {

const QString kPrefix = QStringLiteral("import_");
// The main window's list of notes, when there is one: it gets a row for every new note.
const QString kListAlias = QStringLiteral("smgs_list");

bool IsNull(const QVariant& v) {
    return !v.isValid() || v.isNull();
}

qlonglong KeyOf(const QVariant& v) {
    return IsNull(v) ? 0 : v.toLongLong();
}

// One note of the set: the positions of its rows in each table, main rows before the rows that
// translate them.
struct ImportNote {
    std::vector<std::vector<int>> rows;
    int file = 0;
};

// Keys are those of the file the row came from.
using LayerNotes = QHash<QPair<int, qlonglong>, int>;

class Grouper {
public:
    explicit Grouper(ImportSet* set) : set_(set) {}

    // Splits the set into notes; false with the reason when a row belongs to no note of the files or
    // points at a row that is not there.
    bool Group(std::vector<ImportNote>* notes, QString* error, QString* file) {
        const std::vector<NoteTableInfo>& tables = NoteTables();
        ImportTable& nakl = set_->tables[0];
        const int hid = nakl.Column(QStringLiteral("HID")), parent = nakl.Column(QStringLiteral("PARENTID"));
        if (hid < 0 || parent < 0) return Fail(error, QStringLiteral("нет ключей в таблице NAKL"), file, 0);
        LayerNotes noteOfLayer; // a layer's key in its file -> its note
        for (size_t r = 0; r < nakl.rows.size(); ++r) {
            const ImportRow& row = nakl.rows[r];
            const QVariant p = nakl.Value(r, size_t(parent));
            if (KeyOf(p) != 0) continue;
            if (IsNull(p)) nakl.SetValue(r, size_t(parent), qlonglong(0));
            ImportNote note;
            note.rows.resize(tables.size());
            note.rows[0].push_back(int(r));
            note.file = row.file;
            noteOfLayer.insert({row.file, KeyOf(nakl.Value(r, size_t(hid)))}, int(notes->size()));
            notes->push_back(std::move(note));
        }
        for (size_t r = 0; r < nakl.rows.size(); ++r) {
            const ImportRow& row = nakl.rows[r];
            const qlonglong p = KeyOf(nakl.Value(r, size_t(parent)));
            if (p == 0) continue;
            const int n = noteOfLayer.value({row.file, p}, -1);
            if (n < 0 || KeyOf(nakl.Value(size_t((*notes)[size_t(n)].rows[0][0]), size_t(hid))) != p)
                return Fail(error, QStringLiteral("языковой слой без основной записи документа"), file,
                            row.file);
            (*notes)[size_t(n)].rows[0].push_back(int(r));
            noteOfLayer.insert({row.file, KeyOf(nakl.Value(r, size_t(hid)))}, n);
        }
        for (size_t t = 1; t < tables.size(); ++t)
            if (!GroupItems(t, noteOfLayer, notes, error, file)) return false;
        return true;
    }

private:
    bool Fail(QString* error, const QString& why, QString* file, int fileIndex) const {
        *file = set_->files.value(fileIndex);
        *error = QStringLiteral("Файл «%1»: %2.").arg(*file, why);
        return false;
    }

    bool GroupItems(size_t t, const LayerNotes& noteOfLayer, std::vector<ImportNote>* notes, QString* error,
                    QString* file) {
        ImportTable& table = set_->tables[t];
        const QString name = NoteTables()[t].table;
        const int hid = table.Column(QStringLiteral("HID")), nakl = table.Column(QStringLiteral("NAKL")),
                  parent = table.Column(QStringLiteral("PARENTID"));
        if (table.rows.empty()) return true;
        if (hid < 0 || nakl < 0)
            return Fail(error, QStringLiteral("нет ключей в таблице %1").arg(name), file, 0);
        std::vector<int> noteOfRow(table.rows.size(), -1);
        for (size_t r = 0; r < table.rows.size(); ++r) {
            const qlonglong layer = KeyOf(table.Value(r, size_t(nakl)));
            const int n = noteOfLayer.value({table.rows[r].file, layer}, -1);
            if (layer == 0 || n < 0)
                return Fail(error,
                            QStringLiteral("запись таблицы %1 не относится ни к одному документу").arg(name),
                            file, table.rows[r].file);
            noteOfRow[r] = n;
            if (parent >= 0 && IsNull(table.Value(r, size_t(parent))))
                table.SetValue(r, size_t(parent), qlonglong(0));
        }
        // Main rows first, then the rows of further layers, each pointing at a main row of its note.
        for (int pass = 0; pass < 2; ++pass) {
            for (size_t r = 0; r < table.rows.size(); ++r) {
                const ImportRow& row = table.rows[r];
                const qlonglong p = parent >= 0 ? KeyOf(table.Value(r, size_t(parent))) : 0;
                if ((p == 0) != (pass == 0)) continue;
                if (p != 0) {
                    const int main = table.Find(row.file, p);
                    if (main < 0 || KeyOf(table.Value(size_t(main), size_t(parent))) != 0 ||
                        noteOfRow[size_t(main)] != noteOfRow[r])
                        return Fail(
                            error,
                            QStringLiteral("запись таблицы %1 переводит запись, которой нет").arg(name), file,
                            row.file);
                }
                (*notes)[size_t(noteOfRow[r])].rows[t].push_back(int(r));
            }
        }
        return true;
    }

    ImportSet* set_;
};

bool SameRows(const ImportSet& set, const ImportNote& a, const ImportNote& b) {
    for (size_t t = 0; t < set.tables.size(); ++t) {
        if (a.rows[t].size() != b.rows[t].size()) return false;
        for (size_t r = 0; r < a.rows[t].size(); ++r)
            if (!set.tables[t].SameValues(size_t(a.rows[t][r]), size_t(b.rows[t][r]))) return false;
    }
    return true;
}

// Two files exported from one note of one office hold the same rows under the same keys: the note is
// written once. Notes of other offices that only share keys with it are notes of their own.
void DropRepeatedNotes(const ImportSet& set, std::vector<ImportNote>* notes) {
    const int hid = set.tables[0].Column(QStringLiteral("HID"));
    QMultiHash<qlonglong, size_t> kept; // main row's key -> position in kept notes
    std::vector<ImportNote> out;
    for (ImportNote& note : *notes) {
        const qlonglong key = KeyOf(set.tables[0].Value(size_t(note.rows[0][0]), size_t(hid)));
        bool repeated = false;
        for (auto it = kept.constFind(key); it != kept.constEnd() && it.key() == key && !repeated; ++it)
            repeated = SameRows(set, out[*it], note);
        if (repeated) continue;
        kept.insert(key, out.size());
        out.push_back(std::move(note));
    }
    *notes = std::move(out);
}

// A container or seal whose wagon (or container) is not a row of its note is not on one: the link
// is cleared rather than written as a key that means nothing here.
void ClearDanglingLinks(ImportSet* set, const std::vector<ImportNote>& notes) {
    for (const ImportNote& note : notes) {
        for (const NoteLink& link : NoteLinks()) {
            const ImportTable& targets = set->tables[size_t(link.to)];
            const int hid = targets.Column(QStringLiteral("HID"));
            QSet<qlonglong> keys;
            for (int r : note.rows[size_t(link.to)])
                keys.insert(KeyOf(targets.Value(size_t(r), size_t(hid))));
            ImportTable& table = set->tables[size_t(link.from)];
            const int c = table.Column(link.column);
            if (c < 0) continue;
            for (int r : note.rows[size_t(link.from)]) {
                const qlonglong to = KeyOf(table.Value(size_t(r), size_t(c)));
                if (to != 0 && !keys.contains(to)) table.SetValue(size_t(r), size_t(c), qlonglong(0));
            }
        }
    }
}

// The number, date and sender of a note of the files (its main row), with the file it came from.
RepeatedNote NoteIdentity(const ImportSet& set, const ImportNote& note) {
    const ImportTable& nakl = set.tables[0];
    auto value = [&](const char* column) {
        const int c = nakl.Column(QLatin1String(column));
        return c >= 0 ? nakl.Value(size_t(note.rows[0][0]), size_t(c)) : QVariant();
    };
    RepeatedNote id;
    id.number = value("SMGS").toString();
    id.date = value("SMGSDAT").toDate();
    id.sender = value("SNAME").toString();
    id.file = set.files.value(note.file);
    return id;
}

// The main row's key of the note of the database with the same number, date and sender; 0 when none.
qlonglong NoteInDatabase(DBStreamer* db, const RepeatedNote& id) {
    auto quoted = [&](const QString& text) {
        return text.isEmpty() ? QStringLiteral("NULL") : db->Quote(text);
    };
    const QVariant hid = db->ExecuteScalar(
        QStringLiteral("SELECT HID FROM NAKL WHERE PARENTID=0 AND IFNULL(SMGS,'')=IFNULL(%1,'') AND "
                       "DATE(SMGSDAT)<=>%2 AND IFNULL(SNAME,'')=IFNULL(%3,'') ORDER BY HID LIMIT 1")
            .arg(quoted(id.number), id.date.isValid() ? db->Quote(id.date) : QStringLiteral("NULL"),
                 quoted(id.sender)));
    return IsNull(hid) ? 0 : hid.toLongLong();
}

// Puts each repeated note (of the database, or of a file read before in this import) to the question
// and leaves out those to skip; false when the clerk cancels.
bool AskAboutRepeated(DBStreamer* db, const ImportSet& set, const RepeatQuestion& question,
                      std::vector<ImportNote>* notes, QStringList* skipped) {
    if (!question) return true;
    std::vector<ImportNote> kept;
    QHash<QString, QString> earlier; // number, date and sender of a note to write -> its file
    for (ImportNote& note : *notes) {
        RepeatedNote id = NoteIdentity(set, note);
        const QString key = QStringList{id.number, id.date.toString(Qt::ISODate), id.sender}.join(QChar(0));
        id.earlierFile = earlier.value(key);
        if (id.earlierFile.isEmpty()) id.existing = NoteInDatabase(db, id);
        if (id.existing != 0 || !id.earlierFile.isEmpty()) {
            const RepeatChoice choice = question(id);
            if (choice == RepeatChoice::Cancel) return false;
            if (choice == RepeatChoice::Skip) {
                *skipped << RepeatedNoteText(id);
                continue;
            }
        }
        if (!earlier.contains(key)) earlier.insert(key, id.file);
        kept.push_back(std::move(note));
    }
    *notes = std::move(kept);
    return true;
}

// The import datasets, freed whatever happens.
class ImportDatasets {
public:
    explicit ImportDatasets(DBStreamer* db) : db_(db) {}
    ~ImportDatasets() {
        for (DBAlias* a : sets_)
            if (a) db_->CloseAlias(a->Name());
    }
    bool Open(QString* error) {
        for (const NoteTableInfo& t : NoteTables()) {
            const QString name = kPrefix + t.suffix;
            db_->CloseAlias(name);
            DBAlias* a = db_->LoadQuery(QStringLiteral("SELECT * FROM %1 WHERE (HID=0)").arg(t.table), name);
            if (!a) {
                *error = db_->LastError();
                return false;
            }
            a->NoDeletedRows = true;
            sets_.push_back(a);
        }
        return true;
    }
    // Puts the rows of one note into the datasets, as the editor would hold a new note.
    void Fill(const ImportSet& set, const ImportNote& note) {
        for (size_t t = 0; t < sets_.size(); ++t) {
            DBAlias* a = sets_[t];
            a->SetFilter(QString());
            a->DeleteAll();
            const ImportTable& table = set.tables[t];
            std::vector<int> to(table.columns.size(), -1);
            for (size_t c = 0; c < table.columns.size(); ++c)
                to[c] = a->FieldIndex(table.columns[c].name);
            a->BeginUpdate();
            for (int r : note.rows[t]) {
                const std::vector<QVariant> values = table.Values(size_t(r));
                a->Append();
                for (size_t c = 0; c < values.size(); ++c)
                    if (to[c] >= 0 && !IsNull(values[c])) a->FieldByIndex(to[c])->SetValue(values[c]);
                a->Post();
            }
            a->EndUpdate();
        }
    }
    ImportDatasets(const ImportDatasets&) = delete;
    ImportDatasets& operator=(const ImportDatasets&) = delete;

private:
    DBStreamer* db_;
    std::vector<DBAlias*> sets_;
};

// The list rows a failed import added are taken out again.
void DropListRows(DBStreamer* db, const std::vector<qlonglong>& notes) {
    DBAlias* list = db->FindAlias(kListAlias);
    if (!list) return;
    try {
        for (qlonglong hid : notes)
            if (list->Locate(QStringLiteral("HID"), hid)) list->Delete();
    } catch (const DBError&) {
    }
}

// The database, not a file, is to blame: the connection to the server was lost or its disk is full.
bool DatabaseFault(DBStreamer* db, const QString& error) {
    return db->State() == DBState::Lost || error == db_text::Lost || db_text::IsDiskFull(error);
}

// The whole command was taken back: no file of it is imported, whichever file was being written.
QString NothingImported(qsizetype files) {
    return QStringLiteral(
               "Ни один документ не импортирован (файлов: %1), в базе данных ничего не изменилось.")
        .arg(files);
}

} // namespace

QString ImportFailedCaption() {
    return QStringLiteral("Импорт документа невозможен.");
}

QString RepeatedNoteText(const RepeatedNote& note) {
    const QString number = note.number.trimmed().isEmpty() ? QStringLiteral("Документ без номера")
                                                           : QStringLiteral("Документ № %1").arg(note.number);
    const QString date =
        note.date.isValid() ? QStringLiteral(" от %1").arg(note.date.toString("dd.MM.yyyy")) : QString();
    const QString sender = note.sender.trimmed().isEmpty()
                               ? QString()
                               : QStringLiteral("отправитель «%1», ")
                                     .arg(note.sender.section(QLatin1Char('\n'), 0, 0).trimmed());
    const QString where = note.earlierFile.isEmpty()
                              ? QStringLiteral("в базе данных")
                              : QStringLiteral("в файле «%1» этого импорта").arg(note.earlierFile);
    return QStringLiteral("%1%2 (%3файл «%4») уже есть %5.").arg(number, date, sender, note.file, where);
}

ImportResult ImportFiles(DBStreamer* db, const QStringList& files, const RepeatQuestion& question,
                         const ImportProgress& progress) {
    ImportResult result;
    const auto cancelled = [&result] {
        result = ImportResult();
        result.cancelled = true;
        return result;
    };
    if (!db || !db->Connected()) {
        result.error = QStringLiteral("Нет соединения с БД.");
        return result;
    }
    std::vector<std::vector<ColumnInfo>> columns;
    if (!LoadNoteColumns(db, &columns, &result.error)) return result;
    ImportSet set = MakeImportSet(columns);
    qint64 allBytes = 0, readBefore = 0;
    for (const QString& file : files)
        allBytes += QFileInfo(file).size();
    bool stopped = false;
    for (const QString& file : files) {
        const auto onChunk = [&](qint64 read) {
            const qint64 done = readBefore + read;
            stopped = progress && !progress(done, std::max(allBytes, done));
            return !stopped;
        };
        if (!ReadExchangeFile(file, &set, &result.error, ReaderLimits(), onChunk)) {
            if (stopped) return cancelled();
            result.file = file;
            result.error += QLatin1Char(' ') + NothingImported(files.size());
            return result;
        }
        readBefore += QFileInfo(file).size();
    }
    std::vector<ImportNote> notes;
    if (!Grouper(&set).Group(&notes, &result.error, &result.file)) {
        result.error += QLatin1Char(' ') + NothingImported(files.size());
        return result;
    }
    DropRepeatedNotes(set, &notes);
    ClearDanglingLinks(&set, notes);
    if (!AskAboutRepeated(db, set, question, &notes, &result.skipped)) return cancelled();

    ImportDatasets datasets(db);
    if (!datasets.Open(&result.error)) return result;
    std::vector<qlonglong> saved;
    try {
        DBTransaction tx(db);
        // Any failure takes back the whole import, so a note needs no savepoint of its own, and every
        // note is new, so the tables written into stay open from one note to the next.
        NoteWriteTables tables(db);
        SaveNoteOptions options;
        options.wholeTransaction = true;
        options.tables = &tables;
        for (const ImportNote& note : notes) {
            datasets.Fill(set, note);
            const NoteSaveResult r = SaveNote(db, kPrefix, options);
            if (r.status != NoteSaveResult::Saved) {
                const QString why = r.error.isEmpty() ? SaveMessage(r) : r.error;
                DropListRows(db, saved);
                if (DatabaseFault(db, why)) {
                    result.error = NothingImported(files.size()) + QLatin1Char(' ') + why;
                    return result;
                }
                result.file = set.files.value(note.file);
                result.error = QStringLiteral("Файл «%1»: документ не записан в базу данных: %2 %3")
                                   .arg(result.file, why, NothingImported(files.size()));
                return result;
            }
            saved.push_back(r.hid);
            // The list of notes shows the new note at once.
            UpdateNoteListRow(db->FindAlias(kListAlias), db, kPrefix);
            if (progress && !progress(qint64(saved.size()), qint64(notes.size()))) {
                DropListRows(db, saved);
                return cancelled(); // the transaction is taken back as it goes
            }
        }
        tx.Commit();
    } catch (const DBError& e) {
        DropListRows(db, saved);
        result.error = NothingImported(files.size()) + QLatin1Char(' ') + e.Message();
        return result;
    }
    result.ok = true;
    result.notes = std::move(saved);
    result.warnings = set.warnings;
    return result;
}

} // namespace qm
