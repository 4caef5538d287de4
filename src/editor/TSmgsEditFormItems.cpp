// The commands of the note's eight item lists: creating, changing and deleting an item in every
// language layer at once through its dialog, keeping the grid's view rows, the cargo sums and the
// boxes the list feeds in step.
#include "AppPaths.h"
#include "AppSettings.h"
#include "BoxTexts.h"
#include "DBAlias.h"
#include "DBField.h"
#include "DBStreamer.h"
#include "ItemCommands.h"
#include "ItemTexts.h"
#include "Prompts.h"
#include "TDBGrid.h"
#include "TGruzEditForm.h"
#include "TKontEditForm.h"
#include "TMDLang.h"
#include "TPlombEditForm.h"
#include "TSimpleItemForms.h"
#include "TSmgsEditForm.h"
#include "TVagEditForm.h"

#include <QAction>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QToolButton>
#include <functional>
#include <memory>

namespace qm {

namespace {

// Runs the commands of the note form's eight item lists. The kLists table, indexed by ItemList,
// ties each list to its grid, its working and view datasets, the boxes it feeds, whether the cargo
// totals follow it, its menu name and the words naming its place. BindItemGrids attaches a menu,
// an add button, double click and keys to every grid, all leading to ItemNewClick, ItemEditClick
// and ItemDelClick. New and edit copy an item's rows of every layer into a temporary dataset and
// run the list's dialog. On confirmation they write back to the working and view datasets,
// recalculate the totals where set, and recompose the boxes, warning when text no longer fits.
// Crossings are handed to NewCrossing and EditCrossing.
struct ListInfo {
    const char* grid;
    NoteTable table; // the working dataset and the grid dataset of the list
    const char* boxes;
    bool totals;
    const char* menu;
    const char* place; // where the clerk finds the list on the form
};

// The wagons feed box 19 too: whether the seals stand in the box or go to the wagon statement
// depends on how many wagons there are (as the coupling check box recomposes both).
const ListInfo kLists[] = {
    {"DBGrid1", NoteTable::Gruz, "G15,G18", true, "PopupMenuGruz", "груз"},
    {"DBGrid2", NoteTable::Kont, "G15_3,G18", true, "PopupMenuKont", "контейнеры"},
    {"DBGrid3", NoteTable::Vag, "G7,G19", false, "PopupMenuVag", "вагоны"},
    {"DBGrid4", NoteTable::Plomb, "G19", false, "PopupMenuPlomb", "пломбы"},
    {"DBGrid5", NoteTable::Mar, "G6", false, "PopupMenuMar", "пограничные станции"},
    {"DBGrid6", NoteTable::Plat, "G23", false, "PopupMenuPlat", "платежи"},
    {"DBGrid7", NoteTable::PrilDoc, "G24", false, "PopupMenuPrilDoc", "документы"},
    {"DBGrid8", NoteTable::Perevoz, "G22", false, "PopupMenuPer", "перевозчики"},
};

// The table is indexed by the enum's value, so the kLists order must match the ItemList order.
const ListInfo& info(TSmgsEditForm::ItemList list) {
    return kLists[int(list)];
}

// Insert creates, Enter edits and Delete deletes on an item grid (plain keys only).
class GridKeys : public QObject {
public:
    // The filter is a child of the grid, so it is destroyed with the grid.
    GridKeys(QWidget* grid, std::function<void(int)> command) : QObject(grid), command_(std::move(command)) {
        grid->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
        const auto* key = static_cast<QKeyEvent*>(event);
        const int k = key->key();
        // The keypad bit is masked, so the numeric keypad's Enter and Insert also count. Any other
        // modifier, such as Ctrl+Insert, and any other key go on to the grid.
        if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier ||
            (k != Qt::Key_Insert && k != Qt::Key_Delete && k != Qt::Key_Return && k != Qt::Key_Enter))
            return false;
        // Returning true after the command stops the grid from handling the same key.
        command_(k);
        return true;
    }

private:
    std::function<void(int)> command_;
};

// Puts a button "Добавить" beside an item grid: a click adds an item, its arrow opens the grid's
// own menu. The grid and the button share one frame, so a box switched to its free text hides both.
QToolButton* PlaceAddButton(TDBGrid* grid, QMenu* menu) {
    // Returns nullptr, leaving the grid as it was, when the grid has no parent layout or cannot be
    // replaced in it.
    QWidget* panel = grid->parentWidget();
    QLayout* layout = panel ? panel->layout() : nullptr;
    if (!layout) return nullptr;
    auto* beside = new QWidget(panel);
    beside->setObjectName(grid->objectName() + QStringLiteral("Frame"));
    if (!layout->replaceWidget(grid, beside)) {
        delete beside;
        return nullptr;
    }
    // The structured and freeText tags move from the grid to the frame. SimplifyClick then toggles
    // the grid and its button together, and does not flip the grid a second time inside the frame.
    for (const char* part : {"structured", "freeText"}) {
        beside->setProperty(part, grid->property(part));
        grid->setProperty(part, QVariant());
    }
    // The frame takes over the grid's hidden state, and the grid itself stays shown inside the
    // frame.
    beside->setHidden(grid->isHidden());
    grid->setHidden(false);
    auto* row = new QHBoxLayout(beside);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    row->addWidget(grid, 1);
    auto* button = new QToolButton(beside);
    button->setObjectName(grid->objectName() + QStringLiteral("Add"));
    button->setText(QStringLiteral("Добавить"));
    button->setToolTip(QStringLiteral("Добавить строку в список (Insert); стрелка открывает меню списка"));
    // MenuButtonPopup splits the button: its main part emits clicked, and its arrow opens the
    // menu.
    button->setPopupMode(QToolButton::MenuButtonPopup);
    button->setMenu(menu);
    auto* column = new QVBoxLayout();
    column->addWidget(button);
    // The stretch keeps the button at the top beside a tall grid.
    column->addStretch(1);
    row->addLayout(column);
    return button;
}

} // namespace

