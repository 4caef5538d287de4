/*
 * The directory edit window and its record dialog. TNsiEditForm puts a search line, five tool
 * buttons and a context menu around the grid. It routes Insert, Enter, Delete and Escape to the
 * same handlers, opens a record after putting the rows into append or edit mode, and loads or
 * saves CSV files. A load reads the bytes and, when the encoding is uncertain, lets the clerk
 * confirm it. It then plans the import under a progress window, asks, applies the plan and reopens
 * the query. TNsiEditDetailForm shows one label and editor per grid column and, on "Ок", writes
 * the changed values and posts the row.
 */
#include "TNsiEditForm.h"

#include "DBAlias.h"
#include "DBError.h"
#include "DBStreamer.h"
#include "DataSourceModel.h"
#include "Icons.h"
#include "NsiCsv.h"
#include "Prompts.h"
#include "TCsvPreviewDialog.h"
#include "TDBGrid.h"
#include "TMDLang.h"
#include "TSearchLine.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>

namespace qm {

namespace {

const QString kCsvFilter = QStringLiteral("Файлы CSV (*.csv);;Все файлы (*)");

// The hint is read as UTF-8, so the Cyrillic literals passed in show as written. autoRaise draws
// the button flat until the mouse is over it.
QToolButton* ToolButton(QWidget* parent, const char* name, const char* hint, QStyle::StandardPixmap icon) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(QString::fromUtf8(hint));
    b->setIcon(WithDisabledLook(parent->style()->standardIcon(icon)));
    b->setAutoRaise(true);
    return b;
}

} // namespace

// The two names given to the base are derived from the table: for table COUNTRY they are
// NSI_EDIT_COUNTRY and COUNTRYColumnsWidth.
TNsiEditForm::TNsiEditForm(QWidget* owner, const QString& query, const QString& table, const QString& title,
                           DBStreamer* db, const NsiStateStore& state)
    : TNsiGridForm(owner, query, table, QStringLiteral("NSI_EDIT_") + table,
                   table + QStringLiteral("ColumnsWidth"), db),
      state_(state) {
    setObjectName(QStringLiteral("NsiEditForm"));
    // Kept for Rebind, which reopens the rows with the same query after a load.
    query_ = query;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(6, 6, 6, 6);
    auto* line = new QHBoxLayout();
    BuildSearchLine(line);
    line->addSpacing(12);
    QToolButton* create = ToolButton(this, "ToolButton1", "Создать [Insert]", QStyle::SP_FileIcon);
    QToolButton* change =
        ToolButton(this, "ToolButton2", "Изменить [Enter]", QStyle::SP_FileDialogDetailedView);
    QToolButton* remove = ToolButton(this, "ToolButton3", "Удалить [Delete]", QStyle::SP_TrashIcon);
    QToolButton* load = ToolButton(this, "ToolButton4", "Загрузить из файла", QStyle::SP_DialogOpenButton);
    QToolButton* save = ToolButton(this, "ToolButton5", "Сохранить в файл", QStyle::SP_DialogSaveButton);
    for (QToolButton* b : {create, change, remove})
        line->addWidget(b);
    line->addSpacing(8);
    for (QToolButton* b : {load, save})
        line->addWidget(b);
    column->addLayout(line);
    column->addWidget(DBGrid1, 1);
    column->addWidget(StatusLabel);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    MenuItem1 = PopupMenu1->addAction(QStringLiteral("Создать [Insert]"));
    MenuItem1->setObjectName(QStringLiteral("MenuItem1"));
    MenuItem2 = PopupMenu1->addAction(QStringLiteral("Изменить [Enter]"));
    MenuItem2->setObjectName(QStringLiteral("MenuItem2"));
    // The separators are named too, so the numbering runs MenuItem1 to MenuItem7 with 3 and 5 as
    // separators.
    PopupMenu1->addSeparator()->setObjectName(QStringLiteral("MenuItem3"));
    MenuItem4 = PopupMenu1->addAction(QStringLiteral("Удалить [Delete]"));
    MenuItem4->setObjectName(QStringLiteral("MenuItem4"));
    PopupMenu1->addSeparator()->setObjectName(QStringLiteral("MenuItem5"));
    MenuItem6 = PopupMenu1->addAction(QStringLiteral("Загрузить из файла"));
    MenuItem6->setObjectName(QStringLiteral("MenuItem6"));
    MenuItem7 = PopupMenu1->addAction(QStringLiteral("Сохранить в файл"));
    MenuItem7->setObjectName(QStringLiteral("MenuItem7"));
    // Menu items and tool buttons call the same handlers. Each handler checks its own
    // precondition, so a tool button pressed when the matching menu item would be disabled does
    // nothing.
    connect(MenuItem1, &QAction::triggered, this, &TNsiEditForm::MenuItem1Click);
    connect(MenuItem2, &QAction::triggered, this, &TNsiEditForm::MenuItem2Click);
    connect(MenuItem4, &QAction::triggered, this, &TNsiEditForm::MenuItem4Click);
    connect(MenuItem6, &QAction::triggered, this, &TNsiEditForm::LoadFromFileClick);
    connect(MenuItem7, &QAction::triggered, this, &TNsiEditForm::SaveToFileClick);
    connect(create, &QToolButton::clicked, this, &TNsiEditForm::MenuItem1Click);
    connect(change, &QToolButton::clicked, this, &TNsiEditForm::MenuItem2Click);
    connect(remove, &QToolButton::clicked, this, &TNsiEditForm::MenuItem4Click);
    connect(load, &QToolButton::clicked, this, &TNsiEditForm::LoadFromFileClick);
    connect(save, &QToolButton::clicked, this, &TNsiEditForm::SaveToFileClick);

    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    // The items are enabled for the current row before the menu shows at the press point, mapped
    // from viewport to screen coordinates.
    connect(DBGrid1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        PopupMenu1Popup();
        PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(at));
    });
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { MenuItem2Click(); });
    // The filter sees the grid's key presses before the grid does.
    DBGrid1->installEventFilter(this);

    resize(960, 600);
    Translate(QStringLiteral("Редактирование справочника"), title);
    // With no reader the code is 0; 0 and any code other than 1 or 2 open the window in its normal
    // state.
    const int code = state_.read ? state_.read() : 0;
    if (code == 2)
        setWindowState(Qt::WindowMaximized);
    else if (code == 1)
        setWindowState(Qt::WindowMinimized);
    Edit1->setFocus();
}

