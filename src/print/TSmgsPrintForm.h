#pragma once

#include "CutBoxes.h"

#include <QDialog>
#include <QIcon>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVector>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace qm {

class DBStreamer;
class Report;
class TMDLang;
struct ReportData;

// The print dialog of a note: the sheets of the paper note and their parts as a tree the clerk
// marks to print or not, named selections of marks (print templates), a shift of all pages, and
// "Ок", which prepares the report of the note with the composed texts and shows Qt's print preview,
// from which the clerk prints. "Сохранить в PDF" writes the same pages into a PDF file instead.
//
// The note's datasets stay the caller's: the dialog reads the view row, the statements and the box
// print parameters under the alias prefix each time it prints.
class TSmgsPrintForm : public QDialog {
    Q_OBJECT
public:
    // copyMarks and excludedPages are comma lists of report object and page names; datasets are the
    // names after the prefix of the additional sheet, the cargo list, the container and the wagon
    // statement and the view row, in this order ("nakl_doplist", "nakl_vedgruz", "nakl_vedkont",
    // "nakl_vedvag", "nakl_view").
    TSmgsPrintForm(QWidget* owner, const QString& copyMarks, const QString& excludedPages,
                   const QString& docName, const QStringList& datasets, const QString& aliasPrefix,
                   DBStreamer* db);
    ~TSmgsPrintForm() override;

    // Handlers, named as in the window's description.
    void TreeView1Expanding();
    // A press at a position of the tree's viewport, after the tree has handled it.
    void TreeView1MouseDown(Qt::MouseButton button, const QPoint& position);
    void ComboBox1Change(int index);
    void SaveTemplateClick();
    void DeleteTemplateClick();
    void BitBtn3Click(); // "Ок": the preview
    void BitBtn4Click(); // "Закрыть"
    void SavePdfClick(); // "Сохранить в PDF"

    // Marks the items of a template: an item prints when its fields occur whole in the items text
    // and are not among the excluded pages.
    void ApplyTemplate(const QString& items);
    // Reads a page shift as a clerk types it: "1,5" and "1.5" are 1.5, "-0.25" is -0.25; "" and
    // "00.00" are 0, and so is a text that is not a number (the fields refuse one at "Ок").
    static double ParseShift(const QString& text);

    // What a press on the item's picture does: the item takes the other mark, and its children and
    // grandchildren take it too.
    void Toggle(QTreeWidgetItem* item);
    // Where the item's picture is drawn in the tree's viewport.
    QRect ImageRect(QTreeWidgetItem* item) const;
    // 1 when the item is marked to print, 0 when not.
    static int Image(const QTreeWidgetItem* item);
    static QString Fields(const QTreeWidgetItem* item);
    QTreeWidget* Tree() const { return TreeView1; }
    // The fields of every marked item in tree order, joined by "," (what a template keeps).
    QString MarkedItems() const;

    // Where the report file is looked for: the folder "Reports" next to the program file.
    QString ReportFolder;
    QString ReportFilePath() const;
    // The report as "Ок" prints it: the report file checked, what is not marked hidden, the note's
    // box print parameters and the page shift applied, the texts of the note's datasets. False with
    // the clerk's reason.
    bool PrepareReport(Report* report, ReportData* data, QString* error);
    // The box parts whose font sizes of "Уменьшить шрифт" the clerk kept in the note's box print
    // parameters ("nakl_prn") while the dialog was open: the owner shows them, and saves them.
    const QStringList& KeptParts() const { return kept_; }
    // The preview window of the last "Ок" while it is open.
    QDialog* Preview() const { return preview_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildWindow();
    void LoadItems();
    void LoadTemplates();
    void SetImage(QTreeWidgetItem* item, int image);
    void HideUnmarked(Report& report) const;
    bool SavePdf(QWidget* owner, const Report& report, const ReportData& data);
    bool TakeShift();
    // Before printing: the boxes that would print cut are named with the lines they lose, and the
    // clerk prints them as they are, in a font small enough to hold them, or not at all (false).
    bool SettleCutBoxes(Report& report, const ReportData& data);
    void OfferToKeepShrunkSizes();
    void FormClose();
    QString Tr(const QString& text) const;

    QString copyMarks_;
    QString excludedPages_;
    QString docName_;
    QStringList datasets_;
    QString prefix_;
    QPointer<DBStreamer> db_;
    TMDLang* lang_ = nullptr;
    bool expanding_ = false;
    QIcon images_[2];
    QPointer<QDialog> preview_;
    QVector<CutPart> shrunk_; // the parts of the last print shrunk to hold their texts
    QStringList kept_;

    QComboBox* ComboBox1 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QTreeWidget* TreeView1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QPushButton* BitBtn3 = nullptr;
    QPushButton* BitBtn4 = nullptr;
    QPushButton* BitBtn5 = nullptr; // "Сохранить в PDF"
};

} // namespace qm