using namespace itemcmd;

// "Графа 15, груз" for the cargo table; "" for a table of no list.
QString TSmgsEditForm::ItemListPlace(const QString& table) const {
    // The table suffix is matched without regard to case. The box number comes from the first
    // entry of boxes: "G15_3,G18" gives "G15_3", then "15_3", then "15".
    for (const ListInfo& li : kLists) {
        if (NoteTableOf(li.table).suffix.compare(table, Qt::CaseInsensitive) != 0) continue;
        const QString box = QString::fromLatin1(li.boxes).section(',', 0, 0).mid(1).section('_', 0, 0);
        return Tr(QStringLiteral("Графа")) + ' ' + box + QStringLiteral(", ") +
               Tr(QString::fromUtf8(li.place));
    }
    return {};
}

TDBGrid* TSmgsEditForm::ItemGrid(ItemList list) const {
    return findChild<TDBGrid*>(QLatin1String(info(list).grid));
}

QMenu* TSmgsEditForm::ItemMenu(ItemList list) const {
    return itemMenus_.value(int(list));
}

void TSmgsEditForm::BindItemGrids() {
    // All eight lists are tried, and a list whose grid is not on the form is skipped.
    for (int n = 0; n < 8; ++n) {
        const auto list = ItemList(n);
        TDBGrid* grid = ItemGrid(list);
        if (!grid) continue;
        auto* menu = new QMenu(this);
        menu->setObjectName(QLatin1String(info(list).menu));
        const QString no = QString::number(n + 1);
        auto item = [&](int k, const QString& caption, auto handler) {
            QAction* a = menu->addAction(Tr(caption));
            // Action names are N<list><k>. For the wagons (n = 2) they are N31 and N32, separator
            // N33, and N34.
            a->setObjectName(QStringLiteral("N") + no + QString::number(k));
            // The handler is a member function pointer captured by value and called on this form
            // with the list.
            connect(a, &QAction::triggered, this, [this, list, handler] { (this->*handler)(list); });
            return a;
        };
        item(1, QStringLiteral("Создать"), &TSmgsEditForm::ItemNewClick);
        item(2, QStringLiteral("Изменить"), &TSmgsEditForm::ItemEditClick);
        menu->addSeparator()->setObjectName(QStringLiteral("N") + no + '3');
        item(4, QStringLiteral("Удалить"), &TSmgsEditForm::ItemDelClick);
        // Visibility, caption and enabled state are refreshed each time the menu opens.
        connect(menu, &QMenu::aboutToShow, this, [this, list] { ItemMenuPopup(list); });
        itemMenus_.insert(n, menu);
        if (QToolButton* add = PlaceAddButton(grid, menu))
            connect(add, &QToolButton::clicked, this, [this, list] { ItemNewClick(list); });
        grid->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(grid, &QWidget::customContextMenuRequested, this,
                [grid, menu](const QPoint& at) { menu->popup(grid->viewport()->mapToGlobal(at)); });
        // The carrier grid has no double-click command.
        if (list != Per)
            connect(grid, &QAbstractItemView::doubleClicked, this, [this, list] { ItemEditClick(list); });
        new GridKeys(grid, [this, list](int key) {
            if (key == Qt::Key_Insert)
                ItemNewClick(list);
            else if (key == Qt::Key_Delete)
                ItemDelClick(list);
            else if (list != Per) // a carrier is changed only through its menu
                ItemEditClick(list);
        });
    }
}

