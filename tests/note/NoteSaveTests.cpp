// Loading a note into its working datasets and saving it back, on the program's embedded database.

#include "DBAlias.h"
#include "DBField.h"
#include "DBStreamer.h"
#include "DocumentList.h"
#include "NoteDatasets.h"
#include "NoteListRow.h"
#include "NoteLoad.h"
#include "NoteSave.h"
#include "TestDatabase.h"
#include "ViewDatasets.h"

#include <QDate>
#include <gtest/gtest.h>
#include <initializer_list>
#include <ostream>
#include <utility>

// Texts show as texts in failure messages.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace qm::test {
namespace {

using Values = std::initializer_list<std::pair<const char*, QVariant>>;

// Fixture for the save, load and copy checks, all on the process's one database. P holds the
// current note's dataset prefix and stays empty until NewNote runs or a test sets it. A() builds
// every dataset name from P.
class NoteSaveTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(db() && db()->Connected()) << db()->ErrorDetail().toStdString(); }
    // Closing every dataset after each test matters. gtest builds a new fixture, and so a new
    // counter, for each test, so every test's first NewNote asks for the same "new-1_" prefix
    // again.
    void TearDown() override { db()->CloseAll(); }

    static DBStreamer* db() { return EmbeddedDb(); }
    // Returns null when no dataset of that name is registered. Callers here dereference it without
    // a check.
    DBAlias* A(const QString& suffix) { return db()->FindAlias(P + suffix); }
    // The argument goes straight after FROM, so it is a table name with an optional condition. For
    // example, Count("NAKL_VAG WHERE NAKL=5") runs SELECT COUNT(*) FROM NAKL_VAG WHERE NAKL=5.
    qlonglong Count(const QString& sql) {
        return db()->ExecuteScalar("SELECT COUNT(*) FROM " + sql).toLongLong();
    }
    // Reads the first value the statement returns as an integer, which is how the tests fetch a
    // single key.
    qlonglong Scalar(const QString& sql) { return db()->ExecuteScalar(sql).toLongLong(); }

    // Appends one row, sets the listed columns and posts it. Negative HID, WAG or PARENTID values
    // are temporary keys that the save must replace; PARENTID 0 marks a row of the main layer.
    static void Add(DBAlias* a, Values values) {
        a->Append();
        for (const auto& [column, value] : values)
            a->SetValue(QLatin1String(column), value);
        a->Post();
    }
    // Reads a stored row by position, so it needs no cursor move.
    static QVariant At(DBAlias* a, int row, const char* column) {
        return a->ValueAt(row, a->FieldIndex(QLatin1String(column)));
    }
    // HID is the row's own key; other key columns can be named instead.
    static qlonglong Key(DBAlias* a, int row, const char* column = "HID") {
        return At(a, row, column).toLongLong();
    }

    // A new note as the editor leaves it: the working datasets of the new-note command and the view
    // datasets the editor builds over them.
    void NewNote() {
        // The shared counter decides the prefix: the first new note of a counter gets "new-1_",
        // and its main row has key -1.
        const NoteLoadResult r = LoadNewNote(db(), counter);
        ASSERT_EQ(r.status, NoteLoadResult::Done) << r.error.toStdString();
        P = r.prefix;
        // Builds the view datasets, such as nakl_view and nakl_vag_view, over the prefix; later
        // checks expect these to carry the saved keys too.
        ASSERT_TRUE(BuildViewDatasets(db(), P));
    }
    // Two wagons, a container on neither and a seal on the second wagon, each shown in its grid.
    void WagonsAndSeal() {
        // Both wagons belong to the note's temporary key -1. The container's WAG 0 means it sits
        // on no wagon.
        Add(A("nakl_vag"),
            {{"HID", -1}, {"PARENTID", 0}, {"NAKL", -1}, {"NWAG", "11111111"}, {"PRIORITY", 1}});
        Add(A("nakl_vag"),
            {{"HID", -2}, {"PARENTID", 0}, {"NAKL", -1}, {"NWAG", "22222222"}, {"PRIORITY", 2}});
        Add(A("nakl_kont"), {{"HID", -1}, {"PARENTID", 0}, {"NAKL", -1}, {"WAG", 0}, {"PRIN", "ABCU"}});
        // The seal points at the second wagon by its temporary key -2, so the save must rewrite
        // WAG to that wagon's real HID.
        Add(A("nakl_plomb"),
            {{"HID", -1}, {"PARENTID", 0}, {"NAKL", -1}, {"WAG", -2}, {"KONT", 0}, {"KOL", 2}});
        Add(A("nakl_vag_view"), {{"HID", -2}, {"NAKL", -1}});
        // This print row gets no NAKL here, yet after the save it carries the note's key.
        Add(A("nakl_prn"), {{"NAME", "G4_2"}, {"FSIZE", 9}});
        // This filter uses the temporary key; the first test checks that the save leaves it as
        // typed.
        ASSERT_TRUE(A("nakl_vag_view")->SetFilter("NAKL=-1"));
    }
    // Saves the note whose datasets carry prefix P.
    NoteSaveResult Save() { return SaveNote(db(), P); }
    // Counts the rows of the five tables these saves write, so a difference shows exactly how many
    // rows a save added.
    qlonglong Rows() {
        return Count("NAKL") + Count("NAKL_VAG") + Count("NAKL_KONT") + Count("NAKL_PLOMB") +
               Count("NAKL_PRN_PARAM");
    }

    // Hands out the new-note numbers, counting up from -1.
    NoteCounter counter;
    QString P;
};

