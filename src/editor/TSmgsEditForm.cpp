/*
 * Builds the note editor window and connects it to the note's working datasets. The toolbar and
 * tab control come first, with three picture pages overlaid by box views and editor panels and
 * four statement pages that each hold a grid. Widgets are then looked up by object name to bind
 * them to "nakl", compose the boxes into "nakl_view" and attach the item and statement grids, so
 * building must come before binding. boxViews_, panels_, scrollBoxes_ and gridSources_ are filled
 * while building and read by the later steps. In edit modes, a focus watcher on the application
 * turns focus moves into panel enter and exit calls.
 */
#include "TSmgsEditForm.h"

#include "AppPaths.h"
#include "AppSettings.h"
#include "DBStreamer.h"
#include "DataSourceModel.h"
#include "EditorPanels.h"
#include "FormPictures.h"
#include "Icons.h"
#include "NsiWindows.h"
#include "StatementPages.h"
#include "TBoxView.h"
#include "TDBGrid.h"
#include "TMDLang.h"
#include "ViewDatasets.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace qm {

namespace {

// The pictures of the form are drawn once per program.
const QPixmap& picture(const QString& name) {
    // The cache is static, so it is shared by every editor window and lives for the whole program.
    // Each name is rendered only on its first request.
    static QHash<QString, QPixmap> cache;
    auto it = cache.find(name);
    // insert returns an iterator to the stored entry, so both branches return a reference to the
    // pixmap held in the cache.
    if (it == cache.end()) it = cache.insert(name, QPixmap::fromImage(FormPictures().render(name)));
    return *it;
}

} // namespace

