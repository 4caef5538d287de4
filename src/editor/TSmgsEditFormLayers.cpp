// The editor's language layers, shared columns, datasets at opening and closing, pages and keys.
#include "AppPaths.h"
#include "AppSettings.h"
#include "DBControls.h"
#include "DBStreamer.h"
#include "DataSourceModel.h"
#include "EditorPanels.h"
#include "NoteLayers.h"
#include "Prompts.h"
#include "TBoxView.h"
#include "TDBGrid.h"
#include "TMDLang.h"
#include "TSmgsEditForm.h"
#include "TSmgsLangForm.h"
#include "ViewDatasets.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCursor>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QToolButton>
#include <memory>

namespace qm {

namespace {

QString text(DBAlias* alias, const char* column) {
    DBField* f = alias ? alias->FieldByName(QLatin1String(column)) : nullptr;
    return f ? f->AsString() : QString();
}

} // namespace

// A note not saved yet and without print parameters of its own starts with a copy of the defaults;
// the copies have no key, so saving inserts them as the note's own rows.
void TSmgsEditForm::CopyDefaultPrintParameters() {
    DBAlias* nakl = Alias("nakl");
    DBAlias* prn = Alias("nakl_prn");
    if (!nakl || !prn || prn->RecordCount() > 0 || nakl->RecordCount() == 0) return;
    if (nakl->ValueAt(0, nakl->FieldIndex(QStringLiteral("HID"))).toLongLong() >= 1) return;
    DBAlias* defaults =
        db_->LoadQuery(QStringLiteral("SELECT * FROM NSI_PRN_PARAM"), prefix_ + "nakl_prn_temp");
    if (!defaults) return;
    defaults->RemoveField(QStringLiteral("HID"));
    for (defaults->First(); !defaults->Eof(); defaults->Next())
        prn->AppendFrom(defaults);
    db_->FreeAlias(defaults);
}

void TSmgsEditForm::BuildLanguageMenu() {
    DBAlias* nakl = Alias("nakl");
    if (!nakl) return;
    QAction* separator = PopupMenuLang->actions().value(PopupMenuLang->actions().size() - 2);
    for (int r = 0; r < nakl->RecordCount(); ++r) {
        const QString lang = DisplayText(nakl->ValueAt(r, nakl->FieldIndex(QStringLiteral("LANGID"))));
        const bool main = nakl->ValueAt(r, nakl->FieldIndex(QStringLiteral("PARENTID"))).toLongLong() == 0;
        QAction* item = nullptr;
        for (QAction* a : LayerItems())
            if (a->text() == lang) item = a;
        if (item) {
            item->setChecked(true);
            continue;
        }
        item = new QAction(lang, PopupMenuLang);
        item->setToolTip(lang);
        item->setCheckable(true);
        item->setChecked(main);
        SetNoTranslate(item);
        layerGroup_->addAction(item);
        PopupMenuLang->insertAction(separator, item);
        connect(item, &QAction::triggered, this, [this, item] { SelectLangClick(item); });
    }
}

QList<QAction*> TSmgsEditForm::LayerItems() const {
    QList<QAction*> items = PopupMenuLang->actions();
    return items.mid(0, qMax(0, int(items.size()) - 2));
}

QAction* TSmgsEditForm::CheckedLayer() const {
    for (QAction* a : LayerItems())
        if (a->isChecked()) return a;
    return nullptr;
}

int TSmgsEditForm::LayerCount() const {
    return int(LayerItems().size());
}

QString TSmgsEditForm::LanguageList() const {
    QStringList codes;
    for (QAction* a : LayerItems())
        codes << a->text().toUpper();
    return codes.join(';');
}

void TSmgsEditForm::FocusActivePage() {
    if (isVisible() && PageControl1->isVisible() && PageControl1->currentWidget())
        PageControl1->currentWidget()->setFocus();
}

void TSmgsEditForm::SelectLangClick(QAction* item) {
    if (!item) return;
    item->setChecked(true);
    DBAlias* nakl = Alias("nakl");
    if (!nakl) return;
    FocusActivePage();
    if (!nakl->Locate(QStringLiteral("LANGID"), item->toolTip())) {
        nakl->First();
        const QString lang = text(nakl, "LANGID");
        for (QAction* a : LayerItems())
            a->setChecked(a->toolTip() == lang);
    }
    UpdateCaption();
    ToolButton1->setText(text(nakl, "LANGID"));
    const QString filter = QStringLiteral("NAKL=") + text(nakl, "HID");
    for (const QString& suffix : ItemViewSuffixes())
        if (DBAlias* view = Alias(suffix)) view->SetFilter(filter);
    if (auto* link = findChild<QCheckBox*>(QStringLiteral("CheckBox1"))) {
        const QSignalBlocker quiet(link);
        link->setChecked(text(nakl, "LINKTYPE").toLongLong() > 0);
    }
    CheckBoxLinkTypeClick();
}

void TSmgsEditForm::UpdateCaption() {
    DBAlias* nakl = Alias("nakl");
    setWindowTitle(QStringLiteral("СМГС - №") + text(nakl, "SMGS") + QStringLiteral(" [") +
                   text(nakl, "LANGID") + QStringLiteral("]") + QStringLiteral(" - ") +
                   Tr(mode_ == View ? QStringLiteral("просмотр") : QStringLiteral("редактирование")) + ' ');
}

void TSmgsEditForm::LangClick() {
    const QList<QAction*> items = LayerItems();
    QAction* current = CheckedLayer();
    if (!current) return;
    const int at = int(items.indexOf(current));
    QAction* next = at + 1 < items.size() ? items[at + 1] : items.first();
    current->setChecked(false);
    next->setChecked(true);
    SelectLangClick(next);
}

// The layer dialog changes the working datasets; the menu, the item views, the boxes and the
// statements then follow the layers the note has now.
void TSmgsEditForm::LangLayerClick() {
    if (!LayerDatasetsPresent(db_, prefix_)) return;
    DBAlias* nakl = Alias("nakl");
    nakl->BeginUpdate();
    auto dialog = std::make_unique<TSmgsLangForm>(this, prefix_, db_, mode_ != View);
    Prompts::Exec(*dialog);
    if (dialog->Confirmed && mode_ != View) RebuildLayers();
    dialog.reset();
    nakl->EndUpdate();
}

// The layer shown once the layers not among `codes` are gone: the shown one when it stays, else the
// nearest staying layer after it, else the nearest before it (the main layer always stays).
QAction* TSmgsEditForm::LayerShownAfter(const QStringList& codes) const {
    const QList<QAction*> items = LayerItems();
    const int shown = int(items.indexOf(CheckedLayer()));
    if (shown < 0) return nullptr;
    for (int i = shown; i < items.size(); ++i)
        if (codes.contains(items[i]->text())) return items[i];
    for (int i = shown - 1; i >= 0; --i)
        if (codes.contains(items[i]->text())) return items[i];
    return nullptr;
}

void TSmgsEditForm::RebuildLayers() {
    DBAlias* nakl = Alias("nakl");
    QAction* separator = PopupMenuLang->actions().value(PopupMenuLang->actions().size() - 2);
    QStringList codes;
    for (int r = 0; r < nakl->RecordCount(); ++r)
        codes << DisplayText(nakl->ValueAt(r, nakl->FieldIndex(QStringLiteral("LANGID"))));
    for (const QString& lang : codes) {
        bool known = false;
        for (QAction* a : LayerItems())
            known = known || a->text() == lang;
        if (known) continue;
        auto* item = new QAction(lang, PopupMenuLang);
        item->setToolTip(lang);
        item->setCheckable(true);
        SetNoTranslate(item);
        layerGroup_->addAction(item);
        PopupMenuLang->insertAction(separator, item);
        connect(item, &QAction::triggered, this, [this, item] { SelectLangClick(item); });
    }
    QAction* shown = LayerShownAfter(codes);
    for (QAction* item : LayerItems()) {
        if (codes.contains(item->text())) continue;
        layerGroup_->removeAction(item);
        PopupMenuLang->removeAction(item);
        delete item;
    }
    for (const QString& suffix : ItemViewSuffixes()) {
        if (DataSourceModel* model = gridSources_.value(suffix)) model->SetDataSet(nullptr);
        if (DBAlias* view = Alias(suffix)) db_->FreeAlias(view);
    }
    BuildViewDatasets(db_, prefix_);
    ComposeBoxes(QString());
    ComposeStatements();
    BindGrids();
    SelectLangClick(shown ? shown : LayerItems().value(0));
}

// A value that every layer shares goes into every layer of the note when its control is left.
void TSmgsEditForm::ApplySingleValue(QWidget* control) {
    if (mode_ == View) return;
    DBAlias* nakl = Alias("nakl");
    if (!nakl || nakl->RecordCount() == 0) return;
    // Whatever the control (a line, a memo, a date, a list), its column is the one its link names.
    QString column;
    if (control && control->objectName() == QLatin1String("CheckBox1"))
        column = QStringLiteral("LINKTYPE");
    else if (const FieldLink* link = BoundLink(control))
        column = link->DataField();
    if (!EditorSharedColumns().contains(column)) return;
    if (column.isEmpty() || nakl->FieldIndex(column) < 0) return;
    const QVariant value = nakl->ValueAt(nakl->CurrentRow(), nakl->FieldIndex(column));
    const qlonglong parent = text(nakl, "PARENTID").toLongLong();
    const qlonglong root = parent != 0 ? parent : text(nakl, "HID").toLongLong();
    nakl->BeginUpdate();
    nakl->SetValueWhere(column, QStringLiteral("HID='%1' OR PARENTID='%1'").arg(root), value);
    nakl->EndUpdate();
}

void TSmgsEditForm::ScrollBoxResize(QScrollArea* box) {
    const int index = int(scrollBoxes_.indexOf(box));
    if (index < 3 || !box->widget()) return; // the form pages are centred by their scroll box
    QWidget* panel = box->widget();
    auto* header = panel->findChild<QLabel*>(QStringLiteral("Header%1").arg(index + 1));
    auto* footer = panel->findChild<QLabel*>(QStringLiteral("Footer%1").arg(index + 1));
    const int headerHeight = header ? header->pixmap().height() : 0;
    const int footerHeight = footer ? footer->pixmap().height() : 0;
    const int client = box->viewport()->height();
    int grid = 300;
    if (headerHeight + footerHeight + 300 < client) grid = client - headerHeight - footerHeight;
    panel->setFixedHeight(grid + headerHeight + footerHeight);
}

void TSmgsEditForm::ToolButton9Click() {
    PopupMenuNsi->popup(QCursor::pos());
}

bool TSmgsEditForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && qobject_cast<QDateTimeEdit*>(w)) w = w->parentWidget();
        if (w && !qobject_cast<QScrollArea*>(w)) {
            const FieldLink* link = BoundLink(w);
            const bool typed = link && link->Holding() && mode_ != View;
            CommitBoundControls(w); // what the control holds is written before it is spread
            ApplySingleValue(w);
            if (typed) FillFromTypedCode(link->DataField());
        }
    } else if (event->type() == QEvent::Resize) {
        if (auto* box = qobject_cast<QScrollArea*>(watched)) ScrollBoxResize(box);
    }
    return QDialog::eventFilter(watched, event);
}

