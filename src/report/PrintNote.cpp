#include "PrintNote.h"

#include "BoxTexts.h"
#include "ComposeBoxes.h"
#include "ComposeContext.h"
#include "CutBoxes.h"
#include "DBAlias.h"
#include "DBError.h"
#include "DBField.h"
#include "DBStreamer.h"
#include "FormGeometry.h"
#include "NoteDatasets.h"
#include "NoteLoad.h"
#include "NoteTexts.h"
#include "PrintItems.h"
#include "Statements.h"
#include "ViewDatasets.h"

namespace qm {

namespace {

bool isCopyMark(const QString& name) {
    return name.endsWith(QLatin1String("_DOP1"), Qt::CaseInsensitive) ||
           name.endsWith(QLatin1String("_DOP2"), Qt::CaseInsensitive);
}

// The attachments: the report page, the report dataset and the editor's dataset of each.
struct Attachment {
    const char* page;
    const char* dataset;
    const char* suffix;
    bool AttachmentPages::*shown;
};
const Attachment kAttachments[] = {
    {"smgs07vag", "frxDatasetVag", "nakl_vedvag", &AttachmentPages::wagonStatement},
    {"smgs07kont", "frxDatasetKont", "nakl_vedkont", &AttachmentPages::containerStatement},
    {"smgs07gruz", "frxDatasetGruz", "nakl_vedgruz", &AttachmentPages::cargoList},
    {"smgs07dop", "frxDatasetDop", "nakl_doplist", &AttachmentPages::additionalSheet}};

} // namespace

namespace {

// Masses and capacities print as the boxes show them ("24000.000" prints "24000").
bool isNumber(const FieldDef& def) {
    return def.cls == FieldClass::Decimal || def.cls == FieldClass::Float;
}

} // namespace

ReportRow PrintRow(DBAlias* alias) {
    ReportRow row;
    if (!alias || alias->RecordCount() == 0) return row;
    if (alias->CurrentRow() < 0) alias->First();
    for (int i = 0; i < alias->FieldCount(); ++i) {
        const FieldDef& def = alias->Fields()[size_t(i)];
        row.insert(def.name, isNumber(def) ? ValueText(alias->FieldByIndex(i)->Value(), def.cls)
                                           : alias->FieldByIndex(i)->AsString());
    }
    return row;
}

ReportRows PrintRows(DBAlias* alias) {
    ReportRows rows;
    if (!alias) return rows;
    rows.reserve(alias->RecordCount());
    const int current = alias->CurrentRow();
    for (int r = 0; r < alias->RecordCount(); ++r) {
        if (r == current) {
            rows << PrintRow(alias);
            continue;
        }
        ReportRow row;
        for (int c = 0; c < alias->FieldCount(); ++c) {
            const FieldDef& def = alias->Fields()[size_t(c)];
            row.insert(def.name, isNumber(def) ? ValueText(alias->ValueAt(r, c), def.cls)
                                               : DisplayText(alias->ValueAt(r, c)));
        }
        rows << row;
    }
    return rows;
}

QString StatementPageNames() {
    QStringList names;
    for (const Attachment& a : kAttachments)
        names << QLatin1String(a.page);
    return names.join(QLatin1Char(','));
}

QString CopyMarkObjects() {
    QStringList names;
    for (int sheet = 1; sheet <= 6; ++sheet)
        for (int mark = 1; mark <= 2; ++mark)
            names << QStringLiteral("SMGS0") + QString::number(sheet) + QStringLiteral("01_DOP") +
                         QString::number(mark);
    return names.join(QLatin1Char(','));
}

bool PrepareNotePrint(ComposeContext& context, NotePrint* print, QString* error) {
    DBAlias* view = context.Alias(QStringLiteral("nakl_view"));
    if (view && view->RecordCount() > 0) {
        // The statements are composed again before every print, as the editor does before its dialog.
        const int layers = context.Layers();
        ComposeWagonStatement(context, layers);
        ComposeContainerStatement(context, layers);
    }
    // An attachment whose dataset the composition did not make has no rows and is left out.
    if (!view || view->RecordCount() == 0) {
        if (error) *error = QStringLiteral("Документ не подготовлен к печати: его графы не составлены.");
        return false;
    }

    QStringList excluded;
    print->data = ReportData();
    for (const Attachment& a : kAttachments) {
        if (!(context.pages.*a.shown)) excluded << QLatin1String(a.page);
        print->data.datasets.insert(QLatin1String(a.dataset),
                                    PrintRows(context.Alias(QLatin1String(a.suffix))));
    }
    print->excludedPages = excluded.join(QLatin1Char(','));
    print->copyMarks = CopyMarkObjects();
    view->First();
    print->data.view = PrintRow(view);
    print->printParameters = PrintRows(context.Alias(QStringLiteral("nakl_prn")));
    print->losses.clear();
    for (const CompositionLoss& l : context.losses.All())
        print->losses << l.Message();
    return true;
}

QStringList NotePrint::LossTexts(const TextTranslation& translate) const {
    QStringList texts;
    for (const NumberedMessage& m : losses)
        texts << m.Shown(translate);
    return texts;
}

void MarkPrintTree(PrintTree& tree, const PrintChoice& choice, const QString& excludedPages,
                   const QString& copyMarks) {
    if (choice.useTemplate)
        tree.applyTemplate(choice.templateItems, excludedPages);
    else if (!choice.items.isEmpty())
        tree.markNamed(choice.items.join(QLatin1Char(',')), copyMarks);
    else
        tree.markInitially(excludedPages, copyMarks);
}

Report PrepareReport(const PrintTree& tree, const QString& excludedPages, const QString& copyMarks,
                     const PrintParameterRows& printParameters, double shiftRightCm, double shiftDownCm) {
    Report report = Report::Smgs();
    if (tree.items().isEmpty()) {
        // Without print items nothing is marked off: the note prints whole, but an attachment it does
        // not need would print empty and every sheet as an additional copy, so those stay out.
        report.hideAll(excludedPages);
        report.hideAll(copyMarks);
    } else {
        tree.hideUnmarked(report);
        // A copy mark prints only when a marked item names it: on a database whose print items do
        // not list the copy marks yet, the sheets do not all print as additional copies.
        const QString marked = QLatin1Char(',') + tree.markedItems() + QLatin1Char(',');
        for (const QString& mark : copyMarks.split(QLatin1Char(','), Qt::SkipEmptyParts))
            if (!marked.contains(QLatin1Char(',') + mark + QLatin1Char(','), Qt::CaseInsensitive))
                report.hide(mark);
    }
    for (const auto& row : printParameters)
        report.applyPrintParameters(row);
    report.shiftPages(shiftRightCm, shiftDownCm);
    return report;
}

Report PrepareReport(const PrintChoice& choice, const PrintParameterRows& printParameters,
                     const PrintTree* tree) {
    if (tree)
        return PrepareReport(*tree, QString(), QString(), printParameters, choice.shiftRightCm,
                             choice.shiftDownCm);
    Report report = Report::Smgs();
    QStringList chosen;
    for (const QString& item : choice.items)
        for (const QString& name : item.split(QLatin1Char(',')))
            if (!name.trimmed().isEmpty()) chosen << name.trimmed();
    bool pageNamed = false;
    for (const QString& name : chosen)
        if (report.page(name)) pageNamed = true;
    for (const ReportPage& page : report.pages()) {
        const bool named = chosen.contains(page.name, Qt::CaseInsensitive);
        if ((pageNamed || !page.statement.isEmpty()) && !named) report.hide(page.name);
        for (const ReportObject& o : page.objects)
            if (isCopyMark(o.name) && !chosen.contains(o.name, Qt::CaseInsensitive)) report.hide(o.name);
    }
    for (const auto& row : printParameters)
        report.applyPrintParameters(row);
    report.shiftPages(choice.shiftRightCm, choice.shiftDownCm);
    return report;
}

bool FindNoteByNumber(DBStreamer* db, const QString& number, qlonglong* hid, QString* error) {
    const QString alias = QStringLiteral("print_find_note");
    DBAlias* found = db->LoadQuery(
        QStringLiteral("SELECT HID FROM NAKL WHERE (PARENTID=0 OR PARENTID IS NULL) AND (SMGS=%1)")
            .arg(db->Quote(number.trimmed())),
        alias);
    if (!found) {
        if (error) *error = db->LastError();
        return false;
    }
    const int count = found->RecordCount();
    if (count == 1) {
        found->First();
        *hid = found->FieldByName(QStringLiteral("HID"))->AsString().toLongLong();
    }
    db->FreeAlias(found);
    if (count == 0) {
        if (error) *error = QStringLiteral("Документ с номером %1 не найден.").arg(number.trimmed());
        return false;
    }
    if (count > 1) {
        if (error)
            *error = QStringLiteral("Документов с номером %1 несколько (%2); укажите ключ документа.")
                         .arg(number.trimmed())
                         .arg(count);
        return false;
    }
    return true;
}

bool PrintNoteToPdf(DBStreamer* db, qlonglong hid, const PrintChoice& choice, const QString& pdfPath,
                    QString* error, QStringList* losses) {
    QString local;
    QString& reason = error ? *error : local;
    if (!db || !db->Connected()) {
        reason = QStringLiteral("Нет соединения с БД.");
        return false;
    }
    const NoteLoadResult loaded = LoadNoteForView(db, hid);
    if (loaded.status == NoteLoadResult::AlreadyOpen) {
        reason = note_text::AlreadyOpen;
        return false;
    }
    if (loaded.status != NoteLoadResult::Done) {
        reason = loaded.error;
        return false;
    }
    const NoteDatasets note(db, loaded.prefix);
    const QString prefix = loaded.prefix;
    bool done = false;
    try {
        ComposeContext context;
        context.streamer = db;
        context.prefix = prefix;
        QString composeError;
        NotePrint print;
        PrintTree tree;
        if (!BuildViewDatasets(db, prefix)) {
            reason = QStringLiteral("Не удалось подготовить документ к печати.");
        } else if (!ComposeBoxes(context, QString(), &composeError)) {
            reason = composeError.isEmpty() ? QStringLiteral("Не удалось составить графы документа.")
                                            : composeError;
        } else if (PrepareNotePrint(context, &print, &reason) &&
                   tree.load(db, QStringLiteral("SMGS"), &reason)) {
            MarkPrintTree(tree, choice, print.excludedPages, print.copyMarks);
            // A database without print items: the names of the choice are names of the report.
            Report report =
                tree.items().isEmpty() && !choice.items.isEmpty() && !choice.useTemplate
                    ? PrepareReport(choice, print.printParameters)
                    : PrepareReport(tree, print.excludedPages, print.copyMarks, print.printParameters,
                                    choice.shiftRightCm, choice.shiftDownCm);
            // A copy mark named by hand prints on its side even where no print item lists it.
            if (!choice.useTemplate)
                for (const QString& name : choice.items.join(QLatin1Char(',')).split(QLatin1Char(',')))
                    if (isCopyMark(name.trimmed()))
                        if (ReportObject* o = report.object(name.trimmed())) o->visible = true;
            // A text taller than its box prints the lines the box holds: the clerk is told how many
            // lines of which box do not print, or the boxes print in the largest font that holds them.
            const QVector<CutPart> cut = FindCutParts(report, print.data.view);
            if (choice.shrinkCutBoxes) {
                ShrinkCutParts(report, cut);
                print.losses << StillCutMessages(cut);
            } else {
                print.losses << CutMessages(cut);
            }
            if (losses) *losses = print.LossTexts();
            done = report.printPdf(pdfPath, print.data, &reason);
        }
    } catch (const DBError& e) {
        reason = e.Message();
        done = false;
    } catch (const std::exception& e) {
        reason = QString::fromUtf8(e.what());
        done = false;
    }
    return done;
}

} // namespace qm
