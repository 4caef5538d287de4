#pragma once

#include "AppSettings.h"
#include "DocumentList.h"
#include "NoteLoad.h"

#include <QMainWindow>
#include <QSet>
#include <memory>
#include <vector>

class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace qm {

class DataSourceModel;
class DBAlias;
class ListLoader;
class DBStreamer;
class TDatePicker;
class TDBGrid;
class TLanguageMenu;
class TMDLang;
class TSmgsEditForm;
class TSearchLine;

// The main window: the list of the office's notes over a date range, one row per note with its
// languages, stations, wagons, containers and cargo folded into multi-line cells, with search and
// filter, and the commands on whole notes.
class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    DBStreamer* Streamer() const { return db_.get(); }
    DBAlias* List() const;
    const AppSettings& Settings() const { return settings_; }
    ListRange Range() const;
    // The list is being read: its rows come in as they are read, and "Отмена" gives back the list
    // shown before.
    bool ListLoading() const { return loader_ != nullptr; }
    // The number of layers the list is read in at a time (tests make it small to watch a long read).
    void SetListSlice(int rows) { listSlice_ = rows; }
    // Shows the window in the state the settings file keeps (normal, minimized, maximized).
    void ShowAsSaved();
    // Brings the window to the front, out of the task bar if minimized, with the dialog or editor
    // open over it on top: a second start of the program lands here.
    void BringToFront();

    // Handlers, named as in the window's description.
    void RefreshClick();
    void DBGrid1TitleClick(int column, const QString& field);
    void Edit1Change(QObject* sender);
    void SmgsNewClick();
    void SmgsCopyClick();
    void SmgsViewClick();
    void SmgsEditClick();
    void SmgsDeleteClick();
    void ToolButtonPrintClick();
    void ToolButtonExportClick();
    void ToolButtonImportClick();
    void ToolButton13Click();
    void ToolButton14Click();
    void ToolButton16Click();
    void ToolButton18Click();
    // "Найти": a note found anywhere in the database is opened or shown in the list.
    void FindNoteClick();
    void ShowNoteInList(qlonglong hid, const QDate& date);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildWindow();
    void BuildCommands();
    void FitToolBar();
    void LoadSettings();
    void FitColumnsToTitles();
    void SaveSettings();
    bool HasCurrentNote() const;
    void FreeClosedEditors();
    void OpenDatabase(bool firstStart);
    QString DatabaseProblem() const;
    void ReportDatabase(bool atStart);
    void ShowDatabaseState();
    // The server of a network location in use, in the status bar (a cluster location has several).
    void ShowServerInUse();
    // Renews this workstation's leases (notes open for editing) while the program runs.
    void RenewWorkstationLeases();
    void ShowEmptyListReason();
    void ListRowsRead(std::vector<NoteListRow>* rows, qint64 done, qint64 total);
    void ListRead(bool read, const QString& error);
    void CancelListLoad();
    void StopListLoad();
    bool ReadListHere(DBAlias* list);
    bool NoteLoaded(const NoteLoadResult& r, const QString& caption);
    void OpenEditor(const QString& prefix, NoteMode mode, bool withList);
    void ViewNote(qlonglong hid);
    void EditNote(qlonglong hid);
    qlonglong CurrentNote() const;

    std::unique_ptr<DBStreamer> db_;
    QLabel* serverInUse_ = nullptr;
    AppSettings settings_;
    TMDLang* lang_ = nullptr;
    TLanguageMenu* languageMenu_ = nullptr;
    NoteCounter noteCounter_;
    std::vector<std::unique_ptr<TSmgsEditForm>> editors_; // the editors opened, freed once closed
    bool shownOnce_ = false;
    bool closed_ = false;

    TDatePicker* DT1 = nullptr;
    TDatePicker* DT2 = nullptr;
    TSearchLine* SearchLine = nullptr;
    QLineEdit* Edit1 = nullptr;
    QRadioButton* RadioButton1 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    TDBGrid* DBGrid1 = nullptr;
    QLabel* StatusLine = nullptr; // why there is no list: no database, or an inverted range
    DataSourceModel* model_ = nullptr;
    QWidget* ListProgress = nullptr; // in the status bar while the list is read, with "Отмена"
    QProgressBar* ListProgressBar = nullptr;
    QPushButton* ListCancel = nullptr;
    ListLoader* loader_ = nullptr;          // the list being read
    qlonglong locateAfterRead_ = 0;         // the note made current once the list is read
    std::unique_ptr<DBAlias> previousList_; // the list shown before, given back on "Отмена"
    QSet<qlonglong> writtenDuringLoad_;     // notes whose rows a save wrote while the list was read
    QString pendingSort_;                   // a column title clicked while the list was read
    int listSlice_ = kListSliceRows;
    QMenu* PopupMenu1 = nullptr;
    QMenu* DirectoryMenu = nullptr;
};

} // namespace qm
