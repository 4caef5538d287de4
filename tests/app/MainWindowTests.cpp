// The main window and its list of notes, on a real embedded database in a fresh profile.
#include "AppPaths.h"
#include "AppSettings.h"
#include "DBStreamer.h"
#include "DataSourceModel.h"
#include "DocumentList.h"
#include "IniFile.h"
#include "SampleNotes.h"
#include "TDBGrid.h"
#include "TDatePicker.h"
#include "TFindNoteForm.h"
#include "TLanguageMenu.h"
#include "TMDLang.h"
#include "TMainForm.h"
#include "TSmgsEditForm.h"
#include "TSmgsPrintForm.h"
#include "TestPrompts.h"
#include "TestSupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace qm;

namespace {

QString Cell(DBAlias* list, const char* column) {
    return list->FieldByName(QLatin1String(column))->AsString();
}

qlonglong Insert(DBStreamer* db, const QString& table, const QVariantMap& values) {
    QStringList names, quoted;
    for (auto it = values.begin(); it != values.end(); ++it) {
        names << it.key();
        quoted << db->Quote(it.value());
    }
    db->Execute("INSERT INTO " + table + " (" + names.join(',') + ") VALUES (" + quoted.join(',') + ")");
    return db->LastInsertId();
}

qlonglong Count(DBStreamer* db, const QString& sql) {
    return db->ExecuteScalar(sql).toLongLong();
}

// Refreshes the list and waits while it is read on its own thread.
void Refresh(TMainForm& form) {
    form.RefreshClick();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form.ListLoading(); }, 60000));
}

// The prompts start each window afresh.
struct FreshPrompts {
    FreshPrompts() { test::TestPrompts::Get().Clear(); }
};

// A window over the program's database, emptied of notes; messages are collected, questions answered.
struct Window : FreshPrompts {
    TMainForm form;
    QStringList& messages = test::TestPrompts::Get().warnings;
    bool& answer = test::TestPrompts::Get().answer;
    Window() {
        for (const char* t : {"NAKL", "NAKL_VAG", "NAKL_KONT", "NAKL_GRUZ", "NAKL_MAR", "NAKL_PLOMB"})
            db()->Execute(QString("DELETE FROM %1").arg(t));
    }
    DBStreamer* db() { return form.Streamer(); }
    DBAlias* list() { return form.List(); }
    TDatePicker* picker(const char* name) { return form.findChild<TDatePicker*>(name); }
    QLineEdit* search() { return form.findChild<QLineEdit*>("Edit1"); }
    qlonglong Note(const QString& number, const QDateTime& when, const QString& lang = "RUS",
                   qlonglong parent = 0) {
        return Insert(db(), "NAKL",
                      {{"SMGS", number}, {"SMGSDAT", when}, {"LANGID", lang}, {"PARENTID", parent}});
    }
    void ShowAll() {
        picker("DT1")->SetChecked(false);
        picker("DT2")->SetChecked(false);
        Refresh(form);
    }
    std::vector<QString> Numbers() {
        std::vector<QString> out;
        for (list()->First(); !list()->Eof(); list()->Next())
            out.push_back(Cell(list(), "SMGS"));
        return out;
    }
};

QDateTime Now(int daysBack = 0) {
    return QDateTime(QDate::currentDate().addDays(-daysBack), QTime(10, 0));
}

} // namespace

TEST(MainWindow, FreshProfileOpensOnTheLastWeek) {
    Window w;
    EXPECT_TRUE(w.db()->Connected()) << w.db()->ErrorDetail().toStdString();
    EXPECT_TRUE(QDir(DatabaseFolder() + "/data").exists());
    const ListRange r = w.form.Range();
    EXPECT_TRUE(r.fromChecked);
    EXPECT_EQ(r.from, QDate::currentDate().addDays(-7));
    EXPECT_FALSE(r.toChecked);
    EXPECT_EQ(r.to, QDate::currentDate());
    EXPECT_EQ(w.form.findChild<TDBGrid*>("DBGrid1")->MaxLines(), 5);
}

TEST(MainWindow, RangeConditions) {
    ListRange r;
    r.from = QDate(2026, 12, 3);
    r.to = QDate(2026, 12, 13);
    const QString head =
        "SELECT HID, SMGSDAT, SMGS, TRAIN, STATUS, PARENTID, LANGID, STATIONOC, STATIONON, ADMON, "
        "STATIONNC, STATIONNN, ADMNN, SCODE, SNAME, RCODE, RNAME FROM NAKL";
    struct Case {
        bool from, to;
        const char* where; // of the note query
        const char* items; // S
        const char* cargo; // C
    };
    const std::vector<Case> cases = {
        {false, false, "", "SELECT HID FROM NAKL WHERE (PARENTID=0)", ""},
        {true, false, " WHERE (SMGSDAT>='2026-12-03 00:00:00')",
         "SELECT HID FROM NAKL WHERE (PARENTID=0) AND (SMGSDAT>='2026-12-03 00:00:00')",
         "SELECT HID FROM NAKL WHERE (SMGSDAT>='2026-12-03 00:00:00')"},
        {false, true, " WHERE (SMGSDAT<='2026-12-13 23:59:59')",
         "SELECT HID FROM NAKL WHERE (PARENTID=0) AND (SMGSDAT<='2026-12-13 23:59:59')",
         "SELECT HID FROM NAKL WHERE (SMGSDAT<='2026-12-13 23:59:59')"},
        {true, true, " WHERE (SMGSDAT>='2026-12-03 00:00:00') AND (SMGSDAT<='2026-12-13 23:59:59')",
         "SELECT HID FROM NAKL WHERE (PARENTID=0) AND (SMGSDAT>='2026-12-03 00:00:00') AND "
         "(SMGSDAT<='2026-12-13 "
         "23:59:59')",
         "SELECT HID FROM NAKL WHERE (SMGSDAT>='2026-12-03 00:00:00') AND (SMGSDAT<='2026-12-13 23:59:59')"},
    };
    for (const Case& c : cases) {
        r.fromChecked = c.from;
        r.toChecked = c.to;
        EXPECT_EQ(DocumentListQuery(r), head + c.where + " ORDER BY PARENTID,HID");
        EXPECT_EQ(ItemNotesQuery(r), c.items);
        EXPECT_EQ(CargoNotesCondition(r), c.cargo);
    }
    EXPECT_EQ(AddLine("", "RUS"), "RUS");
    EXPECT_EQ(AddLine("RUS", ""), "RUS\n");
    EXPECT_EQ(JoinParts({"130007", "", "БЧ"}), "130007 БЧ");
}

