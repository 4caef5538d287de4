#include "DBControls.h"

#include "DBAlias.h"
#include "DBError.h"
#include "DBField.h"
#include "DateTyping.h"
#include "NoteChars.h"
#include "NumberField.h"

#include <QDateTimeEdit>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMimeData>
#include <algorithm>

namespace qm {

// --- FieldLink

FieldLink::FieldLink(std::function<void()> show, QObject* parent) : QObject(parent), show_(std::move(show)) {}

void FieldLink::Bind(DBAlias* dataSet, const QString& column) {
    if (dataSet_) disconnect(dataSet_, nullptr, this, nullptr);
    dataSet_ = dataSet;
    column_ = column;
    if (dataSet_) {
        connect(dataSet_, &DBAlias::Reset, this, &FieldLink::Show);
        connect(dataSet_, &DBAlias::CurrentChanged, this, &FieldLink::Show);
        connect(dataSet_, &DBAlias::RowInserted, this, &FieldLink::Show);
        connect(dataSet_, &DBAlias::RowRemoved, this, &FieldLink::Show);
        connect(dataSet_, &DBAlias::RowChanged, this, [this](int row) {
            if (dataSet_ && row == dataSet_->CurrentRow()) Show();
        });
        connect(dataSet_, &QObject::destroyed, this, &FieldLink::Show);
    }
    Show();
}

int FieldLink::ColumnIndex() const {
    return dataSet_ ? dataSet_->FieldIndex(column_) : -1;
}

bool FieldLink::HasRow() const {
    return ColumnIndex() >= 0 && dataSet_->CurrentRow() >= 0;
}

QVariant FieldLink::Value() const {
    if (!HasRow()) return {};
    return dataSet_->ValueAt(dataSet_->CurrentRow(), ColumnIndex());
}

namespace {

bool IsNumberColumn(const FieldDef& def) {
    return def.cls == FieldClass::Integer || def.cls == FieldClass::Decimal || def.cls == FieldClass::Float;
}

// A text goes into a column only as a note may hold it (see NoteText): control characters pasted from
// another program never reach the dataset.
QVariant KeptText(const QVariant& value) {
    return value.typeId() == QMetaType::QString ? QVariant(NoteText(value.toString())) : value;
}

} // namespace

QString FieldLink::NumberProblem(const QVariant& value, QVariant* number) const {
    *number = value;
    if (value.typeId() != QMetaType::QString || ColumnIndex() < 0) return QString();
    const FieldDef& def = dataSet_->Fields()[size_t(ColumnIndex())];
    if (!IsNumberColumn(def)) return QString();
    return ReadFieldNumber(value.toString(), def.cls == FieldClass::Integer, number);
}

bool FieldLink::Write(const QVariant& given) {
    if (ReadOnly || showing_ || writing_ || !HasRow()) return false;
    const QVariant value = KeptText(given);
    const FieldDef& def = dataSet_->Fields()[ColumnIndex()];
    // A number column takes only a number; anything else is refused with a word to the clerk and
    // the control shows the column's value again.
    QVariant typed;
    const QString problem = NumberProblem(value, &typed);
    if (!problem.isEmpty()) {
        Show();
        WarnFieldNumber(qobject_cast<QWidget*>(parent()), problem);
        emit WriteFailed(problem);
        return false;
    }
    writing_ = true;
    QString failure;
    try {
        dataSet_->SetValue(column_, CoerceValue(typed, def));
    } catch (const DBError& e) {
        failure = e.Message();
    } catch (const std::exception& e) {
        failure = QString::fromLocal8Bit(e.what());
    }
    writing_ = false;
    if (!failure.isNull()) {
        Show();
        emit WriteFailed(failure);
        return false;
    }
    // A number typed as text shows as it is kept once the field is done with (not while typing).
    if (!typing_ && typed.typeId() != value.typeId()) Show();
    return true;
}

void FieldLink::Hold(const QVariant& value) {
    if (ReadOnly || showing_ || writing_ || !HasRow()) return;
    QVariant number;
    if (dataSet_->Editing() && NumberProblem(value, &number).isEmpty()) {
        // The window's pending row takes the keystroke; posting it is the row's business. A number
        // still being typed ("24 0") waits until the field is left.
        holding_ = false;
        typing_ = true;
        Write(value);
        typing_ = false;
        return;
    }
    holding_ = true;
    held_ = KeptText(value);
    heldRow_ = dataSet_->CurrentRow();
}

bool FieldLink::Commit() {
    if (!holding_) return true;
    holding_ = false;
    if (!HasRow() || dataSet_->CurrentRow() != heldRow_) {
        Show();
        return true;
    }
    return Write(held_);
}

void FieldLink::Drop() {
    holding_ = false;
    Show();
}

void FieldLink::Show() {
    if (writing_ || !show_) return; // the control already shows what it wrote
    if (holding_) {
        // The row that the typed text belongs to keeps it on screen; another row drops it.
        if (dataSet_ && dataSet_->CurrentRow() == heldRow_) return;
        holding_ = false;
    }
    showing_ = true;
    show_();
    showing_ = false;
}

namespace {

bool IsEmptyValue(const QVariant& v) {
    return !v.isValid() || v.isNull();
}

} // namespace

FieldLink* BoundLink(const QWidget* control) {
    return control ? control->findChild<FieldLink*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

bool CommitBoundControls(QWidget* root) {
    if (!root) return true;
    bool all = true;
    for (FieldLink* link : root->findChildren<FieldLink*>())
        all = link->Commit() && all;
    return all;
}

// --- DBEdit

DBEdit::DBEdit(QWidget* parent) : QLineEdit(parent), link_([this] { Show(); }, this) {
    // textEdited comes from the user only, never from setText.
    connect(this, &QLineEdit::textEdited, this, [this](const QString& typed) {
        // What a note may not hold is left out of the field as soon as it is pasted.
        const QString text = NoteText(typed);
        if (text != typed) {
            const int at = cursorPosition() - int(typed.size() - text.size());
            setText(text);
            setCursorPosition(std::max(at, 0));
        }
        const int column = link_.ColumnIndex();
        const bool plainText = column >= 0 && link_.DataSet()->Fields()[column].cls == FieldClass::Text;
        link_.Hold(text.isEmpty() && !plainText ? QVariant() : QVariant(text));
    });
    Show();
}

void DBEdit::focusOutEvent(QFocusEvent* event) {
    link_.Commit();
    QLineEdit::focusOutEvent(event);
}

void DBEdit::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && link_.Holding()) {
        link_.Drop(); // Esc takes back what was typed
        selectAll();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void DBEdit::SetReadOnly(bool readOnly) {
    link_.ReadOnly = readOnly;
    setReadOnly(readOnly);
}

void DBEdit::Show() {
    const int column = link_.ColumnIndex();
    const FieldDef* def = column >= 0 ? &link_.DataSet()->Fields()[size_t(column)] : nullptr;
    QString text = DisplayText(link_.Value());
    // A decimal shows without the zeros its column pads it with, as the boxes show it: "23900.000"
    // shows "23900" (a Russian reader may take the point for a thousands separator).
    if (def && def->cls == FieldClass::Decimal && text.contains(QLatin1Char('.'))) {
        bool digits = true;
        for (qsizetype i = text.indexOf(QLatin1Char('.')) + 1; i < text.size(); ++i)
            digits = digits && text[i].isDigit();
        if (digits) {
            while (text.endsWith(QLatin1Char('0')))
                text.chop(1);
            if (text.endsWith(QLatin1Char('.'))) text.chop(1);
            if (text == QLatin1String("-0")) text = QStringLiteral("0");
        }
    }
    if (text != this->text()) setText(text);
    setEnabled(column >= 0);
    // A number column takes only the keys of a number.
    const bool number = def && IsNumberColumn(*def);
    const bool whole = number && def->cls == FieldClass::Integer;
    auto* numbers = qobject_cast<const TypedNumberValidator*>(validator());
    if (number && (!numbers || numbers->Whole() != whole))
        MakeNumberField(this, whole);
    else if (!number && numbers)
        setValidator(nullptr);
    // No more letters than the column holds.
    const int limit = def && def->cls == FieldClass::Text && !def->memo && def->size > 0 ? def->size : 32767;
    if (maxLength() != limit) setMaxLength(limit);
}

// --- DBMemo

DBMemo::DBMemo(QWidget* parent) : QPlainTextEdit(parent), link_([this] { Show(); }, this) {
    connect(this, &QPlainTextEdit::textChanged, this, &DBMemo::UserChanged);
    Show();
}

void DBMemo::SetReadOnly(bool readOnly) {
    link_.ReadOnly = readOnly;
    setReadOnly(readOnly);
}

void DBMemo::Show() {
    const QString text = DisplayText(link_.Value());
    if (text != toPlainText()) setPlainText(text);
    setEnabled(link_.ColumnIndex() >= 0);
}

void DBMemo::UserChanged() {
    if (link_.Showing() || isReadOnly()) return;
    link_.Hold(toPlainText());
}

void DBMemo::insertFromMimeData(const QMimeData* source) {
    // What a note may not hold is left out of pasted or dropped text.
    if (!source || !source->hasText()) return QPlainTextEdit::insertFromMimeData(source);
    QMimeData kept;
    kept.setText(NoteText(source->text()));
    QPlainTextEdit::insertFromMimeData(&kept);
}

void DBMemo::focusOutEvent(QFocusEvent* event) {
    link_.Commit();
    QPlainTextEdit::focusOutEvent(event);
}

// --- DBCheckBox

DBCheckBox::DBCheckBox(QWidget* parent) : DBCheckBox(QString(), parent) {}

DBCheckBox::DBCheckBox(const QString& text, QWidget* parent)
    : QCheckBox(text, parent), link_([this] { Show(); }, this) {
    connect(this, &QAbstractButton::clicked, this, [this](bool checked) {
        if (!link_.Write(checked ? valueChecked_ : valueUnchecked_)) Show();
    });
    Show();
}

void DBCheckBox::SetValues(const QVariant& checked, const QVariant& unchecked) {
    valueChecked_ = checked;
    valueUnchecked_ = unchecked;
    Show();
}

void DBCheckBox::nextCheckState() {
    if (link_.ReadOnly) return; // a read-only box does not change under the mouse
    QCheckBox::nextCheckState();
}

void DBCheckBox::Show() {
    const QVariant v = link_.Value();
    bool on = false;
    if (!IsEmptyValue(v)) {
        const QString text = DisplayText(v).trimmed();
        if (text == DisplayText(valueChecked_)) {
            on = true;
        } else if (text != DisplayText(valueUnchecked_)) {
            bool number = false;
            const double d = text.toDouble(&number);
            on = number ? d != 0 : text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
        }
    }
    setChecked(on);
    setEnabled(link_.ColumnIndex() >= 0);
}

// --- DBDateEdit

DBDateEdit::DBDateEdit(QWidget* parent)
    : QWidget(parent), link_([this] { Show(); }, this), check_(new QCheckBox(this)),
      edit_(new QDateTimeEdit(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(check_);
    layout->addWidget(edit_, 1);
    setFocusProxy(edit_);
    edit_->setCalendarPopup(true);
    SetShowTime(false);
    connect(check_, &QAbstractButton::clicked, this, [this] { UserChanged(false); });
    connect(edit_, &QDateTimeEdit::dateTimeChanged, this, [this] {
        if (!link_.Showing()) UserChanged(true);
    });
    edit_->installEventFilter(this);
    // A date typed over the shown one (or into an empty field) replaces it and ticks the box.
    auto* typing = new DateTyping(edit_);
    typing->Empty = [this] { return ShowsEmpty(); };
    typing->Starting = [this] {
        if (!Checked()) check_->setChecked(true);
        edit_->setEnabled(true);
    };
    Show();
}

void DBDateEdit::SetShowTime(bool showTime) {
    showTime_ = showTime;
    edit_->setDisplayFormat(showTime ? QStringLiteral("dd.MM.yyyy HH:mm:ss") : QStringLiteral("dd.MM.yyyy"));
}

void DBDateEdit::SetShowCheckBox(bool show) {
    check_->setVisible(show);
    // An empty date shows as an empty field (the lowest date stands for it).
    edit_->setSpecialValueText(show ? QString() : QStringLiteral(" "));
    Show();
}

void DBDateEdit::SetReadOnly(bool readOnly) {
    link_.ReadOnly = readOnly;
    edit_->setReadOnly(readOnly);
    check_->setAttribute(Qt::WA_TransparentForMouseEvents, readOnly);
    check_->setFocusPolicy(readOnly ? Qt::NoFocus : Qt::StrongFocus);
}

bool DBDateEdit::Checked() const {
    return check_->isChecked();
}

QDateTime DBDateEdit::DateTime() const {
    if (!Checked()) return {};
    return showTime_ ? edit_->dateTime() : edit_->date().startOfDay();
}

void DBDateEdit::Show() {
    const QVariant v = link_.Value();
    QDateTime dt;
    if (v.typeId() == QMetaType::QDate)
        dt = v.toDate().startOfDay();
    else if (!IsEmptyValue(v))
        dt = v.toDateTime();
    check_->setChecked(dt.isValid());
    // Without the check box the field itself shows an empty date as an empty field and stays open
    // for typing; with it, an unchecked picker is greyed and keeps showing the date it last had
    // (today at first).
    edit_->setEnabled(dt.isValid() || !check_->isVisibleTo(this));
    if (dt.isValid())
        edit_->setDateTime(dt);
    else if (!check_->isVisibleTo(this))
        edit_->setDateTime(edit_->minimumDateTime());
    else if (!edit_->dateTime().isValid() || edit_->date() == QDate(2000, 1, 1) || ShowsEmpty())
        edit_->setDateTime(QDate::currentDate().startOfDay());
    setEnabled(link_.ColumnIndex() >= 0);
}

bool DBDateEdit::ShowsEmpty() const {
    return edit_->dateTime() == edit_->minimumDateTime();
}

// Ticking the box is one change at once; the date typed or stepped is written when the editor
// loses the focus.
void DBDateEdit::UserChanged(bool typed) {
    if (link_.Showing()) return;
    if (!check_->isVisibleTo(this) && !ShowsEmpty() && !Checked()) check_->setChecked(true);
    edit_->setEnabled(Checked() || !check_->isVisibleTo(this));
    const QVariant value = Checked() ? QVariant(DateTime()) : QVariant();
    if (typed)
        link_.Hold(value);
    else if (!link_.Write(value))
        Show();
}

void DBDateEdit::Clear() {
    check_->setChecked(false);
    if (check_->isVisibleTo(this)) {
        UserChanged(false);
        return;
    }
    edit_->setDateTime(edit_->minimumDateTime()); // held as an empty date, written when left
    UserChanged(true);
}

bool DBDateEdit::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edit_ && event->type() == QEvent::FocusOut) link_.Commit();
    // Delete or Backspace over the whole date empties it.
    if (watched == edit_ && event->type() == QEvent::KeyPress && !link_.ReadOnly) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace) &&
            key->modifiers() == Qt::NoModifier && (WholeDateSelected(edit_) || ShowsEmpty())) {
            Clear();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// --- DBLookupComboBox

DBLookupComboBox::DBLookupComboBox(QWidget* parent) : QComboBox(parent), link_([this] { Show(); }, this) {
    setEditable(false);
    connect(this, &QComboBox::activated, this, [this](int item) {
        if (filling_ || !link_.Write(itemData(item))) Show();
    });
    Show();
}

void DBLookupComboBox::SetLookup(DBAlias* lookup, const QString& keyColumn, const QString& displayColumn) {
    if (lookup_) disconnect(lookup_, nullptr, this, nullptr);
    lookup_ = lookup;
    keyColumn_ = keyColumn;
    displayColumn_ = displayColumn;
    if (lookup_) {
        connect(lookup_, &DBAlias::Reset, this, &DBLookupComboBox::Fill);
        connect(lookup_, &DBAlias::RowChanged, this, &DBLookupComboBox::Fill);
        connect(lookup_, &DBAlias::RowInserted, this, &DBLookupComboBox::Fill);
        connect(lookup_, &DBAlias::RowRemoved, this, &DBLookupComboBox::Fill);
        connect(lookup_, &QObject::destroyed, this, &DBLookupComboBox::Fill);
    }
    Fill();
}

void DBLookupComboBox::Fill() {
    filling_ = true;
    clear();
    if (emptyChoice_) addItem(QString(), QVariant());
    if (lookup_) {
        const int key = lookup_->FieldIndex(keyColumn_);
        const int shown = lookup_->FieldIndex(displayColumn_);
        if (key >= 0 && shown >= 0) {
            for (int row = 0, n = lookup_->RecordCount(); row < n; ++row)
                addItem(DisplayText(lookup_->ValueAt(row, shown)), lookup_->ValueAt(row, key));
        }
    }
    filling_ = false;
    Show();
}

void DBLookupComboBox::Show() {
    if (filling_) return;
    const QVariant v = link_.Value();
    int found = -1;
    if (!IsEmptyValue(v)) {
        // Keys compare by their text, so an integer key matches a key read as a decimal or text.
        const QString key = DisplayText(v);
        for (int i = 0; i < count() && found < 0; ++i)
            if (DisplayText(itemData(i)) == key) found = i;
    } else if (emptyChoice_) {
        found = 0;
    }
    setCurrentIndex(found);
    setEnabled(link_.ColumnIndex() >= 0);
}

QVariant DBLookupComboBox::KeyValue() const {
    return currentIndex() >= 0 ? itemData(currentIndex()) : QVariant();
}

void DBLookupComboBox::SetEmptyChoice(bool on) {
    if (emptyChoice_ == on) return;
    emptyChoice_ = on;
    Fill();
}

void DBLookupComboBox::mousePressEvent(QMouseEvent* event) {
    if (link_.ReadOnly) return event->accept();
    QComboBox::mousePressEvent(event);
}

void DBLookupComboBox::keyPressEvent(QKeyEvent* event) {
    // Tab and the like still move the focus; keys that would choose an item do nothing.
    if (link_.ReadOnly && event->key() != Qt::Key_Tab && event->key() != Qt::Key_Backtab)
        return event->ignore();
    if (emptyChoice_ && (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) &&
        event->modifiers() == Qt::NoModifier) {
        setCurrentIndex(0);
        emit activated(0); // as if the empty line had been chosen
        return event->accept();
    }
    QComboBox::keyPressEvent(event);
}

void DBLookupComboBox::wheelEvent(QWheelEvent* event) {
    if (link_.ReadOnly) return event->ignore();
    QComboBox::wheelEvent(event);
}

} // namespace qm
