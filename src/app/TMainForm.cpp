#include "TMainForm.h"

#include "AppPaths.h"
#include "DBError.h"
#include "DBStreamer.h"
#include "DataSourceModel.h"
#include "ExchangeCommands.h"
#include "Icons.h"
#include "Leases.h"
#include "ListLoader.h"
#include "NetworkAccount.h"
#include "NoteDelete.h"
#include "NoteListRow.h"
#include "NoteLoad.h"
#include "NoteSearch.h"
#include "NoteTexts.h"
#include "NsiWindows.h"
#include "PrintNoteCommand.h"
#include "Prompts.h"
#include "TAboutForm.h"
#include "TDBGrid.h"
#include "TDatePicker.h"
#include "TFindNoteForm.h"
#include "TLanguageMenu.h"
#include "TMDLang.h"
#include "TOptionsForm.h"
#include "TSearchLine.h"
#include "TSmgsBaseForm.h"
#include "TSmgsEditForm.h"
#include "Upgrade.h"
#include "WindowBounds.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOption>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace qm {

namespace {

const QString kList = QStringLiteral("smgs_list");

struct ListColumn {
    const char* field;
    const char* title;
    int width;
    Qt::Alignment align;
};

// The list's columns, their titles and designed widths.
const ListColumn kColumns[] = {
    {"SMGSDAT", "Дата создания", 125, Qt::AlignLeft},
    {"SMGS", "№ накладной", 120, Qt::AlignLeft},
    {"LANGID", "Языки", 40, Qt::AlignLeft},
    {"STATIONO", "Станция отправления", 150, Qt::AlignLeft},
    {"STATIONN", "Станция назначения", 150, Qt::AlignLeft},
    {"TRAIN", "Поезд", 70, Qt::AlignLeft},
    {"WAG", "Вагоны", 120, Qt::AlignLeft},
    {"KONT", "Контейнеры", 120, Qt::AlignLeft},
    {"GRUZ", "Груз", 250, Qt::AlignLeft},
    {"SNAME", "Отправитель", 150, Qt::AlignLeft},
    {"RNAME", "Получатель", 150, Qt::AlignLeft},
    {"STATUS", "Статус", 50, Qt::AlignHCenter},
};

const QRect kDesignedBounds(40, 40, 1200, 720);

} // namespace

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Quillmark"));
    BuildWindow();
    const QString icon = IconFilePath();
    if (!icon.isEmpty()) setWindowIcon(QIcon(icon));
    lang_ = new TMDLang(this);
    lang_->Apply();
    // A database is made without asking only in the program's own folder on the first start;
    // anywhere else, or later, the clerk is asked (a mistyped path must not get an empty database).
    const bool firstStart = !QFileInfo::exists(SettingsFilePath());
    LoadSettings();
    DBGrid1->SetMaxLines(settings_.maxLines);
    OpenDatabase(firstStart);
    auto* leases = new QTimer(this);
    connect(leases, &QTimer::timeout, this, &TMainForm::RenewWorkstationLeases);
    leases->start(LeaseRenewSeconds() * 1000);
}

void TMainForm::OpenDatabase(bool firstStart) {
    const QString location = settings_.databaseLocation;
    DBOptions options;
    options.creatableFolder = firstStart ? DatabaseFolder() : QString();
    options.tls = settings_.encryption;
    options.tlsCaFile = settings_.serverCertificate;
    db_ = std::make_unique<DBStreamer>(nullptr, QStringLiteral("gr"), true, location,
                                       CredentialsFor(location, settings_.localWithoutPassword), options);
    if (db_->NoDatabase()) {
        const QString question = TranslateText(QStringLiteral("В папке «%1» нет базы данных документов.\n"
                                                              "Создать в ней новую пустую базу данных?"))
                                     .arg(db_->NoDatabaseAt());
        if (Prompts::Ask(this, question, QStringLiteral("База данных"))) db_->CreateDatabase();
    }
    if (db_->Connected()) {
        UpgradeDatabase(db_.get());
        if (!db_->Warning().isEmpty()) Prompts::Warn(this, db_->Warning(), QStringLiteral("База данных"));
    } else {
        ReportDatabase(true);
    }
    connect(db_.get(), &DBStreamer::ServerChanged, this, &TMainForm::ShowServerInUse);
    ShowServerInUse();
    ShowDatabaseState();
}

void TMainForm::ShowServerInUse() {
    if (!db_ || !db_->IsNetwork()) return;
    if (!serverInUse_) {
        serverInUse_ = new QLabel(this);
        serverInUse_->setObjectName(QStringLiteral("ServerInUse"));
        statusBar()->addPermanentWidget(serverInUse_);
    }
    const QString server = db_->ServerInUse();
    serverInUse_->setText(server.isEmpty() ? QString()
                                           : TranslateText(QStringLiteral("Сервер БД: %1")).arg(server));
    if (!server.isEmpty()) statusBar()->show();
}

