// "Ок" and "Сохранить в PDF" of the print dialog: the report prepared from the marks, the note's
// datasets and the page shift, shown in Qt's print preview or written into a PDF file.
#include "AppSettings.h"
#include "CutBoxes.h"
#include "DBAlias.h"
#include "DBField.h"
#include "DBStreamer.h"
#include "NumberField.h"
#include "PrintNote.h"
#include "Prompts.h"
#include "Report.h"
#include "TMDLang.h"
#include "TSmgsPrintForm.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStyle>
#include <QToolBar>
#include <QTreeWidget>

namespace qm {

namespace {

// The report names of the note's datasets, in the order the dialog is given them.
const char* const kReportDatasets[] = {"frxDatasetDop", "frxDatasetGruz", "frxDatasetKont", "frxDatasetVag",
                                       "frxDataset"};

// The report file must be there, readable, and describe every page the program prints.
bool CheckReportFile(const QString& path, const Report& report, QString* error) {
    QFile file(path);
    if (!QFileInfo::exists(path)) {
        *error = TranslateText(QStringLiteral("Не найден файл отчёта:")) + QLatin1Char('\n') +
                 QDir::toNativeSeparators(path);
        return false;
    }
    QString text;
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly)) {
        *error = TranslateText(QStringLiteral("Не удалось прочитать файл отчёта:")) + QLatin1Char('\n') +
                 QDir::toNativeSeparators(path) + QLatin1Char('\n') +
                 (file.errorString().isEmpty() || QFileInfo(path).isDir()
                      ? TranslateText(QStringLiteral("это папка."))
                      : file.errorString());
        return false;
    }
    text = QString::fromUtf8(file.readAll());
    for (const ReportPage& page : report.pages()) {
        if (text.contains(QStringLiteral("page\t") + page.name + QLatin1Char('\t'))) continue;
        *error = TranslateText(QStringLiteral("Файл отчёта повреждён: в нём нет страницы")) +
                 QLatin1Char(' ') + page.name + QLatin1Char('\n') + QDir::toNativeSeparators(path);
        return false;
    }
    return true;
}

// Paints the report once into memory: what fails here would fail in the preview too.
bool Prepared(const Report& report, const ReportData& data, QString* error) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(300);
    return report.print(writer, data, error);
}

const QString kCutCaption = QStringLiteral("Не всё поместится на бланке");

// Messages with numbers, each put into the interface language by itself.
QStringList Shown(const QVector<NumberedMessage>& messages) {
    QStringList lines;
    for (const NumberedMessage& m : messages)
        lines << m.Shown(TranslateText);
    return lines;
}

} // namespace

bool TSmgsPrintForm::SettleCutBoxes(Report& report, const ReportData& data) {
    shrunk_.clear();
    const QVector<CutPart> cut = FindCutParts(report, data.view);
    if (cut.isEmpty()) return true;
    const QString text = Shown(CutMessages(cut)).join(QLatin1Char('\n')) + QStringLiteral("\n\n") +
                         TranslateText(QStringLiteral("Напечатать эти графы как есть, уменьшить их шрифт "
                                                      "так, чтобы текст поместился, или отменить печать?"));
    const int answer = Prompts::Choose(
        this, text, kCutCaption,
        {QStringLiteral("Печатать как есть"), QStringLiteral("Уменьшить шрифт"), QStringLiteral("Отмена")});
    if (answer == 2) return false;
    if (answer == 1) {
        ShrinkCutParts(report, cut);
        shrunk_ = cut;
        const QStringList still = Shown(StillCutMessages(cut));
        if (!still.isEmpty()) Prompts::Warn(this, still.join(QLatin1Char('\n')), kCutCaption);
    }
    return true;
}

// The font sizes of "Уменьшить шрифт" stay in the note's box print parameters only when the clerk
// keeps them after seeing the print.
void TSmgsPrintForm::OfferToKeepShrunkSizes() {
    if (shrunk_.isEmpty() || !db_) return;
    DBAlias* prn = db_->FindAlias(prefix_ + QStringLiteral("nakl_prn"));
    if (!prn) return;
    if (!Prompts::Ask(this,
                      QStringLiteral("Оставить уменьшенный шрифт этих граф в параметрах печати документа?"),
                      QStringLiteral("Параметры печати.")))
        return;
    KeepShrunkSizes(prn, shrunk_);
    for (const CutPart& c : shrunk_)
        if (!kept_.contains(c.part)) kept_ << c.part;
}

QString TSmgsPrintForm::ReportFilePath() const {
    return ReportFolder + QLatin1Char('/') + docName_.toLower() + QStringLiteral(".qmr");
}

// Under a marked top item, an unmarked child hides its own objects and a marked child hides those
// of its unmarked children; an unmarked top item hides its objects.
void TSmgsPrintForm::HideUnmarked(Report& report) const {
    for (int t = 0; t < TreeView1->topLevelItemCount(); ++t) {
        const QTreeWidgetItem* top = TreeView1->topLevelItem(t);
        if (Image(top) == 0) report.hideAll(Fields(top));
        for (int c = 0; c < top->childCount(); ++c) {
            const QTreeWidgetItem* child = top->child(c);
            if (Image(child) == 0) {
                report.hideAll(Fields(child));
                continue;
            }
            for (int g = 0; g < child->childCount(); ++g)
                if (Image(child->child(g)) == 0) report.hideAll(Fields(child->child(g)));
        }
    }
}

