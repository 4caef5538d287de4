// Saving the note from the editor: the writing itself, the clerk's words when it fails, and the
// question on closing an editor whose note changed since it was opened or last saved.
#include "DBControls.h"
#include "DBError.h"
#include "DBStreamer.h"
#include "EditorPanels.h"
#include "NoteLoad.h"
#include "NoteSave.h"
#include "Prompts.h"
#include "TDBGrid.h"
#include "TMDLang.h"
#include "TSmgsEditForm.h"
#include "ViewDatasets.h"

#include <QAction>
#include <QRegularExpression>
#include <algorithm>
#include <cstdlib>

namespace qm {

// Saving writes every working dataset of the note in one go; the boxes' view rows follow the new
// keys meanwhile without repainting, and the layer shown stays the one checked. When another
// workstation changed or deleted what this clerk changed, the clerk chooses: write over it, open the
// note again from the database, or go on editing.
bool TSmgsEditForm::SaveClick() {
    FocusActivePage();
    CommitBoundControls(this); // a field still being typed in is saved too
    if (mode_ == View) return false;
    CheckEditMarkBeforeSave();
    NoteSaveResult result = WriteNote(false);
    if (result.status == NoteSaveResult::Conflict) {
        switch (Prompts::Choose(
            this, ConflictText(result), QStringLiteral("Сохранение."),
            {QStringLiteral("Перезаписать"), QStringLiteral("Открыть заново"), QStringLiteral("Отмена")})) {
        case 0:
            result = WriteNote(true);
            break;
        case 1:
            reopen_ = NoteKey();
            FormClose();
            reject();
            return false;
        default:
            return false;
        }
    }
    if (result.status != NoteSaveResult::Saved) {
        Prompts::Warn(this, SaveFailureText(result), QStringLiteral("Сохранение."));
        return false;
    }
    savedState_ = WorkingState(db_, prefix_);
    MarkNewNoteAsEdited(result.hid);
    Prompts::Inform(this, SaveMessage(result), QStringLiteral("Сохранение."));
    return true;
}

// The note edited here is marked so on the server; a new note is marked from its first save on, so
// that another workstation opening it meanwhile is told.
void TSmgsEditForm::MarkNewNoteAsEdited(qlonglong hid) {
    if ((mode_ != New && mode_ != Copy) || note_->MarkedNote() > 0 || hid <= 0) return;
    NoteLoadResult refusal;
    if (TakeEditMark(db_, hid, &refusal)) note_->HoldEditMark(hid);
}

// A connection that was lost and opened again has lost the note's mark: it is taken again, and when
// another workstation opened the note meanwhile the clerk is told before saving (the save itself
// then shows what was changed there).
void TSmgsEditForm::CheckEditMarkBeforeSave() {
    const qlonglong hid = mode_ == Edit ? NoteKey() : note_->MarkedNote();
    if (hid <= 0) return;
    try {
        QString holder;
        switch (CheckEditMark(db_, hid, &holder)) {
        case EditMarkState::Held:
            return;
        case EditMarkState::Free: {
            NoteLoadResult refusal;
            TakeEditMark(db_, hid, &refusal);
            return;
        }
        case EditMarkState::Elsewhere:
            Prompts::Warn(this,
                          QStringLiteral("Связь с сервером прерывалась, и за это время документ открыли для "
                                         "изменения на другом рабочем месте (%1). При сохранении будет "
                                         "показано, что изменено там.")
                              .arg(holder),
                          QStringLiteral("Сохранение."));
            return;
        }
    } catch (const DBError&) {
        // The save that follows meets the same fault and tells it.
    }
}

NoteSaveResult TSmgsEditForm::WriteNote(bool overwrite) {
    QList<DBAlias*> views;
    for (const QString& suffix : QStringList{QStringLiteral("nakl_view")} + ItemViewSuffixes())
        if (DBAlias* v = Alias(suffix)) views << v;
    for (DBAlias* v : views)
        v->BeginUpdate();
    SaveNoteOptions options;
    options.overwrite = overwrite;
    const NoteSaveResult result = SaveNote(*note_, options);
    SelectLangClick(CheckedLayer());
    for (DBAlias* v : views)
        v->EndUpdate();
    if (listGrid_) listGrid_->viewport()->update();
    return result;
}

// The question of a save that met changes made elsewhere: what was met, where, and what each answer
// gives up.
QString TSmgsEditForm::ConflictText(const NoteSaveResult& result) const {
    QStringList lines;
    for (const NoteConflict& c : result.conflicts) {
        QString place = SavePlace(c.table, c.column);
        if (place.isEmpty()) place = Tr(QStringLiteral("Документ"));
        const QString line = place + QStringLiteral(" — ") +
                             Tr(c.deleted ? QStringLiteral("удалено на другом рабочем месте")
                                          : QStringLiteral("изменено на другом рабочем месте"));
        if (!lines.contains(line)) lines << line;
    }
    return Tr(SaveMessage(result)) + '\n' + lines.join('\n') + QStringLiteral("\n\n") +
           Tr(QStringLiteral("«Перезаписать»: сохранить ваши изменения; изменения другого рабочего места в "
                             "названных графах будут потеряны.")) +
           '\n' +
           Tr(QStringLiteral("«Открыть заново»: открыть документ из базы данных; ваши изменения будут "
                             "потеряны.")) +
           '\n' + Tr(QStringLiteral("«Отмена»: продолжить редактирование."));
}

// The key of the note's main row; 0 for a note never saved.
qlonglong TSmgsEditForm::NoteKey() const {
    DBAlias* nakl = Alias(QStringLiteral("nakl"));
    if (!nakl) return 0;
    const int hid = nakl->FieldIndex(QStringLiteral("HID")),
              parent = nakl->FieldIndex(QStringLiteral("PARENTID"));
    for (int r = 0; hid >= 0 && parent >= 0 && r < nakl->RecordCount(); ++r)
        if (nakl->ValueAt(r, parent).toLongLong() == 0)
            return std::max<qlonglong>(0, nakl->ValueAt(r, hid).toLongLong());
    return 0;
}

// "Документ сохранить не удалось." and, on the next line, where and why: the box and field (or the
// item list and column) the database refused, and the database's own words.
QString TSmgsEditForm::SaveFailureText(const NoteSaveResult& result) const {
    const QString text = Tr(SaveMessage(result));
    if (result.status != NoteSaveResult::Failed || result.error.isEmpty()) return text;
    const QString place = SavePlace(result.table, result.column);
    return text + '\n' + (place.isEmpty() ? QString() : place + QStringLiteral(": ")) + result.error;
}

QString TSmgsEditForm::SavePlace(const QString& table, const QString& column) const {
    QStringList parts;
    const QString field = column.isEmpty() ? QString() : Tr(QStringLiteral("поле")) + ' ' + column;
    if (table == QLatin1String("NAKL")) {
        for (const PanelDesign& panel : EditorPanels())
            for (const ControlDesign& c : panel.controls) {
                if (c.field != column || column.isEmpty() || c.kind == ControlKind::Grid) continue;
                const int box = std::abs(panel.boxes.value(0));
                if (box > 0) parts << Tr(QStringLiteral("Графа")) + ' ' + QString::number(box);
                // "1 Отправитель": the box is named already.
                const QString label =
                    QString(c.label).remove(QRegularExpression(QStringLiteral("^\\d+\\s*")));
                parts << (label.isEmpty() ? field : QStringLiteral("«%1»").arg(Tr(c.label)));
                return parts.join(QStringLiteral(", "));
            }
    } else if (table == QLatin1String("NAKL_PRN_PARAM")) {
        parts << Tr(QStringLiteral("Параметры печати граф"));
    } else {
        const QString list = ItemListPlace(table);
        parts << (list.isEmpty() ? table : list);
    }
    if (!field.isEmpty()) parts << field;
    parts.removeAll(QString());
    return parts.join(QStringLiteral(", "));
}

// The note differs from what was opened or last saved (what is being typed counts too).
bool TSmgsEditForm::NoteChanged() {
    if (mode_ == View || !db_ || Closed) return false;
    FocusActivePage();
    CommitBoundControls(this);
    return WorkingState(db_, prefix_) != savedState_;
}

void TSmgsEditForm::RememberSavedState() {
    if (mode_ != View && db_) savedState_ = WorkingState(db_, prefix_);
}

// Closing a changed note asks first: "Да" saves and closes only when the save succeeded, "Нет"
// closes without saving, "Отмена" stays in the editor.
bool TSmgsEditForm::FormCloseQuery() {
    if (!NoteChanged()) return true;
    switch (Prompts::AskYesNoCancel(this, QStringLiteral("Сохранить изменения в документе?"),
                                    QStringLiteral("Сохранение."))) {
    case Prompts::Choice::Yes:
        return SaveClick();
    case Prompts::Choice::No:
        return true;
    case Prompts::Choice::Cancel:
        break;
    }
    return false;
}

} // namespace qm