// Relies on the action order built by BindItemGrids: [0] Create, [1] Edit, [2] separator, [3]
// Delete. A menu with fewer than four actions is left alone.
void TSmgsEditForm::ItemMenuPopup(ItemList list) {
    QMenu* menu = ItemMenu(list);
    if (!menu) return;
    const QList<QAction*> items = menu->actions();
    if (items.size() < 4) return;
    const bool editable = mode_ != View;
    items[0]->setVisible(editable);
    items[2]->setVisible(editable);
    items[3]->setVisible(editable);
    // In View mode only the second entry stays, renamed "Открыть", because the dialog opens
    // read-only.
    items[1]->setText(Tr(editable ? QStringLiteral("Изменить") : QStringLiteral("Открыть")));
    DBAlias* view = Alias(NoteTableOf(info(list).table).view);
    const bool rows = view && view->RecordCount() > 0;
    // With no rows in the view, Edit/Open and Delete are disabled.
    items[1]->setEnabled(rows);
    items[3]->setEnabled(rows);
}

void TSmgsEditForm::FocusItemGrid(ItemList list) {
    TDBGrid* grid = ItemGrid(list);
    // A grid hidden with its box's free text is not focused.
    if (grid && grid->isVisible()) grid->setFocus();
}

void TSmgsEditForm::ComposeItemBoxes(const QString& boxList) {
    // The losses before and after are compared, so a warning appears only when this composing
    // produced new or different losses, not again for ones already shown.
    const QStringList before = compose_.losses.Messages(TranslateText);
    ComposeBoxes(boxList);
    const QStringList losses = compose_.losses.Messages(TranslateText);
    if (!losses.isEmpty() && losses != before)
        Prompts::Warn(this, losses.join('\n'), Tr(QStringLiteral("Не всё поместилось на бланке")));
}