TEST_F(NoteSaveTest, NewNoteGetsKeysCarriedIntoEveryLinkAndASecondSaveInsertsNothing) {
    // Saving a new note twice: keys are assigned and carried into every link, and the second save
    // only updates.
    NewNote();
    WagonsAndSeal();
    const qlonglong before = Rows();
    const NoteSaveResult r = Save();
    ASSERT_EQ(r.status, NoteSaveResult::Saved) << r.error.toStdString();
    EXPECT_EQ(SaveMessage(r), "Документ сохранен.");
    const qlonglong note = r.hid;
    ASSERT_GT(note, 0);
    // The working main row now holds the real key in place of -1.
    EXPECT_EQ(Key(A("nakl"), 0), note);
    const QString n = QString::number(note);
    EXPECT_EQ(Count("NAKL_VAG WHERE NAKL=" + n), 2);
    const qlonglong second = Scalar("SELECT HID FROM NAKL_VAG WHERE NWAG='22222222' AND NAKL=" + n);
    EXPECT_EQ(Scalar("SELECT WAG FROM NAKL_PLOMB WHERE NAKL=" + n), second);
    // WAG 0 is not a temporary key, so the save must not map it to any wagon.
    EXPECT_EQ(Scalar("SELECT WAG FROM NAKL_KONT WHERE NAKL=" + n), 0) << "a container on no wagon stays so";
    EXPECT_EQ(Count("NAKL_PRN_PARAM WHERE NAKL=" + n), 1);
    // No saved wagon keeps a temporary or zero key.
    EXPECT_EQ(Count("NAKL_VAG WHERE HID<=0 OR NAKL<=0"), 0);
    // The working and view datasets carry the same keys.
    EXPECT_EQ(Key(A("nakl_plomb"), 0, "WAG"), second);
    EXPECT_EQ(Key(A("nakl_prn"), 0, "NAKL"), note);
    EXPECT_EQ(Key(A("nakl_view"), 0), note);
    // The save rewrites keys but not filter texts, so the view still filters on -1 until the
    // filter is cleared.
    EXPECT_EQ(A("nakl_vag_view")->Filter(), "NAKL=-1") << "the editor filters the views again";
    ASSERT_TRUE(A("nakl_vag_view")->SetFilter(QString()));
    EXPECT_EQ(Key(A("nakl_vag_view"), 0), second);
    EXPECT_EQ(Key(A("nakl_vag_view"), 0, "NAKL"), note);
    // The six new rows are one NAKL, two NAKL_VAG, one NAKL_KONT, one NAKL_PLOMB and one
    // NAKL_PRN_PARAM.
    EXPECT_EQ(Rows(), before + 6);

    // Saving again updates: no row is added, a change reaches its row.
    A("nakl_vag")->First();
    A("nakl_vag")->Edit();
    A("nakl_vag")->SetValue("NWAG", "33333333");
    A("nakl_vag")->Post();
    // The rows now have real keys, so this save must update them in place; the unchanged row total
    // confirms it.
    ASSERT_EQ(Save().status, NoteSaveResult::Saved);
    EXPECT_EQ(Rows(), before + 6);
    EXPECT_EQ(Count("NAKL_VAG WHERE NWAG='33333333' AND NAKL=" + n), 1);
}

