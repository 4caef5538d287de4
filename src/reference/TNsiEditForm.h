#pragma once

#include "NsiWindows.h"
#include "TNsiGridForm.h"

#include <QDialog>
#include <QPointer>
#include <vector>

class QAction;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;

namespace qm {

class TMDLang;

// The maintenance window of one directory ("Редактирование справочника"): the directory's rows as
// a live query under "NSI_EDIT_" + table, searched and filtered like the selection dialog; rows
// are created, changed and deleted through the record dialog and go to the database at once.
// Beyond the menu commands, an official list can be loaded from a CSV file and the shown rows
// written to one.
class TNsiEditForm : public TNsiGridForm {
    Q_OBJECT
public:
    // `title` arrives translated. The window state comes from `state` (default normal).
    TNsiEditForm(QWidget* owner, const QString& query, const QString& table, const QString& title,
                 DBStreamer* db, const NsiStateStore& state = {});
    ~TNsiEditForm() override;

    // Builds the grid columns from a directory definition (plain and "lang_" fields, one column per
    // language of the list whose column the rows have) with their stored widths, and binds the
    // grid. Does nothing without rows.
    void SetColumns(const QString& captions, const QString& fields, const QString& languages);

    // The commands (each does nothing without rows).
    void MenuItem1Click();    // "Создать [Insert]"
    void MenuItem2Click();    // "Изменить [Enter]"
    void MenuItem4Click();    // "Удалить [Delete]"
    void LoadFromFileClick(); // "Загрузить из файла"
    void SaveToFileClick();   // "Сохранить в файл"
    // Loads a CSV file: reports what it will do, asks, and writes it in one transaction. Returns
    // whether rows were written.
    bool LoadFile(const QString& path);

    QMenu* PopupMenu1 = nullptr;
    QAction* MenuItem1 = nullptr;
    QAction* MenuItem2 = nullptr;
    QAction* MenuItem4 = nullptr;
    QAction* MenuItem6 = nullptr; // "Загрузить из файла"
    QAction* MenuItem7 = nullptr; // "Сохранить в файл"

    // The window state as it will be stored (0 normal, 1 minimised, 2 maximised).
    int StateCode() const;

protected:
    void done(int result) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void SearchLineEnter() override { MenuItem2Click(); }
    void SearchLineCtrlEnter() override { MenuItem2Click(); } // no next-match key here: Enter

private:
    void PopupMenu1Popup();
    bool CanChange() const;
    void OpenRecord(bool inserting);
    void Rebind();
    void Closing();

    NsiStateStore state_;
    QString query_;
    QString captions_, fields_, languages_;
    int stateOnClose_ = 0;
    bool closed_ = false;
};

// The record dialog ("Редактирование записи справочника"): one labelled field per grid column,
// a memo three lines high for long texts. The fields show the pending row of the grid's rows
// (the caller has put it into insert or edit state); "Ок" writes the fields into it and posts it,
// every other way out leaves it to the caller to cancel.
class TNsiEditDetailForm : public QDialog {
    Q_OBJECT
public:
    TNsiEditDetailForm(QWidget* owner, TDBGrid* grid);
    ~TNsiEditDetailForm() override;

    // "Ок": writes the fields and posts the row; a refused post says why and keeps the dialog open.
    void BitBtn2Click();

    struct Field {
        QString column;
        QLabel* label = nullptr;
        QWidget* editor = nullptr; // a QLineEdit or a QPlainTextEdit
        bool memo = false;
    };
    const std::vector<Field>& Fields() const { return fields_; }
    QWidget* EditorOf(const QString& column) const;
    QScrollArea* ScrollBox1 = nullptr;
    QPushButton* BitBtn2 = nullptr; // "Ок"
    QPushButton* BitBtn1 = nullptr; // "Отмена"

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LayOutFields();
    QString Tr(const QString& text) const;

    QPointer<DBAlias> rows_;
    std::vector<Field> fields_;
    QWidget* panel_ = nullptr;
    int labelsRight_ = 0;
    int totalHeight_ = 0;
    TMDLang* lang_ = nullptr;
};

} // namespace qm