namespace {

// The dialog of a list over its datasets.
std::unique_ptr<TItemDialog> makeDialog(TSmgsEditForm* owner, TSmgsEditForm::ItemList list, DBAlias* item,
                                        DBAlias* wagons, DBAlias* containers, int editable) {
    // Returns nullptr for the crossings, which ItemNewClick and ItemEditClick send to NewCrossing
    // and EditCrossing first. The container dialog also gets the wagon list, and the seal dialog
    // gets the container and wagon lists.
    DBStreamer* db = owner->Streamer();
    switch (list) {
    case TSmgsEditForm::Gruz:
        return std::make_unique<TGruzEditForm>(owner, item, db, editable);
    case TSmgsEditForm::Vag:
        return std::make_unique<TVagEditForm>(owner, item, db, editable);
    case TSmgsEditForm::Kont:
        return std::make_unique<TKontEditForm>(owner, wagons, item, db, editable);
    case TSmgsEditForm::Plomb:
        return std::make_unique<TPlombEditForm>(owner, containers, wagons, item, db, editable);
    case TSmgsEditForm::Plat:
        return std::make_unique<TPlatEditForm>(owner, item, db, editable);
    case TSmgsEditForm::PrilDoc:
        return std::make_unique<TPrilDocEditForm>(owner, item, db, editable);
    case TSmgsEditForm::Per:
        return std::make_unique<TPerEditForm>(owner, item, db, editable);
    case TSmgsEditForm::Mar:
        break;
    }
    return nullptr;
}

// The free places and mass a new wagon or container of a layer is offered.
void offerCargo(TSmgsEditForm::ItemList list, DBAlias* item, DBAlias* working, const DBAlias* nakl, int layer,
                const AppSettings& settings) {
    // Suppose the note layer has PLACES 10 and a mass of 5000, and that layer's wagons already
    // hold 4 places and 2000 WEIGHT. The offer is then 6 places and 3000. Containers use MNET
    // instead of MBRT once the working dataset has any row in any layer.
    const qlonglong hid = keyAt(nakl, layer);
    const bool wagons = list == TSmgsEditForm::Vag;
    double places = numberAt(nakl, layer, "PLACES");
    double mass = numberAt(nakl, layer, !wagons && working->RecordCount() > 0 ? "MNET" : "MBRT");
    qlonglong next = 1;
    for (int i = 0; i < working->RecordCount(); ++i) {
        if (keyAt(working, i, "NAKL") != hid) continue;
        // A wagon's PRIORITY is one above the highest PRIORITY among that layer's wagons, so the
        // first wagon gets 1.
        if (wagons && keyAt(working, i, "PRIORITY") >= next) next = keyAt(working, i, "PRIORITY") + 1;
        places -= numberAt(working, i, "PLACES");
        mass -= numberAt(working, i, "WEIGHT");
    }
    if (wagons) set(item, "PRIORITY", next);
    // PRIORITY is always set for wagons. Places and mass are offered only when the settings allow
    // it, and a remainder of zero or less keeps the zeros from initialValues.
    if (!(wagons ? settings.autoCargoWagons : settings.autoCargoContainers)) return;
    if (places > 0) set(item, "PLACES", qlonglong(places));
    if (mass > 0) {
        set(item, "WEIGHT", mass);
        set(item, "WEIGHTB", mass);
    }
}

void initialValues(TSmgsEditForm::ItemList list, DBAlias* item, DBAlias* working, const DBAlias* nakl,
                   int layer, const AppSettings& settings) {
    switch (list) {
    case TSmgsEditForm::Gruz:
        for (const char* c : {"PLACES", "MNET", "TARA", "TOOLS", "MBRT"})
            set(item, c, 0);
        break;
    case TSmgsEditForm::Kont:
    case TSmgsEditForm::Vag:
        set(item, "OWNTYPE", 3);
        set(item, "OWNTYPEN", QStringLiteral("Парк перевозчика"));
        for (const char* c : {"GP", "PLACES", "TARA", "WEIGHT", "WEIGHTB"})
            set(item, c, 0);
        if (list == TSmgsEditForm::Kont)
            set(item, "FUT", 0);
        else
            for (const char* c : {"PRIORITY", "AXES", "REFCOUNT"})
                set(item, c, 0);
        // This runs after the zeros are set, so the offered values overwrite them.
        offerCargo(list, item, working, nakl, layer, settings);
        break;
    case TSmgsEditForm::Plomb:
        set(item, "KOL", 1);
        set(item, "ADMC", cell(nakl, layer, "ADMOC"));
        set(item, "ADMN", cell(nakl, layer, "ADMON"));
        set(item, "STATIONC", cell(nakl, layer, "STATIONOC"));
        set(item, "STATIONN", cell(nakl, layer, "STATIONON"));
        break;
    case TSmgsEditForm::PrilDoc:
        set(item, "KOL", 1);
        break;
    case TSmgsEditForm::Mar:
    case TSmgsEditForm::Plat:
    case TSmgsEditForm::Per:
        break;
    }
}

// The link lists a container or seal dialog chooses from.
struct LinkLists {
    std::unique_ptr<Temporary> wagons, containers;
};
// Only containers and seals get link lists. They are copies of the wagon rows (plus the container
// rows for seals) cut to their key and number columns, held by Temporary so they are freed when
// the lists are reset.
LinkLists linkLists(TSmgsEditForm* form, TSmgsEditForm::ItemList list) {
    LinkLists l;
    DBStreamer* db = form->Streamer();
    const QString p = form->AliasPrefix();
    if (list != TSmgsEditForm::Kont && list != TSmgsEditForm::Plomb) return l;
    if (DBAlias* vag = form->Alias(QStringLiteral("nakl_vag")))
        l.wagons = std::make_unique<Temporary>(
            db, vag->CopyTo(p + "_vag_nsi", QString(), QStringLiteral("HID,NAKL,NWAG,PARENTID")));
    if (list == TSmgsEditForm::Plomb)
        if (DBAlias* kont = form->Alias(QStringLiteral("nakl_kont")))
            l.containers = std::make_unique<Temporary>(
                db, kont->CopyTo(p + "_kont_nsi", QString(), QStringLiteral("HID,NAKL,PRIN,NKON,PARENTID")));
    return l;
}

// Returns null when no list was made for this dialog.
DBAlias* linked(const std::unique_ptr<Temporary>& t) {
    return t ? t->get() : nullptr;
}

} // namespace

