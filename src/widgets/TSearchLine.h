#pragma once

#include <QStringList>
#include <QWidget>

class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace qm {

class DBAlias;
class TDBGrid;

// The search line of the main window and the directory windows: the text (Edit1, hint "Строка
// поиска"), the modes "Поиск" (RadioButton1) and "Фильтр" (RadioButton2), and where a window wants
// it the next-match button (BitBtn3). Filter mode narrows the rows to those where any of the given
// columns contains the text; search mode moves to a row holding it. "%" and "_" in the text stand
// for themselves in both modes, as the highlighting treats them.
class TSearchLine : public QWidget {
    Q_OBJECT
public:
    TSearchLine(QWidget* parent, bool filterAtStart, bool nextButton);

    QString Text() const;
    bool SearchMode() const;
    // Up and Down in the line move the focus into the grid; the grid highlights the text.
    void SetGrid(TDBGrid* grid) { grid_ = grid; }
    QHBoxLayout* Layout() const { return layout_; }

    // Applies the text and the mode to the rows over the given columns. `sender` says what changed:
    // the text or a mode (search from the first row, a change to "Поиск" first removing the filter)
    // or none (the next match: from the row after the current one). Without a match the current
    // row stays. The grid then highlights the text.
    void Apply(DBAlias* rows, const QStringList& fields, QObject* sender);

    // The filter that keeps the rows where any of the columns contains the text.
    static QString FilterExpression(const QStringList& fields, const QString& text);

    QLineEdit* Edit1 = nullptr;
    QRadioButton* RadioButton1 = nullptr; // "Поиск"
    QRadioButton* RadioButton2 = nullptr; // "Фильтр"
    QToolButton* BitBtn3 = nullptr; // "Следующее значение поиска [Ctrl+Enter]", when asked for

signals:
    // The text changed or a mode was clicked; `sender` is Edit1 or the radio button.
    void Changed(QObject* sender);
    // The next-match button.
    void NextClicked();
    // Keys in the text line and on the radio buttons.
    void EnterPressed(Qt::KeyboardModifiers modifiers);
    void EscapePressed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QHBoxLayout* layout_;
    TDBGrid* grid_ = nullptr;
};

// The row of "Ок" (BitBtn2) and "Отмена" (BitBtn1) at the foot of a dialog, right-aligned; the
// dialog puts its own controls in front through Layout() and connects the buttons.
class TOkCancelRow : public QWidget {
    Q_OBJECT
public:
    explicit TOkCancelRow(QWidget* parent);
    QHBoxLayout* Layout() const { return layout_; }

    QPushButton* BitBtn2 = nullptr; // "Ок"
    QPushButton* BitBtn1 = nullptr; // "Отмена"

private:
    QHBoxLayout* layout_;
};

} // namespace qm
