#include "ExchangeCommands.h"

#include "ExchangeExport.h"
#include "ExchangeImport.h"
#include "Prompts.h"

#include <QCoreApplication>
#include <QDir>
#include <QProgressDialog>
#include <QStringList>
#include <algorithm>

namespace qm {

void ExportNoteCommand(QWidget* owner, DBStreamer* db, qlonglong hid) {
    // The note deleted elsewhere is told before the clerk chooses a file for it.
    QString name;
    const ExportResult found = NoteFileName(db, hid, &name);
    if (found.status != ExportResult::Done) {
        Prompts::Warn(owner, found.error, ExportFailedCaption());
        return;
    }
    const QString file = Prompts::SaveFile(owner, QStringLiteral("Экспорт документа в файл"),
                                           QStringLiteral("XML (*.xml)"), QDir::current().filePath(name));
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
    // A note already in the database is named, and the clerk says whether to write it again.
    const RepeatQuestion question = [owner](const RepeatedNote& note) {
        switch (Prompts::Choose(owner, RepeatedNoteText(note), QStringLiteral("Импорт документа из файла"),
                                {QStringLiteral("Импортировать ещё раз"), QStringLiteral("Пропустить"),
                                 QStringLiteral("Отмена")})) {
        case 0:
            return RepeatChoice::Again;
        case 1:
            return RepeatChoice::Skip;
        default:
            return RepeatChoice::Cancel;
        }
    };
    // A large import shows how far it has come, keeps the window drawn and can be stopped; stopped,
    // nothing of it is written.
    QProgressDialog shown(QStringLiteral("Импорт документов…"), QStringLiteral("Отмена"), 0, 100, owner);
    shown.setWindowTitle(QStringLiteral("Импорт документа из файла"));
    shown.setWindowModality(Qt::ApplicationModal);
    shown.setMinimumDuration(500);
    shown.setAutoClose(false);
    shown.setAutoReset(false);
    const ImportProgress progress = [&shown](qint64 done, qint64 total) {
        shown.setMaximum(int(std::min<qint64>(total, 1 << 30)));
        shown.setValue(int(std::min<qint64>(done, 1 << 30)));
        QCoreApplication::processEvents();
        return !shown.wasCanceled();
    };
    const ImportResult r = ImportFiles(db, files, question, progress);
    shown.close();
    if (r.cancelled) return;
    if (!r.ok)
        Prompts::Warn(owner, r.error, ImportFailedCaption());
    else if (!r.warnings.isEmpty())
        Prompts::Warn(owner, r.warnings.join(QLatin1Char('\n')), QStringLiteral("Импорт документа из файла"));
}

} // namespace qm