// Closing acts only once, so the state written here is the one taken at the first close, not the
// state of a window already being destroyed.
TNsiEditForm::~TNsiEditForm() {
    Closing();
    FreeRows();
    if (state_.write) state_.write(stateOnClose_);
}

// Minimised is checked first, so a state that has both flags gives 1.
int TNsiEditForm::StateCode() const {
    if (windowState() & Qt::WindowMinimized) return 1;
    if (windowState() & Qt::WindowMaximized) return 2;
    return 0;
}

// The three texts are kept so Rebind can set the same columns again. With no rows, nothing is
// bound. Edit1Change then runs with the current search text against the new columns.
void TNsiEditForm::SetColumns(const QString& captions, const QString& fields, const QString& languages) {
    captions_ = captions;
    fields_ = fields;
    languages_ = languages;
    DBAlias* rows = Rows();
    if (!rows) return;
    BindColumns(NsiColumns(captions, fields, languages, rows));
    Edit1Change(Edit1);
}

// closed_ lets done, closeEvent and the destructor all call this while the widths are saved and
// the state taken only once. Rebind clears it so a later close saves again.
void TNsiEditForm::Closing() {
    if (closed_) return;
    closed_ = true;
    stateOnClose_ = StateCode();
    SaveWidthsAndUnbind();
}

// accept and reject both end here, so Closing also runs when the window ends without a close
// event.
void TNsiEditForm::done(int result) {
    Closing();
    QDialog::done(result);
}

void TNsiEditForm::closeEvent(QCloseEvent* event) {
    Closing();
    QDialog::closeEvent(event);
}

bool TNsiEditForm::CanChange() const {
    return HasCurrentRow() && model_->columnCount() > 0;
}

// Create, load and save need rows and a binding; change and delete also need a current row and at
// least one column.
void TNsiEditForm::PopupMenu1Popup() {
    MenuItem1->setEnabled(Rows() && bound_);
    MenuItem2->setEnabled(CanChange());
    MenuItem4->setEnabled(CanChange());
    MenuItem6->setEnabled(Rows() && bound_);
    MenuItem7->setEnabled(Rows() && bound_);
}