TEST(MainWindow, NoteFoldsItsLayersAndItems) {
    Window w;
    DBStreamer* db = w.db();
    const qlonglong main = Insert(db, "NAKL",
                                  {{"SMGS", "1001"},
                                   {"SMGSDAT", Now()},
                                   {"LANGID", "RUS"},
                                   {"PARENTID", 0},
                                   {"STATIONOC", "130007"},
                                   {"STATIONON", "Брест-Центральный"},
                                   {"ADMON", "БЧ"},
                                   {"SCODE", "12345678"},
                                   {"SNAME", "Стройгруз"}});
    const qlonglong eng = Insert(
        db, "NAKL", {{"SMGSDAT", Now()}, {"LANGID", "ENG"}, {"PARENTID", main}, {"SNAME", "Stroygruz"}});
    // Wagons come in the order of their order numbers, whatever order they were written in.
    Insert(db, "NAKL_VAG", {{"NAKL", main}, {"PARENTID", 0}, {"NWAG", "73910572"}, {"PRIORITY", 2}});
    Insert(db, "NAKL_VAG", {{"NAKL", main}, {"PARENTID", 0}, {"NWAG", "61234563"}, {"PRIORITY", 1}});
    Insert(db, "NAKL_VAG", {{"NAKL", main}, {"PARENTID", 0}, {"NWAG", ""}, {"PRIORITY", 3}});
    Insert(db, "NAKL_VAG", {{"NAKL", eng}, {"PARENTID", 1}, {"NWAG", "99999999"}, {"PRIORITY", 1}});
    Insert(db, "NAKL_KONT", {{"NAKL", main}, {"PARENTID", 0}, {"PRIN", "CSQU"}, {"NKON", "3054383"}});
    const qlonglong cargo = Insert(db, "NAKL_GRUZ",
                                   {{"NAKL", main},
                                    {"PARENTID", 0},
                                    {"GNGC", "44071100"},
                                    {"ETSNGC", "081005"},
                                    {"GNGN", "Пиломатериалы"}});
    Insert(db, "NAKL_GRUZ",
           {{"NAKL", eng}, {"PARENTID", cargo}, {"GNGC", "44071100"}, {"GNGN", "Sawn timber"}});
    Insert(db, "NAKL_GRUZ", {{"NAKL", main}, {"PARENTID", 0}, {"GNGC", "25140000"}, {"GNGN", "Сланец"}});

    Refresh(w.form);
    DBAlias* list = w.list();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->RecordCount(), 1); // one row per note, not per layer
    EXPECT_EQ(list->FieldByName("HID")->AsInteger(), main);
    EXPECT_EQ(Cell(list, "LANGID"), "RUS\nENG");
    EXPECT_EQ(Cell(list, "STATIONO"), "130007 Брест-Центральный БЧ\n"); // level with the languages
    EXPECT_EQ(Cell(list, "STATIONN"), "");                              // a line feed only goes after text
    EXPECT_EQ(Cell(list, "SNAME"), "12345678 Стройгруз\nStroygruz");
    EXPECT_EQ(Cell(list, "WAG"), "61234563\n73910572");
    EXPECT_EQ(Cell(list, "KONT"), "CSQU3054383");
    EXPECT_EQ(Cell(list, "GRUZ"), "44071100 (081005) Пиломатериалы Sawn timber\n25140000 Сланец");
}

TEST(MainWindow, RangeDecidesWhichNotesAreListed) {
    Window w;
    w.Note("old", Now(30));
    w.Note("week", Now(3));
    w.Note("today", Now(0));
    w.Note("future", Now(-5));
    Refresh(w.form);
    EXPECT_EQ(w.Numbers(), (std::vector<QString>{"week", "today", "future"}));
    w.ShowAll();
    EXPECT_EQ(w.Numbers(), (std::vector<QString>{"old", "week", "today", "future"}));
    w.picker("DT2")->SetChecked(true); // only "to": up to today
    Refresh(w.form);
    EXPECT_EQ(w.Numbers(), (std::vector<QString>{"old", "week", "today"}));
}

// A list read slice by slice: the window's loop keeps turning and shows the rows as they come, a
// column clicked meanwhile orders the whole list once it is read, and "Отмена" gives back the
// list shown before exactly as it was, with nothing of the abandoned read arriving later.
TEST(MainWindow, LongReadKeepsTheWindowWorkingAndCancelGivesBackTheList) {
    Window w;
    constexpr int kNotes = 3000;
    InsertSampleNotes(w.db(), kNotes, QDate::currentDate(), 30);
    w.form.SetListSlice(64);
    auto* model = w.form.findChild<TDBGrid*>("DBGrid1")->model();

    // The week's notes, standing on one in the middle.
    Refresh(w.form);
    DBAlias* before = w.list();
    const int shown = before->RecordCount();
    ASSERT_GT(shown, 100);
    ASSERT_LT(shown, kNotes);
    before->MoveTo(shown / 2);
    const qlonglong current = before->FieldByName("HID")->AsInteger();
    const QString cargo = Cell(before, "GRUZ");

    // Every note: the loop turns while the rows come in.
    int turns = 0, partial = 0;
    QTimer ticker;
    ticker.setInterval(0);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        ++turns;
        if (w.form.ListLoading() && model->rowCount() > 0 && model->rowCount() < kNotes) ++partial;
    });
    w.picker("DT1")->SetChecked(false);
    w.form.RefreshClick();
    ASSERT_TRUE(w.form.ListLoading());
    ticker.start();
    w.form.DBGrid1TitleClick(1, "SMGS"); // waits for the whole list
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.form.ListLoading(); }, 60000));
    ticker.stop();
    EXPECT_GT(turns, 10);
    EXPECT_GT(partial, 0) << "rows show as they come";
    EXPECT_EQ(w.list()->RecordCount(), kNotes);
    EXPECT_EQ(model->rowCount(), kNotes);
    EXPECT_EQ(w.list()->IndexName(), "SMGS");

    // The week again, then every note, given up after its first rows.
    w.picker("DT1")->SetChecked(true);
    Refresh(w.form);
    w.list()->Locate("HID", current);
    w.picker("DT1")->SetChecked(false);
    auto* bar = w.form.findChild<QProgressBar*>();
    auto* cancel = w.form.findChild<QPushButton*>("ListCancel");
    auto* progress = w.form.findChild<QWidget*>("ListProgress");
    ASSERT_TRUE(bar && cancel && progress);
    QMetaObject::Connection once = QObject::connect(bar, &QProgressBar::valueChanged, [&] {
        if (model->rowCount() == 0) return;
        QObject::disconnect(once);
        EXPECT_FALSE(progress->isHidden());
        cancel->click();
    });
    w.form.RefreshClick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.form.ListLoading(); }, 60000));
    QTest::qWait(300); // nothing of the read given up comes later
    ASSERT_NE(w.list(), nullptr);
    EXPECT_EQ(w.list()->RecordCount(), shown);
    EXPECT_EQ(model->rowCount(), shown);
    EXPECT_EQ(w.list()->FieldByName("HID")->AsInteger(), current);
    EXPECT_EQ(Cell(w.list(), "GRUZ"), cargo);
    EXPECT_EQ(w.list()->IndexName(), "SMGSDAT");
    EXPECT_TRUE(progress->isHidden());
}