void TSmgsEditForm::ItemNewClick(ItemList list) {
    if (list == Mar) return NewCrossing();
    const ListInfo& li = info(list);
    DBAlias* nakl = Alias("nakl");
    DBAlias* working = Alias(NoteTableOf(li.table).suffix);
    if (mode_ == View || !nakl || !working || !db_) return FocusItemGrid(list);
    DBAlias* view = Alias(NoteTableOf(li.table).view);
    const QVariant lang = cell(nakl, nakl->CurrentRow(), "LANGID");
    // The settings are read from the file on every new item, over the defaults.
    AppSettings settings = AppSettings::Defaults();
    LoadAppSettings(settings, SettingsFilePath());

    Temporary item(db_, itemDataset(working, prefix_ + "_item", QStringLiteral("HID=0")));
    if (!item.get()) return FocusItemGrid(list);
    // Each layer gets one row with HID 0, filled with that layer's starting values.
    for (int i = 0; i < nakl->RecordCount(); ++i) {
        DBAlias* it = item.get();
        it->Append();
        it->SetValue(QStringLiteral("HID"), 0);
        it->SetValue(QStringLiteral("NAKL"), keyAt(nakl, i));
        it->SetValue(QStringLiteral("PARENTID"), 0);
        it->SetValue(QStringLiteral("LANGID"), cell(nakl, i, "LANGID"));
        initialValues(list, it, working, nakl, i, settings);
        it->Post();
    }
    positionOnLayer(item.get(), lang);
    LinkLists links = linkLists(this, list);
    auto dialog = makeDialog(this, list, item.get(), linked(links.wagons), linked(links.containers), 1);
    Prompts::Exec(*dialog);
    const bool confirmed = dialog->Confirmed();
    dialog.reset();
    // The link copies are released once the dialog has closed.
    links = LinkLists();
    item.get()->SetFilter(QString()); // the dialog may have narrowed it to the shown layer
    if (confirmed) {
        // Keys are handed out downward. With newKey 20 and three layers, the rows become 20
        // (PARENTID 0), 19 and 18 (PARENTID 20).
        qlonglong key = newKey(working);
        qlonglong mainKey = 0;
        {
            ViewUnfiltered unfiltered(view);
            DBAlias* it = item.get();
            for (int i = 0; i < it->RecordCount(); ++i) {
                it->MoveTo(i);
                const qlonglong parent = i == 0 ? 0 : mainKey;
                if (i == 0) mainKey = key;
                working->Append();
                working->UpdateFrom(it);
                working->SetValue(QStringLiteral("HID"), key);
                working->SetValue(QStringLiteral("PARENTID"), parent);
                working->Post();
                if (view) {
                    view->Append();
                    writeViewTexts(view, NoteTableOf(li.table).view, rowWithKeys(it, key, parent));
                    view->Post();
                }
                --key;
            }
            unfiltered.Refilter();
            // Last selects the new item in the grid.
            if (view) view->Last();
        }
        if (li.totals) RecalcTotals();
        ComposeItemBoxes(QLatin1String(li.boxes));
    }
    FocusItemGrid(list);
}