void TMainForm::RenewWorkstationLeases() {
    if (!db_ || !db_->Idle()) return;
    try {
        RenewLeases(db_.get());
    } catch (const DBError& e) {
        // A lost connection is opened again by the next command; the leases last meanwhile.
        qWarning().noquote() << "Quillmark: the workstation's leases were not renewed:" << e.Message();
    }
}

// The clerk's words for why the database cannot be used, with what the server or the system said
// under them.
QString TMainForm::DatabaseProblem() const {
    QString text = TranslateText(db_->LastError());
    if (!db_->ErrorDetail().isEmpty()) text += QStringLiteral("\n\n") + db_->ErrorDetail();
    return text;
}

void TMainForm::ReportDatabase(bool atStart) {
    if (!db_ || db_->Connected()) return;
    Prompts::Warn(this, DatabaseProblem(),
                  atStart ? QStringLiteral("База данных недоступна")
                          : QStringLiteral("Нет связи с базой данных"));
}

// Without a database the window says so in a line above the list and turns off the commands that
// need it; "Обновить" tries again.
void TMainForm::ShowDatabaseState() {
    const bool usable = db_ && db_->Connected();
    for (const char* name :
         {"ToolButton3", "ToolButton4", "ToolButton5", "ToolButton6", "ToolButton7", "ToolButtonPrint",
          "ToolButton9", "ToolButton10", "ToolButton18", "ToolButtonFind"}) {
        // the button, its menu items and its keys go on and off together
        if (QAction* a = findChild<QAction*>(QLatin1String("Action") + QLatin1String(name)))
            a->setEnabled(usable);
    }
    if (usable) {
        StatusLine->hide();
        return;
    }
    StatusLine->setStyleSheet(QStringLiteral("background: #fde2e2; color: #8a0000; padding: 4px;"));
    StatusLine->setText(
        TranslateText(QStringLiteral("Нет связи с базой данных.")) + QLatin1Char(' ') +
        TranslateText(db_ ? db_->LastError() : QString()) + QLatin1Char(' ') +
        TranslateText(QStringLiteral("Проверьте путь к базе данных в настройках программы и нажмите "
                                     "«Обновить список документов».")));
    StatusLine->show();
}

// Why a list is empty, when the range itself explains it, and how to make a note when it is
// simply empty (the first start).
void TMainForm::ShowEmptyListReason() {
    DBAlias* list = List();
    const ListRange r = Range();
    const bool empty = list && list->RecordCount() == 0;
    if (empty && r.fromChecked && r.toChecked && r.from > r.to) {
        StatusLine->setStyleSheet(QStringLiteral("background: #fff4c2; color: #5a4500; padding: 4px;"));
        StatusLine->setText(
            TranslateText(QStringLiteral("Дата начала периода позже даты его конца: документов за такой "
                                         "период нет.")));
        StatusLine->show();
    } else if (empty && list->Filter().isEmpty()) {
        StatusLine->setStyleSheet(QStringLiteral("background: #e4effa; color: #123c66; padding: 4px;"));
        StatusLine->setText(
            TranslateText(QStringLiteral("За выбранный период документов нет. Новый документ создаёт кнопка "
                                         "«Создать» на панели, клавиша Insert или пункт «Документ» — "
                                         "«Создать» в меню.")));
        StatusLine->show();
    } else if (db_ && db_->Connected()) {
        StatusLine->hide();
    }
}

TMainForm::~TMainForm() {
    if (HeldSettings() == &settings_) SetHeldSettings(nullptr);
    if (!closed_) {
        // Destroyed without a close (tests): the datasets and the connection still go in order.
        StopListLoad();
        previousList_.reset();
        DBGrid1->SetDataSource(nullptr);
        model_->SetDataSet(nullptr);
        db_.reset();
    }
}

namespace {

// A command of the window: its tool button (by the button's name), its menu item with the short
// text (also shown under the button's picture), the hint, the keys, and the menu it sits in.
struct Command {
    const char* button;
    const char* text;
    const char* hint;
    QStyle::StandardPixmap icon;
    void (TMainForm::*handler)();
    QList<QKeySequence> keys;
    bool onTheList; // the keys act on the list of notes (elsewhere Enter and Delete do their own)
    const char* menu;
};

// A separator in the tool bar comes before a command in another group.
const char* const kGroups[] = {"ToolButton3", "ToolButtonPrint", "ToolButton9", "ToolButton18"};

} // namespace

