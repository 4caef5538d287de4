#include "TItemDialog.h"

#include "AppPaths.h"
#include "DBAlias.h"
#include "DBControls.h"
#include "DBStreamer.h"
#include "ParseNumber.h"
#include "Prompts.h"
#include "TMDLang.h"
#include "TSearchLine.h"

#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtMath>

namespace qm {

namespace {

QString RootCondition(const QVariant& root) {
    return QStringLiteral("HID='%1' OR PARENTID='%1'").arg(root.toLongLong());
}

} // namespace

// --- TItemDialog

TItemDialog::TItemDialog(QWidget* owner, const QString& caption, DBAlias* item, DBStreamer* db, int editable)
    : QDialog(owner), item_(item), db_(db), editable_(editable) {
    setWindowTitle(caption);
    const QString icon = IconFilePath();
    if (!icon.isEmpty()) setWindowIcon(QIcon(icon));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 4, 8, 8);
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    column->addWidget(ToolBar1);
    form_ = new QGridLayout();
    form_->setHorizontalSpacing(8);
    form_->setVerticalSpacing(4);
    form_->setColumnStretch(1, 1);
    column->addLayout(form_);
    column->addStretch(1);
    auto* buttons = new TOkCancelRow(this);
    BitBtn1 = buttons->BitBtn1;
    BitBtn2 = buttons->BitBtn2;
    column->addWidget(buttons);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtn2, &QPushButton::clicked, this, &TItemDialog::BitBtn2Click);
}

TItemDialog::~TItemDialog() {
    // The exit handlers must not run on a dialog half taken apart.
    leave_.clear();
    if (lang_) lang_->Withdraw();
    if (ownTypes_ && db_) db_->FreeAlias(ownTypes_);
}

QString TItemDialog::Tr(const QString& text) const {
    return lang_ ? lang_->Translate(text) : TranslateText(text);
}

// --- building

DBEdit* TItemDialog::Edit(const QString& column, bool neutral, int width, DBAlias* data) {
    auto* e = new DBEdit(this);
    e->setObjectName(column);
    e->SetDataField(data ? data : item_, column);
    if (width > 0) e->setFixedWidth(width);
    if (neutral) OnLeave(e, [this, e] { ApplySingleValue(e); });
    return e;
}

DBMemo* TItemDialog::Memo(const QString& column, int lines, DBAlias* data) {
    auto* m = new DBMemo(this);
    m->setObjectName(column);
    m->SetDataField(data ? data : item_, column);
    m->setTabChangesFocus(true);
    // Room for the lines with the document's margins and the frame, so that a text of that many
    // lines shows whole without a scroll bar.
    const int margins = 2 * qCeil(m->document()->documentMargin()) + 2 * m->frameWidth();
    m->setFixedHeight(m->fontMetrics().lineSpacing() * lines + margins + 2);
    return m;
}

DBDateEdit* TItemDialog::DateEdit(const QString& column, DBAlias* data) {
    auto* d = new DBDateEdit(this);
    d->setObjectName(column);
    d->setMinimumWidth(150);
    d->SetDataField(data ? data : item_, column);
    OnLeave(d, [this, d] { ApplySingleValue(d); });
    d->Editor()->installEventFilter(this);
    d->CheckBox()->installEventFilter(this);
    return d;
}

QToolButton* TItemDialog::NsiButton(const QString& name, const std::function<void()>& click) {
    auto* b = new QToolButton(this);
    b->setObjectName(name);
    b->setText(QStringLiteral("…"));
    b->setToolTip(QStringLiteral("Выбрать из справочника"));
    connect(b, &QToolButton::clicked, this, [this, click] {
        if (item_ && click) click();
    });
    return b;
}

QToolButton* TItemDialog::CalendarButton(const QString& name, DBDateEdit* edit) {
    auto* b = new QToolButton(this);
    b->setObjectName(name);
    b->setText(QStringLiteral("▦"));
    b->setToolTip(QStringLiteral("Выбрать на календаре"));
    connect(b, &QToolButton::clicked, this, [this, edit] { ChooseDate(edit); });
    return b;
}