TSmgsEditForm::TSmgsEditForm(QWidget* owner, DBStreamer* db, const QString& prefix, NoteMode mode,
                             TDBGrid* listGrid)
    : QDialog(owner), db_(db), prefix_(prefix), mode_(mode),
      note_(std::make_unique<NoteDatasets>(db, prefix)), listGrid_(listGrid) {
    setObjectName(QStringLiteral("SmgsEditForm"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setWindowFlag(Qt::WindowMinimizeButtonHint);
    // The composers get the same streamer and alias prefix as the window, so they reach the same
    // working datasets.
    compose_.streamer = db_;
    compose_.prefix = prefix_;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    BuildToolBar(column);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    column->addWidget(PageControl1, 1);
    StatusCut = new QLabel(this);
    StatusCut->setObjectName(QStringLiteral("StatusCut"));
    StatusCut->setStyleSheet(QStringLiteral("QLabel { color: #b00000; padding: 2px 6px; }"));
    StatusCut->setWordWrap(true);
    // The status line starts hidden. UpdateCutStatus decides its text and visibility whenever any
    // box view reports an overflow change.
    StatusCut->hide();
    column->addWidget(StatusCut);
    // The pages must exist before the findChild lookups below, BindEditControls and BindGrids,
    // because all of them find widgets by object name.
    BuildPages();
    resize(1240, 900);

    const QString icon = IconFilePath();
    if (!icon.isEmpty()) setWindowIcon(QIcon(icon));
    // DBGrid13 is the grid on page 7, the additional sheet, created and named in BuildPages.
    if (auto* grid = findChild<TDBGrid*>(QStringLiteral("DBGrid13"))) grid->SetMaxLines(20);
    // The translator is applied here, before BindGrids adds grid columns, so those column titles
    // are translated separately through Tr.
    lang_ = new TMDLang(this);
    lang_->Apply();

    // View mode is applied before binding. BindEditControls then skips event filters and click
    // handlers for every control.
    if (mode_ == View) ApplyViewMode();
    if (db_) {
        // nsiLoading_ becomes the lookup source for every DBLookupComboBox in BindEditControls.
        // Without a streamer it stays null.
        nsiLoading_ = db_->OpenQuery(QStringLiteral("SELECT * FROM NSI_LOADING"), prefix_ + "nsi_loading");
        if (nsiLoading_) nsiLoading_->First();
    }
    CopyDefaultPrintParameters();
    ApplyDopFlags();
    BuildLanguageMenu();
    BindEditControls();
    // The view datasets must be registered before Alias("nakl_view") can find the row the box
    // views show.
    BuildViewDatasets(db_, prefix_);
    SetUpBoxViews();
    if (DBAlias* view = Alias("nakl_view"))
        for (TBoxView* v : std::as_const(boxViews_))
            v->SetDataField(view);
    // An empty list recomposes every box.
    ComposeBoxes(QString());
    ComposeStatements();
    BindGrids();
    BindItemGrids();
    // The last checked layer item wins. With none checked the first item is used, and with no
    // items no layer is selected. For example, with items A, B (checked) and C, B is selected.
    QList<QAction*> items = LayerItems();
    QAction* initial = nullptr;
    for (QAction* a : items)
        if (a->isChecked()) initial = a;
    if (!initial && !items.isEmpty()) initial = items.first();
    if (initial) SelectLangClick(initial);
    // The scroll boxes are sized only after the layer is chosen and the boxes are composed.
    for (QScrollArea* box : std::as_const(scrollBoxes_))
        ScrollBoxResize(box);

    // The state defaults to normal when the setting is missing. Only the maximised and minimised
    // values change the window state.
    const int state = ReadSettingInteger(ini::kGeneral, ini::kEditorState, kStateNormal, SettingsFilePath());
    if (state == kStateMaximized)
        setWindowState(Qt::WindowMaximized);
    else if (state == kStateMinimized)
        setWindowState(Qt::WindowMinimized);

    // The snapshot is taken after all loading and composing, so it holds the note exactly as
    // opened.
    RememberSavedState();

    // In view mode no panel is entered or left on focus moves. The connection goes to qApp, not to
    // a child, which is why the destructor disconnects it explicitly.
    if (mode_ != View)
        focusLink_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget* from, QWidget* to) {
            // The walk goes up the parent chain, stopping at this window. It returns the first
            // QFrame that panels_ holds under its own object name with the same pointer. Widgets
            // outside the window, or outside any panel, give null.
            auto panelOf = [this](QWidget* w) -> QFrame* {
                for (; w && w != this; w = w->parentWidget())
                    if (auto* f = qobject_cast<QFrame*>(w); f && panels_.value(f->objectName()) == f)
                        return f;
                return nullptr;
            };
            QFrame* before = panelOf(from);
            QFrame* after = panelOf(to);
            // Focus moving within one panel, or between two widgets outside panels, changes
            // nothing. Otherwise the old panel is left before the new one is entered.
            if (before == after) return;
            if (before) DBPanelExit(before);
            if (after) DBPanelEnter(after);
        });
}

TSmgsEditForm::~TSmgsEditForm() {
    disconnect(focusLink_); // the children that go now move the focus, and no panel is left by it
    // FormClose runs here only if the window was never closed normally.
    if (!Closed) FormClose();
    if (!db_) note_->Forget(); // the connection went first: there is nothing left to free
    if (lang_) lang_->Withdraw();
}

QString TSmgsEditForm::Tr(const QString& text) const {
    // Without a translator the text comes back unchanged.
    return lang_ ? lang_->Translate(text) : text;
}

DBAlias* TSmgsEditForm::Alias(const QString& suffix) const {
    // db_ is a QPointer, so once the streamer is destroyed every lookup returns null.
    return db_ ? db_->FindAlias(prefix_ + suffix) : nullptr;
}

TBoxView* TSmgsEditForm::BoxView(const QString& column) const {
    // An unknown column gives null, as QHash::value returns a default-constructed pointer.
    return boxViews_.value(column);
}

QFrame* TSmgsEditForm::Panel(const QString& name) const {
    return panels_.value(name);
}

// ---------------------------------------------------------------- building