void TSmgsEditForm::ItemEditClick(ItemList list) {
    if (list == Mar) return EditCrossing();
    const ListInfo& li = info(list);
    DBAlias* nakl = Alias("nakl");
    DBAlias* working = Alias(NoteTableOf(li.table).suffix);
    DBAlias* view = Alias(NoteTableOf(li.table).view);
    if (!nakl || !working || !view || !db_ || working->RecordCount() == 0 || view->CurrentRow() < 0)
        return FocusItemGrid(list);
    const qlonglong selected = keyAt(view, view->CurrentRow());
    // rootOf gives the main row key of the selected item. The filter then picks that row and every
    // layer row pointing to it.
    const qlonglong root = rootOf(view);
    Temporary item(
        db_, itemDataset(working, prefix_ + "_item", QStringLiteral("HID=%1 OR PARENTID=%1").arg(root)));
    if (!item.get()) return FocusItemGrid(list);
    fillLanguages(item.get(), nakl);
    positionOnLayer(item.get(), cell(nakl, nakl->CurrentRow(), "LANGID"));
    LinkLists links = linkLists(this, list);
    auto dialog = makeDialog(this, list, item.get(), linked(links.wagons), linked(links.containers),
                             mode_ == View ? 0 : 1);
    Prompts::Exec(*dialog);
    const bool confirmed = mode_ != View && dialog->Confirmed();
    dialog.reset();
    links = LinkLists();
    item.get()->SetFilter(QString());
    if (confirmed) {
        {
            ViewUnfiltered unfiltered(view);
            DBAlias* it = item.get();
            for (int i = 0; i < it->RecordCount(); ++i) {
                it->MoveTo(i);
                const qlonglong hid = keyAt(it, i);
                // Rows with no match in the working dataset are skipped, and their view row is
                // left as it was.
                if (!working->Locate(QStringLiteral("HID"), hid)) continue;
                working->UpdateFrom(it);
                if (view->Locate(QStringLiteral("HID"), hid)) {
                    view->Edit();
                    writeViewTexts(view, NoteTableOf(li.table).view, ReadRow(it, i), {}, false);
                    view->Post();
                }
            }
            unfiltered.Refilter();
            if (!view->Locate(QStringLiteral("HID"), selected)) view->First();
        }
        if (li.totals) RecalcTotals();
        ComposeItemBoxes(QLatin1String(li.boxes));
    }
    FocusItemGrid(list);
}