QLabel* TItemDialog::Label(const QString& text, bool bold) {
    auto* l = new QLabel(text, this);
    if (bold) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    return l;
}

QLabel* TItemDialog::Warning(const QString& name, const QList<QWidget*>& sources,
                             const std::function<QString()>& message) {
    auto* l = new QLabel(this);
    l->setObjectName(name);
    l->setStyleSheet(QStringLiteral("color: #b00000;"));
    l->setWordWrap(true);
    SetNoTranslate(l); // its text is translated as it is set
    warnings_.append({l, message});
    for (QWidget* w : sources) {
        if (auto* e = qobject_cast<QLineEdit*>(w))
            connect(e, &QLineEdit::textChanged, this, &TItemDialog::RunWarnings);
        else if (auto* m = qobject_cast<QPlainTextEdit*>(w))
            connect(m, &QPlainTextEdit::textChanged, this, &TItemDialog::RunWarnings);
    }
    return l;
}

void TItemDialog::RunWarnings() {
    for (const WarningDef& w : warnings_) {
        const QString text = w.message ? w.message() : QString();
        w.label->setText(text.isEmpty() ? QString() : Tr(text));
        w.label->setToolTip(w.label->text());
        // A warning on a line of its own takes no room while all is well.
        QWidget* panel = w.label->parentWidget();
        if (panel && panel != this && panel->layout() && panel->layout()->count() == 1)
            panel->setVisible(!text.isEmpty());
    }
}

QString TItemDialog::WarningText(const QString& name) const {
    for (const WarningDef& w : warnings_)
        if (w.label->objectName() == name) return w.label->text();
    return QString();
}

QWidget* TItemDialog::AddRow(const QString& caption, const QList<QWidget*>& controls, bool bold) {
    return AddRow(Label(caption, bold), controls);
}

QWidget* TItemDialog::AddRow(QWidget* captionWidget, const QList<QWidget*>& controls) {
    const int row = form_->rowCount();
    // Captions and the small labels between fields stand level with the text of a one-line field;
    // every control keeps to the top of its row.
    const int fieldHeight = QLineEdit().sizeHint().height();
    const auto level = [fieldHeight](QWidget* w) {
        auto* label = qobject_cast<QLabel*>(w);
        if (!label || label->wordWrap()) return;
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        label->setMinimumHeight(fieldHeight);
    };
    level(captionWidget);
    if (captionWidget) form_->addWidget(captionWidget, row, 0, Qt::AlignLeft | Qt::AlignTop);
    // The controls of a row stand on a panel of their own, which can be disabled as a whole.
    auto* panel = new QWidget(this);
    auto* line = new QHBoxLayout(panel);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(4);
    // Fixed-width controls and labels keep their size; the wide ones take the room left.
    bool stretched = false;
    for (QWidget* w : controls) {
        const bool wide =
            w->objectName().startsWith(QLatin1String("Warn")) ||
            ((w->sizePolicy().horizontalPolicy() & QSizePolicy::ExpandFlag) && w->maximumWidth() >= 2000);
        level(w);
        line->addWidget(w, wide ? 1 : 0, Qt::AlignTop);
        stretched = stretched || wide;
    }
    if (!stretched) line->addStretch(1);
    form_->addWidget(panel, row, 1);
    return panel;
}

void TItemDialog::OnLeave(QWidget* control, const std::function<void()>& handler) {
    leave_[control] = handler;
    control->installEventFilter(this);
}