void TMainForm::BuildCommands() {
    const Command commands[] = {
        {"ToolButton1",
         "Обновить",
         "Обновить список документов",
         QStyle::SP_BrowserReload,
         &TMainForm::RefreshClick,
         {QKeySequence(Qt::Key_F5)},
         false,
         "Список"},
        {"ToolButtonFind",
         "Найти",
         "Найти документ во всей базе данных по номеру накладной, вагона, контейнера, пломбы или отправителю",
         QStyle::SP_DriveHDIcon,
         &TMainForm::FindNoteClick,
         {QKeySequence(Qt::CTRL | Qt::Key_F)},
         false,
         "Список"},
        {"ToolButton3",
         "Создать",
         "Создать новый документ",
         QStyle::SP_FileIcon,
         &TMainForm::SmgsNewClick,
         {QKeySequence(Qt::Key_Insert)},
         true,
         "Документ"},
        {"ToolButton4",
         "Создать по образцу",
         "Создать новый докмент по выбранному образцу",
         QStyle::SP_FileLinkIcon,
         &TMainForm::SmgsCopyClick,
         {},
         false,
         "Документ"},
        {"ToolButton5",
         "Открыть",
         "Открыть документ на просмотр",
         QStyle::SP_FileDialogContentsView,
         &TMainForm::SmgsViewClick,
         {},
         false,
         "Документ"},
        {"ToolButton6",
         "Изменить",
         "Изменить документ",
         QStyle::SP_FileDialogDetailedView,
         &TMainForm::SmgsEditClick,
         {QKeySequence(Qt::Key_Enter), QKeySequence(Qt::Key_Return)},
         true,
         "Документ"},
        {"ToolButton7",
         "Удалить",
         "Удалить документ",
         QStyle::SP_TrashIcon,
         &TMainForm::SmgsDeleteClick,
         {QKeySequence(Qt::Key_Delete)},
         true,
         "Документ"},
        {"ToolButtonPrint",
         "Печать",
         "Печать документа",
         QStyle::SP_FileDialogListView,
         &TMainForm::ToolButtonPrintClick,
         {QKeySequence(Qt::CTRL | Qt::Key_P)},
         false,
         "Документ"},
        {"ToolButton9",
         "Экспорт",
         "Экспорт документа в файл",
         QStyle::SP_DialogSaveButton,
         &TMainForm::ToolButtonExportClick,
         {},
         false,
         "Документ"},
        {"ToolButton10",
         "Импорт",
         "Импорт документа из файла",
         QStyle::SP_DialogOpenButton,
         &TMainForm::ToolButtonImportClick,
         {},
         false,
         "Документ"},
        {"ToolButton18",
         "Справочники",
         "Редактирование справочников",
         QStyle::SP_DirIcon,
         &TMainForm::ToolButton18Click,
         {},
         false,
         "Сервис"},
        {"ToolButton13",
         "Язык",
         "Переключение языка интерфейса",
         QStyle::SP_DesktopIcon,
         &TMainForm::ToolButton13Click,
         {},
         false,
         "Сервис"},
        {"ToolButton14",
         "Настройки",
         "Настройки программы",
         QStyle::SP_FileDialogInfoView,
         &TMainForm::ToolButton14Click,
         {},
         false,
         "Сервис"},
        {"ToolButton16",
         "О программе",
         "О программе",
         QStyle::SP_MessageBoxInformation,
         &TMainForm::ToolButton16Click,
         {QKeySequence(Qt::Key_F1)},
         false,
         "Справка"},
    };
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setMovable(false);
    bar->setIconSize(QSize(24, 24));
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    addToolBar(bar);
    QMenuBar* menus = menuBar();
    menus->setObjectName(QStringLiteral("MainMenu"));
    QHash<QString, QMenu*> menuOf;
    for (const char* title : {"Документ", "Список", "Сервис", "Справка"}) {
        QMenu* menu = menus->addMenu(QString::fromUtf8(title));
        menuOf.insert(QString::fromUtf8(title), menu);
    }
    for (const Command& c : commands) {
        auto* a =
            new QAction(WithDisabledLook(style()->standardIcon(c.icon)), QString::fromUtf8(c.text), this);
        a->setObjectName(QLatin1String("Action") + QLatin1String(c.button));
        a->setToolTip(QString::fromUtf8(c.hint));
        a->setShortcuts(c.keys);
        if (c.onTheList) {
            // on the list only: Enter in the search line finds the next match, Delete deletes a letter
            a->setShortcutContext(Qt::WidgetShortcut);
            DBGrid1->addAction(a);
        } else {
            a->setShortcutContext(Qt::WindowShortcut);
            addAction(a);
        }
        auto handler = c.handler;
        connect(a, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
        QMenu* menu = menuOf.value(QString::fromUtf8(c.menu));
        const bool onNotes = menu == menuOf.value(QStringLiteral("Документ"));
        const bool groupStarts = std::any_of(std::begin(kGroups), std::end(kGroups),
                                             [&](const char* g) { return qstrcmp(g, c.button) == 0; });
        if (groupStarts) {
            bar->addSeparator();
            if (onNotes && !menu->isEmpty()) {
                menu->addSeparator();
                PopupMenu1->addSeparator();
            }
        }
        bar->addAction(a);
        bar->widgetForAction(a)->setObjectName(QLatin1String(c.button));
        menu->addAction(a);
        if (onNotes) PopupMenu1->addAction(a); // the list's own menu: the commands on notes
    }
}

// The tool bar shows the commands' names under their pictures while the window is wide enough.
void TMainForm::FitToolBar() {
    auto* bar = findChild<QToolBar*>(QStringLiteral("ToolBar1"));
    const QFontMetrics metrics(bar->font());
    int needed = 0;
    for (QAction* a : bar->actions())
        needed += a->isSeparator()
                      ? 8
                      : std::max(bar->iconSize().width(), metrics.horizontalAdvance(a->text())) + 14;
    bar->setToolButtonStyle(needed <= width() ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
}

void TMainForm::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    FitToolBar();
}

void TMainForm::BuildWindow() {
    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(4, 4, 4, 4);
    auto* line = new QHBoxLayout();
    auto* fromLabel = new QLabel(QStringLiteral("Период с"), central);
    DT1 = new TDatePicker(central);
    DT1->setObjectName(QStringLiteral("DT1"));
    auto* toLabel = new QLabel(QStringLiteral("по"), central);
    DT2 = new TDatePicker(central);
    DT2->setObjectName(QStringLiteral("DT2"));
    SearchLine = new TSearchLine(central, false, false);
    Edit1 = SearchLine->Edit1;
    RadioButton1 = SearchLine->RadioButton1;
    RadioButton2 = SearchLine->RadioButton2;
    line->addWidget(fromLabel);
    line->addWidget(DT1);
    line->addSpacing(6);
    line->addWidget(toLabel);
    line->addWidget(DT2);
    line->addSpacing(16);
    line->addWidget(SearchLine, 1);
    column->addLayout(line);

    DBGrid1 = new TDBGrid(central);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    model_ = new DataSourceModel(this);
    for (const ListColumn& c : kColumns)
        model_->AddColumn(QLatin1String(c.field), QString::fromUtf8(c.title), c.width, c.align,
                          Qt::AlignHCenter);
    DBGrid1->SetDataSource(model_);
    SearchLine->SetGrid(DBGrid1);
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    StatusLine = new QLabel(central);
    StatusLine->setObjectName(QStringLiteral("StatusLine"));
    StatusLine->setWordWrap(true);
    StatusLine->hide();
    column->addWidget(StatusLine);
    column->addWidget(DBGrid1, 1);
    setCentralWidget(central);

    ListProgress = new QWidget(this);
    ListProgress->setObjectName(QStringLiteral("ListProgress"));
    auto* progress = new QHBoxLayout(ListProgress);
    progress->setContentsMargins(0, 0, 0, 0);
    progress->addWidget(new QLabel(QStringLiteral("Чтение списка документов"), ListProgress));
    ListProgressBar = new QProgressBar(ListProgress);
    ListProgressBar->setMaximumWidth(240);
    progress->addWidget(ListProgressBar);
    ListCancel = new QPushButton(QStringLiteral("Отмена"), ListProgress);
    ListCancel->setObjectName(QStringLiteral("ListCancel"));
    progress->addWidget(ListCancel);
    connect(ListCancel, &QPushButton::clicked, this, &TMainForm::CancelListLoad);
    statusBar()->addWidget(ListProgress);
    statusBar()->hide();

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    BuildCommands();
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(at)); });

    DirectoryMenu = new QMenu(this);
    DirectoryMenu->setObjectName(QStringLiteral("DirectoryMenu"));
    FillNsiMenu(DirectoryMenu, [this](const NsiDefinition& d) {
        const QString path = SettingsFilePath();
        OpenNsiDirectory(
            this, db_.get(), d, MainLanguageList(db_.get()),
            NsiStateStore{[path] { return ReadSettingInteger(ini::kGeneral, ini::kDirectoryState, 0, path); },
                          [path](int state) {
                              WriteSettingInteger(ini::kGeneral, ini::kDirectoryState, state, path);
                          }});
    });

    connect(DBGrid1, &TDBGrid::TitleClick, this, &TMainForm::DBGrid1TitleClick);
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { SmgsEditClick(); });
    connect(SearchLine, &TSearchLine::Changed, this, &TMainForm::Edit1Change);
    connect(SearchLine, &TSearchLine::EnterPressed, this, [this] {
        if (RadioButton1->isChecked()) Edit1Change(nullptr); // the next match
    });
    setGeometry(kDesignedBounds);
}