TEST(MainWindow, SearchJumpsAndFilterHides) {
    Window w;
    const qlonglong a = w.Note("AB-1", Now(3));
    w.Note("CD-2", Now(2));
    const qlonglong c = w.Note("XAB-3", Now(1));
    Insert(w.db(), "NAKL", {{"SMGS", "O'Neil"}, {"SMGSDAT", Now(0)}, {"LANGID", "RUS"}, {"PARENTID", 0}});
    Refresh(w.form);
    DBAlias* list = w.list();
    auto hid = [&] { return list->FieldByName("HID")->AsInteger(); };

    w.search()->setText("ab"); // selects the first row that holds the text, in any column
    EXPECT_EQ(hid(), a);
    QTest::keyClick(w.search(), Qt::Key_Return); // the next one
    EXPECT_EQ(hid(), c);
    QTest::keyClick(w.search(), Qt::Key_Return); // none follows: the selection stays
    EXPECT_EQ(hid(), c);
    EXPECT_EQ(list->RecordCount(), 4);
    EXPECT_EQ(w.form.findChild<TDBGrid*>("DBGrid1")->Highlight(), "ab");

    w.form.findChild<QRadioButton*>("RadioButton2")->click();
    EXPECT_EQ(list->RecordCount(), 2);
    w.search()->setText("o'n"); // an apostrophe keeps the expression valid
    EXPECT_EQ(list->RecordCount(), 1);
    EXPECT_EQ(Cell(list, "SMGS"), "O'Neil");
    w.search()->setText("");
    EXPECT_EQ(list->RecordCount(), 4);
    w.search()->setText("zzz");
    EXPECT_EQ(list->RecordCount(), 0);
    w.form.findChild<QRadioButton*>("RadioButton1")->click(); // back to search: the filter goes
    EXPECT_EQ(list->RecordCount(), 4);
}

TEST(MainWindow, TitleClicksSortAndReverse) {
    Window w;
    w.Note("200", Now(3));
    w.Note("300", Now(2));
    w.Note("100", Now(2));
    Refresh(w.form);
    EXPECT_EQ(w.Numbers(), (std::vector<QString>{"200", "100", "300"})); // oldest first, ties by number
    w.form.DBGrid1TitleClick(1, "SMGS");
    EXPECT_EQ(w.Numbers(), (std::vector<QString>{"100", "200", "300"}));
    w.form.DBGrid1TitleClick(1, "SMGS");
    EXPECT_EQ(w.Numbers(), (std::vector<QString>{"300", "200", "100"}));
    w.form.DBGrid1TitleClick(0, "SMGSDAT");
    EXPECT_EQ(w.Numbers(), (std::vector<QString>{"200", "100", "300"}));
}

TEST(MainWindow, SettingsSurviveClosing) {
    {
        Window w;
        w.form.show();
        w.form.setGeometry(110, 120, 900, 610);
        w.picker("DT1")->SetDate(QDate::currentDate().addDays(-10));
        w.form.close();
    }
    IniFile ini;
    ASSERT_TRUE(ini.Load(SettingsFilePath()));
    EXPECT_EQ(ini.ReadInteger(ini::kView, ini::kInterval, -1), 10);
    EXPECT_EQ(ini.ReadInteger(ini::kGeneral, ini::kState, -1), 0);
    EXPECT_EQ(ini.ReadInteger(ini::kGeneral, ini::kWidth, -1), 900);
    EXPECT_EQ(ini.ReadInteger(ini::kTable, ini::ColumnWidthKey(0), -1), 125);
    {
        Window w;
        EXPECT_EQ(w.form.Range().from, QDate::currentDate().addDays(-10));
        w.form.show();
        w.form.showMaximized();
        w.form.close();
    }
    ASSERT_TRUE(ini.Load(SettingsFilePath()));
    EXPECT_EQ(ini.ReadInteger(ini::kGeneral, ini::kState, -1), 2);
    EXPECT_EQ(ini.ReadInteger(ini::kGeneral, ini::kX, -1), 110); // the last normal bounds stay
    EXPECT_EQ(ini.ReadInteger(ini::kGeneral, ini::kWidth, -1), 900);
}