void TSmgsEditForm::BuildToolBar(QVBoxLayout* column) {
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setIconSize(QSize(22, 22));
    column->addWidget(bar);
    auto add = [&](const char* name, const char* hint, QStyle::StandardPixmap icon, bool check) {
        auto* b = new QToolButton(bar);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(QString::fromUtf8(hint));
        b->setIcon(WithDisabledLook(style()->standardIcon(icon)));
        b->setAutoRaise(true);
        b->setCheckable(check);
        bar->addWidget(b);
        return b;
    };
    // MenuButtonPopup splits the button: a click runs LangClick, and the arrow opens
    // PopupMenuLang.
    ToolButton1 = add("ToolButton1", "Языковые слои документа", QStyle::SP_DesktopIcon, false);
    ToolButton1->setPopupMode(QToolButton::MenuButtonPopup);
    ToolButton1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ToolButton2 = add("ToolButton2", "Включить/выключить режим просмотра итогового документа",
                      QStyle::SP_FileDialogContentsView, true);
    ToolButton3 = add("ToolButton3", "Сохранить документ", QStyle::SP_DialogSaveButton, false);
    bar->addSeparator();
    ToolButton5 = add("ToolButton5", "Печать документа", QStyle::SP_FileDialogDetailedView, false);
    ToolButton6 = add("ToolButton6", "Сохранить параметры печати граф как по умолчанию",
                      QStyle::SP_DialogApplyButton, false);
    ToolButton7 =
        add("ToolButton7", "Сбросить параметры печати всех граф", QStyle::SP_DialogResetButton, false);
    ToolButton8 = add("ToolButton8", "Показать/скрыть границы элементов режима просмотра итогового документа",
                      QStyle::SP_FileDialogListView, true);
    bar->addSeparator();
    ToolButton10 = add("ToolButton10", "Редактирование справочников", QStyle::SP_DirIcon, false);

    PopupMenuLang = new QMenu(this);
    PopupMenuLang->setObjectName(QStringLiteral("PopupMenuLang"));
    // The group is exclusive, so at most one layer item can be checked at a time. At this point
    // the menu holds only a separator and N1.
    layerGroup_ = new QActionGroup(this);
    layerGroup_->setExclusive(true);
    PopupMenuLang->addSeparator();
    N1 = PopupMenuLang->addAction(QStringLiteral("Изменить языковые слои"));
    N1->setObjectName(QStringLiteral("N1"));
    connect(N1, &QAction::triggered, this, [this] { LangLayerClick(); });
    ToolButton1->setMenu(PopupMenuLang);

    PopupMenuNsi = new QMenu(this);
    PopupMenuNsi->setObjectName(QStringLiteral("PopupMenuNsi"));
    FillNsiMenu(PopupMenuNsi, [this](const NsiDefinition& d) {
        // The settings path is read when a directory item is chosen. The directory window's state
        // is read from and written back to that file under kDirectoryState.
        const QString path = SettingsFilePath();
        OpenNsiDirectory(
            this, db_, d, LanguageList(),
            NsiStateStore{[path] { return ReadSettingInteger(ini::kGeneral, ini::kDirectoryState, 0, path); },
                          [path](int state) {
                              WriteSettingInteger(ini::kGeneral, ini::kDirectoryState, state, path);
                          }});
    });

    connect(ToolButton1, &QToolButton::clicked, this, [this] { LangClick(); });
    connect(ToolButton2, &QToolButton::clicked, this, [this] { PanelsShowHideClick(); });
    connect(ToolButton3, &QToolButton::clicked, this, [this] { SaveClick(); });
    // Handler numbers do not match button numbers: 5 prints (ToolButton3Click), 6 stores defaults
    // (ToolButton4Click), 7 resets (ToolButton5Click), 8 toggles borders (ToolButton7Click) and 10
    // opens directories (ToolButton9Click).
    connect(ToolButton5, &QToolButton::clicked, this, [this] { ToolButton3Click(); });
    connect(ToolButton6, &QToolButton::clicked, this, [this] { ToolButton4Click(); });
    connect(ToolButton7, &QToolButton::clicked, this, [this] { ToolButton5Click(); });
    connect(ToolButton8, &QToolButton::clicked, this, [this] { ToolButton7Click(); });
    connect(ToolButton10, &QToolButton::clicked, this, [this] { ToolButton9Click(); });
}