// ---------------------------------------------------------------- settings

void TMainForm::LoadSettings() {
    settings_ = AppSettings::Defaults();
    settings_.x = kDesignedBounds.x();
    settings_.y = kDesignedBounds.y();
    settings_.width = kDesignedBounds.width();
    settings_.height = kDesignedBounds.height();
    settings_.columnWidths.clear();
    for (const ListColumn& c : kColumns)
        settings_.columnWidths << c.width;
    QString unreadable;
    LoadAppSettings(settings_, SettingsFilePath(), &unreadable);
    SetHeldSettings(&settings_);
    if (!unreadable.isEmpty())
        Prompts::Warn(
            this,
            TranslateText(QStringLiteral("Файл настроек не прочитан, действуют настройки по умолчанию:")) +
                QLatin1Char('\n') + unreadable,
            QStringLiteral("Настройки"));
    QList<QRect> screens;
    if (QScreen* primary = QGuiApplication::primaryScreen()) screens << primary->availableGeometry();
    for (QScreen* screen : QGuiApplication::screens())
        if (screen != QGuiApplication::primaryScreen()) screens << screen->availableGeometry();
    setGeometry(FitWindowBounds(QRect(settings_.x, settings_.y, settings_.width, settings_.height), screens,
                                kDesignedBounds));
    for (int i = 0; i < model_->columnCount() && i < settings_.columnWidths.size(); ++i)
        model_->SetColumnWidth(i, settings_.columnWidths[i]);
    const QDate today = QDate::currentDate();
    DT1->SetDate(today.addDays(-settings_.intervalDays));
    DT1->SetChecked(true);
    DT2->SetDate(today);
    DT2->SetChecked(false);
    languageMenu_ = new TLanguageMenu(this);
    languageMenu_->Build(settings_.language);
    FitColumnsToTitles();
    connect(languageMenu_, &TLanguageMenu::LanguageChanged, this, &TMainForm::FitColumnsToTitles);
}