TEST(MainWindow, DeletingANoteTakesEveryLayerAndItem) {
    Window w;
    DBStreamer* db = w.db();
    const qlonglong main = w.Note("del", Now(1));
    const qlonglong deu = w.Note("", Now(1), "DEU", main);
    const qlonglong keep = w.Note("keep", Now(1));
    for (qlonglong layer : {main, deu}) {
        Insert(db, "NAKL_VAG", {{"NAKL", layer}, {"NWAG", "61234563"}});
        Insert(db, "NAKL_GRUZ", {{"NAKL", layer}, {"GNGC", "44071100"}});
        Insert(db, "NAKL_PLOMB", {{"NAKL", layer}, {"NUM", "123"}});
    }
    Insert(db, "NAKL_VAG", {{"NAKL", keep}, {"NWAG", "73910572"}});
    Refresh(w.form);
    DBAlias* list = w.list();
    ASSERT_TRUE(list->Locate("HID", main));

    // A failure part way (a table the deletion needs has gone) deletes nothing.
    db->Execute("RENAME TABLE NAKL_PEREVOZ TO NAKL_PEREVOZ_AWAY");
    w.form.SmgsDeleteClick();
    db->Execute("RENAME TABLE NAKL_PEREVOZ_AWAY TO NAKL_PEREVOZ");
    EXPECT_EQ(w.messages.value(0), "Удаление документа невозможно. | Произошла ошибка при удалениии.");
    EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM NAKL"), 3);
    EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM NAKL_VAG"), 3);
    EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM NAKL_GRUZ"), 2);
    EXPECT_EQ(list->RecordCount(), 2);

    // "No" keeps it.
    w.answer = false;
    w.form.SmgsDeleteClick();
    EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM NAKL"), 3);

    w.answer = true;
    ASSERT_TRUE(list->Locate("HID", main));
    w.form.SmgsDeleteClick();
    EXPECT_EQ(w.messages.size(), 1);
    EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM NAKL"), 1);
    EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM NAKL_VAG"), 1);
    EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM NAKL_GRUZ") + Count(db, "SELECT COUNT(*) FROM NAKL_PLOMB"), 0);
    ASSERT_EQ(list->RecordCount(), 1);
    EXPECT_EQ(Cell(list, "SMGS"), "keep");
}

TEST(MainWindow, DeletingRefusesOpenAndVanishedNotes) {
    Window w;
    const qlonglong note = w.Note("open", Now(1));
    const qlonglong gone = w.Note("gone", Now(1));
    Refresh(w.form);
    DBAlias* list = w.list();

    // A note open for editing holds the edit name of its datasets.
    ASSERT_NE(w.db()->LoadQuery("SELECT * FROM NAKL WHERE HID=" + QString::number(note),
                                "edit" + QString::number(note) + "_nakl"),
              nullptr);
    ASSERT_TRUE(list->Locate("HID", note));
    w.form.SmgsDeleteClick();
    EXPECT_EQ(w.messages.value(0), "Удаление документа невозможно. | Документ открыт на изменение!");
    EXPECT_EQ(Count(w.db(), "SELECT COUNT(*) FROM NAKL"), 2);

    // A note deleted at another workstation is reported; the list stays as it was.
    w.db()->Execute("DELETE FROM NAKL WHERE HID=" + QString::number(gone));
    ASSERT_TRUE(list->Locate("HID", gone));
    w.form.SmgsDeleteClick();
    EXPECT_EQ(w.messages.value(1),
              "Удаление документа невозможно. | Документ был удален, обновите список документов на форме.");
    EXPECT_EQ(list->RecordCount(), 2);
}

// The program closing while an editor holds a changed note: the editor asks first; "Отмена" keeps
// both open, "Нет" closes the editor and then the program.
TEST(MainWindow, ClosingWithAChangedNoteOpenAsksFirst) {
    Window w;
    const qlonglong note = w.Note("open-me", Now(1));
    Refresh(w.form);
    ASSERT_TRUE(w.list()->Locate("HID", note));
    auto& prompts = test::TestPrompts::Get();
    bool keptOpen = false, closedAfter = false;
    prompts.onExec = [&](QDialog& d) {
        auto* editor = qobject_cast<TSmgsEditForm*>(&d);
        if (!editor) return int(QDialog::Rejected);
        DBAlias* nakl = editor->Alias("nakl");
        nakl->Edit();
        nakl->SetValue("SNAME", "Beta");
        nakl->Post();
        prompts.yesNoCancel = Prompts::Choice::Cancel;
        keptOpen = !w.form.close() && !editor->Closed;
        prompts.yesNoCancel = Prompts::Choice::No;
        closedAfter = w.form.close() && editor->Closed;
        return int(QDialog::Rejected);
    };
    w.form.SmgsEditClick();
    EXPECT_TRUE(keptOpen);
    EXPECT_TRUE(closedAfter);
    EXPECT_EQ(prompts.questions,
              (QStringList{"Сохранить изменения в документе?", "Сохранить изменения в документе?"}));
}

// The note commands open the editor on the note's working datasets under the prefix of the
// command; a note already open is refused, and a vanished one is reported.
TEST(MainWindow, NoteCommandsOpenTheEditor) {
    Window w;
    const qlonglong note = w.Note("open-me", Now(1));
    const qlonglong gone = w.Note("gone", Now(1));
    Refresh(w.form);
    auto& prompts = test::TestPrompts::Get();
    QStringList seen; // window class, its prefix and mode at the moment it is shown
    prompts.onExec = [&](QDialog& d) {
        if (auto* editor = qobject_cast<TSmgsEditForm*>(&d))
            seen << QString("%1 %2").arg(editor->AliasPrefix()).arg(int(editor->Mode()));
        else
            seen << d.metaObject()->className();
        return int(QDialog::Rejected);
    };

    w.form.SmgsNewClick();
    w.form.SmgsNewClick();
    ASSERT_TRUE(w.list()->Locate("HID", note));
    w.form.SmgsEditClick();
    w.form.SmgsViewClick();
    EXPECT_EQ(seen, (QStringList{"new-1_ 1", "new0_ 1", QString("edit%1_ 3").arg(note),
                                 QString("view%1_ 0").arg(note)}));
    EXPECT_TRUE(w.messages.isEmpty()) << w.messages.join('\n').toStdString();
    EXPECT_EQ(w.db()->FindAlias(QString("edit%1_nakl").arg(note)), nullptr) << "closing frees the datasets";

    // Another window holds the note: refused with the command's caption.
    ASSERT_NE(w.db()->LoadQuery("SELECT * FROM NAKL WHERE HID=0", QString("edit%1_nakl").arg(note)), nullptr);
    w.form.SmgsEditClick();
    EXPECT_EQ(w.messages.value(0), "Изменение документа невозможно. | Документ уже открыт!");
    w.db()->FreeAlias(w.db()->FindAlias(QString("edit%1_nakl").arg(note)));

    // A note deleted at another workstation.
    w.db()->Execute("DELETE FROM NAKL WHERE HID=" + QString::number(gone));
    ASSERT_TRUE(w.list()->Locate("HID", gone));
    w.form.SmgsViewClick();
    EXPECT_EQ(w.messages.value(1),
              "Открытие документа невозможно. | Документ был удален, обновите список документов на форме.");

    // Copy: the box choice comes first; left without "Ок" nothing opens.
    seen.clear();
    ASSERT_TRUE(w.list()->Locate("HID", note));
    w.form.SmgsCopyClick();
    EXPECT_EQ(seen, QStringList{"qm::TSmgsBaseForm"});
}

