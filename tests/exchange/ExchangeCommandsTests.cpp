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
    prompts.filesToOpen = QStringList{folder + "/n.xml", folder + "/m.xml"};
    ImportNotesCommand(nullptr, db);
    EXPECT_TRUE(prompts.warnings.isEmpty()) << prompts.warnings.join('\n').toStdString();
    EXPECT_EQ(db->ExecuteScalar("SELECT COUNT(*) FROM NAKL WHERE SMGS='555'").toLongLong(), 2);
    EXPECT_EQ(db->ExecuteScalar("SELECT COUNT(*) FROM NAKL WHERE SMGS='777'").toLongLong(), 2);

    // The note gone, a damaged file: each said under its command's caption, nothing written.
    ExportNoteCommand(nullptr, db, hid + 100);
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
}

} // namespace
} // namespace qm::test
