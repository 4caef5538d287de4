#pragma once

#include "ComposeContext.h"
#include "DBStreamer.h"
#include "NoteDatasets.h"
#include "NoteLoad.h"

#include <QDialog>
#include <QHash>
#include <QPointer>
#include <QSize>
#include <QVector>
#include <memory>

class QAction;
class QActionGroup;
class QCheckBox;
class QFrame;
class QMenu;
class QScrollArea;
class QLabel;
class QTabWidget;
class QToolButton;
class QVBoxLayout;

namespace qm {

class DataSourceModel;
class DBAlias;
class TBoxView;
class TDBGrid;
class TMDLang;
struct NoteSaveResult;

// The window in which one consignment note is viewed or edited. The note's working datasets are
// registered under one alias prefix before the window is made; the window edits them, composes the
// print-ready text of every box into the view row "nakl_view" shown over the pictures of the paper
// form, and writes them back only when the clerk saves. Closing frees every dataset of the prefix.
class TSmgsEditForm : public QDialog {
    Q_OBJECT
public:
    static constexpr NoteMode View = NoteMode::View;
    static constexpr NoteMode New = NoteMode::New;
    static constexpr NoteMode Edit = NoteMode::Edit;
    static constexpr NoteMode Copy = NoteMode::Copy;

    // owner: the main window or none; mode: view (read-only), new, edit or copy; listGrid: the main
    // window's list, repainted after a save (edit and copy), or none. The window takes over the
    // datasets under the prefix and frees them when it closes.
    TSmgsEditForm(QWidget* owner, DBStreamer* db, const QString& prefix, NoteMode mode,
                  TDBGrid* listGrid = nullptr);
    ~TSmgsEditForm() override;

    bool Closed = false;
    DBStreamer* Streamer() const { return db_; }
    QString AliasPrefix() const { return prefix_; }
    NoteMode Mode() const { return mode_; }
    // The note's datasets; whoever shows the note elsewhere listens here for its saves.
    NoteDatasets& Note() const { return *note_; }
    // The key of the note the clerk chose to open again from the database when a save met changes
    // made elsewhere ("Открыть заново"); 0 otherwise. The editor is closed by then.
    qlonglong ReopenAsked() const { return reopen_; }
    TMDLang* Translator() const { return lang_; }
    DBAlias* Alias(const QString& suffix) const;

    // The LANGIDs of the layer items in menu order, upper-cased, joined by ";".
    QString LanguageList() const;
    int LayerCount() const;
    QList<QAction*> LayerItems() const;
    QAction* CheckedLayer() const;
    TBoxView* BoxView(const QString& column) const;
    QFrame* Panel(const QString& name) const;

    // Handlers, named as in the window's description.
    void SelectLangClick(QAction* item);
    void LangClick();
    void LangLayerClick();
    void ApplySingleValue(QWidget* control);
    void ScrollBoxResize(QScrollArea* box);
    void TabSheetShow(int page);
    void ToolButton9Click();
    // Saves the note and tells the clerk how it went; true when it was saved.
    bool SaveClick();
    // Whether the window may close: true when nothing changed since the note was opened or last
    // saved, else as the clerk answers "Сохранить изменения в документе?" (Да saves first).
    bool FormCloseQuery();
    bool NoteChanged();
    void PanelsShowHideClick();
    void DBRichEnter(TBoxView* view);
    void DBRichMouseDown(TBoxView* view, Qt::MouseButton button);
    void DBPanelEnter(QFrame* panel);
    void DBPanelExit(QFrame* panel);
    void ToolButton3Click(); // print
    // The report pages printing leaves out: the attachment pages not shown ("smgs07vag,smgs07dop").
    QString PagesLeftOut() const;
    void ToolButton4Click();                         // print parameters as the defaults
    void ToolButton5Click();                         // reset the print parameters
    void ToolButton7Click();                         // borders
    void SimplifyClick(int box, bool byUser = true); // BitBtn1Click … BitBtn5Click
    void NsiClick(int box);                          // Nsi_G1_Click, Nsi_G2_Click, Nsi_G4_Click …
    // A code the clerk typed into a code field of boxes 2 and 5 (station, administration, road):
    // when the directory knows it, the names are filled as choosing that row in the selection
    // dialog fills them; an unknown code changes nothing. True when a row was found.
    bool FillFromTypedCode(const QString& column);
    void CalendarClick(int box); // nsiButton26Click, nsiButton27Click
    void CheckDopClick(QCheckBox* box);
    void CheckBoxLinkTypeClick();
    // Recomposes the boxes of a list ("" every box) into the view row.
    void ComposeBoxes(const QString& boxList);
    // Rebuilds the wagon and the container statement and shows them on their pages.
    void ComposeStatements();
    // Repaints the grid and the totals of an attachment page (4 … 7) from its statement.
    void RefreshStatementPage(int page);
    // Shows or hides the attachment pages as the last composition decided.
    void ShowAttachmentPages();