bool TItemDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        const auto* focus = static_cast<QFocusEvent*>(event);
        if (focus->reason() != Qt::PopupFocusReason) {
            for (QObject* o = watched; o && o != this; o = o->parent())
                if (leave_.contains(o)) {
                    // What it holds is written first; a refused value runs no exit handler.
                    if (CommitBoundControls(qobject_cast<QWidget*>(o))) {
                        const auto handler = leave_.value(o);
                        handler();
                    }
                    break;
                }
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool TItemDialog::Leave(QWidget* control) {
    if (!CommitBoundControls(control)) return false; // what it holds is written first
    for (QObject* o = control; o && o != this; o = o->parent())
        if (leave_.contains(o)) {
            if (!CommitBoundControls(qobject_cast<QWidget*>(o))) return false;
            const auto handler = leave_.value(o);
            handler();
            return true;
        }
    return true;
}

// --- values

QVariant TItemDialog::Value(const QString& column, DBAlias* data) const {
    DBAlias* d = data ? data : item_;
    if (!d || d->CurrentRow() < 0 || d->FieldIndex(column) < 0) return QVariant();
    return d->FieldByName(column)->Value();
}

double TItemDialog::Number(const QString& column, DBAlias* data) const {
    const QVariant v = Value(column, data);
    if (!v.isValid() || v.isNull()) return 0;
    double n = 0;
    return ParseTypedNumber(v.toString(), &n) ? n : 0;
}

void TItemDialog::SetValue(const QString& column, const QVariant& value, DBAlias* data) {
    DBAlias* d = data ? data : item_;
    if (!d || d->CurrentRow() < 0 || d->FieldIndex(column) < 0) return;
    d->SetValue(column, value);
}

void TItemDialog::Spread(const QStringList& columns, DBAlias* data, const QString& extra) {
    DBAlias* d = data ? data : item_;
    if (!editable_ || !d || d->CurrentRow() < 0) return;
    const qlonglong parent = Value(QStringLiteral("PARENTID"), d).toLongLong();
    const QVariant root = parent != 0 ? QVariant(parent) : Value(QStringLiteral("HID"), d);
    QString where = RootCondition(root);
    if (!extra.isEmpty()) where = QStringLiteral("(%1) AND (%2)").arg(where, extra);
    QList<QVariant> values;
    for (const QString& c : columns)
        values << Value(c, d);
    d->BeginUpdate();
    for (int i = 0; i < columns.size(); ++i)
        if (d->FieldIndex(columns[i]) >= 0) d->SetValueWhere(columns[i], where, values[i]);
    d->EndUpdate();
}

void TItemDialog::NetOrTareLeft(const QString& column) {
    if (!Editable() || !Item()) return;
    SetValue(QStringLiteral("WEIGHTB"), Number(QStringLiteral("WEIGHT")) + Number(QStringLiteral("TARA")));
    Spread({column, QStringLiteral("WEIGHTB")});
}

void TItemDialog::GrossLeft() {
    if (!Editable() || !Item()) return;
    SetValue(QStringLiteral("WEIGHT"), Number(QStringLiteral("WEIGHTB")) - Number(QStringLiteral("TARA")));
    Spread({QStringLiteral("WEIGHT"), QStringLiteral("WEIGHTB")});
}

void TItemDialog::ApplySingleValue(QWidget* control) {
    if (!editable_ || !item_) return;
    const FieldLink* link = BoundLink(control);
    if (!link || !link->DataSet() || link->DataField().isEmpty()) return;
    Spread({link->DataField()}, link->DataSet());
}

// --- layers

QToolButton* TItemDialog::LayerButton(const QString& code) const {
    for (QToolButton* b : layerButtons_)
        if (b->text() == code) return b;
    return nullptr;
}

QString TItemDialog::ShownLayer() const {
    for (QToolButton* b : layerButtons_)
        if (b->isChecked()) return b->text();
    return QString();
}

QString TItemDialog::LanguageList() const {
    QStringList codes;
    for (QToolButton* b : layerButtons_)
        codes << b->text().toUpper();
    return codes.join(QLatin1Char(';'));
}

void TItemDialog::PressButton(const QString& code) {
    for (QToolButton* b : layerButtons_)
        b->setChecked(b->text() == code);
}

bool TItemDialog::ShowLayer(const QString& code) {
    return item_ && item_->Locate(QStringLiteral("LANGID"), code);
}

void TItemDialog::SelectLangClick(QToolButton* button) {
    if (!button || !item_) return;
    // Leaving the control in use spreads its value before another layer shows.
    QWidget* had = focusWidget();
    BitBtn2->setFocus();
    if (had && !isActiveWindow()) Leave(had);
    const QString code = button->text();
    if (ShowLayer(code)) {
        PressButton(code);
    } else if (item_) {
        item_->First();
        PressButton(Value(QStringLiteral("LANGID")).toString());
    }
    RefreshLayer();
    RunWarnings();
    if (had) had->setFocus();
}

void TItemDialog::Finish() {
    lang_ = new TMDLang(this);
    lang_->Apply();
    // Captions of two lines are listed line by line.
    if (lang_->Active())
        for (QLabel* l : findChildren<QLabel*>()) {
            if (!l->text().contains(QLatin1Char('\n')) || IsNoTranslate(l)) continue;
            QStringList lines = l->text().split(QLatin1Char('\n'));
            for (QString& line : lines)
                line = lang_->Translate(line);
            l->setText(lines.join(QLatin1Char('\n')));
        }

    if (!editable_) {
        BitBtn2->hide();
        BitBtn1->setText(Tr(QStringLiteral("Закрыть")));
        for (QWidget* w : findChildren<QWidget*>()) {
            if (auto* c = qobject_cast<DBCheckBox*>(w)) c->SetReadOnly(true);
            if (auto* c = qobject_cast<DBLookupComboBox*>(w)) c->SetReadOnly(true);
            if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w) || qobject_cast<QComboBox*>(w))
                w->setEnabled(false);
            if (qobject_cast<QToolButton*>(w) && w->objectName().startsWith(QLatin1String("nsiButton")))
                w->setEnabled(false);
            if (auto* e = qobject_cast<DBEdit*>(w))
                e->SetReadOnly(true);
            else if (auto* l = qobject_cast<QLineEdit*>(w))
                l->setReadOnly(true);
            if (auto* m = qobject_cast<DBMemo*>(w))
                m->SetReadOnly(true);
            else if (auto* p = qobject_cast<QPlainTextEdit*>(w))
                p->setReadOnly(true);
            if (auto* d = qobject_cast<DBDateEdit*>(w)) d->SetReadOnly(true);
        }
    }

    // One button per row, in row order, the editor's layer pressed.
    const QString shown = Value(QStringLiteral("LANGID")).toString();
    if (item_) {
        const int lang = item_->FieldIndex(QStringLiteral("LANGID"));
        for (int r = 0; r < item_->RecordCount() && lang >= 0; ++r) {
            auto* b = new QToolButton(ToolBar1);
            b->setText(item_->ValueAt(r, lang).toString());
            b->setCheckable(true);
            b->setAutoExclusive(true);
            b->setMinimumWidth(44);
            SetNoTranslate(b);
            connect(b, &QToolButton::clicked, this, [this, b] { SelectLangClick(b); });
            ToolBar1->addWidget(b);
            layerButtons_.append(b);
        }
    }
    QToolButton* pressed = LayerButton(shown);
    if (!pressed && !layerButtons_.isEmpty()) pressed = layerButtons_.front();
    if (pressed) {
        pressed->setChecked(true);
        SelectLangClick(pressed);
    }
    RunWarnings();
    // The cursor starts in the first field (a pressed Enter must not close the dialog unread).
    QWidget* first = TabOrder();
    if (editable_ && first)
        first->setFocus();
    else
        BitBtn1->setFocus();
}