bool TSmgsPrintForm::PrepareReport(Report* report, ReportData* data, QString* error) {
    *report = Report::Smgs();
    if (!CheckReportFile(ReportFilePath(), *report, error)) return false;
    if (!db_) {
        *error = TranslateText(QStringLiteral("Нет соединения с БД."));
        return false;
    }
    *data = ReportData();
    for (int i = 0; i < datasets_.size() && i < 5; ++i) {
        DBAlias* alias = db_->FindAlias(prefix_ + datasets_[i]);
        if (i == 4) {
            if (!alias || alias->RecordCount() == 0) {
                *error = TranslateText(QStringLiteral("Нет данных документа для печати."));
                return false;
            }
            data->view = PrintRow(alias);
        } else {
            data->datasets.insert(QLatin1String(kReportDatasets[i]), PrintRows(alias));
        }
    }
    HideUnmarked(*report);
    if (DBAlias* prn = db_->FindAlias(prefix_ + QStringLiteral("nakl_prn")))
        for (const ReportRow& row : PrintRows(prn))
            report->applyPrintParameters(row);
    report->shiftPages(ParseShift(Edit1->text()), ParseShift(Edit2->text()));
    return true;
}

// "Ок": the page shift kept, the report prepared and shown in the preview, from which the clerk
// prints (or saves the PDF). Whatever fails is told with its reason; the dialog stays open.
void TSmgsPrintForm::BitBtn3Click() {
    if (!TakeShift()) return;
    const QString caption = QStringLiteral("Печать невозможна.");
    Report report;
    ReportData data;
    QString error;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool prepared = PrepareReport(&report, &data, &error);
    QApplication::restoreOverrideCursor();
    if (prepared && !SettleCutBoxes(report, data)) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    prepared = prepared && Prepared(report, data, &error);
    QApplication::restoreOverrideCursor();
    if (!prepared) {
        Prompts::Warn(this, error, caption);
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setDocName(QStringLiteral("СМГС ") + data.view.value(QStringLiteral("G29")).trimmed());
    QPrintPreviewDialog preview(&printer, this);
    preview.setObjectName(QStringLiteral("PrintPreview"));
    preview.setWindowTitle(Tr(QStringLiteral("Предварительный просмотр")));
    QString paintError;
    connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [&](QPrinter* device) {
        QString e;
        if (!report.print(*device, data, &e)) paintError = e;
    });
    // Each page of the report has its own orientation: the preview's portrait and landscape buttons
    // would change nothing.
    for (QAction* a : preview.findChildren<QAction*>())
        if (a->text() == QCoreApplication::translate("QPrintPreviewDialog", "Portrait") ||
            a->text() == QCoreApplication::translate("QPrintPreviewDialog", "Landscape"))
            a->setVisible(false);
    // Beside Qt's own buttons: the same pages into a PDF file.
    if (auto* bar = preview.findChild<QToolBar*>()) {
        bar->addSeparator();
        QAction* pdf = bar->addAction(style()->standardIcon(QStyle::SP_DriveFDIcon),
                                      Tr(QStringLiteral("Сохранить в PDF")));
        pdf->setObjectName(QStringLiteral("SavePdfAction"));
        pdf->setToolTip(Tr(QStringLiteral("Сохранить в PDF")));
        connect(pdf, &QAction::triggered, &preview, [&] { SavePdf(&preview, report, data); });
    }
    preview.resize(1000, 800);
    preview_ = &preview;
    Prompts::Exec(preview);
    preview_ = nullptr;
    if (!paintError.isEmpty()) Prompts::Warn(this, paintError, caption);
    OfferToKeepShrunkSizes();
}

// The page shift typed, kept in the settings held in memory; false (told, the field focused) when
// a field is not a number.
bool TSmgsPrintForm::TakeShift() {
    double x = 0, y = 0;
    if (!TakeNumberField(Edit1, false, &x) || !TakeNumberField(Edit2, false, &y)) return false;
    if (AppSettings* settings = HeldSettings()) {
        settings->shiftX = x;
        settings->shiftY = y;
    }
    return true;
}

void TSmgsPrintForm::SavePdfClick() {
    if (!TakeShift()) return;
    Report report;
    ReportData data;
    QString error;
    if (!PrepareReport(&report, &data, &error)) {
        Prompts::Warn(this, error, QStringLiteral("Сохранение в PDF невозможно."));
        return;
    }
    if (!SettleCutBoxes(report, data)) return;
    if (SavePdf(this, report, data)) OfferToKeepShrunkSizes();
}

// Asks for the file and writes the pages into it; a file that could not be written whole is left as
// it was, and the reason is told.
bool TSmgsPrintForm::SavePdf(QWidget* owner, const Report& report, const ReportData& data) {
    QString number = data.view.value(QStringLiteral("G29")).trimmed();
    number.replace(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|\\s]+")), QStringLiteral("_"));
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString suggested = folder + QLatin1Char('/') + QStringLiteral("СМГС") +
                              (number.isEmpty() ? QString() : QLatin1Char('_') + number) +
                              QStringLiteral(".pdf");
    QString path =
        Prompts::SaveFile(owner, QStringLiteral("Сохранить в PDF"), QStringLiteral("PDF (*.pdf)"), suggested);
    if (path.isEmpty()) return false;
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".pdf");
    QString error;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool written = report.printPdf(path, data, &error);
    QApplication::restoreOverrideCursor();
    if (!written) Prompts::Warn(owner, error, QStringLiteral("Сохранение в PDF невозможно."));
    return written;
}

} // namespace qm