// A column is never narrower than its title in the interface language: a narrow column of short
// values ("Языки") widens to show "Languages" whole.
void TMainForm::FitColumnsToTitles() {
    QHeaderView* titles = DBGrid1->horizontalHeader();
    for (int c = 0; c < model_->columnCount(); ++c) {
        QStyleOptionHeader option;
        option.initFrom(titles);
        option.text = model_->headerData(c, Qt::Horizontal).toString();
        option.section = c;
        const int width =
            titles->style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), titles).width();
        if (model_->ColumnWidth(c) >= width) continue;
        model_->SetColumnWidth(c, width);
        DBGrid1->setColumnWidth(c, width);
    }
}

void TMainForm::SaveSettings() {
    settings_.windowState =
        isMaximized() ? kStateMaximized : (isMinimized() ? kStateMinimized : kStateNormal);
    if (settings_.windowState == kStateNormal) {
        settings_.x = geometry().x();
        settings_.y = geometry().y();
        settings_.width = geometry().width();
        settings_.height = geometry().height();
    }
    settings_.language = languageMenu_->Language();
    settings_.columnWidths.clear();
    for (int i = 0; i < model_->columnCount(); ++i)
        settings_.columnWidths << model_->ColumnWidth(i);
    settings_.maxLines = DBGrid1->MaxLines();
    settings_.intervalDays = int(DT1->Date().daysTo(DT2->Date()));
    SaveAppSettings(settings_, SettingsFilePath());
}

void TMainForm::ShowAsSaved() {
    if (settings_.windowState == kStateMaximized)
        showMaximized();
    else if (settings_.windowState == kStateMinimized)
        showMinimized();
    else
        show();
}

static void ShowInFront(QWidget* window) {
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

void TMainForm::BringToFront() {
    if (closed_) return; // the program is ending
    ShowInFront(this);
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != this) ShowInFront(modal);
}

void TMainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (shownOnce_) return;
    shownOnce_ = true;
    // Without a database the start has said why already; the line above the list keeps saying it.
    if (db_ && db_->Connected()) RefreshClick();
}