// "Печать документа" composes the list's note without the editor and opens the print dialog; the
// page shift typed there is kept in the settings and written when the window closes.
TEST(MainWindow, PrintCommandOpensThePrintDialogAndKeepsThePageShift) {
    {
        Window w;
        const qlonglong note = w.Note("print-me", Now(1));
        Refresh(w.form);
        ASSERT_TRUE(w.list()->Locate("HID", note));
        QStringList seen;
        test::TestPrompts::Get().onExec = [&](QDialog& d) {
            seen << d.metaObject()->className();
            if (auto* print = qobject_cast<TSmgsPrintForm*>(&d)) {
                EXPECT_NE(w.db()->FindAlias(QString("view%1_nakl_view").arg(note)), nullptr);
                print->ReportFolder = qEnvironmentVariable("QM_BIN_DIR") + "/Reports";
                print->findChild<QLineEdit*>("Edit1")->setText("1,5");
                print->findChild<QLineEdit*>("Edit2")->setText("-0.5");
                print->BitBtn3Click();
            }
            return int(QDialog::Rejected);
        };
        w.form.ToolButtonPrintClick();
        EXPECT_EQ(seen, (QStringList{"qm::TSmgsPrintForm", "QPrintPreviewDialog"}));
        EXPECT_TRUE(w.messages.isEmpty()) << w.messages.join('\n').toStdString();
        for (const QString& name : w.db()->AliasNames())
            EXPECT_FALSE(name.startsWith(QString("view%1_").arg(note))) << name.toStdString();
        EXPECT_DOUBLE_EQ(w.form.Settings().shiftX, 1.5);
        w.form.close();
    }
    AppSettings saved = AppSettings::Defaults();
    LoadAppSettings(saved, SettingsFilePath());
    EXPECT_DOUBLE_EQ(saved.shiftX, 1.5);
    EXPECT_DOUBLE_EQ(saved.shiftY, -0.5);
}

// A range whose start lies after its end shows why the list is empty.
TEST(MainWindow, InvertedRangeSaysWhyTheListIsEmpty) {
    Window w;
    w.Note("in-range", Now(1));
    auto* line = w.form.findChild<QLabel*>("StatusLine");
    ASSERT_TRUE(line);
    w.picker("DT1")->SetChecked(true);
    w.picker("DT2")->SetChecked(true);
    w.picker("DT1")->SetDate(QDate::currentDate());
    w.picker("DT2")->SetDate(QDate::currentDate().addDays(-3));
    Refresh(w.form);
    EXPECT_EQ(w.list()->RecordCount(), 0);
    EXPECT_FALSE(line->isHidden());
    EXPECT_TRUE(line->text().contains("позже")) << line->text().toStdString();
    w.picker("DT2")->SetChecked(false);
    Refresh(w.form);
    EXPECT_FALSE(line->text().contains("позже")) << "the list is empty for want of notes now";
}

// A database that cannot be used is never silence: the reason at start, a line above the list,
// and the commands that need the database off; "Обновить" says it again.
TEST(MainWindow, UnusableDatabaseIsSaidAndKeptVisible) {
    {
        Window first; // the program's own database exists and the settings file is written
        first.form.close();
    }
    // The embedded engine of this process already serves the program's folder: a second folder
    // cannot be opened, as when another program holds it.
    const QString elsewhere = test::FreshFolder("elsewhere-db");
    ASSERT_TRUE(WriteSetting(ini::kBase, ini::kPath, elsewhere, SettingsFilePath()));
    FreshPrompts fresh;
    TMainForm form;
    auto& warnings = test::TestPrompts::Get().warnings;
    ASSERT_EQ(warnings.size(), 1) << warnings.join('\n').toStdString();
    EXPECT_TRUE(warnings[0].startsWith("База данных недоступна | Ошибка соединения с БД."))
        << warnings[0].toStdString();
    auto* line = form.findChild<QLabel*>("StatusLine");
    EXPECT_FALSE(line->isHidden());
    for (const char* name :
         {"ToolButton3", "ToolButton5", "ToolButton6", "ToolButton7", "ToolButtonPrint", "ToolButton18"})
        EXPECT_FALSE(form.findChild<QToolButton*>(name)->isEnabled()) << name;
    EXPECT_TRUE(form.findChild<QToolButton*>("ToolButton1")->isEnabled()) << "refresh tries again";
    Refresh(form);
    EXPECT_EQ(warnings.size(), 2);
    EXPECT_TRUE(warnings.value(1).startsWith("Нет связи с базой данных | "))
        << warnings.value(1).toStdString();
    form.close();
    ASSERT_TRUE(WriteSetting(ini::kBase, ini::kPath, DatabaseFolder(), SettingsFilePath()));
}