void TNsiEditForm::MenuItem1Click() {
    if (!Rows() || !bound_) return;
    OpenRecord(true);
}

void TNsiEditForm::MenuItem2Click() {
    if (!CanChange()) return;
    OpenRecord(false);
}

// Callers have checked Rows(). If Append or Edit throws, the message is shown and no record dialog
// opens.
void TNsiEditForm::OpenRecord(bool inserting) {
    DBAlias* rows = Rows();
    try {
        if (inserting)
            rows->Append();
        else
            rows->Edit();
    } catch (const DBError& e) {
        Prompts::Warn(this, e.Message(), QStringLiteral("Редактирование записи справочника"));
        return;
    }
    {
        // The scope destroys the record dialog before the row's edit state is checked below.
        TNsiEditDetailForm detail(this, DBGrid1);
        Prompts::Exec(detail);
    }
    // "Ок" has posted the row; every other way out drops its changes.
    if (rows->Editing()) rows->Cancel();
    DBGrid1->viewport()->update();
    DBGrid1->setFocus();
}

void TNsiEditForm::MenuItem4Click() {
    if (!CanChange()) return;
    // Only a confirmed delete reaches the dataset; a DBError from Delete is shown and the window
    // stays open.
    if (!Prompts::Ask(this, QStringLiteral("Подтверждаете удаление записи?"), QStringLiteral("Удаление.")))
        return;
    try {
        Rows()->Delete();
    } catch (const DBError& e) {
        Prompts::Warn(this, e.Message(), QStringLiteral("Удаление."));
    }
}

void TNsiEditForm::LoadFromFileClick() {
    if (!Rows() || !bound_) return;
    const QString path = Prompts::OpenFile(this, QStringLiteral("Загрузить из файла"), kCsvFilter);
    if (!path.isEmpty()) LoadFile(path);
}