// side is the integer value of a FormSide. It selects both the box parts and the editor panels
// placed over this page's picture.
QWidget* TSmgsEditForm::BuildFormPage(int index, const QString& caption, const QString& name, int side) {
    auto* box = new QScrollArea();
    box->setObjectName(QStringLiteral("ScrollBox%1").arg(index));
    box->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    auto* panel = new QLabel();
    panel->setObjectName(QStringLiteral("PagePanel%1").arg(index));
    panel->setPixmap(picture(name));
    panel->setFocusPolicy(Qt::ClickFocus); // a click on the picture leaves the open panel
    // The picture label has a fixed size, so the part rectangles from FormGeometry land on the
    // same pixels at any window size.
    panel->setFixedSize(FormGeometry::SideWidth, FormGeometry::SideHeight);
    box->setWidget(panel);
    box->installEventFilter(this);
    // A turn of the wheel moves the page by three times the window's font size.
    box->verticalScrollBar()->setSingleStep(qMax(1, fontInfo().pixelSize()));
    scrollBoxes_ << box;
    pagePanels_ << panel;
    AddPage(index, caption, box);

    const FormSide formSide = FormSide(side);
    for (const BoxPart& part : FormGeometry::instance().partsOn(formSide)) {
        auto* view = new TBoxView(part.name, panel);
        view->setGeometry(part.rect);
        view->SetDesignSize(part.rect.size());
        view->SetBoxFont(part.font());
        view->SetAlignment(part.alignment);
        view->SetTurn(part.turn);
        // Parts that belong to no panel get no tooltip. The others show the panel name and its
        // focus control, separated by a comma.
        const QString panelName = PanelOfPart(part.name);
        if (!panelName.isEmpty()) {
            const PanelDesign* design = FindPanelDesign(panelName);
            view->setToolTip(panelName + ',' + design->focus);
        }
        // boxViews_ is keyed by part name, which is what BoxView(column) looks up. A repeated part
        // name would replace the earlier view.
        boxViews_.insert(part.name, view);
        connect(view, &TBoxView::OverflowChanged, this, [this] { UpdateCutStatus(); });
    }
    // Panels are built as children of the picture label and registered by name. The focus watcher
    // recognises a panel only through this registration.
    for (const PanelDesign& design : EditorPanels()) {
        if (design.side != formSide) continue;
        QFrame* frame = BuildPanel(design, panel);
        panels_.insert(design.name, frame);
    }
    return box;
}

QWidget* TSmgsEditForm::BuildStatementPage(int index, const QString& caption, const QString& name,
                                           TDBGrid** grid) {
    auto* box = new QScrollArea();
    box->setObjectName(QStringLiteral("ScrollBox%1").arg(index));
    box->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // The panel keeps its own fixed size and the scroll area scrolls it rather than stretching it.
    box->setWidgetResizable(false);
    auto* panel = new QWidget();
    panel->setObjectName(QStringLiteral("PagePanel%1").arg(index));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = new QLabel(panel);
    header->setObjectName(QStringLiteral("Header%1").arg(index));
    header->setPixmap(picture(name + QStringLiteral("_header")));
    AddStatementTotals(header, index, "_header");
    column->addWidget(header);
    *grid = new TDBGrid(panel);
    (*grid)->horizontalHeader()->hide(); // the header picture above titles the columns
    column->addWidget(*grid, 1);
    // Page 7, the additional sheet, has a header but no footer picture.
    if (index != 7) {
        auto* footer = new QLabel(panel);
        footer->setObjectName(QStringLiteral("Footer%1").arg(index));
        footer->setPixmap(picture(name + QStringLiteral("_footer")));
        AddStatementTotals(footer, index, "_footer");
        column->addWidget(footer);
    }
    // The grid's columns stand under the header's, edge on edge; its vertical scroll bar stands to the
    // right of the last column instead of covering it.
    panel->setFixedWidth(header->pixmap().width() +
                         (*grid)->style()->pixelMetric(QStyle::PM_ScrollBarExtent) +
                         2 * (*grid)->frameWidth());
    box->setWidget(panel);
    box->installEventFilter(this);
    // A turn of the wheel moves the page by three times the window's font size.
    box->verticalScrollBar()->setSingleStep(qMax(1, fontInfo().pixelSize()));
    scrollBoxes_ << box;
    pagePanels_ << panel;
    AddPage(index, caption, box);
    return box;
}

