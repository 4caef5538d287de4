#pragma once

#include "DBAlias.h"
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <functional>

class QDateTimeEdit;

namespace qm {

// DBAlias: the named dataset shown.

// The tie between one control and one column of a named dataset. The control shows the value of
// the dataset's current row and follows the dataset's notifications (held back between BeginUpdate
// and EndUpdate). It writes only what the user changes, never on its own, and not at all in
// read-only mode, and it never starts an edit of the row by itself:
// - a keystroke (Hold) goes into the pending row when the window has put the row into insert or
//   edit state, and is posted with that row (when the row is left, or by the window); otherwise
//   the control keeps what was typed until it loses the focus (Commit) and then writes it as one
//   change of the row, so a word typed is one UPDATE of a table, not one per key;
// - a click or a choice (Write) is one change at once, into the pending row when there is one.
// A number column takes a number as a clerk types it ("24 000,5"); any other text is refused with
// a warning and the control shows the column's value again.
// A window that acts on the rows while a control may still hold typed text (saving, moving to
// another row from a tool button) calls CommitBoundControls first, as moving the focus would.
class FieldLink : public QObject {
    Q_OBJECT
public:
    explicit FieldLink(std::function<void()> show, QObject* parent = nullptr);

    void Bind(DBAlias* dataSet, const QString& column);
    DBAlias* DataSet() const { return dataSet_; }
    QString DataField() const { return column_; }
    int ColumnIndex() const; // -1 when unbound or unknown

    bool HasRow() const;    // bound to a known column with a current row
    QVariant Value() const; // of the current row; invalid without one
    // A text is written (and held) without the characters a note may not hold (NoteText).
    bool Write(const QVariant& value);        // false when read-only, unbound or without a row
    void Hold(const QVariant& value);         // typing: see above
    bool Commit();                            // writes what is held; true when nothing was refused
    void Drop();                              // forgets what is held and shows the dataset's value
    bool Holding() const { return holding_; } // typed text not yet written
    bool Showing() const { return showing_; } // true while the control takes the dataset's value

    bool ReadOnly = false;

signals:
    // The dataset refused the value (a database error while posting); the control shows the
    // dataset's value again.
    void WriteFailed(const QString& message);

private:
    void Show();
    // For a typed text in a number column: the clerk's words when it is not a number (the number
    // read into *number otherwise); for any other value nothing.
    QString NumberProblem(const QVariant& value, QVariant* number) const;

    QPointer<DBAlias> dataSet_;
    QString column_;
    std::function<void()> show_;
    bool showing_ = false;
    bool writing_ = false;
    bool holding_ = false;
    bool typing_ = false;
    QVariant held_;
    int heldRow_ = -1;
};

// Writes what every bound control under `root` holds (as if each had lost the focus); false when
// a value was refused (the clerk has been told).
bool CommitBoundControls(QWidget* root);

// The tie of a bound control (every control below, whatever its class) to its column; none for a
// widget that is not bound.
FieldLink* BoundLink(const QWidget* control);

// A one-line edit of a column.
class DBEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DBEdit(QWidget* parent = nullptr);
    void SetDataField(DBAlias* dataSet, const QString& column) { link_.Bind(dataSet, column); }
    DBAlias* DataSet() const { return link_.DataSet(); }
    QString DataField() const { return link_.DataField(); }
    FieldLink* Link() { return &link_; }
    void SetReadOnly(bool readOnly);
    bool ReadOnly() const { return link_.ReadOnly; }

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Show();
    FieldLink link_;
};

// A multi-line edit of a (long) text column.
class DBMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit DBMemo(QWidget* parent = nullptr);
    void SetDataField(DBAlias* dataSet, const QString& column) { link_.Bind(dataSet, column); }
    DBAlias* DataSet() const { return link_.DataSet(); }
    QString DataField() const { return link_.DataField(); }
    FieldLink* Link() { return &link_; }
    void SetReadOnly(bool readOnly);
    bool ReadOnly() const { return link_.ReadOnly; }

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    void Show();
    void UserChanged();
    FieldLink link_;
};

// A check box over a column: checked when the value equals ValueChecked (by default 1; "1", "true"
// and any non-zero number count as checked too), written as ValueChecked or ValueUnchecked.
class DBCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit DBCheckBox(QWidget* parent = nullptr);
    explicit DBCheckBox(const QString& text, QWidget* parent = nullptr);
    void SetDataField(DBAlias* dataSet, const QString& column) { link_.Bind(dataSet, column); }
    DBAlias* DataSet() const { return link_.DataSet(); }
    QString DataField() const { return link_.DataField(); }
    FieldLink* Link() { return &link_; }
    void SetReadOnly(bool readOnly) { link_.ReadOnly = readOnly; }
    bool ReadOnly() const { return link_.ReadOnly; }
    void SetValues(const QVariant& checked, const QVariant& unchecked);

protected:
    void nextCheckState() override;

private:
    void Show();
    FieldLink link_;
    QVariant valueChecked_{qlonglong(1)};
    QVariant valueUnchecked_{qlonglong(0)};
};

// A date (or date and time) of a column with a check box in front: a null value shows the box
// unchecked and the date greyed; checking the box writes the shown date, unchecking writes null.
// Without the check box a null value shows as an empty field. A date typed over the whole text
// replaces it; Delete or Backspace over the whole text empties the date.
class DBDateEdit : public QWidget {
    Q_OBJECT
public:
    explicit DBDateEdit(QWidget* parent = nullptr);
    void SetDataField(DBAlias* dataSet, const QString& column) { link_.Bind(dataSet, column); }
    DBAlias* DataSet() const { return link_.DataSet(); }
    QString DataField() const { return link_.DataField(); }
    FieldLink* Link() { return &link_; }
    void SetReadOnly(bool readOnly);
    bool ReadOnly() const { return link_.ReadOnly; }
    // With the time the value keeps its time of day; without it the date is written at midnight.
    void SetShowTime(bool showTime);
    void SetShowCheckBox(bool show);

    bool Checked() const;
    QDateTime DateTime() const; // invalid when unchecked
    QDateTimeEdit* Editor() const { return edit_; }
    QCheckBox* CheckBox() const { return check_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Show();
    void UserChanged(bool typed);
    bool ShowsEmpty() const;
    void Clear();
    FieldLink link_;
    QCheckBox* check_;
    QDateTimeEdit* edit_;
    bool showTime_ = false;
};

// A combo box that shows, for the key in a column, the display text of the matching row of a
// lookup dataset, and writes the chosen row's key. With an empty choice its list starts with an
// empty line, and Delete or Backspace choose it: the column is emptied as by a choice.
class DBLookupComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit DBLookupComboBox(QWidget* parent = nullptr);
    void SetDataField(DBAlias* dataSet, const QString& column) { link_.Bind(dataSet, column); }
    DBAlias* DataSet() const { return link_.DataSet(); }
    QString DataField() const { return link_.DataField(); }
    FieldLink* Link() { return &link_; }
    void SetLookup(DBAlias* lookup, const QString& keyColumn, const QString& displayColumn);
    void SetReadOnly(bool readOnly) { link_.ReadOnly = readOnly; }
    bool ReadOnly() const { return link_.ReadOnly; }
    QVariant KeyValue() const; // of the shown item, invalid when none
    void SetEmptyChoice(bool on);
    bool EmptyChoice() const { return emptyChoice_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void Fill();
    void Show();
    FieldLink link_;
    QPointer<DBAlias> lookup_;
    QString keyColumn_, displayColumn_;
    bool filling_ = false;
    bool emptyChoice_ = false;
};

} // namespace qm