// On a cluster location the status bar names the server in use (QM_TEST_CLUSTER; QM_CLUSTER_SHOT names a PNG
// of the window for a look).
TEST(MainWindow, TheStatusBarNamesTheServerInUse) {
    const QString cluster = qEnvironmentVariable("QM_TEST_CLUSTER");
    if (cluster.isEmpty()) GTEST_SKIP() << "no cluster given (QM_TEST_CLUSTER)";
    {
        Window first; // the settings file is written
        first.form.close();
    }
    ASSERT_TRUE(WriteSetting(ini::kBase, ini::kPath, cluster, SettingsFilePath()));
    {
        FreshPrompts fresh;
        TMainForm form;
        auto* server = form.findChild<QLabel*>("ServerInUse");
        ASSERT_TRUE(server);
        const QString first = cluster.mid(8).section(QLatin1Char(','), 0, 0).trimmed();
        EXPECT_EQ(server->text(), "Сервер БД: " + first);
        const QString shot = qEnvironmentVariable("QM_CLUSTER_SHOT");
        if (!shot.isEmpty()) {
            form.resize(1100, 600);
            form.show();
            QApplication::processEvents();
            EXPECT_TRUE(form.grab().save(shot));
        }
        form.close();
    }
    ASSERT_TRUE(WriteSetting(ini::kBase, ini::kPath, DatabaseFolder(), SettingsFilePath()));
}

// A settings file too large to read is said at start; the defaults apply.
TEST(MainWindow, UnreadableSettingsFileIsSaid) {
    const QString path = SettingsFilePath();
    QFile::remove(path);
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Вид]\nИнтервал=3\n");
        f.write(QByteArray(5 * 1024 * 1024, ';'));
    }
    FreshPrompts fresh;
    {
        TMainForm form;
        const QStringList& warnings = test::TestPrompts::Get().warnings;
        ASSERT_FALSE(warnings.isEmpty());
        EXPECT_TRUE(warnings[0].startsWith("Настройки | Файл настроек не прочитан"))
            << warnings[0].toStdString();
        EXPECT_EQ(form.Settings().intervalDays, 7);
    }
    QFile::remove(path);
    for (const QString& copy : QDir(QFileInfo(path).absolutePath()).entryList({"quillmark.ini.*.bak"}))
        QFile::remove(QFileInfo(path).absolutePath() + "/" + copy);
}

TEST(MainWindow, EnglishCoversEveryText) {
    Window w;
    const QString file = qEnvironmentVariable("QM_SOURCE_DIR") + "/resources/Languages/English.lng";
    ASSERT_TRUE(TMDLang::Load(file));
    TMDLang probe(&w.form);
    probe.Apply();
    QStringList missing;
    for (const QString& text : TMDLang::CollectTexts(&w.form)) {
        static const QRegularExpression cyrillic("[А-Яа-яЁё]");
        if (text.contains(cyrillic) && probe.Translate(text) == text) missing << text;
    }
    probe.Withdraw();
    EXPECT_TRUE(missing.isEmpty()) << missing.join(" | ").toStdString();
}

// A settings file naming a language whose file is missing: the window starts in Russian and says so.
TEST(MainWindow, MissingSavedLanguageIsReportedAtStart) {
    {
        IniFile ini;
        ini.Load(SettingsFilePath());
        ini.WriteString(ini::kGeneral, ini::kLanguage, "Deutsch");
        ASSERT_TRUE(ini.Save(SettingsFilePath()));
    }
    {
        Window w;
        EXPECT_EQ(w.messages, QStringList{"Изменение языка. | Выбранный язык не найден."});
        EXPECT_EQ(w.form.findChild<QRadioButton*>("RadioButton2")->text(), "Фильтр");
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), "&Да") << "Qt's own texts too";
    }
    IniFile ini;
    ini.Load(SettingsFilePath());
    ini.WriteString(ini::kGeneral, ini::kLanguage, kRussianLanguage);
    ASSERT_TRUE(ini.Save(SettingsFilePath()));
}

// After a delete the note that took the deleted one's place is current, so two deletes take two
// neighbouring notes.
TEST(MainWindow, TheNextNoteTakesTheDeletedOnesPlace) {
    Window w;
    for (int i = 1; i <= 4; ++i)
        w.Note(QString::number(i), Now(5 - i));
    w.form.show();
    Refresh(w.form);
    DBAlias* list = w.list();
    auto* grid = w.form.findChild<TDBGrid*>("DBGrid1");
    list->MoveTo(1);
    w.form.SmgsDeleteClick();
    EXPECT_EQ(Cell(list, "SMGS"), "3");
    EXPECT_EQ(grid->currentIndex().row(), 1);
    w.form.SmgsDeleteClick();
    EXPECT_EQ(w.Numbers(), (std::vector<QString>{"1", "4"}));
    list->Last();
    w.form.SmgsDeleteClick(); // the last one: the one before becomes current
    EXPECT_EQ(Cell(list, "SMGS"), "1");
    EXPECT_EQ(grid->currentIndex().row(), 0);
}

// "%" and "_" typed into the search line are letters in filter mode, as the highlighting takes them.
TEST(MainWindow, FilterTakesPercentAndUnderscoreAsTyped) {
    Window w;
    for (const char* number : {"10%", "100", "A_B", "AXB", "A\\B"})
        w.Note(number, Now(1));
    Refresh(w.form);
    w.form.findChild<QRadioButton*>("RadioButton2")->click();
    const struct {
        const char* typed;
        std::vector<QString> shown;
    } cases[] = {{"0%", {"10%"}}, {"%", {"10%"}}, {"_", {"A_B"}}, {"a_", {"A_B"}}, {"\\", {"A\\B"}}};
    for (const auto& c : cases) {
        w.search()->setText(c.typed);
        EXPECT_EQ(w.Numbers(), c.shown) << c.typed;
    }
}

// A tool button that cannot be used looks so: its picture greyed and faded.
TEST(MainWindow, DisabledToolButtonsLookDisabled) {
    Window w;
    auto* create = w.form.findChild<QToolButton*>("ToolButton3");
    create->setEnabled(false);
    const QImage normal = create->icon().pixmap(QSize(24, 24), QIcon::Normal).toImage();
    const QImage disabled = create->icon().pixmap(QSize(24, 24), QIcon::Disabled).toImage();
    ASSERT_FALSE(normal.isNull());
    qint64 alphaNormal = 0, alphaDisabled = 0;
    bool grey = true;
    for (int y = 0; y < disabled.height(); ++y)
        for (int x = 0; x < disabled.width(); ++x) {
            const QRgb d = disabled.pixel(x, y);
            alphaNormal += qAlpha(normal.pixel(x, y));
            alphaDisabled += qAlpha(d);
            grey = grey && (qAlpha(d) == 0 || (qRed(d) == qGreen(d) && qGreen(d) == qBlue(d)));
        }
    EXPECT_TRUE(grey);
    EXPECT_LT(alphaDisabled * 2, alphaNormal);
}