// Tabs are appended in call order, so page N ends up at tab index N − 1.
void TSmgsEditForm::AddPage(int index, const QString& caption, QScrollArea* box) {
    auto* page = new QWidget(PageControl1);
    page->setObjectName(QStringLiteral("TabSheet%1").arg(index));
    auto* fill = new QVBoxLayout(page);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(box);
    PageControl1->addTab(page, caption);
}

void TSmgsEditForm::BuildPages() {
    BuildFormPage(1, QStringLiteral("Лицевая сторона"), QStringLiteral("editor_front"), int(FormSide::Front));
    BuildFormPage(2, QStringLiteral("Обратная сторона 1"), QStringLiteral("editor_back1"),
                  int(FormSide::Back1));
    BuildFormPage(3, QStringLiteral("Обратная сторона 2"), QStringLiteral("editor_back2"),
                  int(FormSide::Back2));
    // g is overwritten by each call. Each grid is named right away, because the later findChild
    // lookups use these names.
    TDBGrid* g = nullptr;
    BuildStatementPage(4, QStringLiteral("Вагонная ведомость"), QStringLiteral("smgs07vag"), &g);
    g->setObjectName(QStringLiteral("DBGrid9"));
    BuildStatementPage(5, QStringLiteral("Контейнерная ведомость"), QStringLiteral("smgs07kont"), &g);
    g->setObjectName(QStringLiteral("DBGrid10"));
    BuildStatementPage(6, QStringLiteral("Перечень грузов"), QStringLiteral("smgs07gruz"), &g);
    g->setObjectName(QStringLiteral("DBGrid11"));
    BuildStatementPage(7, QStringLiteral("Дополнительный лист"), QStringLiteral("smgs07dop"), &g);
    g->setObjectName(QStringLiteral("DBGrid13"));
    // Tab indexes 3 to 6 are statement pages 4 to 7, hidden at start. ShowAttachmentPages shows
    // them later as composition decides.
    for (int i = 3; i < 7; ++i)
        PageControl1->setTabVisible(i, false);
    // currentChanged passes the zero-based tab index, not the page number.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int page) { TabSheetShow(page); });
}

// In view mode nothing accepts input: buttons that change the note are off, every editing control is
// read-only; printing, the final view, the layers, the defaults and the directories stay.
void TSmgsEditForm::ApplyViewMode() {
    // The save, reset and borders buttons are turned off.
    for (QToolButton* b : {ToolButton3, ToolButton7, ToolButton8})
        b->setEnabled(false);
    // The test goes by name prefix first: every BitBtn…, every nsiButton… and every check box is
    // disabled. The data controls stay enabled but read-only, so their text can still be selected.
    for (QWidget* w : findChildren<QWidget*>()) {
        const QString name = w->objectName();
        if (name.startsWith(QLatin1String("BitBtn")) || name.startsWith(QLatin1String("nsiButton")) ||
            qobject_cast<QCheckBox*>(w))
            w->setEnabled(false);
        else if (auto* e = qobject_cast<DBEdit*>(w))
            e->SetReadOnly(true);
        else if (auto* m = qobject_cast<DBMemo*>(w))
            m->SetReadOnly(true);
        else if (auto* d = qobject_cast<DBDateEdit*>(w))
            d->SetReadOnly(true);
        else if (auto* c = qobject_cast<DBLookupComboBox*>(w))
            c->SetReadOnly(true);
    }
}