void TSmgsEditForm::ItemDelClick(ItemList list) {
    const ListInfo& li = info(list);
    DBAlias* working = Alias(NoteTableOf(li.table).suffix);
    DBAlias* view = Alias(NoteTableOf(li.table).view);
    if (mode_ == View || !working || !view || working->RecordCount() == 0 || view->CurrentRow() < 0)
        return FocusItemGrid(list);
    // Only a wagon gets its load text, which goes before the usual question.
    const QString load = list == Vag ? WagonLoadText(keyAt(view, view->CurrentRow())) : QString();
    if (!Prompts::Ask(this,
                      (load.isEmpty() ? QString() : load + '\n') +
                          Tr(QStringLiteral("Подтверждаете удаление записи?")),
                      Tr(QStringLiteral("Удаление."))))
        return FocusItemGrid(list);
    const qlonglong root = rootOf(view);
    // Deleting a crossing removes the entry chain too. For any other list, entryRoot equals root.
    const qlonglong entryRoot = list == Mar ? rootOf(view, "HID2", "PARENTID2") : root;
    QList<qlonglong> deleted;
    // Looping backward keeps the rows not yet visited in place while rows are deleted.
    for (int i = working->RecordCount() - 1; i >= 0; --i) {
        const qlonglong hid = keyAt(working, i), parent = keyAt(working, i, "PARENTID");
        if (hid == root || parent == root || hid == entryRoot || parent == entryRoot) {
            deleted << hid;
            working->MoveTo(i);
            working->Delete();
        }
    }
    UnlinkDeleted(list, deleted);
    // The key of the row after the selection is kept so the grid can stay there. It is 0 when the
    // selection was the last row, and the grid then goes to Last.
    const int next = view->CurrentRow() + 1;
    const qlonglong follow = next < view->RecordCount() ? keyAt(view, next) : 0;
    {
        ViewUnfiltered unfiltered(view);
        for (int i = view->RecordCount() - 1; i >= 0; --i)
            if (keyAt(view, i) == root || keyAt(view, i, "PARENTID") == root) {
                view->MoveTo(i);
                view->Delete();
            }
        unfiltered.Refilter();
        // If the following row was itself deleted, Locate fails and the grid goes to the first
        // row.
        if (follow == 0 || !view->Locate(QStringLiteral("HID"), follow)) {
            if (follow == 0)
                view->Last();
            else
                view->First();
        }
        if (li.totals) RecalcTotals();
        ComposeItemBoxes(QLatin1String(li.boxes));
    }
    FocusItemGrid(list);
}

// What rides on a wagon row, told before the wagon is deleted: "На вагоне 73910572 контейнер
// ABCU1234565 и пломбы ЗПУ 7, ЗПУ 8: они останутся без вагона."; "" when nothing does.
QString TSmgsEditForm::WagonLoadText(qlonglong wagon) const {
    // Every row, in every layer, whose WAG equals the wagon key is counted. A wagon key of 0 finds
    // nothing.
    DBAlias* wagons = Alias("nakl_vag");
    DBAlias* containers = Alias("nakl_kont");
    DBAlias* seals = Alias("nakl_plomb");
    const auto on = [wagon](DBAlias* a, const std::function<QString(int)>& name) {
        QStringList names;
        for (int i = 0; a && wagon != 0 && i < a->RecordCount(); ++i)
            if (keyAt(a, i, "WAG") == wagon) names << name(i);
        return names;
    };
    const QStringList kont = on(containers, [containers](int i) {
        return DisplayText(cell(containers, i, "PRIN")) + DisplayText(cell(containers, i, "NKON"));
    });
    const QStringList plomb = on(seals, [seals](int i) { return DisplayText(cell(seals, i, "NUM")); });
    if (kont.isEmpty() && plomb.isEmpty()) return {};
    // The singular or plural word follows the count of names, empty ones included. Empty names are
    // left out of the shown list, so a list of only empty names shows the word alone.
    const auto named = [this](const QStringList& names, const char* one, const char* many) {
        QStringList shown = names;
        shown.removeAll(QString());
        const QString word = Tr(QString::fromUtf8(names.size() == 1 ? one : many));
        return shown.isEmpty() ? word : word + ' ' + shown.join(QStringLiteral(", "));
    };
    QStringList load;
    if (!kont.isEmpty()) load << named(kont, "контейнер", "контейнеры");
    if (!plomb.isEmpty()) load << named(plomb, "пломба", "пломбы");
    // One container and no seals give "он". Seals only, a single one, give "она". Two or more
    // items in all give "они".
    const char* stays = kont.size() + plomb.size() > 1 ? "они останутся без вагона."
                        : kont.isEmpty()               ? "она останется без вагона."
                                                       : "он останется без вагона.";
    QString number;
    // When several rows have the wagon's key, the last one's NWAG is shown.
    for (int i = 0; wagons && i < wagons->RecordCount(); ++i)
        if (keyAt(wagons, i) == wagon) number = DisplayText(cell(wagons, i, "NWAG"));
    return Tr(QStringLiteral("На вагоне")) + (number.isEmpty() ? QString() : ' ' + number) + ' ' +
           load.join(' ' + Tr(QStringLiteral("и")) + ' ') + QStringLiteral(": ") +
           Tr(QString::fromUtf8(stays));
}