// A second start lands in BringToFront: a minimized window comes back as it was before, with the
// dialog open over it on top; a window already closing stays closed.
TEST(MainWindow, BringToFrontRestoresTheWindowAndItsDialog) {
    Window w;
    w.form.showMaximized();
    w.form.showMinimized();
    ASSERT_TRUE(w.form.isMinimized());
    w.form.BringToFront();
    EXPECT_FALSE(w.form.isMinimized());
    EXPECT_TRUE(w.form.isMaximized());
    EXPECT_TRUE(w.form.isVisible());

    bool dialogShown = false;
    QTimer::singleShot(0, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        dialog->showMinimized();
        w.form.BringToFront();
        dialogShown = dialog->isVisible() && !dialog->isMinimized();
        dialog->close();
    });
    QDialog over(&w.form);
    over.exec();
    EXPECT_TRUE(dialogShown);

    w.form.close();
    w.form.BringToFront();
    EXPECT_FALSE(w.form.isVisible());
}

// In English the narrow column of the note's languages widens to show its title whole.
TEST(MainWindow, ColumnTitlesShowWholeInEnglish) {
    Window w;
    auto* menu = w.form.findChild<TLanguageMenu*>();
    ASSERT_NE(menu, nullptr);
    menu->Build(kRussianLanguage, qEnvironmentVariable("QM_SOURCE_DIR") + "/resources/Languages");
    QAction* english = nullptr;
    for (QAction* a : menu->Menu()->actions())
        if (a->data().toString() == "English") english = a;
    ASSERT_NE(english, nullptr);
    menu->LanguageClick(english);
    auto* grid = w.form.findChild<TDBGrid*>("DBGrid1");
    QHeaderView* titles = grid->horizontalHeader();
    for (int c = 0; c < grid->model()->columnCount(); ++c) {
        const QString title = grid->model()->headerData(c, Qt::Horizontal).toString();
        EXPECT_GE(titles->sectionSize(c), titles->fontMetrics().horizontalAdvance(title))
            << qPrintable(title);
    }
    EXPECT_EQ(grid->model()->headerData(2, Qt::Horizontal).toString(), "Languages");
    for (QAction* a : menu->Menu()->actions())
        if (a->data().toString() == kRussianLanguage) menu->LanguageClick(a);
    EXPECT_EQ(grid->model()->headerData(2, Qt::Horizontal).toString(), "Языки");
}

// Every command of the tool bar is in the menu bar with its keys; the keys of the list act on the
// list only (Enter in the search line finds, Delete there deletes a letter).
TEST(MainWindow, MenuBarHoldsEveryCommandWithItsKeys) {
    Window w;
    auto* bar = w.form.findChild<QToolBar*>("ToolBar1");
    QStringList inMenus;
    for (QAction* menu : w.form.menuBar()->actions())
        for (QAction* a : menu->menu()->actions())
            if (!a->isSeparator()) inMenus << a->text() + "|" + a->shortcut().toString();
    QStringList onBar;
    for (QAction* a : bar->actions())
        if (!a->isSeparator()) {
            onBar << a->text() + "|" + a->shortcut().toString();
            auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(a));
            ASSERT_NE(button, nullptr);
            EXPECT_FALSE(button->icon().isNull()) << qPrintable(a->text());
            EXPECT_FALSE(button->toolTip().isEmpty());
        }
    EXPECT_EQ(onBar.size(), 14);
    for (const QString& command : onBar)
        EXPECT_TRUE(inMenus.contains(command)) << qPrintable(command);
    for (const char* keyed : {"Обновить|F5", "Создать|Ins", "Изменить|Enter", "Удалить|Del"})
        EXPECT_TRUE(inMenus.contains(QString::fromUtf8(keyed))) << keyed;

    const qlonglong note = w.Note("keys", Now(1));
    w.form.show();
    w.form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w.form));
    Refresh(w.form);
    ASSERT_TRUE(w.list()->Locate("HID", note));
    auto& prompts = test::TestPrompts::Get();
    QStringList opened;
    prompts.onExec = [&](QDialog& d) {
        if (auto* editor = qobject_cast<TSmgsEditForm*>(&d)) opened << QString::number(int(editor->Mode()));
        return int(QDialog::Rejected);
    };
    auto* grid = w.form.findChild<TDBGrid*>("DBGrid1");
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Return);
    QTest::keyClick(grid, Qt::Key_Insert);
    EXPECT_EQ(opened, (QStringList{QString::number(int(TSmgsEditForm::Edit)),
                                   QString::number(int(TSmgsEditForm::New))}));
    w.search()->setFocus();
    w.search()->setText("kez");
    QTest::keyClick(w.search(), Qt::Key_Delete);
    QTest::keyClick(w.search(), Qt::Key_Return);
    EXPECT_EQ(opened.size(), 2) << "Enter in the search line opens nothing";
    w.answer = false;
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Delete);
    EXPECT_EQ(prompts.questions, QStringList{"Подтверждаете удаление записи?"});
}

// The first start: an empty list says how to make the first note; a listed note takes the hint away.
TEST(MainWindow, EmptyListSaysHowToMakeTheFirstNote) {
    Window w;
    auto* line = w.form.findChild<QLabel*>("StatusLine");
    Refresh(w.form);
    EXPECT_FALSE(line->isHidden());
    EXPECT_TRUE(line->text().contains("«Создать»")) << line->text().toStdString();
    EXPECT_TRUE(line->text().contains("Insert"));
    w.Note("first", Now(1));
    Refresh(w.form);
    EXPECT_TRUE(line->isHidden());
}

