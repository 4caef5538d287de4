#pragma once

#include "TNsiSelectForm.h"

#include <QDate>
#include <QDialog>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QVariant>
#include <functional>

class QCalendarWidget;
class QGridLayout;
class QLabel;
class QPushButton;
class QToolBar;
class QToolButton;

namespace qm {

class DBAlias;
class DBDateEdit;
class DBEdit;
class DBLookupComboBox;
class DBMemo;
class DBStreamer;
class TMDLang;

// The month calendar of the item dialogs, shown at the mouse pointer.
class TCalendarDialog : public QDialog {
    Q_OBJECT
public:
    TCalendarDialog(QWidget* owner, const QDate& date);
    QDate Date() const;
    QCalendarWidget* Calendar = nullptr;
};

// The frame every item dialog shares. The item dataset holds one item in every language layer of
// the note (a row per layer with its LANGID); the dialog shows one layer at a time, chosen with
// the layer buttons, writes language-neutral values (codes, counts, masses, dates, links) into
// every layer as soon as their field is left, and leaves names and texts in the shown layer. It
// never writes to the database: the caller takes the rows over when Confirmed() is set.
//
// A dialog builds its fields in its constructor with the helpers below and ends it with Finish().
class TItemDialog : public QDialog {
    Q_OBJECT
public:
    // editable 0: for viewing only.
    TItemDialog(QWidget* owner, const QString& caption, DBAlias* item, DBStreamer* db, int editable);
    ~TItemDialog() override;

    bool Confirmed() const { return confirmed_; }
    int Editable() const { return editable_; }
    DBAlias* Item() const { return item_; }
    DBStreamer* Streamer() const { return db_; }

    // The layer buttons in row order, and the codes they carry.
    const QList<QToolButton*>& LayerButtons() const { return layerButtons_; }
    QToolButton* LayerButton(const QString& code) const;
    QString ShownLayer() const;
    // The codes of the layer buttons in upper case joined with ";", for the selection dialog.
    QString LanguageList() const;

    // Shows the layer of a button (the clicked one), as a click does.
    void SelectLangClick(QToolButton* button);
    void SelectLang(const QString& code) { SelectLangClick(LayerButton(code)); }
    // The value of a bound control's column, from the shown row into every layer of the item.
    void ApplySingleValue(QWidget* control);
    // Runs what leaving a control does (its exit handler), as when the focus leaves it; false when
    // the control refused what was typed (nothing of it is written, the clerk has been told).
    bool Leave(QWidget* control);
    // The calendar for a date control: writes the chosen date and spreads it.
    void ChooseDate(DBDateEdit* edit);

    // The warning shown beside a field (empty when all is well).
    QString WarningText(const QString& name) const;

    QToolBar* ToolBar1 = nullptr;
    QPushButton* BitBtn2 = nullptr; // "Ок"
    QPushButton* BitBtn1 = nullptr; // "Отмена" / "Закрыть"

protected:
    QString Tr(const QString& text) const;

    // Builders. Controls are named after their column (or the given name).
    DBEdit* Edit(const QString& column, bool neutral, int width = 0, DBAlias* data = nullptr);
    DBMemo* Memo(const QString& column, int lines = 3, DBAlias* data = nullptr);
    DBDateEdit* DateEdit(const QString& column, DBAlias* data = nullptr);
    QToolButton* NsiButton(const QString& name, const std::function<void()>& click);
    QToolButton* CalendarButton(const QString& name, DBDateEdit* edit);
    QLabel* Label(const QString& text, bool bold = false);
    // A label beside a field that shows `message()` whenever one of `sources` changes.
    QLabel* Warning(const QString& name, const QList<QWidget*>& sources,
                    const std::function<QString()>& message);
    // One row of the form: a caption and the controls after it.
    // Returns the panel that holds the row's controls.
    QWidget* AddRow(const QString& caption, const QList<QWidget*>& controls, bool bold = false);
    QWidget* AddRow(QWidget* captionWidget, const QList<QWidget*>& controls);
    QGridLayout* FormLayout() const { return form_; }
    // What leaving a control does.
    void OnLeave(QWidget* control, const std::function<void()>& handler);

    // The value and the number (0 when empty) of a column in the shown row.
    QVariant Value(const QString& column, DBAlias* data = nullptr) const;
    double Number(const QString& column, DBAlias* data = nullptr) const;
    void SetValue(const QString& column, const QVariant& value, DBAlias* data = nullptr);
    // Columns of the shown row into every row of its item (`extra` narrows the rows further).
    void Spread(const QStringList& columns, DBAlias* data = nullptr, const QString& extra = QString());
    // The masses of a wagon or a container (WEIGHT net, TARA tare, WEIGHTB gross): the net or the tare
    // left makes the gross their sum; the gross left makes the net the gross less the tare. Every
    // layer gets the same masses.
    void NetOrTareLeft(const QString& column);
    void GrossLeft();

    // A choice from a directory with the language list of the layer buttons and the language base
    // "NAME"; `fill` runs when a row was confirmed, then `focus` takes the focus.
    bool Choose(const QString& table, const QString& query, const QString& title, const QString& captions,
                const QString& fields, const std::function<void(TNsiSelectForm&)>& fill,
                QWidget* focus = nullptr);
    bool Choose(NsiChoice choice, const std::function<void(TNsiSelectForm&)>& fill, QWidget* focus = nullptr);

    // The ownership lookup over NSI_OWNTYPE, bound to OWNTYPE; leaving it sets OWNTYPEN and spreads
    // both.
    DBLookupComboBox* OwnTypeLookup();
    // The row "Администрация приписки" of wagons and containers: OWNERC with its choice from the
    // administrations (which fills OWNERC and the layers' OWNERN), and OWNERN.
    void AddOwnerAdministrationRow();
    // A lookup over another item list (wagons, containers) bound to `linkColumn`, with an empty
    // line first (Delete chooses it) that takes the link away in every layer.
    DBLookupComboBox* LinkLookup(const QString& name, const QString& linkColumn, DBAlias* other,
                                 const QString& display);
    // The link to the other item chosen by its HID (null: none picked, or the list is empty): every
    // layer of this item points to the other item's row of the same layer; `cleared` are emptied
    // first in every row (with no pick they are all that happens).
    void ApplyLink(DBAlias* other, const QVariant& pickedHid, const QString& linkColumn,
                   const QStringList& cleared);

    // Creation's last steps: view mode, the layer buttons, the first layer shown.
    void Finish();
    // The dialog's own refresh after a layer is shown.
    virtual void RefreshLayer() {}
    // Puts the item on the row of a layer; false when the layer has no row.
    virtual bool ShowLayer(const QString& code);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BitBtn2Click();
    // Tab goes through the fields as they stand on the form; returns the first field (none when
    // the form has no fields).
    QWidget* TabOrder();
    void PressButton(const QString& code);
    void RunWarnings();

    DBAlias* item_;
    DBStreamer* db_;
    int editable_;
    bool confirmed_ = false;
    TMDLang* lang_ = nullptr;
    QGridLayout* form_ = nullptr;
    QList<QToolButton*> layerButtons_;
    QHash<QObject*, std::function<void()>> leave_;
    struct WarningDef {
        QLabel* label;
        std::function<QString()> message;
    };
    QList<WarningDef> warnings_;
    DBAlias* ownTypes_ = nullptr;
};

} // namespace qm