namespace {

// The window of a long step of a load: it appears when the step lasts, shows how far it is, and
// its "Отмена" stops the step.
class LoadProgress {
public:
    // A 0..0 range shows a busy bar until Feed sets a maximum. The window appears only after 500
    // ms. With autoClose and autoReset off, it is not hidden or reset when the value reaches the
    // maximum; it closes in the destructor. The wait cursor set here is restored there, so the
    // pair follows the object's scope.
    LoadProgress(QWidget* owner, const QString& label, const QString& cancel, const QString& title)
        : dialog_(label, cancel, 0, 0, owner) {
        dialog_.setWindowTitle(title);
        dialog_.setWindowModality(Qt::WindowModal);
        dialog_.setMinimumDuration(500);
        dialog_.setAutoClose(false);
        dialog_.setAutoReset(false);
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~LoadProgress() {
        QApplication::restoreOverrideCursor();
        dialog_.close();
    }
    LoadProgress(const LoadProgress&) = delete;
    LoadProgress& operator=(const LoadProgress&) = delete;

    // For example, (250, 1000) shows a quarter done. processEvents lets the window paint and its
    // "Отмена" be pressed, and the callback returns false once it was. It captures this, so it
    // must not be called after the LoadProgress is gone.
    NsiProgress Feed() {
        return [this](int done, int total) {
            dialog_.setMaximum(total);
            dialog_.setValue(done);
            QCoreApplication::processEvents();
            return !dialog_.wasCanceled();
        };
    }

private:
    QProgressDialog dialog_;
};

} // namespace

// Returns true only when records were written and the rows reopened. Every earlier stop, whether
// an error, "Отмена" or nothing new, writes nothing and returns false.
bool TNsiEditForm::LoadFile(const QString& path) {
    if (!Rows() || !bound_) return false;
    const QString caption = QStringLiteral("Загрузка из файла.");
    const auto tr = [this](const QString& t) { return Tr(t); };
    NsiImportPlan plan;
    QString error;
    QByteArray bytes;
    if (!ReadNsiCsvBytes(path, &bytes, &error, tr)) {
        Prompts::Warn(this, error + '\n' + Tr(QStringLiteral("Ничего не записано.")), caption);
        return false;
    }
    // A file that is not UTF-8 is shown first in the encoding guessed; the clerk may pick another.
    CsvEncoding encoding = GuessCsvEncoding(bytes);
    if (CsvEncodingUncertain(bytes)) {
        TCsvPreviewDialog preview(this, bytes, encoding, path);
        // Cancelling the encoding window ends the load with no message.
        if (Prompts::Exec(preview) != QDialog::Accepted) return false;
        encoding = preview.Encoding();
    }
    bool planned = false;
    {
        LoadProgress checking(this, Tr(QStringLiteral("Проверка файла…")), Tr(QStringLiteral("Отмена")),
                              Tr(caption));
        planned = PlanNsiCsvBytes(bytes, encoding, db_, table_, &plan, &error, tr, checking.Feed());
    }
    if (!planned) {
        Prompts::Warn(this, error + '\n' + Tr(QStringLiteral("Ничего не записано.")), caption);
        return false;
    }
    // A file that only repeats existing records is told as such; nothing is asked or written.
    if (plan.additions.isEmpty() && plan.changes.isEmpty()) {
        Prompts::Warn(this, QStringLiteral("В файле нет новых или изменённых записей."), caption);
        return false;
    }
    // The file's notes (its sources and licence, which may ask for the credit) come first.
    const QString notes = plan.notes.isEmpty() ? QString() : plan.notes.join('\n') + QStringLiteral("\n\n");
    // For example, 3 additions, 1 change and 10 unchanged records give "Будет добавлено записей:
    // 3, изменено: 1, без изменений: 3… 10. Загрузить?", after the file's notes.
    const QString question =
        notes + Tr(QStringLiteral("Будет добавлено записей: %1, изменено: %2, без изменений: %3. "
                                  "Загрузить?"))
                    .arg(plan.additions.size())
                    .arg(plan.changes.size())
                    .arg(plan.unchanged);
    if (!Prompts::Ask(this, question, caption)) return false;
    // A long load shows how far it is and may be stopped; stopping it writes nothing.
    bool written = false;
    {
        LoadProgress writing(this, Tr(QStringLiteral("Загрузка записей…")), Tr(QStringLiteral("Отмена")),
                             Tr(caption));
        written = ApplyNsiImport(db_, plan, &error, writing.Feed());
    }
    if (!written) {
        // ApplyNsiImport gets no translator, so its error is translated here.
        Prompts::Warn(this, Tr(error) + '\n' + Tr(QStringLiteral("Ничего не записано.")), caption);
        return false;
    }
    // The rows are reopened only after a write, so the grid shows what the load wrote.
    Rebind();
    return true;
}

// Opens the rows again after a load, keeping the columns, their widths and the search.
void TNsiEditForm::Rebind() {
    // closed_ is cleared so that a later close saves the widths of the new binding again.
    closed_ = false;
    SaveWidthsAndUnbind();
    FreeRows();
    openError_.clear();
    // On failure the error stays in openError_ and shows in the status label, and SetColumns is
    // not called.
    if (!db_->OpenQuery(query_, rowsAlias_)) {
        openError_ = db_->LastError();
        StatusLabel->setText(Tr(openError_));
        StatusLabel->setVisible(true);
        return;
    }
    SetColumns(captions_, fields_, languages_);
}

void TNsiEditForm::SaveToFileClick() {
    DBAlias* rows = Rows();
    if (!rows || !bound_) return;
    QString path = Prompts::SaveFile(this, QStringLiteral("Сохранить в файл"), kCsvFilter);
    if (path.isEmpty()) return;
    // ".csv" is added only to a name without a suffix: "list" becomes "list.csv", and "list.txt"
    // stays as typed.
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".csv");
    QStringList columns;
    // The file gets the grid's fields in the grid's column order.
    for (int c = 0; c < model_->columnCount(); ++c)
        columns << model_->FieldName(c);
    QString error;
    if (!SaveNsiCsv(path, rows, columns, &error))
        Prompts::Warn(this, error, QStringLiteral("Сохранение в файл невозможно."));
}

// The handled keys are consumed and never reach the grid; Escape closes the window through reject,
// and so through done. Other keys and other watched objects go to the base filter.
bool TNsiEditForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == DBGrid1 && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Insert:
            MenuItem1Click();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            MenuItem2Click();
            return true;
        case Qt::Key_Delete:
            MenuItem4Click();
            return true;
        case Qt::Key_Escape:
            reject();
            return true;
        default:
            break;
        }
    }
    return TNsiGridForm::eventFilter(watched, event);
}