    // The eight item lists of the note and their commands: a pop-up menu ("Создать",
    // "Изменить"/"Открыть", "Удалить") on each grid, double-click and Enter edit, Insert creates,
    // Delete deletes. Each command hands the item in every layer to the item's dialog and takes
    // the rows back into the working dataset when the dialog was confirmed.
    enum ItemList { Gruz, Kont, Vag, Plomb, Mar, Plat, PrilDoc, Per };
    void ItemNewClick(ItemList list);
    void ItemEditClick(ItemList list);
    void ItemDelClick(ItemList list);
    void ItemMenuPopup(ItemList list); // PopupMenuGruzPopup and its twins
    QMenu* ItemMenu(ItemList list) const;
    TDBGrid* ItemGrid(ItemList list) const;
    void GruzNewClick() { ItemNewClick(Gruz); }
    void GruzEditClick() { ItemEditClick(Gruz); }
    void GruzDelClick() { ItemDelClick(Gruz); }
    void VagNewClick() { ItemNewClick(Vag); }
    void VagEditClick() { ItemEditClick(Vag); }
    void VagDelClick() { ItemDelClick(Vag); }
    void KontNewClick() { ItemNewClick(Kont); }
    void KontEditClick() { ItemEditClick(Kont); }
    void KontDelClick() { ItemDelClick(Kont); }
    void PlombNewClick() { ItemNewClick(Plomb); }
    void PlombEditClick() { ItemEditClick(Plomb); }
    void PlombDelClick() { ItemDelClick(Plomb); }
    void MarNewClick() { ItemNewClick(Mar); }
    void MarEditClick() { ItemEditClick(Mar); }
    void MarDelClick() { ItemDelClick(Mar); }
    void PlatNewClick() { ItemNewClick(Plat); }
    void PlatEditClick() { ItemEditClick(Plat); }
    void PlatDelClick() { ItemDelClick(Plat); }
    void PrilDocNewClick() { ItemNewClick(PrilDoc); }
    void PrilDocEditClick() { ItemEditClick(PrilDoc); }
    void PrilDocDelClick() { ItemDelClick(PrilDoc); }
    void PerNewClick() { ItemNewClick(Per); }
    void PerEditClick() { ItemEditClick(Per); }
    void PerDelClick() { ItemDelClick(Per); }
    // The cargo sums of every layer row of "nakl" from the cargo rows of that layer.
    void RecalcTotals();

    // The window's state kept in the settings file: 0 normal, 1 minimised, 2 maximised.
    int WindowStateValue() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildToolBar(QVBoxLayout* column);
    void BuildPages();
    QWidget* BuildFormPage(int index, const QString& caption, const QString& picture, int side);
    QWidget* BuildStatementPage(int index, const QString& caption, const QString& picture, TDBGrid** grid);
    void AddPage(int index, const QString& caption, QScrollArea* box);
    void BindEditControls();
    void ApplyViewMode();
    void CopyDefaultPrintParameters();
    void ApplyDopFlags();
    void BuildLanguageMenu();
    void RebuildLayers(); // after the layer dialog changed the layers
    QAction* LayerShownAfter(const QStringList& codes) const;
    void SetUpBoxViews();
    void ApplyPrintParameters(TBoxView* view);
    // The status line names the boxes whose text is taller than the box.
    void UpdateCutStatus();
    void BindGrids();
    void BindItemGrids();
    void FocusItemGrid(ItemList list);
    void UnlinkDeleted(ItemList list, const QList<qlonglong>& deleted);
    QString WagonLoadText(qlonglong wagon) const;
    void NewCrossing();
    void EditCrossing();
    // Recomposes the boxes a list feeds and tells the clerk when what does not fit on the form changed.
    void ComposeItemBoxes(const QString& boxList);
    void UpdateCaption();
    void SetPainting(bool on);
    void FormClose();
    void RememberSavedState();
    QString SaveFailureText(const NoteSaveResult& result) const;
    NoteSaveResult WriteNote(bool overwrite);
    QString ConflictText(const NoteSaveResult& result) const;
    qlonglong NoteKey() const;
    void MarkNewNoteAsEdited(qlonglong hid);
    void CheckEditMarkBeforeSave();
    // The clerk's words for where a table and column of the note are edited ("Графа 1, «Отправитель»").
    QString SavePlace(const QString& table, const QString& column) const;
    QString ItemListPlace(const QString& table) const;
    void FocusActivePage();
    // The warning line of a code field: what is wrong with the code, hidden while all is well.
    void ShowCodeWarning(QLabel* warning, const QString& code);
    QString Tr(const QString& text) const;

    QPointer<DBStreamer> db_; // not owned; the window outliving it frees nothing
    QString prefix_;
    NoteMode mode_;
    std::unique_ptr<NoteDatasets> note_;
    QPointer<TDBGrid> listGrid_;
    TMDLang* lang_ = nullptr;
    DBAlias* nsiLoading_ = nullptr;
    bool closing_ = false;
    QByteArray savedState_; // the working datasets as opened or last saved
    qlonglong reopen_ = 0;

    QTabWidget* PageControl1 = nullptr;
    QLabel* StatusCut = nullptr; // the status line
    QVector<QScrollArea*> scrollBoxes_;
    QVector<QWidget*> pagePanels_;
    QToolButton* ToolButton1 = nullptr;
    QToolButton* ToolButton2 = nullptr;
    QToolButton* ToolButton3 = nullptr;
    QToolButton* ToolButton5 = nullptr;
    QToolButton* ToolButton6 = nullptr;
    QToolButton* ToolButton7 = nullptr;
    QToolButton* ToolButton8 = nullptr;
    QToolButton* ToolButton10 = nullptr;
    QMenu* PopupMenuLang = nullptr;
    QActionGroup* layerGroup_ = nullptr;
    QAction* N1 = nullptr;
    QMenu* PopupMenuNsi = nullptr;
    QHash<QString, TBoxView*> boxViews_;
    QHash<QString, QFrame*> panels_;
    QHash<QString, DataSourceModel*> gridSources_; // by item view suffix
    ComposeContext compose_;
    QMetaObject::Connection focusLink_;
    QHash<int, QMenu*> itemMenus_;
};

} // namespace qm