int TSmgsEditForm::WindowStateValue() const {
    if (isMaximized()) return kStateMaximized;
    if (isMinimized()) return kStateMinimized;
    return kStateNormal;
}

// Closing frees every dataset of the note (what was not saved is given up once the clerk said so).
void TSmgsEditForm::FormClose() {
    if (Closed) return;
    for (DataSourceModel* model : std::as_const(gridSources_))
        model->SetDataSet(nullptr);
    for (TBoxView* v : std::as_const(boxViews_))
        v->SetDataField(nullptr);
    for (FieldLink* link : findChildren<FieldLink*>())
        link->Bind(nullptr, QString());
    for (DBLookupComboBox* lookup : findChildren<DBLookupComboBox*>())
        lookup->SetLookup(nullptr, QString(), QString());
    nsiLoading_ = nullptr; // registered under the note's prefix: freed with the note's datasets
    if (db_) note_->Free();
    WriteSettingInteger(ini::kGeneral, ini::kEditorState, WindowStateValue(), SettingsFilePath());
    Closed = true;
}

void TSmgsEditForm::closeEvent(QCloseEvent* event) {
    if (!Closed && !FormCloseQuery()) {
        event->ignore();
        return;
    }
    FormClose();
    QDialog::closeEvent(event);
}

// The editor is a window to work in, not a question: Enter stays in the field (no button of a box
// fires) and Esc does not throw the note away.
void TSmgsEditForm::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void TSmgsEditForm::done(int result) {
    if (!Closed && !FormCloseQuery()) return;
    FormClose();
    QDialog::done(result);
}

} // namespace qm