void TMainForm::closeEvent(QCloseEvent* event) {
    if (!closed_) {
        // An editor still open closes first and asks about its unsaved changes; one the clerk keeps
        // ("Отмена") keeps the program open. The closed editors go with the window.
        for (const auto& editor : editors_)
            if (editor && !editor->Closed && !editor->close()) {
                event->ignore();
                return;
            }
        closed_ = true;
        StopListLoad();
        previousList_.reset();
        DBGrid1->SetDataSource(nullptr);
        model_->SetDataSet(nullptr);
        db_.reset(); // every named dataset and the connection go with it
        SaveSettings();
    }
    event->accept();
}

// ---------------------------------------------------------------- the list

ListRange TMainForm::Range() const {
    ListRange r;
    r.fromChecked = DT1->Checked();
    r.from = DT1->Date();
    r.toChecked = DT2->Checked();
    r.to = DT2->Date();
    return r;
}

DBAlias* TMainForm::List() const {
    return db_ ? db_->FindAlias(kList) : nullptr;
}

// The list is read on a connection and thread of its own: the window keeps working, the rows show
// as they come, and the list shown before is kept until the new one is complete.
void TMainForm::RefreshClick() {
    StopListLoad(); // a list still being read gives way; the one shown before it stays kept
    locateAfterRead_ = 0;
    model_->SetDataSet(nullptr);
    DBGrid1->ForgetRowHeights();
    if (!db_) return;
    if (!db_->EnsureConnected()) { // a connection lost meanwhile is opened again here
        ShowDatabaseState();
        ReportDatabase(false);
        return;
    }
    if (!previousList_) previousList_ = db_->TakeAlias(kList);
    db_->CloseAlias(kList); // the rows of a read given up
    DBAlias* list = NewDocumentList(db_.get());
    ShowDatabaseState();
    if (!list) {
        previousList_.reset();
        Prompts::Warn(this, DatabaseProblem(), QStringLiteral("Обновление списка документов невозможно."));
        ShowDatabaseState();
        return;
    }
    model_->SetDataSet(list);
    loader_ = new ListLoader(db_.get(), Range(), this, listSlice_);
    connect(loader_, &ListLoader::Rows, this, &TMainForm::ListRowsRead);
    connect(loader_, &ListLoader::Finished, this, &TMainForm::ListRead);
    ListProgressBar->setRange(0, 0);
    statusBar()->show();
    ListProgress->show();
}

void TMainForm::ListRowsRead(std::vector<NoteListRow>* rows, qint64 done, qint64 total) {
    DBAlias* list = List();
    if (!list) return;
    // A save while the list is read has written its note's row already.
    if (!writtenDuringLoad_.isEmpty())
        rows->erase(std::remove_if(rows->begin(), rows->end(),
                                   [this](const NoteListRow& r) {
                                       return writtenDuringLoad_.contains(r.hid.toLongLong());
                                   }),
                    rows->end());
    AppendListRows(list, *rows);
    // The bar counts in thousandths: a million layers would not fit its integers' use for long.
    ListProgressBar->setRange(0, 1000);
    ListProgressBar->setValue(total > 0 ? int(done * 1000 / total) : 1000);
    ShowEmptyListReason();
}

// The list is complete: it takes its order, the search line and a column clicked meanwhile apply,
// and the list shown before goes.
void TMainForm::ListRead(bool read, const QString& error) {
    StopListLoad();
    DBAlias* list = List();
    if (!list) return;
    // Without a second connection (a server that takes no more) the list is read on the window's own.
    if (!read) {
        qWarning().noquote() << "Quillmark: the list is read on the window's connection:" << error;
        if (!ReadListHere(list)) {
            previousList_.reset();
            Prompts::Warn(this, DatabaseProblem(),
                          QStringLiteral("Обновление списка документов невозможно."));
            ShowDatabaseState();
            return;
        }
    }
    OrderDocumentList(list);
    if (!pendingSort_.isEmpty()) DBGrid1TitleClick(-1, std::exchange(pendingSort_, QString()));
    previousList_.reset();
    Edit1Change(this);
    if (const qlonglong hid = std::exchange(locateAfterRead_, 0)) list->Locate(QStringLiteral("HID"), hid);
    ShowEmptyListReason();
}

bool TMainForm::ReadListHere(DBAlias* list) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    list->BeginUpdate();
    const bool read =
        ReadDocumentList(db_.get(), Range(), [list](std::vector<NoteListRow>&& rows, qint64, qint64) {
            AppendListRows(list, rows);
            return true;
        });
    list->EndUpdate();
    QApplication::restoreOverrideCursor();
    return read;
}

// "Отмена" while the list is read: the list shown before comes back as it was.
void TMainForm::CancelListLoad() {
    if (!loader_) return;
    StopListLoad();
    locateAfterRead_ = 0;
    model_->SetDataSet(nullptr);
    db_->CloseAlias(kList);
    pendingSort_.clear();
    if (previousList_) model_->SetDataSet(db_->GiveAlias(std::move(previousList_)));
    ShowEmptyListReason();
}