TEST_F(NoteSaveTest, NewLayerOfASavedNotePointsAtItsRoot) {
    NewNote();
    ASSERT_EQ(Save().status, NoteSaveResult::Saved);
    const qlonglong note = Key(A("nakl"), 0);
    // A second layer of the already saved note: its PARENTID is the note's real key, while its own
    // key is temporary (-5).
    Add(A("nakl"), {{"HID", -5}, {"PARENTID", note}, {"LANGID", "DEU"}});
    Add(A("nakl_gruz"), {{"HID", -1}, {"PARENTID", 0}, {"NAKL", note}, {"GNGC", "1"}});
    // The layer's cargo line points at the root line by the root's temporary key -1. After the
    // save, its PARENTID must equal the root's real HID.
    Add(A("nakl_gruz"), {{"HID", -2}, {"PARENTID", -1}, {"NAKL", -5}, {"GNGN", "Kohle"}});
    ASSERT_EQ(Save().status, NoteSaveResult::Saved);
    const qlonglong layer =
        Scalar("SELECT HID FROM NAKL WHERE LANGID='DEU' AND PARENTID=" + QString::number(note));
    ASSERT_GT(layer, 0);
    const qlonglong root =
        Scalar("SELECT HID FROM NAKL_GRUZ WHERE GNGC='1' AND NAKL=" + QString::number(note));
    EXPECT_EQ(Scalar("SELECT PARENTID FROM NAKL_GRUZ WHERE NAKL=" + QString::number(layer)), root);
}

TEST_F(NoteSaveTest, AWagonDeletedOnceIsDeletedOnce) {
    NewNote();
    WagonsAndSeal();
    ASSERT_EQ(Save().status, NoteSaveResult::Saved);
    // Deletes one saved wagon, then saves again.
    DBAlias* vag = A("nakl_vag");
    vag->First();
    const qlonglong gone = Key(vag, 0);
    vag->Delete();
    ASSERT_EQ(Save().status, NoteSaveResult::Saved);
    EXPECT_EQ(Count("NAKL_VAG WHERE HID=" + QString::number(gone)), 0);
    // After a successful save the deleted row's key is cleared to 0. A later save therefore has
    // nothing to delete again.
    EXPECT_EQ(Key(vag->DeletedRows(), 0), 0) << "the removed row keeps no key";
    // A row that takes the key again later is not deleted by the next save.
    db()->Execute(QStringLiteral("INSERT INTO NAKL_VAG (HID, NAKL, NWAG) VALUES (%1, 0, 'later')").arg(gone));
    ASSERT_EQ(Save().status, NoteSaveResult::Saved);
    EXPECT_EQ(Count("NAKL_VAG WHERE HID=" + QString::number(gone)), 1);
    // Removes that row so the shared database holds nothing extra for the tests that follow.
    db()->Execute("DELETE FROM NAKL_VAG WHERE HID=" + QString::number(gone));
}