// ---------------------------------------------------------------- the record dialog

namespace {

// The inner panel of the record dialog: labels on the left, the fields stretched to its width.
class DetailPanel : public QWidget {
public:
    using QWidget::QWidget;
    // Set by the record dialog to place the editors; an empty function leaves them where they are.
    std::function<void()> layOut;

protected:
    // The base runs first, so layOut sees the panel's new width.
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        if (layOut) layOut();
    }
};

} // namespace

// rows_ is the dataset behind the grid. With no grid or no data source, no fields are built and
// "Ок" only accepts.
TNsiEditDetailForm::TNsiEditDetailForm(QWidget* owner, TDBGrid* grid) : QDialog(owner) {
    setObjectName(QStringLiteral("NsiEditDetailForm"));
    setWindowTitle(QStringLiteral("Редактирование записи справочника"));
    setSizeGripEnabled(true);
    DataSourceModel* source = grid ? grid->DataSource() : nullptr;
    rows_ = source ? source->DataSet() : nullptr;

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(6, 6, 6, 6);
    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setWidgetResizable(true);
    ScrollBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* panel = new DetailPanel(ScrollBox1);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel_ = panel;

    // One label per grid column; the fields stand right of the widest label.
    int top = 13;
    if (source) {
        for (int c = 0; c < source->columnCount(); ++c) {
            Field f;
            f.column = source->FieldName(c);
            // A grid column with no field in the dataset gets a blank, disabled editor, and
            // BitBtn2Click skips it.
            const int index = rows_ ? rows_->FieldIndex(f.column) : -1;
            f.memo = index >= 0 && rows_->Fields()[size_t(index)].memo;
            f.label = new QLabel(source->headerData(c, Qt::Horizontal).toString(), panel);
            f.label->setObjectName(QStringLiteral("Label%1").arg(c + 1));
            SetNoTranslate(f.label); // the titles come translated from the grid
            f.label->adjustSize();
            f.label->move(10, top);
            // The widest label decides where the editors start, at labelsRight_ + 10.
            labelsRight_ = std::max(labelsRight_, 10 + f.label->width());
            const QVariant value = index >= 0 ? rows_->FieldByIndex(index)->Value() : QVariant();
            if (f.memo) {
                auto* memo = new QPlainTextEdit(panel);
                memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
                memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
                memo->setPlainText(DisplayText(value));
                memo->setTabChangesFocus(true);
                f.editor = memo;
            } else {
                auto* edit = new QLineEdit(panel);
                // No more letters than the column holds.
                if (index >= 0) {
                    const FieldDef& def = rows_->Fields()[size_t(index)];
                    if (def.cls == FieldClass::Text && def.size > 0) edit->setMaxLength(def.size);
                }
                edit->setText(DisplayText(value));
                edit->installEventFilter(this);
                f.editor = edit;
            }
            f.editor->setObjectName(QStringLiteral("Edit_") + f.column);
            if (index < 0) f.editor->setEnabled(false);
            // A line takes 34 pixels and a memo 82 (three lines of 24, plus 10), the same steps
            // LayOutFields uses. Two lines and one memo give 13 + 34 + 34 + 82 = 163.
            top += f.memo ? 3 * 24 + 10 : 24 + 10;
            fields_.push_back(f);
        }
    }
    totalHeight_ = top;
    // The panel keeps the full height, so the scroll area scrolls when the dialog is shorter.
    panel->setMinimumHeight(totalHeight_);
    panel->layOut = [this] { LayOutFields(); };
    ScrollBox1->setWidget(panel);
    // Wheel turns over the viewport are taken by eventFilter.
    ScrollBox1->viewport()->installEventFilter(this);
    column->addWidget(ScrollBox1, 1);

    auto* buttons = new TOkCancelRow(this);
    BitBtn2 = buttons->BitBtn2;
    BitBtn1 = buttons->BitBtn1;
    column->addWidget(buttons);
    connect(BitBtn2, &QPushButton::clicked, this, &TNsiEditDetailForm::BitBtn2Click);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);

    lang_ = new TMDLang(this);
    lang_->Apply();
    // Height is the content plus 70, within 160 to 640; width leaves 380 beyond the labels, at
    // least 520. A content height of 163 gives a window 233 high.
    const int wanted = std::min(totalHeight_ + 70, 640);
    resize(std::max(520, labelsRight_ + 380), std::max(160, wanted));
    if (!fields_.empty()) fields_.front().editor->setFocus();
}