void TMainForm::StopListLoad() {
    if (loader_) {
        loader_->disconnect(this);
        loader_->Cancel(); // it goes by itself once its thread has ended
        loader_ = nullptr;
    }
    writtenDuringLoad_.clear();
    ListProgress->hide();
    // The status bar stays while it names the server in use.
    statusBar()->setVisible(serverInUse_ && !serverInUse_->text().isEmpty());
}

void TMainForm::DBGrid1TitleClick(int, const QString& field) {
    if (loader_) { // the order applies to the whole list, once it is read
        pendingSort_ = field;
        return;
    }
    DBAlias* list = List();
    if (!list || field.isEmpty()) return;
    list->AddIndex(field, field);
    list->SetIndex(field, 0);
}

void TMainForm::Edit1Change(QObject* sender) {
    QStringList fields;
    for (int c = 0; c < model_->columnCount(); ++c)
        fields << model_->FieldName(c);
    SearchLine->Apply(List(), fields, sender);
}

// ---------------------------------------------------------------- commands

bool TMainForm::HasCurrentNote() const {
    DBAlias* list = List();
    return list && list->RecordCount() > 0 && list->CurrentRow() >= 0;
}

qlonglong TMainForm::CurrentNote() const {
    return List()->FieldByName(QStringLiteral("HID"))->AsInteger();
}

static bool Enabled(const QMainWindow* w, const char* button) {
    const QToolButton* b = w->findChild<QToolButton*>(QLatin1String(button));
    return b && b->isEnabled();
}

void TMainForm::FreeClosedEditors() {
    for (auto it = editors_.rbegin(); it != editors_.rend();) {
        if (!*it || (*it)->Closed)
            it = decltype(it)(editors_.erase(std::next(it).base()));
        else
            ++it;
    }
}

// Tells why a note could not be opened; true when it was.
bool TMainForm::NoteLoaded(const NoteLoadResult& r, const QString& caption) {
    if (r.status == NoteLoadResult::Done) return true;
    const QString text = r.status == NoteLoadResult::AlreadyOpen ? note_text::AlreadyOpen : r.error;
    if (!text.isEmpty()) Prompts::Warn(this, text, caption);
    return false;
}

void TMainForm::OpenEditor(const QString& prefix, NoteMode mode, bool withList) {
    editors_.push_back(std::make_unique<TSmgsEditForm>(mode == NoteMode::New ? nullptr : this, db_.get(),
                                                       prefix, mode, withList ? DBGrid1 : nullptr));
    TSmgsEditForm* editor = editors_.back().get();
    // A saved note shows its new state in the list at once.
    editor->Note().SetSavedHandler([this](const NoteDatasets& note, qlonglong hid) {
        if (loader_) writtenDuringLoad_.insert(hid);
        UpdateNoteListRow(List(), note.Db(), note.Prefix());
    });
    Prompts::Exec(*editor);
    if (!editor->Closed) editor->reject(); // however its loop ended, the note's datasets go with it
    // A save in the editor rewrote the note's list row: show it measured anew.
    DBGrid1->viewport()->update();
    ShowEmptyListReason();
    // The clerk gave up the edits to see the note as another workstation saved it.
    if (const qlonglong again = editor->ReopenAsked()) EditNote(again);
}

void TMainForm::SmgsNewClick() {
    if (!Enabled(this, "ToolButton3") || !db_) return;
    FreeClosedEditors();
    const NoteLoadResult r = LoadNewNote(db_.get(), noteCounter_);
    if (NoteLoaded(r, QStringLiteral("Создание документа невозможно.")))
        OpenEditor(r.prefix, TSmgsEditForm::New, false);
}

void TMainForm::SmgsCopyClick() {
    if (!Enabled(this, "ToolButton4") || !HasCurrentNote()) return;
    FreeClosedEditors();
    const qlonglong h = CurrentNote();
    CopyChoice choice;
    if (!ChooseCopyFields(this, db_.get(), SettingsFilePath(), &choice)) return;
    const NoteLoadResult r = LoadNoteCopy(db_.get(), h, choice, noteCounter_);
    if (NoteLoaded(r, QStringLiteral("Создание копии документа невозможно.")))
        OpenEditor(r.prefix, TSmgsEditForm::Copy, true);
}

void TMainForm::SmgsViewClick() {
    if (!Enabled(this, "ToolButton5") || !HasCurrentNote()) return;
    FreeClosedEditors();
    ViewNote(CurrentNote());
}