// A failure part way (here the container table is gone) leaves the database and the working and
// view datasets as they were; the next save, the cause removed, starts clean.
TEST_F(NoteSaveTest, AFailureLeavesDatabaseAndDatasetsAsBeforeAndTheNextSaveSucceeds) {
    NewNote();
    WagonsAndSeal();
    ASSERT_EQ(Save().status, NoteSaveResult::Saved);
    const qlonglong note = Key(A("nakl"), 0);
    const QString n = QString::number(note);
    // Edit the saved note: delete the first wagon, add a wagon with a seal and change the sender.
    DBAlias* vag = A("nakl_vag");
    vag->First();
    const qlonglong gone = Key(vag, 0);
    vag->Delete();
    // The new wagon belongs to the saved note by its real key but has the temporary key -1. The
    // seal added next points at that temporary key.
    Add(vag, {{"HID", -1}, {"PARENTID", 0}, {"NAKL", note}, {"NWAG", "44444444"}});
    Add(A("nakl_plomb"), {{"HID", -1}, {"PARENTID", 0}, {"NAKL", note}, {"WAG", -1}, {"KONT", 0}});
    Add(A("nakl_vag_view"), {{"HID", -1}, {"NAKL", note}});
    A("nakl")->First();
    A("nakl")->Edit();
    A("nakl")->SetValue("SNAME", "Изменён");
    A("nakl")->Post();
    ASSERT_TRUE(A("nakl_vag_view")->SetFilter("NAKL=" + n));

    const qlonglong before = Rows();
    // With the container table renamed, writing NAKL_KONT fails, after other tables may already
    // have been written.
    db()->Execute("RENAME TABLE NAKL_KONT TO NAKL_KONT_AWAY");
    const NoteSaveResult failed = Save();
    // The table gets its name back before any ASSERT can end the test early, so later tests still
    // find it.
    db()->Execute("RENAME TABLE NAKL_KONT_AWAY TO NAKL_KONT");
    ASSERT_EQ(failed.status, NoteSaveResult::Failed);
    EXPECT_EQ(SaveMessage(failed), "Документ сохранить не удалось.");
    // Nothing the failed save wrote remains: the row total, the deleted wagon, the new wagon and
    // the changed sender are all as before.
    EXPECT_EQ(Rows(), before);
    EXPECT_EQ(Count("NAKL_VAG WHERE HID=" + QString::number(gone)), 1) << "the deletion is rolled back";
    EXPECT_EQ(Count("NAKL_VAG WHERE NWAG='44444444'"), 0);
    EXPECT_EQ(Count("NAKL WHERE SNAME='Изменён'"), 0);
    // The datasets are as before the save.
    EXPECT_EQ(Key(vag->DeletedRows(), 0), gone);
    // After the first wagon's deletion, the remaining saved wagon is row 0 and the new one is row
    // 1, still at -1.
    EXPECT_EQ(Key(vag, 1), -1);
    EXPECT_EQ(Key(A("nakl_plomb"), 1, "WAG"), -1);
    EXPECT_EQ(A("nakl_vag_view")->Filter(), "NAKL=" + n);
    // Under the note's filter the view shows two rows: the second wagon's row, rewritten to the
    // note's key by the first save, and the new row.
    EXPECT_EQ(A("nakl_vag_view")->RecordCount(), 2);
    ASSERT_TRUE(A("nakl_vag_view")->SetFilter(QString()));
    EXPECT_EQ(Key(A("nakl_vag_view"), 1), -1);
    EXPECT_EQ(A("nakl")->FieldByName("SNAME")->AsString(), "Изменён");
    // The failed save leaves no dataset of this name registered under the prefix.
    EXPECT_TRUE(db()->FindAlias(P + "table_nakl_kont") == nullptr);

    // With the table back, the same datasets save fully: the deletion, the new wagon and the
    // seal's link to it.
    const NoteSaveResult r = Save();
    ASSERT_EQ(r.status, NoteSaveResult::Saved) << r.error.toStdString();
    EXPECT_EQ(Count("NAKL_VAG WHERE HID=" + QString::number(gone)), 0);
    const qlonglong added = Scalar("SELECT HID FROM NAKL_VAG WHERE NWAG='44444444' AND NAKL=" + n);
    ASSERT_GT(added, 0);
    EXPECT_EQ(Count(QStringLiteral("NAKL_PLOMB WHERE WAG=%1 AND NAKL=%2").arg(added).arg(note)), 1);
    EXPECT_EQ(Count("NAKL WHERE SNAME='Изменён' AND HID=" + n), 1);
}

// An import saves its notes inside a transaction of its own: a note that fails takes back only its
// own rows, and a note that succeeds leaves the caller's transaction open.
TEST_F(NoteSaveTest, InsideTheCallersTransactionAFailedNoteTakesBackOnlyItsOwnRows) {
    const qlonglong before = Count("NAKL");
    // This outer transaction belongs to the caller; saves below run inside it.
    db()->StartTransaction();
    NewNote();
    ASSERT_EQ(Save().status, NoteSaveResult::Saved);
    // A successful save leaves the caller's transaction open.
    EXPECT_TRUE(db()->InTransaction());
    NewNote();
    WagonsAndSeal();
    A("nakl_kont")->First();
    A("nakl_kont")->Edit();
    // A 300-character value for PRIN makes the container insert fail; the failure must report both
    // the table and the column.
    A("nakl_kont")->SetValue("PRIN", QString(300, QChar('X')));
    A("nakl_kont")->Post();
    const NoteSaveResult failed = Save();
    EXPECT_EQ(failed.status, NoteSaveResult::Failed);
    EXPECT_EQ(failed.table, "NAKL_KONT") << "the failure names its table";
    EXPECT_EQ(failed.column, "PRIN") << failed.error.toStdString();
    // Only the first note remains: the failed note's rows are gone and the first note's rows are
    // untouched.
    EXPECT_EQ(Count("NAKL"), before + 1);
    // The count is unchanged after the commit, so the first note really stays in the caller's
    // transaction.
    db()->Commit();
    EXPECT_EQ(Count("NAKL"), before + 1);
}

