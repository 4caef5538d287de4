#include "TSearchLine.h"

#include "DBAlias.h"
#include "FilterExpr.h"
#include "Icons.h"
#include "TDBGrid.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>

namespace qm {

TSearchLine::TSearchLine(QWidget* parent, bool filterAtStart, bool nextButton)
    : QWidget(parent), layout_(new QHBoxLayout(this)) {
    setObjectName(QStringLiteral("SearchLine"));
    layout_->setContentsMargins(0, 0, 0, 0);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setToolTip(QStringLiteral("Строка поиска"));
    Edit1->setPlaceholderText(QStringLiteral("Строка поиска"));
    Edit1->setClearButtonEnabled(true);
    RadioButton1 = new QRadioButton(QStringLiteral("Поиск"), this);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton2 = new QRadioButton(QStringLiteral("Фильтр"), this);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    (filterAtStart ? RadioButton2 : RadioButton1)->setChecked(true);
    layout_->addWidget(Edit1, 1);
    layout_->addWidget(RadioButton1);
    layout_->addWidget(RadioButton2);
    if (nextButton) {
        BitBtn3 = new QToolButton(this);
        BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
        BitBtn3->setToolTip(QStringLiteral("Следующее значение поиска [Ctrl+Enter]"));
        BitBtn3->setIcon(WithDisabledLook(style()->standardIcon(QStyle::SP_ArrowDown)));
        BitBtn3->setAutoRaise(true);
        BitBtn3->setEnabled(!filterAtStart);
        layout_->addWidget(BitBtn3);
        connect(BitBtn3, &QToolButton::clicked, this, &TSearchLine::NextClicked);
    }
    connect(Edit1, &QLineEdit::textChanged, this, [this] { emit Changed(Edit1); });
    connect(RadioButton1, &QRadioButton::clicked, this, [this] { emit Changed(RadioButton1); });
    connect(RadioButton2, &QRadioButton::clicked, this, [this] { emit Changed(RadioButton2); });
    for (QWidget* w : {static_cast<QWidget*>(Edit1), static_cast<QWidget*>(RadioButton1),
                       static_cast<QWidget*>(RadioButton2)})
        w->installEventFilter(this);
    setFocusProxy(Edit1);
}

QString TSearchLine::Text() const {
    return Edit1->text();
}

bool TSearchLine::SearchMode() const {
    return RadioButton1->isChecked();
}

QString TSearchLine::FilterExpression(const QStringList& fields, const QString& text) {
    if (text.isEmpty() || fields.isEmpty()) return {};
    const QString literal = FilterLikeQuote(text);
    QStringList parts;
    for (const QString& f : fields)
        parts << f + QStringLiteral(" LIKE '%") + literal + QStringLiteral("%'");
    return parts.join(QStringLiteral(" OR "));
}

void TSearchLine::Apply(DBAlias* rows, const QStringList& fields, QObject* sender) {
    if (BitBtn3) BitBtn3->setEnabled(SearchMode());
    const QString text = Text();
    if (rows) {
        if (!SearchMode() && !text.isEmpty() && !fields.isEmpty()) {
            if (rows->SetFilter(FilterExpression(fields, text))) rows->First();
        } else {
            rows->SetFilter(QString());
            if (SearchMode() && !text.isEmpty() && !fields.isEmpty()) {
                rows->BeginUpdate();
                const int remembered = rows->CurrentRow();
                bool moved = true;
                if (sender)
                    rows->First();
                else
                    moved = rows->Next() > 0;
                if (!moved || !rows->Search(fields.join(';'), '%' + text)) rows->MoveTo(remembered);
                rows->EndUpdate();
            }
        }
    }
    if (grid_) grid_->SetHighlight(text);
}

bool TSearchLine::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        emit EnterPressed(key->modifiers());
        return true;
    case Qt::Key_Escape:
        emit EscapePressed();
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (!grid_) break;
        grid_->setFocus();
        return true;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

TOkCancelRow::TOkCancelRow(QWidget* parent) : QWidget(parent), layout_(new QHBoxLayout(this)) {
    setObjectName(QStringLiteral("ButtonRow"));
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->addStretch(1);
    BitBtn2 = new QPushButton(QStringLiteral("Ок"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    BitBtn1 = new QPushButton(QStringLiteral("Отмена"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    for (QPushButton* b : {BitBtn2, BitBtn1}) {
        b->setAutoDefault(false);
        layout_->addWidget(b);
    }
}

} // namespace qm