// Each control design is matched by object name, and designs with no widget are skipped. Binding
// happens only when "nakl" exists, and "nakl" is positioned on its first row first.
void TSmgsEditForm::BindEditControls() {
    DBAlias* nakl = Alias("nakl");
    if (nakl) nakl->First();
    for (const PanelDesign& p : EditorPanels()) {
        for (const ControlDesign& c : p.controls) {
            QWidget* w = findChild<QWidget*>(c.name);
            if (!w) continue;
            if (nakl) {
                if (auto* l = qobject_cast<DBLookupComboBox*>(w))
                    l->SetLookup(nsiLoading_, QStringLiteral("CODE"), QStringLiteral("NAME_RUS"));
                if (FieldLink* link = BoundLink(w)) link->Bind(nakl, c.field);
            }
            // A warning label follows every DBEdit of the same panel bound to the same field. It
            // is checked once now and again on each text change, and then the rest of the wiring
            // is skipped for it.
            if (auto* warning = qobject_cast<QLabel*>(w); warning && c.kind == ControlKind::Warning) {
                for (const ControlDesign& checked : p.controls)
                    if (auto* e = checked.kind == ControlKind::Edit && checked.field == c.field
                                      ? findChild<DBEdit*>(checked.name)
                                      : nullptr) {
                        connect(e, &QLineEdit::textChanged, warning,
                                [this, warning](const QString& code) { ShowCodeWarning(warning, code); });
                        ShowCodeWarning(warning, e->text());
                    }
                continue;
            }
            if (mode_ == View) continue;
            // Shared columns and link-type controls pass their events through eventFilter. For a
            // date edit, its inner editor is filtered as well.
            const bool shared = EditorSharedColumns().contains(c.field) || c.kind == ControlKind::LinkType;
            if (shared) {
                if (auto* d = qobject_cast<DBDateEdit*>(w)) d->Editor()->installEventFilter(this);
                w->installEventFilter(this);
            }
            if (auto* b = qobject_cast<QAbstractButton*>(w)) {
                // The box number comes from the trailing digits of the name. For "nsiButton26",
                // the last non-digit is at index 8, so mid(9) gives "26" and box is 26. A name
                // ending in a non-digit gives 0.
                const int box =
                    c.name.mid(c.name.lastIndexOf(QRegularExpression(QStringLiteral("[^0-9]"))) + 1).toInt();
                // Simplify buttons take their box from the design's label, not from their name.
                if (c.kind == ControlKind::Simplify)
                    connect(b, &QAbstractButton::clicked, this,
                            [this, c] { SimplifyClick(c.label.toInt()); });
                else if (c.kind == ControlKind::NsiButton && (box == 26 || box == 27))
                    connect(b, &QAbstractButton::clicked, this, [this, box] { CalendarClick(box); });
                else if (c.kind == ControlKind::NsiButton)
                    connect(b, &QAbstractButton::clicked, this, [this, box] { NsiClick(box); });
                else if (c.kind == ControlKind::CheckDop)
                    connect(b, &QAbstractButton::clicked, this,
                            [this, b] { CheckDopClick(qobject_cast<QCheckBox*>(b)); });
                else if (c.kind == ControlKind::LinkType)
                    connect(b, &QAbstractButton::clicked, this, [this] { CheckBoxLinkTypeClick(); });
            }
        }
    }
    // Boxes kept as a free text open in that form, without the question and without clearing.
    if (nakl && nakl->RecordCount() > 0) {
        const struct {
            int box;
            const char* column;
        } freeTexts[] = {{1, "SADDR"}, {4, "RADDR"}, {6, "GR_6"}, {23, "GR_23"}, {24, "GR_24"}};
        for (const auto& f : freeTexts)
            if (!nakl->FieldByName(QLatin1String(f.column))->AsString().isEmpty())
                SimplifyClick(f.box, false);
    }
}