TEST(NoteSaveMessages, TheColumnADatabaseMessageNames) {
    // The column name can appear in single quotes, or as the last part of a backquoted dotted
    // name. A message naming no column gives an empty text.
    const std::pair<const char*, const char*> cases[] = {
        {"Data too long for column 'PRIN' at row 1", "PRIN"},
        {"Incorrect decimal value: 'x' for column `qm`.`NAKL_GRUZ`.`MNET` at row 1", "MNET"},
        {"Column 'NAKL' cannot be null", "NAKL"},
        {"Lost connection to server during query", ""},
    };
    for (const auto& [message, column] : cases)
        EXPECT_EQ(ColumnNamedIn(QString::fromUtf8(message)), QString::fromUtf8(column)) << message;
}

TEST_F(NoteSaveTest, ANoteDeletedElsewhereIsNotWrittenAgain) {
    NewNote();
    WagonsAndSeal();
    ASSERT_EQ(Save().status, NoteSaveResult::Saved);
    const QString n = QString::number(Key(A("nakl"), 0));
    // Removes the saved note and its items directly, as another user might.
    for (const char* t : {"NAKL_VAG", "NAKL_KONT", "NAKL_PLOMB", "NAKL_PRN_PARAM"})
        db()->Execute(QStringLiteral("DELETE FROM %1 WHERE NAKL=%2").arg(QLatin1String(t), n));
    db()->Execute("DELETE FROM NAKL WHERE HID=" + n);
    // Adds a wagon with a temporary key to the note that no longer exists.
    Add(A("nakl_vag"), {{"HID", -1}, {"PARENTID", 0}, {"NAKL", n.toLongLong()}, {"NWAG", "55555555"}});
    const qlonglong before = Rows();
    const NoteSaveResult r = Save();
    EXPECT_EQ(r.status, NoteSaveResult::NoteDeleted);
    EXPECT_EQ(SaveMessage(r), "Документ был удален, обновите список документов на форме.");
    // A note that no longer exists makes the save write nothing at all. The new wagon keeps its
    // temporary key -1 as row 2, after the two saved wagons.
    EXPECT_EQ(Rows(), before);
    EXPECT_EQ(Key(A("nakl_vag"), 2), -1);
}

TEST_F(NoteSaveTest, TheSavedListRowIsTheRowTheListWouldShow) {
    // The list shows notes from today on, so the note saved here falls inside it.
    ListRange range;
    range.from = QDate::currentDate();
    ASSERT_TRUE(RefreshDocumentList(db(), range));
    NewNote();
    WagonsAndSeal();
    DBAlias* nakl = A("nakl");
    nakl->First();
    nakl->Edit();
    for (const auto& [c, v] : Values{{"SMGS", "777"},
                                     {"SCODE", "10"},
                                     {"SNAME", "Отправитель"},
                                     {"STATIONOC", "123"},
                                     {"STATIONON", "Брест"},
                                     {"ADMON", "БЧ"},
                                     {"RNAME", "Получатель"}})
        nakl->SetValue(QLatin1String(c), v);
    nakl->Post();
    // A further layer carries the date of its note, as every layer does.
    Add(nakl, {{"HID", -2},
               {"PARENTID", -1},
               {"LANGID", "DEU"},
               {"SMGSDAT", At(nakl, 0, "SMGSDAT")},
               {"SNAME", "Absender"},
               {"STATIONON", "Brest"}});
    // The cargo line's codes are GNGC and ETSNGC, and each layer has its own name. The list row
    // joins them as "2701 (161) Уголь Kohle".
    Add(A("nakl_gruz"),
        {{"HID", -1}, {"PARENTID", 0}, {"NAKL", -1}, {"GNGC", "2701"}, {"ETSNGC", "161"}, {"GNGN", "Уголь"}});
    Add(A("nakl_gruz"), {{"HID", -2}, {"PARENTID", -1}, {"NAKL", -2}, {"GNGN", "Kohle"}});
    // The list hears of the save from the note, as the main window does.
    DBAlias* list = db()->FindAlias("smgs_list");
    NoteDatasets note(db(), P);
    qlonglong told = 0;
    // The handler receives the note and its new key, and patches the list's row for that note in
    // place.
    note.SetSavedHandler([&](const NoteDatasets& n, qlonglong hid) {
        told = hid;
        UpdateNoteListRow(list, n.Db(), n.Prefix());
    });
    const NoteSaveResult r = SaveNote(note);
    note.Forget(); // the fixture frees the note's datasets
    ASSERT_EQ(r.status, NoteSaveResult::Saved) << r.error.toStdString();
    EXPECT_EQ(told, r.hid);
    ASSERT_TRUE(list->Locate("HID", r.hid));
    QStringList saved;
    for (int c = 0; c < list->FieldCount(); ++c)
        saved << list->FieldByIndex(c)->AsString();
    EXPECT_EQ(list->FieldByName("GRUZ")->AsString(), "2701 (161) Уголь Kohle");
    // Each layer's LANGID appears, one per line, main layer first.
    EXPECT_EQ(list->FieldByName("LANGID")->AsString(), "RUS\nDEU");
    db()->CloseAlias("smgs_list");
    // A fresh list built from the database must match the patched row column for column.
    list = RefreshDocumentList(db(), range);
    ASSERT_TRUE(list && list->Locate("HID", r.hid));
    QStringList refreshed;
    for (int c = 0; c < list->FieldCount(); ++c)
        refreshed << list->FieldByIndex(c)->AsString();
    EXPECT_EQ(saved, refreshed);
}