TNsiEditDetailForm::~TNsiEditDetailForm() = default;

QString TNsiEditDetailForm::Tr(const QString& text) const {
    return lang_ ? lang_->Translate(text) : text;
}

// The first field whose column matches, ignoring case; nullptr when none does.
QWidget* TNsiEditDetailForm::EditorOf(const QString& column) const {
    for (const Field& f : fields_)
        if (f.column.compare(column, Qt::CaseInsensitive) == 0) return f.editor;
    return nullptr;
}

// The editors fill the width left of a 10-pixel margin, at least 40. A panel 600 wide with
// labelsRight_ 110 gives left 120 and width 470.
void TNsiEditDetailForm::LayOutFields() {
    const int left = labelsRight_ + 10;
    const int width = std::max(40, panel_->width() - 10 - left);
    int top = 10;
    for (const Field& f : fields_) {
        const int height = f.memo ? 72 : 24;
        f.editor->setGeometry(left, top, width, height);
        top += f.memo ? 3 * 24 + 10 : 24 + 10;
    }
}

// When the rows are not being edited, "Ок" only accepts. A rejected value or a DBError from
// SetValue or Post leaves the dialog open with the row still in edit; OpenRecord cancels the row
// once the dialog is gone.
void TNsiEditDetailForm::BitBtn2Click() {
    if (!rows_ || !rows_->Editing()) {
        accept();
        return;
    }
    try {
        for (const Field& f : fields_) {
            const int index = rows_->FieldIndex(f.column);
            if (index < 0) continue;
            QString text;
            if (auto* memo = qobject_cast<QPlainTextEdit*>(f.editor))
                text = memo->toPlainText();
            else
                text = static_cast<QLineEdit*>(f.editor)->text();
            const QVariant before = rows_->FieldByIndex(index)->Value();
            // Comparing shown texts writes only fields the clerk changed, so untouched ones keep
            // their stored value and type.
            if (DisplayText(before) == text) continue;
            const FieldDef& def = rows_->Fields()[size_t(index)];
            // A memo has no length limit and a line edit's limit was set only for text columns, so
            // the limit is checked here before anything is posted.
            if (def.cls == FieldClass::Text && def.size > 0 && text.size() > def.size) {
                Prompts::Warn(this,
                              Tr(QStringLiteral("Значение в поле «%1» длиннее %2 знаков."))
                                  .arg(f.label->text())
                                  .arg(def.size),
                              QStringLiteral("Запись не сохранена."));
                f.editor->setFocus();
                return;
            }
            // An emptied field is written as null, not as an empty string.
            rows_->SetValue(f.column, text.isEmpty() ? QVariant() : QVariant(text));
        }
        rows_->Post();
    } catch (const DBError& e) {
        Prompts::Warn(this, e.Message(), QStringLiteral("Запись не сохранена."));
        return;
    }
    accept();
}

bool TNsiEditDetailForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ScrollBox1->viewport() && event->type() == QEvent::Wheel) {
        // Three times the font size per notch, within the range.
        auto* wheel = static_cast<QWheelEvent*>(event);
        QScrollBar* bar = ScrollBox1->verticalScrollBar();
        // One notch is 120, so finer wheel steps give 0 notches and are taken without scrolling.
        // With a 13-pixel font, one notch up scrolls 39 pixels up.
        const int notches = wheel->angleDelta().y() / 120;
        const int step = 3 * std::max(1, QFontInfo(font()).pixelSize());
        bar->setValue(std::clamp(bar->value() - notches * step, bar->minimum(), bar->maximum()));
        return true;
    }
    // Only line edits were given this filter, so Enter saves from them, while in a memo it still
    // starts a new line.
    if (event->type() == QEvent::KeyPress && qobject_cast<QLineEdit*>(watched)) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            BitBtn2Click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace qm