namespace {

// The columns the item grids of the boxes show (the item composers fill them).
struct GridColumn {
    // Each entry is an object name from BuildPages or an item grid.
    const char* grid;
    const char* field;
    const char* title;
    int width;
    Qt::Alignment alignment;
};
// BindGrids picks rows by grid name, in array order, so a grid's rows here give the left-to-right
// order of its columns.
const GridColumn kGridColumns[] = {
    {"DBGrid1", "G15", "15 Наименование груза", 330, Qt::AlignLeft},
    {"DBGrid1", "G16", "16 Род упаковки", 110, Qt::AlignLeft},
    {"DBGrid1", "G17", "17 К-во мест", 90, Qt::AlignHCenter},
    {"DBGrid1", "G18", "18 Масса (в кг)", 120, Qt::AlignRight},
    {"DBGrid2", "G15_3_1", "Контейнер", 140, Qt::AlignLeft},
    {"DBGrid2", "G15_3_2", "Типоразмер", 120, Qt::AlignLeft},
    {"DBGrid2", "G15_3_3", "Макс г/п (в т)", 120, Qt::AlignRight},
    {"DBGrid3", "G7", "7 Вагон", 200, Qt::AlignLeft},
    {"DBGrid3", "G8", "8", 66, Qt::AlignHCenter},
    {"DBGrid3", "G9", "9", 76, Qt::AlignHCenter},
    {"DBGrid3", "G10", "10", 46, Qt::AlignHCenter},
    {"DBGrid3", "G11", "11", 66, Qt::AlignHCenter},
    {"DBGrid3", "G12", "12", 56, Qt::AlignHCenter},
    {"DBGrid4", "G19_1", "к-во", 50, Qt::AlignHCenter},
    {"DBGrid4", "G19_2", "знаки", 200, Qt::AlignLeft},
    {"DBGrid5", "G6", "6 Пограничные станции переходов", 590, Qt::AlignLeft},
    {"DBGrid6", "G23", "23 Уплата провозных платежей", 530, Qt::AlignLeft},
    {"DBGrid7", "G24", "24 Документы, приложенные отправителем", 590, Qt::AlignLeft},
    {"DBGrid8", "G22_1", "22 Перевозчики", 200, Qt::AlignLeft},
    {"DBGrid8", "G22_2", "(Участки от/до)", 250, Qt::AlignLeft},
    {"DBGrid8", "G22_3", "(Коды станций)", 130, Qt::AlignLeft},
};

} // namespace

namespace {

int StatementPageOfGrid(const QString& grid) {
    const QStringList grids = {QStringLiteral("DBGrid9"), QStringLiteral("DBGrid10"),
                               QStringLiteral("DBGrid11"), QStringLiteral("DBGrid13")};
    const int i = int(grids.indexOf(grid));
    // For example, DBGrid11 is at index 2 and gives page 6. Any item grid gives 0.
    return i < 0 ? 0 : i + 4;
}

} // namespace

// There is one model per view suffix. On a later call, a model already in gridSources_ keeps its
// columns and only gets its dataset set again.
void TSmgsEditForm::BindGrids() {
    struct Source {
        const char* grid;
        const char* suffix;
    };
    const Source sources[] = {
        {"DBGrid5", "nakl_mar_view"},      {"DBGrid1", "nakl_gruz_view"},  {"DBGrid3", "nakl_vag_view"},
        {"DBGrid2", "nakl_kont_view"},     {"DBGrid4", "nakl_plomb_view"}, {"DBGrid6", "nakl_plat_view"},
        {"DBGrid7", "nakl_pril_doc_view"}, {"DBGrid8", "nakl_per_view"},   {"DBGrid9", "nakl_vedvag"},
        {"DBGrid10", "nakl_vedkont"},      {"DBGrid11", "nakl_vedgruz"},   {"DBGrid13", "nakl_doplist"}};
    for (const Source& s : sources) {
        auto* grid = findChild<TDBGrid*>(QLatin1String(s.grid));
        if (!grid) continue;
        DataSourceModel* model = gridSources_.value(QLatin1String(s.suffix));
        if (!model) {
            model = new DataSourceModel(this);
            for (const GridColumn& c : kGridColumns)
                if (QLatin1String(c.grid) == QLatin1String(s.grid))
                    // The window was translated before its grids had columns: their titles are
                    // translated here.
                    model->AddColumn(QLatin1String(c.field), Tr(QString::fromUtf8(c.title)), c.width,
                                     c.alignment, Qt::AlignHCenter);
            // Item grids pass page 0 here.
            AddStatementColumns(model, StatementPageOfGrid(QLatin1String(s.grid)));
            gridSources_.insert(QLatin1String(s.suffix), model);
            grid->SetDataSource(model);
        }
        // Alias returns null when there is no streamer or the suffix is not registered, and the
        // model gets that null.
        model->SetDataSet(Alias(QLatin1String(s.suffix)));
    }
    // After every grid has a dataset, each attachment page's grid and totals are repainted from
    // its statement.
    for (int page = 4; page <= 7; ++page)
        RefreshStatementPage(page);
}

} // namespace qm