TEST_F(NoteSaveTest, NewNotesCountFromMinusOneAndStartWithTheirMainRow) {
    // A counter of its own, so the numbers start at -1 regardless of other notes.
    NoteCounter c;
    const NoteLoadResult first = LoadNewNote(db(), c);
    const NoteLoadResult second = LoadNewNote(db(), c);
    ASSERT_EQ(first.status, NoteLoadResult::Done);
    EXPECT_EQ(first.prefix, "new-1_");
    // A second note from the same counter gets the next number, 0.
    EXPECT_EQ(second.prefix, "new0_");
    DBAlias* nakl = db()->FindAlias("new-1_nakl");
    ASSERT_EQ(nakl->RecordCount(), 1);
    EXPECT_EQ(Key(nakl, 0), -1);
    // A new main row carries its defaults: document kind 80 with its name, the tax-number label
    // and the RUS layer.
    EXPECT_EQ(At(nakl, 0, "DSPDOC").toInt(), 80);
    EXPECT_EQ(At(nakl, 0, "DSPDOCN").toString(), "СМГС");
    EXPECT_EQ(At(nakl, 0, "SUNPN").toString(), "ИНН");
    EXPECT_EQ(At(nakl, 0, "LANGID").toString(), "RUS");
    EXPECT_EQ(Key(db()->FindAlias("new-1_nakl_view"), 0), -1);
    for (const char* s : {"nakl_mar", "nakl_gruz", "nakl_vag", "nakl_kont", "nakl_plomb", "nakl_plat",
                          "nakl_doc", "nakl_pril_doc", "nakl_sbor", "nakl_prov", "nakl_perevoz", "nakl_prn"})
        EXPECT_TRUE(db()->FindAlias(QStringLiteral("new-1_") + s)) << s;
    // Frees only the datasets with this prefix; the second note's datasets stay registered.
    FreeNoteDatasets(db(), "new-1_");
    for (const QString& name : db()->AliasNames())
        EXPECT_FALSE(name.startsWith("new-1_")) << name.toStdString();
    EXPECT_TRUE(db()->FindAlias("new0_nakl"));
}

// A saved note with two layers, a wagon in each, a seal and a cargo line: the sample of the copies.
class NoteCopyTest : public NoteSaveTest {
protected:
    // EXPECT rather than ASSERT here, because the helper returns a key. The datasets are freed
    // afterwards, so each test loads the sample in its own way.
    qlonglong Sample() {
        NewNote();
        DBAlias* nakl = A("nakl");
        nakl->First();
        nakl->Edit();
        nakl->SetValue("SNAME", "Образец");
        nakl->SetValue("RNAME", "Получатель");
        nakl->SetValue("MNET", 500);
        nakl->Post();
        Add(nakl, {{"HID", -2}, {"PARENTID", -1}, {"LANGID", "DEU"}, {"SNAME", "Muster"}});
        Add(A("nakl_vag"), {{"HID", -1}, {"PARENTID", 0}, {"NAKL", -1}, {"NWAG", "66666666"}});
        // The DEU layer's wagon points by PARENTID -1 at the main wagon, which lets a copy be
        // checked for keeping the link.
        Add(A("nakl_vag"), {{"HID", -2}, {"PARENTID", -1}, {"NAKL", -2}, {"NWAG", "66666666"}});
        Add(A("nakl_plomb"), {{"HID", -1}, {"PARENTID", 0}, {"NAKL", -1}, {"WAG", -1}, {"KONT", 0}});
        Add(A("nakl_gruz"), {{"HID", -1}, {"PARENTID", 0}, {"NAKL", -1}, {"GNGC", "1"}});
        const NoteSaveResult r = Save();
        EXPECT_EQ(r.status, NoteSaveResult::Saved);
        FreeNoteDatasets(db(), P);
        return r.hid;
    }
};

