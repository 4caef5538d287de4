#include "ExchangeCommands.h"

#include "ExchangeExport.h"
#include "ExchangeImport.h"
#include "Prompts.h"

#include <QDir>
#include <QStringList>

namespace qm {

void ExportNoteCommand(QWidget* owner, DBStreamer* db, qlonglong hid) {
    const QString file =
        Prompts::SaveFile(owner, QStringLiteral("Экспорт документа в файл"), QStringLiteral("XML (*.xml)"),
                          QDir::current().filePath("smgs.xml"));
    if (file.isEmpty()) return;
    const ExportResult r = ExportNote(db, hid, file);
    if (r.status != ExportResult::Done)
        Prompts::Warn(owner, r.error, ExportFailedCaption());
    else if (!r.warnings.isEmpty())
        Prompts::Warn(owner, r.warnings.join(QLatin1Char('\n')), QStringLiteral("Экспорт документа в файл"));
}

void ImportNotesCommand(QWidget* owner, DBStreamer* db) {
    const QStringList files = Prompts::OpenFiles(owner, QStringLiteral("Импорт документа из файла"),
                                                 QStringLiteral("Все файлы (*)"));
    if (files.isEmpty()) return;
    const ImportResult r = ImportFiles(db, files);
    if (!r.ok)
        Prompts::Warn(owner, r.error, ImportFailedCaption());
    else if (!r.warnings.isEmpty())
        Prompts::Warn(owner, r.warnings.join(QLatin1Char('\n')), QStringLiteral("Импорт документа из файла"));
}

} // namespace qm
