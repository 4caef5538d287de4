#pragma once

#include "NoteSearch.h"

#include <QDialog>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTimer;

namespace qm {

class DBStreamer;
class TMDLang;

// "Поиск документа": finds notes anywhere in the database by a note, wagon, container or seal
// number or by the sender, whatever the list's range, and lists them newest first with their date
// and what matched. Enter (or "Открыть") opens the chosen note, "Показать в списке" asks the main
// window to show it in its list; either closes the window with the choice.
class TFindNoteForm : public QDialog {
    Q_OBJECT
public:
    enum class Action { None, Open, ShowInList };

    TFindNoteForm(QWidget* owner, DBStreamer* db);

    // Searches at once for the text (also what typing does after a pause).
    void Find(const QString& text);
    const std::vector<FoundNote>& Found() const { return found_; }

    // The clerk's choice when the window closed with one.
    Action Chosen() const { return action_; }
    qlonglong Note() const { return note_; }
    QDate NoteDate() const { return noteDate_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ShowFound();
    void Choose(Action action);
    static QString MatchText(const NoteMatch& match);

    DBStreamer* db_;
    std::vector<FoundNote> found_;
    Action action_ = Action::None;
    qlonglong note_ = 0;
    QDate noteDate_;

    QLineEdit* FindText = nullptr;
    QTableWidget* FoundNotes = nullptr;
    QLabel* FoundCount = nullptr;
    QPushButton* OpenButton = nullptr;
    QPushButton* ShowInListButton = nullptr;
    QTimer* typingPause_ = nullptr;
    TMDLang* lang_ = nullptr;
};

} // namespace qm
