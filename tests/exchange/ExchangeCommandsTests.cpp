// The list's export and import commands: the file asked for, the note written and read, the failure
// shown under its caption.
#include "DBStreamer.h"
#include "ExchangeCommands.h"
#include "TestDatabase.h"
#include "TestPrompts.h"
#include "TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

namespace qm::test {
namespace {

TEST(ExchangeCommands, ExportAndImportThroughThePrompts) {
    DBStreamer* db = EmbeddedDb();
    ASSERT_TRUE(db && db->Connected());
    db->Execute("INSERT INTO NAKL (PARENTID, LANGID, SMGS) VALUES (0, 'RUS', '555')");
    const qlonglong hid = db->LastInsertId();
    const QString folder = FreshFolder("exchange-commands");
    TestPrompts& prompts = TestPrompts::Get();
    prompts.Clear();

    prompts.fileToSave = folder + "/n.xml";
    ExportNoteCommand(nullptr, db, hid);
    EXPECT_TRUE(prompts.warnings.isEmpty()) << prompts.warnings.join('\n').toStdString();
    ASSERT_TRUE(QFile::exists(folder + "/n.xml"));

    // Several files in one command: a note from each.
    db->Execute("INSERT INTO NAKL (PARENTID, LANGID, SMGS) VALUES (0, 'RUS', '777')");
    prompts.fileToSave = folder + "/m.xml";
    ExportNoteCommand(nullptr, db, db->LastInsertId());
    // Both notes are in the database already: the clerk is asked about each and writes them again.
    prompts.filesToOpen = QStringList{folder + "/n.xml", folder + "/m.xml"};
    prompts.choice = 0; // "Импортировать ещё раз"
    ImportNotesCommand(nullptr, db);
    EXPECT_TRUE(prompts.warnings.isEmpty()) << prompts.warnings.join('\n').toStdString();
    ASSERT_EQ(prompts.choices.size(), 2);
    EXPECT_EQ(prompts.choices[0], "Импорт документа из файла | Документ № 555 (файл «" + folder +
                                      "/n.xml») уже есть в базе данных.");
    EXPECT_EQ(prompts.choiceButtons[0], "Импортировать ещё раз|Пропустить|Отмена");
    EXPECT_EQ(db->ExecuteScalar("SELECT COUNT(*) FROM NAKL WHERE SMGS='555'").toLongLong(), 2);
    EXPECT_EQ(db->ExecuteScalar("SELECT COUNT(*) FROM NAKL WHERE SMGS='777'").toLongLong(), 2);

    // The note gone, a damaged file: each said under its command's caption, nothing written; the
    // gone note is told before a file is asked for.
    prompts.savesProposed.clear();
    ExportNoteCommand(nullptr, db, hid + 100);
    EXPECT_TRUE(prompts.savesProposed.isEmpty());
    ASSERT_EQ(prompts.warnings.size(), 1);
    EXPECT_TRUE(prompts.warnings[0].startsWith("Экспорт документа невозможен. | Документ был удален"))
        << prompts.warnings[0].toStdString();
    QFile damaged(folder + "/bad.xml");
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("<doc><table name=\"NAKL\"><data><HID>1</HID>");
    damaged.close();
    // A good file beside a damaged one: the damaged one named, neither written.
    prompts.filesToOpen = QStringList{folder + "/n.xml", damaged.fileName()};
    ImportNotesCommand(nullptr, db);
    ASSERT_EQ(prompts.warnings.size(), 2);
    EXPECT_TRUE(prompts.warnings[1].startsWith("Импорт документа невозможен. | Файл «" + damaged.fileName()))
        << prompts.warnings[1].toStdString();
    EXPECT_EQ(db->ExecuteScalar("SELECT COUNT(*) FROM NAKL").toLongLong(), 4);
    // Cancelled dialogs do nothing.
    prompts.fileToSave.clear();
    prompts.filesToOpen.clear();
    ExportNoteCommand(nullptr, db, hid);
    ImportNotesCommand(nullptr, db);
    EXPECT_EQ(prompts.warnings.size(), 2);
    EXPECT_EQ(db->ExecuteScalar("SELECT COUNT(*) FROM NAKL").toLongLong(), 4);

    // A text with a character no file may hold: the file is written without it, and the clerk told.
    db->Execute("INSERT INTO NAKL (PARENTID, LANGID, SMGS, SNAME) VALUES (0, 'RUS', '888', CONCAT('a', "
                "CHAR(11), 'b'))");
    prompts.fileToSave = folder + "/v.xml";
    ExportNoteCommand(nullptr, db, db->LastInsertId());
    ASSERT_EQ(prompts.warnings.size(), 3);
    EXPECT_EQ(prompts.warnings[2],
              "Экспорт документа в файл | Документ № 888, таблица NAKL, поле SNAME: не записаны "
              "знаки, недопустимые в файле обмена: U+000B.");
}

// Importing a file a second time is noticed: the note is named and the clerk skips it, cancels
// the import or writes it again.
TEST(ExchangeCommands, ANoteImportedTwiceIsNoticed) {
    DBStreamer* db = EmbeddedDb();
    ASSERT_TRUE(db && db->Connected());
    db->Execute("INSERT INTO NAKL (PARENTID, LANGID, SMGS, SMGSDAT, SNAME) VALUES "
                "(0, 'RUS', '4711', '2026-12-01 10:00:00', 'ООО Альфа')");
    const QString folder = FreshFolder("exchange-twice");
    TestPrompts& prompts = TestPrompts::Get();
    prompts.Clear();
    prompts.fileToSave = folder + "/a.xml";
    ExportNoteCommand(nullptr, db, db->LastInsertId());
    db->Execute("INSERT INTO NAKL (PARENTID, LANGID, SMGS) VALUES (0, 'RUS', '4712')");
    prompts.fileToSave = folder + "/b.xml";
    ExportNoteCommand(nullptr, db, db->LastInsertId());
    db->Execute("DELETE FROM NAKL WHERE SMGS='4712'");
    // The file proposed is named after the note's number and date.
    ASSERT_EQ(prompts.savesProposed.size(), 2);
    EXPECT_TRUE(prompts.savesProposed[0].endsWith("/SMGS_4711_2026-12-01.xml"))
        << prompts.savesProposed[0].toStdString();
    EXPECT_TRUE(prompts.savesProposed[1].endsWith("/SMGS_4712.xml"))
        << prompts.savesProposed[1].toStdString();
    auto count = [&] {
        return db->ExecuteScalar("SELECT COUNT(*) FROM NAKL WHERE SMGS='4711'").toLongLong();
    };

    const struct {
        int answer; // the button: 0 "Импортировать ещё раз", 1 "Пропустить", 2 "Отмена"
        qlonglong notes;    // of 4711 afterwards
        bool otherImported; // the note of the second file
    } cases[] = {{2, 1, false}, {1, 1, true}, {0, 2, true}};
    for (const auto& c : cases) {
        db->Execute("DELETE FROM NAKL WHERE SMGS='4712'");
        prompts.Clear();
        prompts.filesToOpen = QStringList{folder + "/a.xml", folder + "/b.xml"};
        prompts.choice = c.answer;
        ImportNotesCommand(nullptr, db);
        EXPECT_TRUE(prompts.warnings.isEmpty()) << prompts.warnings.join('\n').toStdString();
        ASSERT_EQ(prompts.choices.size(), 1);
        EXPECT_EQ(prompts.choices[0],
                  "Импорт документа из файла | Документ № 4711 от 01.12.2026 (отправитель "
                  "«ООО Альфа», файл «" +
                      folder + "/a.xml») уже есть в базе данных.");
        EXPECT_EQ(count(), c.notes);
        EXPECT_EQ(db->ExecuteScalar("SELECT COUNT(*) FROM NAKL WHERE SMGS='4712'").toLongLong(),
                  c.otherImported ? 1 : 0);
    }

    // Two versions of one note in one import (exported before and after a change): the second is asked
    // about too.
    db->Execute("INSERT INTO NAKL (PARENTID, LANGID, SMGS, SNAME) VALUES (0, 'RUS', '4713', 'Бета')");
    const qlonglong third = db->LastInsertId();
    prompts.fileToSave = folder + "/c.xml";
    ExportNoteCommand(nullptr, db, third);
    db->Execute(QStringLiteral("UPDATE NAKL SET PLACES=3 WHERE HID=%1").arg(third));
    prompts.fileToSave = folder + "/d.xml";
    ExportNoteCommand(nullptr, db, third);
    db->Execute(QStringLiteral("DELETE FROM NAKL WHERE HID=%1").arg(third));
    prompts.Clear();
    prompts.filesToOpen = QStringList{folder + "/c.xml", folder + "/d.xml"};
    prompts.choice = 1; // "Пропустить"
    ImportNotesCommand(nullptr, db);
    ASSERT_EQ(prompts.choices.size(), 1);
    EXPECT_EQ(prompts.choices[0], "Импорт документа из файла | Документ № 4713 (отправитель «Бета», файл «" +
                                      folder + "/d.xml») уже есть в файле «" + folder +
                                      "/c.xml» этого импорта.");
    EXPECT_EQ(db->ExecuteScalar("SELECT COUNT(*) FROM NAKL WHERE SMGS='4713'").toLongLong(), 1);
    EXPECT_EQ(
        db->ExecuteScalar("SELECT COUNT(*) FROM NAKL WHERE SMGS='4713' AND PLACES IS NULL").toLongLong(), 1);
}

} // namespace
} // namespace qm::test
