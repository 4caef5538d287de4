#pragma once

#include "NsiWindows.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <vector>

class QAbstractButton;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QRadioButton;
class QToolButton;

namespace qm {

class DBAlias;
class DBStreamer;
class DataSourceModel;
class TDBGrid;
class TMDLang;
class TSearchLine;

// What the directory maintenance window and the selection dialog share: a live query of directory
// rows under an alias name, the read-only grid over it, the search line with its two modes
// ("Поиск", "Фильтр") and the next-match button, the keys of the search line, and the column
// widths kept in OPT_COLUMNS_WIDTH.
class TNsiGridForm : public QDialog {
    Q_OBJECT
public:
    ~TNsiGridForm() override;

    DBStreamer* Streamer() const { return db_; }
    // The directory's rows; null when the query was empty or could not be opened.
    DBAlias* Rows() const;
    QString TableName() const { return table_; }
    QString RowsAlias() const { return rowsAlias_; }
    // Why the rows could not be opened (LastError of the streamer), empty when they were.
    QString OpenError() const { return openError_; }

    // On every change of the search text or of the mode, and from the next-match button.
    void Edit1Change(QObject* sender);
    // The next match in search mode (the button and Ctrl+Enter); nothing in filter mode.
    void BitBtn3Click();

    QString Tr(const QString& text) const;

    TSearchLine* SearchLine = nullptr;
    QLineEdit* Edit1 = nullptr;
    QRadioButton* RadioButton1 = nullptr; // "Поиск"
    QRadioButton* RadioButton2 = nullptr; // "Фильтр"
    QToolButton* BitBtn3 = nullptr;
    TDBGrid* DBGrid1 = nullptr;
    QLabel* StatusLabel = nullptr; // says why the grid is empty

protected:
    TNsiGridForm(QWidget* owner, const QString& query, const QString& table, const QString& rowsAlias,
                 const QString& widthsAlias, DBStreamer* db);

    // Builds the search line into `line` and the grid; the derived window places them.
    void BuildSearchLine(QHBoxLayout* line);
    // Applies the translation and sets the caption: the translated form caption, a blank and the
    // title in double quotation marks.
    void Translate(const QString& formCaption, const QString& title);
    // Binds the grid to the rows with these columns, each with its stored width.
    void BindColumns(const std::vector<NsiColumn>& columns);
    // Stores the width of every grid column and unbinds the grid (on closing).
    void SaveWidthsAndUnbind();
    // Frees the directory's rows (on destruction).
    void FreeRows();
    int DefaultWidth(const NsiColumn& column) const;
    bool HasCurrentRow() const;

    // Keys of the search line and the radio buttons.
    virtual void SearchLineEnter() = 0;
    virtual void SearchLineCtrlEnter() {}
    virtual void SearchLineEscape() { reject(); }

    DBStreamer* db_;
    QString table_;
    QString rowsAlias_;
    QString widthsAlias_;
    QString openError_;
    DataSourceModel* model_ = nullptr;
    TMDLang* lang_ = nullptr;
    bool bound_ = false;
};

} // namespace qm