void TMainForm::ViewNote(qlonglong hid) {
    const NoteLoadResult r = LoadNoteForView(db_.get(), hid);
    if (NoteLoaded(r, QStringLiteral("Открытие документа невозможно.")))
        OpenEditor(r.prefix, TSmgsEditForm::View, false);
}

void TMainForm::SmgsEditClick() {
    if (!Enabled(this, "ToolButton6") || !HasCurrentNote()) return;
    FreeClosedEditors();
    EditNote(CurrentNote());
}

// A note another workstation is editing is offered for viewing instead.
void TMainForm::EditNote(qlonglong hid) {
    FreeClosedEditors();
    const NoteLoadResult r = LoadNoteForEdit(db_.get(), hid);
    if (r.status == NoteLoadResult::OpenElsewhere) {
        if (Prompts::Ask(this,
                         TranslateText(r.error) + QLatin1Char('\n') +
                             TranslateText(QStringLiteral("Открыть документ для просмотра?")),
                         QStringLiteral("Изменение документа невозможно.")))
            ViewNote(hid);
        return;
    }
    if (NoteLoaded(r, QStringLiteral("Изменение документа невозможно.")))
        OpenEditor(r.prefix, TSmgsEditForm::Edit, true);
}

void TMainForm::FindNoteClick() {
    if (!Enabled(this, "ToolButtonFind")) return;
    TFindNoteForm find(this, db_.get());
    if (Prompts::Exec(find) != QDialog::Accepted) return;
    if (find.Chosen() == TFindNoteForm::Action::ShowInList)
        ShowNoteInList(find.Note(), find.NoteDate());
    else if (find.Chosen() == TFindNoteForm::Action::Open)
        EditNote(find.Note());
}

// The list's range moves to the note when it is outside, a filter that would hide it goes, and the
// note becomes the current row.
void TMainForm::ShowNoteInList(qlonglong hid, const QDate& date) {
    const ListRange r = RangeShowing(Range(), date, QDate::currentDate());
    DT1->SetChecked(r.fromChecked);
    DT1->SetDate(r.from);
    DT2->SetChecked(r.toChecked);
    DT2->SetDate(r.to);
    if (RadioButton2->isChecked()) Edit1->clear();
    RefreshClick();
    // The list is read on its own thread: the note becomes current once it is in.
    if (loader_)
        locateAfterRead_ = hid;
    else if (DBAlias* list = List())
        list->Locate(QStringLiteral("HID"), hid);
    DBGrid1->setFocus();
}

// Prints the list's current note as the editor would, without opening it.
void TMainForm::ToolButtonPrintClick() {
    if (!Enabled(this, "ToolButtonPrint") || !HasCurrentNote()) return;
    FreeClosedEditors();
    PrintNoteCommand(this, db_.get(), CurrentNote());
}

void TMainForm::ToolButtonExportClick() {
    if (!Enabled(this, "ToolButton9")) return;
    if (HasCurrentNote()) ExportNoteCommand(this, db_.get(), CurrentNote());
}

void TMainForm::ToolButtonImportClick() {
    if (!Enabled(this, "ToolButton10")) return;
    ImportNotesCommand(this, db_.get());
}

// Deleting a note removes every layer and the items of every layer in one transaction; the row
// that takes the deleted row's place becomes current.
void TMainForm::SmgsDeleteClick() {
    if (!Enabled(this, "ToolButton7") || !HasCurrentNote()) return;
    if (!Prompts::Ask(this, QStringLiteral("Подтверждаете удаление записи?"), QStringLiteral("Удаление.")))
        return;
    const qlonglong h = CurrentNote();
    QString error;
    if (!DeleteNote(db_.get(), h, &error)) {
        Prompts::Warn(this, error, QStringLiteral("Удаление документа невозможно."));
        return;
    }
    DBAlias* rows = List();
    if (rows && rows->Locate(QStringLiteral("HID"), h)) rows->Delete();
    ShowEmptyListReason();
}

void TMainForm::ToolButton13Click() {
    if (languageMenu_) languageMenu_->Menu()->popup(QCursor::pos());
}

void TMainForm::ToolButton14Click() {
    if (!Enabled(this, "ToolButton14")) return;
    const int before = settings_.maxLines;
    TOptionsForm form(this, db_.get(), settings_);
    form.exec();
    if (form.Ok() && settings_.maxLines != before) DBGrid1->SetMaxLines(settings_.maxLines);
}

void TMainForm::ToolButton16Click() {
    TAboutForm about(this);
    about.exec();
}

void TMainForm::ToolButton18Click() {
    if (!Enabled(this, "ToolButton18")) return;
    DirectoryMenu->popup(QCursor::pos());
}

} // namespace qm
