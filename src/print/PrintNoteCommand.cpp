#include "PrintNoteCommand.h"

#include "ComposeBoxes.h"
#include "DBAlias.h"
#include "DBError.h"
#include "DBStreamer.h"
#include "NoteDatasets.h"
#include "NoteLoad.h"
#include "NoteSave.h"
#include "NoteTexts.h"
#include "PrintNote.h"
#include "Prompts.h"
#include "TMDLang.h"
#include "TSmgsPrintForm.h"
#include "ViewDatasets.h"

namespace qm {

bool ComposeForPrint(DBStreamer* db, const QString& prefix, ComposedForPrint* result, QString* error) {
    if (!BuildViewDatasets(db, prefix)) {
        *error = TranslateText(QStringLiteral("Не удалось подготовить документ к печати."));
        return false;
    }
    ComposeContext context;
    context.streamer = db;
    context.prefix = prefix;
    NotePrint print;
    try {
        QString reason;
        if (!ComposeBoxes(context, QString(), &reason)) {
            *error = reason.isEmpty() ? TranslateText(QStringLiteral("Не удалось составить графы документа."))
                                      : reason;
            return false;
        }
        context.layerCount = context.Layers();
        if (!PrepareNotePrint(context, &print, &reason)) {
            *error = TranslateText(reason);
            return false;
        }
    } catch (const DBError& e) {
        *error = e.Message();
        return false;
    }
    result->excludedPages = print.excludedPages;
    result->losses = print.LossTexts(TranslateText);
    return true;
}

bool SavePrintParameters(DBStreamer* db, const QString& prefix, qlonglong hid, QString* error) {
    DBAlias* prn = db->FindAlias(prefix + QStringLiteral("nakl_prn"));
    if (!prn) return true;
    prn->SetValueAll(QStringLiteral("NAKL"), hid);
    const QString alias = prefix + QStringLiteral("nakl_prn_write");
    QString reason;
    bool written = false;
    try {
        DBTransaction transaction(db);
        if (DBAlias* table = OpenWriteTable(db, QStringLiteral("NAKL_PRN_PARAM"), alias, prn)) {
            written = WriteBack(table, prn, &reason);
            db->FreeAlias(table);
        } else {
            reason = db->LastError();
        }
        if (written) transaction.Commit();
    } catch (const DBError& e) {
        reason = e.Message();
        written = false;
    }
    if (!written)
        *error = TranslateText(QStringLiteral("Параметры печати граф сохранить не удалось.")) +
                 QLatin1Char('\n') + reason;
    return written;
}

void PrintNoteCommand(QWidget* owner, DBStreamer* db, qlonglong hid) {
    const QString caption = QStringLiteral("Печать документа невозможна.");
    if (!db || !db->Connected()) {
        Prompts::Warn(owner, QStringLiteral("Нет соединения с БД."), caption);
        return;
    }
    const NoteLoadResult loaded = LoadNoteForView(db, hid);
    if (loaded.status != NoteLoadResult::Done) {
        const QString text =
            loaded.status == NoteLoadResult::AlreadyOpen ? note_text::AlreadyOpen : loaded.error;
        if (!text.isEmpty()) Prompts::Warn(owner, text, caption);
        return;
    }
    const NoteDatasets note(db, loaded.prefix);
    ComposedForPrint composed;
    QString error;
    if (!ComposeForPrint(db, loaded.prefix, &composed, &error)) {
        Prompts::Warn(owner, error, caption);
    } else {
        if (!composed.losses.isEmpty())
            Prompts::Warn(owner, composed.losses.join(QLatin1Char('\n')),
                          QStringLiteral("Не всё поместилось на бланке"));
        TSmgsPrintForm dialog(owner, CopyMarkObjects(), composed.excludedPages, QStringLiteral("smgs"),
                              {QStringLiteral("nakl_doplist"), QStringLiteral("nakl_vedgruz"),
                               QStringLiteral("nakl_vedkont"), QStringLiteral("nakl_vedvag"),
                               QStringLiteral("nakl_view")},
                              loaded.prefix, db);
        Prompts::Exec(dialog);
        if (!dialog.KeptParts().isEmpty() && !SavePrintParameters(db, loaded.prefix, hid, &error))
            Prompts::Warn(owner, error, QStringLiteral("Параметры печати."));
    }
}

} // namespace qm