TEST_F(NoteCopyTest, ViewAndEditLoadEveryLayerAndAnOpenNoteIsRefused) {
    const qlonglong note = Sample();
    // Loading for edit uses the prefix "edit<key>_" and loads every layer and its items.
    const NoteLoadResult edit = LoadNoteForEdit(db(), note);
    ASSERT_EQ(edit.status, NoteLoadResult::Done) << edit.error.toStdString();
    EXPECT_EQ(edit.prefix, QStringLiteral("edit%1_").arg(note));
    EXPECT_EQ(db()->FindAlias(edit.prefix + "nakl")->RecordCount(), 2);
    EXPECT_EQ(db()->FindAlias(edit.prefix + "nakl_vag")->RecordCount(), 2);
    EXPECT_EQ(Key(db()->FindAlias(edit.prefix + "nakl_view"), 0), note);
    const NoteLoadResult again = LoadNoteForEdit(db(), note);
    // A second edit load finds the prefix already taken and refuses with the dataset layer's own
    // message.
    EXPECT_EQ(again.status, NoteLoadResult::AlreadyOpen);
    EXPECT_TRUE(again.error.contains("имя алиаса уже используется"));
    // A view load of the same note is still allowed while it is open for edit.
    EXPECT_EQ(LoadNoteForView(db(), note).status, NoteLoadResult::Done);
    const int registered = db()->AliasNames().size();
    const NoteLoadResult missing = LoadNoteForEdit(db(), 999999999);
    EXPECT_EQ(missing.status, NoteLoadResult::Failed);
    EXPECT_EQ(missing.error, "Документ был удален, обновите список документов на форме.");
    // A missing note leaves no datasets behind.
    EXPECT_EQ(db()->AliasNames().size(), registered);
}

TEST_F(NoteCopyTest, CopyKeepsTheChosenColumnsLayersAndItemsUnderTemporaryKeys) {
    const qlonglong note = Sample();
    const qlonglong rowsBefore = Rows();
    // Groups join with commas: plain names become columns to copy, and "::" entries become markers
    // that choose the item tables and layers to copy.
    const CopyChoice choice = MakeCopyChoice({"SNAME,SCODE", "LINKTYPE,::VAG", "::PLOMB", "::LANGS"});
    EXPECT_EQ(choice.columns, QStringList({"SNAME", "SCODE", "LINKTYPE"}));
    EXPECT_EQ(choice.markers, QStringList({"::VAG", "::PLOMB", "::LANGS"}));
    NoteCounter c;
    const NoteLoadResult r = LoadNoteCopy(db(), note, choice, c);
    ASSERT_EQ(r.status, NoteLoadResult::Done) << r.error.toStdString();
    // A copy takes its number from the counter like a new note, advancing it from -1 to 0.
    EXPECT_EQ(r.prefix, "copy-1_");
    EXPECT_EQ(c.Current(), 0);
    P = r.prefix;
    DBAlias* nakl = A("nakl");
    ASSERT_EQ(nakl->RecordCount(), 2);
    // The copy's main row has the negated sample key, e.g. -57 for sample 57. Its layer points at
    // that key.
    EXPECT_EQ(Key(nakl, 0), -note);
    EXPECT_EQ(Key(nakl, 0, "PARENTID"), 0);
    EXPECT_EQ(Key(nakl, 1, "PARENTID"), -note);
    EXPECT_EQ(At(nakl, 0, "SNAME").toString(), "Образец");
    EXPECT_EQ(At(nakl, 1, "SNAME").toString(), "Muster");
    // Columns not chosen come out empty or zero, while defaults such as DSPDOC still apply.
    EXPECT_TRUE(At(nakl, 0, "RNAME").toString().isEmpty());
    EXPECT_EQ(At(nakl, 0, "MNET").toInt(), 0);
    EXPECT_EQ(At(nakl, 0, "DSPDOC").toInt(), 80);
    EXPECT_EQ(A("nakl_vag")->RecordCount(), 2);
    EXPECT_LT(Key(A("nakl_vag"), 0), 0);
    // Copied items get negative keys, and links between them move to the new keys: the layer
    // wagon's PARENTID and the seal's WAG both equal the main wagon's new key.
    EXPECT_EQ(Key(A("nakl_vag"), 1, "PARENTID"), Key(A("nakl_vag"), 0));
    EXPECT_EQ(Key(A("nakl_plomb"), 0, "WAG"), Key(A("nakl_vag"), 0));
    // Cargo lines were not chosen, so none are copied.
    EXPECT_EQ(A("nakl_gruz")->RecordCount(), 0);
    EXPECT_EQ(Key(A("nakl_view"), 0), -1);
    // No working datasets from loading the sample remain registered.
    EXPECT_FALSE(db()->FindAlias("base-1_nakl"));

    // Saved, the copy is a note of its own and the sample is untouched.
    ASSERT_TRUE(BuildViewDatasets(db(), P));
    const NoteSaveResult saved = Save();
    ASSERT_EQ(saved.status, NoteSaveResult::Saved) << saved.error.toStdString();
    EXPECT_NE(saved.hid, note);
    // The copy adds two NAKL rows, two wagons and one seal; the sample keeps its own wagon and
    // cargo line.
    EXPECT_EQ(Rows(), rowsBefore + 2 + 2 + 1);
    const QString copy = QString::number(saved.hid), sample = QString::number(note);
    EXPECT_EQ(Count("NAKL_VAG WHERE NAKL=" + sample), 1);
    EXPECT_EQ(Count("NAKL_GRUZ WHERE NAKL=" + sample), 1);
    EXPECT_EQ(Count("NAKL WHERE PARENTID=" + copy), 1);
    EXPECT_EQ(Scalar("SELECT PLOMB.WAG = VAG.HID FROM NAKL_PLOMB PLOMB, NAKL_VAG VAG WHERE PLOMB.NAKL=" +
                     copy + " AND VAG.NAKL=" + copy),
              1);
}