namespace {

// The controls of a row in the order they stand: a control that takes the Tab key itself, or the
// controls of a panel that does not.
void Focusable(QWidget* w, QList<QWidget*>& out) {
    if (!w) return;
    if (w->focusPolicy() & Qt::TabFocus) {
        out << w;
        return;
    }
    if (QLayout* layout = w->layout()) {
        for (int i = 0; i < layout->count(); ++i)
            Focusable(layout->itemAt(i)->widget(), out);
        return;
    }
    for (QWidget* child : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        Focusable(child, out);
}

} // namespace

QWidget* TItemDialog::TabOrder() {
    // Row by row as the form stands, left to right in each row; then "Ок", "Отмена" and the layer
    // buttons.
    QList<QWidget*> order;
    for (int r = 0; r < form_->rowCount(); ++r)
        for (int c = 0; c < form_->columnCount(); ++c)
            if (QLayoutItem* item = form_->itemAtPosition(r, c)) Focusable(item->widget(), order);
    order << BitBtn2 << BitBtn1;
    for (QToolButton* b : layerButtons_)
        order << b;
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    return order.isEmpty() || order.front() == BitBtn2 ? nullptr : order.front();
}

void TItemDialog::BitBtn2Click() {
    // A field that refuses what was typed keeps the dialog open.
    if (QWidget* had = focusWidget(); had && !Leave(had)) {
        had->setFocus();
        return;
    }
    confirmed_ = true;
    accept();
}

// --- choices

bool TItemDialog::Choose(const QString& table, const QString& query, const QString& title,
                         const QString& captions, const QString& fields,
                         const std::function<void(TNsiSelectForm&)>& fill, QWidget* focus) {
    NsiChoice c;
    c.table = table;
    c.query = query;
    c.title = title;
    c.captions = captions;
    c.fields = fields;
    return Choose(c, fill, focus);
}

bool TItemDialog::Choose(NsiChoice choice, const std::function<void(TNsiSelectForm&)>& fill, QWidget* focus) {
    if (!item_ || !editable_) return false;
    choice.title = Tr(choice.title);
    QStringList captions = choice.captions.split(QLatin1Char(';'));
    for (QString& c : captions)
        c = Tr(c);
    choice.captions = captions.join(QLatin1Char(';'));
    choice.languages = LanguageList();
    if (choice.languageBases.isEmpty()) choice.languageBases = QStringLiteral("NAME");
    choice.languageCaptions = Tr(QStringLiteral("Наименование"));
    const bool chosen = ChooseFromNsi(this, db_, item_->Name(), choice, fill);
    if (chosen && focus) focus->setFocus();
    RunWarnings();
    return chosen;
}

void TItemDialog::ChooseDate(DBDateEdit* edit) {
    if (!edit || !editable_ || !edit->DataSet()) return;
    const QVariant v = edit->Link()->Value();
    QDate date = v.toDate();
    if (!date.isValid() || v.isNull()) date = QDate::currentDate();
    TCalendarDialog calendar(this, date);
    if (Prompts::Exec(calendar) != QDialog::Accepted) return;
    edit->DataSet()->SetValue(edit->DataField(), QDateTime(calendar.Date(), QTime(0, 0)));
    ApplySingleValue(edit);
    edit->setFocus();
}

// --- lookups

void TItemDialog::AddOwnerAdministrationRow() {
    auto* ownern = Edit("OWNERN", false);
    AddRow("Администрация приписки", {Edit("OWNERC", true, 100),
                                      NsiButton("nsiButton1",
                                                [this, ownern] {
                                                    Choose(
                                                        "PNSI_MANAGEMENT",
                                                        "SELECT A.* FROM PNSI_MANAGEMENT A",
                                                        "Администрации ЖД", "Код", "CODE",
                                                        [this](TNsiSelectForm& f) {
                                                            f.FillCommon(Item(), "OWNERC", "CODE");
                                                            f.FillLayers(Item(), "OWNERN", "NAME");
                                                        },
                                                        ownern);
                                                }),
                                      ownern});
}

DBLookupComboBox* TItemDialog::OwnTypeLookup() {
    auto* combo = new DBLookupComboBox(this);
    combo->setObjectName(QStringLiteral("OWNTYPE"));
    SetNoTranslate(combo); // directory names, not interface texts
    if (db_)
        ownTypes_ = db_->OpenQuery(QStringLiteral("SELECT * FROM NSI_OWNTYPE"),
                                   QStringLiteral("owntype_%1").arg(quintptr(this), 0, 16));
    combo->SetDataField(item_, QStringLiteral("OWNTYPE"));
    combo->SetLookup(ownTypes_, QStringLiteral("CODE"), QStringLiteral("NAME_RUS"));
    const auto apply = [this, combo] {
        if (!editable_ || !item_) return;
        QVariant name;
        const QVariant key = Value(QStringLiteral("OWNTYPE"));
        if (ownTypes_ && !key.isNull() && ownTypes_->Locate(QStringLiteral("CODE"), key.toString()))
            name = ownTypes_->FieldByName(QStringLiteral("NAME_RUS"))->Value();
        SetValue(QStringLiteral("OWNTYPEN"), name);
        Spread({QStringLiteral("OWNTYPE"), QStringLiteral("OWNTYPEN")});
        Q_UNUSED(combo);
    };
    OnLeave(combo, apply);
    connect(combo, &QComboBox::activated, this, apply);
    return combo;
}

DBLookupComboBox* TItemDialog::LinkLookup(const QString& name, const QString& linkColumn, DBAlias* other,
                                          const QString& display) {
    auto* combo = new DBLookupComboBox(this);
    combo->setObjectName(name);
    SetNoTranslate(combo); // wagon and container numbers
    combo->SetDataField(item_, linkColumn);
    combo->SetLookup(other, QStringLiteral("HID"), display);
    combo->SetEmptyChoice(true); // a wrong link can be taken back
    return combo;
}

void TItemDialog::ApplyLink(DBAlias* other, const QVariant& pickedHid, const QString& linkColumn,
                            const QStringList& cleared) {
    if (!editable_ || !item_) return;
    QList<QPair<QVariant, QVariant>> links; // HID and NAKL of the other item's rows
    if (other && other->RecordCount() > 0 && pickedHid.isValid() && !pickedHid.isNull()) {
        const int hid = other->FieldIndex(QStringLiteral("HID"));
        const int parent = other->FieldIndex(QStringLiteral("PARENTID"));
        const int nakl = other->FieldIndex(QStringLiteral("NAKL"));
        const QString filter = other->Filter();
        other->BeginUpdate();
        other->SetFilter(QString());
        qlonglong root = 0;
        bool found = false;
        for (int r = 0; r < other->RecordCount(); ++r)
            if (other->ValueAt(r, hid).toLongLong() == pickedHid.toLongLong()) {
                const qlonglong p = parent >= 0 ? other->ValueAt(r, parent).toLongLong() : 0;
                root = p != 0 ? p : pickedHid.toLongLong();
                found = true;
                break;
            }
        for (int r = 0; found && r < other->RecordCount(); ++r) {
            const qlonglong h = other->ValueAt(r, hid).toLongLong();
            const qlonglong p = parent >= 0 ? other->ValueAt(r, parent).toLongLong() : 0;
            if (h == root || p == root) links.append({other->ValueAt(r, hid), other->ValueAt(r, nakl)});
        }
        other->SetFilter(filter);
        if (!other->Locate(QStringLiteral("HID"), pickedHid)) other->First();
        other->EndUpdate();
    }
    const QString nakl = QStringLiteral("NAKL");
    const qlonglong parent = Value(QStringLiteral("PARENTID")).toLongLong();
    const QString every = RootCondition(parent != 0 ? QVariant(parent) : Value(QStringLiteral("HID")));
    item_->BeginUpdate();
    const QStringList clear = links.isEmpty() ? QStringList(cleared) << linkColumn : cleared;
    for (const QString& c : clear)
        if (item_->FieldIndex(c) >= 0) item_->SetValueWhere(c, every, QVariant());
    for (const auto& [hid, layer] : links)
        item_->SetValueWhere(linkColumn, QStringLiteral("%1=%2").arg(nakl).arg(layer.toLongLong()), hid);
    item_->EndUpdate();
}

} // namespace qm