// Text under the pictures while there is room, pictures alone in a narrow window.
TEST(MainWindow, ToolBarNamesItsButtonsWhereThereIsRoom) {
    Window w;
    auto* bar = w.form.findChild<QToolBar*>("ToolBar1");
    w.form.resize(1200, 700);
    w.form.show();
    EXPECT_EQ(bar->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    w.form.resize(400, 700);
    EXPECT_EQ(bar->toolButtonStyle(), Qt::ToolButtonIconOnly);
}

namespace {

// The search window as the main window shows it: `act` works in it while it is open.
void WithFindWindow(Window& w, const std::function<void(TFindNoteForm&)>& act,
                    QStringList* opened = nullptr) {
    test::TestPrompts::Get().onExec = [&](QDialog& d) {
        if (auto* find = qobject_cast<TFindNoteForm*>(&d)) {
            find->show();
            act(*find);
            return find->result();
        }
        if (auto* editor = qobject_cast<TSmgsEditForm*>(&d); editor && opened)
            *opened << QString("%1 %2").arg(editor->AliasPrefix()).arg(int(editor->Mode()));
        return int(QDialog::Rejected);
    };
    w.form.FindNoteClick();
}

} // namespace

// "Найти" finds a note of years ago by its wagon, whatever the list's range: Enter in the line
// searches, Enter on the found note opens it; "Показать в списке" moves the range to it.
TEST(MainWindow, FindsANoteOutsideTheRangeAndOpensOrShowsIt) {
    Window w;
    const QDateTime old(QDate(2021, 6, 15), QTime(9, 30));
    const qlonglong note = w.Note("old-one", old);
    Insert(w.db(), "NAKL_VAG", {{"NAKL", note}, {"PARENTID", 0}, {"NWAG", "61234563"}});
    w.Note("this-week", Now(1));
    w.search()->setText("this"); // a filter that would hide the old note
    w.form.findChild<QRadioButton*>("RadioButton2")->setChecked(true);
    Refresh(w.form);
    ASSERT_EQ(w.list()->RecordCount(), 1);

    QStringList opened;
    WithFindWindow(
        w,
        [&](TFindNoteForm& find) {
            auto* text = find.findChild<QLineEdit*>("FindText");
            text->setFocus();
            QTest::keyClicks(text, "6123456");
            QTest::keyClick(text, Qt::Key_Return);
            ASSERT_EQ(find.Found().size(), 1u);
            auto* table = find.findChild<QTableWidget*>("FoundNotes");
            EXPECT_EQ(table->item(0, 0)->text(), "15.06.2021 09:30");
            EXPECT_EQ(table->item(0, 1)->text(), "old-one");
            EXPECT_EQ(table->item(0, 2)->text(), "Вагон 61234563");
            EXPECT_EQ(find.focusWidget(), table);
            QTest::keyClick(table, Qt::Key_Return);
        },
        &opened);
    EXPECT_EQ(opened, QStringList{QString("edit%1_ %2").arg(note).arg(int(TSmgsEditForm::Edit))});

    WithFindWindow(w, [&](TFindNoteForm& find) {
        find.Find("old");
        ASSERT_EQ(find.Found().size(), 1u);
        find.findChild<QTableWidget*>("FoundNotes")->selectRow(0);
        find.findChild<QPushButton*>("ShowInListButton")->click();
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.form.ListLoading(); }, 60000));
    EXPECT_EQ(w.picker("DT1")->Date(), QDate(2021, 6, 15));
    EXPECT_TRUE(w.picker("DT2")->Checked());
    EXPECT_EQ(w.search()->text(), "");
    ASSERT_NE(w.list(), nullptr);
    EXPECT_EQ(w.list()->FieldByName("HID")->AsInteger(), note);

    // Nothing found is said in the window; "Закрыть" leaves the list as it is.
    WithFindWindow(w, [&](TFindNoteForm& find) {
        find.Find("99999999");
        EXPECT_TRUE(find.Found().empty());
        EXPECT_EQ(find.findChild<QLabel*>("FoundCount")->text(), "Документы не найдены.");
        EXPECT_FALSE(find.findChild<QPushButton*>("OpenButton")->isEnabled());
        find.reject();
    });
    EXPECT_EQ(w.list()->FieldByName("HID")->AsInteger(), note);
    EXPECT_TRUE(w.messages.isEmpty()) << w.messages.join('\n').toStdString();
}

// A picture of the search window over a few notes, for a look: QM_FIND_SHOT names the PNG file
// (run under xvfb-run with QT_QPA_PLATFORM=xcb); skipped without it.
TEST(MainWindow, FindWindowShot) {
    const QString file = qEnvironmentVariable("QM_FIND_SHOT");
    if (file.isEmpty()) GTEST_SKIP() << "QM_FIND_SHOT not set";
    Window w;
    const char* senders[] = {"ООО «Стройгруз»", "АО «Северный лес»", "ЗАО «Уральская сталь»"};
    for (int i = 0; i < 6; ++i) {
        const qlonglong note =
            Insert(w.db(), "NAKL",
                   {{"SMGS", QString::number(40410 + i)},
                    {"SMGSDAT", QDateTime(QDate(2024 + i / 2, 1 + i, 3 + i), QTime(9, 15))},
                    {"LANGID", "RUS"},
                    {"PARENTID", 0},
                    {"SNAME", QString::fromUtf8(senders[i % 3])},
                    {"STATIONON", "Брест-Центральный"},
                    {"STATIONNN", "Достык"}});
        Insert(w.db(), "NAKL_VAG",
               {{"NAKL", note}, {"PARENTID", 0}, {"NWAG", QString::number(61234500 + i)}});
        Insert(w.db(), "NAKL_KONT", {{"NAKL", note}, {"PARENTID", 0}, {"PRIN", "CSQU"}, {"NKON", "3054383"}});
    }
    w.form.show();
    WithFindWindow(w, [&](TFindNoteForm& find) {
        find.Find("6123450");
        find.findChild<QTableWidget*>("FoundNotes")->selectRow(1);
        QTest::qWait(200);
        EXPECT_TRUE(find.grab().save(file));
        find.Find("Строй");
        QTest::qWait(200);
        EXPECT_TRUE(find.grab().save(QString(file).replace(".png", "_sender.png")));
        find.reject();
    });
}