// Containers and seals on a deleted wagon, and seals on a deleted container, are on nothing any more:
// their link is emptied in every layer rather than left pointing at a row that is gone.
void TSmgsEditForm::UnlinkDeleted(ItemList list, const QList<qlonglong>& deleted) {
    // A deleted wagon empties WAG in the container and seal rows. A deleted container empties KONT
    // in the seal rows only. Keys of 0 and tables without the column are skipped.
    if (list != Vag && list != Kont) return;
    const char* column = list == Vag ? "WAG" : "KONT";
    for (const char* suffix : {"nakl_kont", "nakl_plomb"}) {
        DBAlias* linked = Alias(QLatin1String(suffix));
        if (!linked || linked->FieldIndex(QLatin1String(column)) < 0 ||
            (list == Kont && linked == Alias("nakl_kont")))
            continue;
        for (const qlonglong hid : deleted)
            if (hid != 0)
                linked->SetValueWhere(QLatin1String(column),
                                      QStringLiteral("%1=%2").arg(QLatin1String(column)).arg(hid),
                                      QVariant());
    }
}

// For each note layer row, it sums the cargo rows whose NAKL is that row's HID. MNET of 100 and
// 250 give 350. The masses are summed as doubles and the places as integers.
void TSmgsEditForm::RecalcTotals() {
    DBAlias* nakl = Alias("nakl");
    if (!nakl) return;
    DBAlias* cargo = Alias("nakl_gruz");
    const qlonglong current = keyAt(nakl, nakl->CurrentRow());
    const char* masses[] = {"MNET", "TARA", "TOOLS", "MBRT"};
    // Every layer row is edited in turn between BeginUpdate and EndUpdate, and the note's current
    // row is found again by its HID at the end.
    nakl->BeginUpdate();
    for (int n = 0; n < nakl->RecordCount(); ++n) {
        const qlonglong hid = keyAt(nakl, n);
        double sums[4] = {0, 0, 0, 0};
        qlonglong places = 0;
        for (int i = 0; cargo && i < cargo->RecordCount(); ++i) {
            if (keyAt(cargo, i, "NAKL") != hid) continue;
            for (int k = 0; k < 4; ++k)
                sums[k] += numberAt(cargo, i, masses[k]);
            places += keyAt(cargo, i, "PLACES");
        }
        nakl->MoveTo(n);
        nakl->Edit();
        for (int k = 0; k < 4; ++k)
            nakl->SetValue(QLatin1String(masses[k]), sums[k]);
        nakl->SetValue(QStringLiteral("PLACES"), places);
        nakl->Post();
    }
    nakl->Locate(QStringLiteral("HID"), current);
    nakl->EndUpdate();
}

} // namespace qm