TEST_F(NoteCopyTest, CopyWithNothingChosenIsOneEmptyLayer) {
    // An empty choice gives one main row with only its defaults, including today's date, and no
    // items.
    const qlonglong note = Sample();
    NoteCounter c;
    const NoteLoadResult r = LoadNoteCopy(db(), note, MakeCopyChoice({}), c);
    ASSERT_EQ(r.status, NoteLoadResult::Done) << r.error.toStdString();
    P = r.prefix;
    ASSERT_EQ(A("nakl")->RecordCount(), 1);
    EXPECT_TRUE(At(A("nakl"), 0, "SNAME").toString().isEmpty());
    EXPECT_EQ(At(A("nakl"), 0, "DSPDOCN").toString(), "СМГС");
    EXPECT_EQ(At(A("nakl"), 0, "SMGSDAT").toDateTime().date(), QDate::currentDate());
    for (const char* s : {"nakl_vag", "nakl_plomb", "nakl_gruz"})
        EXPECT_EQ(A(s)->RecordCount(), 0) << s;
    // A column name that is not a plain name never reaches the statement.
    const NoteLoadResult bad = LoadNoteCopy(db(), note, MakeCopyChoice({"SNAME FROM NAKL; --"}), c);
    EXPECT_EQ(bad.status, NoteLoadResult::Failed);
}

TEST(CopyChoice, GroupsAreTickedByTheirWholeListInTheSavedChoice) {
    struct Case {
        QString fields, saved;
        bool ticked;
    } cases[] = {
        {"SNAME,SCODE", "SNAME,SCODE,::VAG", true},
        {"::VAG", "SNAME,SCODE,::VAG", true},
        {"SNAME", "SNAME,SCODE", true},
        {"SCODE,SNAME", "SNAME,SCODE", false},
        {"::VAG", "", false},
        {"", "SNAME", false},
        {"CODE", "SCODE", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CopyGroupTicked(c.fields, c.saved), c.ticked)
            << c.fields.toStdString() << " in " << c.saved.toStdString();
    // The text keeps every group as given, duplicates included. Columns and markers keep each name
    // once, in first-seen order.
    const CopyChoice choice = MakeCopyChoice({"A,B,::X", "B,::X,C"});
    EXPECT_EQ(choice.text, "A,B,::X,B,::X,C");
    EXPECT_EQ(choice.columns, QStringList({"A", "B", "C"}));
    EXPECT_EQ(choice.markers, QStringList({"::X"}));
}

TEST_F(NoteSaveTest, CopyGroupsComeFromTheDirectory) {
    QVector<CopyGroup> groups;
    QString error;
    // Groups are read from the directory table. The first group's name is checked, and no helper
    // dataset stays registered.
    ASSERT_TRUE(LoadCopyGroups(db(), &groups, &error)) << error.toStdString();
    ASSERT_FALSE(groups.isEmpty());
    EXPECT_EQ(groups.front().name, "Отправитель (графа 1)");
    EXPECT_FALSE(db()->FindAlias("copy_items"));
}

} // namespace
} // namespace qm::test
