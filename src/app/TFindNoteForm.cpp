#include "TFindNoteForm.h"

#include "DBStreamer.h"
#include "Prompts.h"
#include "TMDLang.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace qm {

namespace {

const char* const kTitles[] = {"Дата создания", "№ накладной",         "Найдено",
                               "Отправитель",   "Станция отправления", "Станция назначения"};
const int kWidths[] = {120, 100, 210, 190, 165, 165};

} // namespace

TFindNoteForm::TFindNoteForm(QWidget* owner, DBStreamer* db) : QDialog(owner), db_(db) {
    setObjectName(QStringLiteral("FindNoteForm"));
    setWindowTitle(QStringLiteral("Поиск документа"));

    auto* prompt =
        new QLabel(QStringLiteral("Номер накладной, вагона, контейнера, пломбы или отправитель:"), this);
    prompt->setObjectName(QStringLiteral("FindPrompt"));
    FindText = new QLineEdit(this);
    FindText->setObjectName(QStringLiteral("FindText"));
    FindText->setPlaceholderText(QStringLiteral("Что известно о документе"));
    FindText->setClearButtonEnabled(true);
    auto* findButton = new QPushButton(QStringLiteral("Найти"), this);
    findButton->setObjectName(QStringLiteral("FindButton"));
    findButton->setAutoDefault(false);

    FoundNotes = new QTableWidget(0, int(std::size(kTitles)), this);
    FoundNotes->setObjectName(QStringLiteral("FoundNotes"));
    QStringList titles;
    for (const char* t : kTitles)
        titles << QString::fromUtf8(t);
    FoundNotes->setHorizontalHeaderLabels(titles);
    for (int c = 0; c < FoundNotes->columnCount(); ++c)
        FoundNotes->setColumnWidth(c, kWidths[c]);
    FoundNotes->horizontalHeader()->setStretchLastSection(true);
    FoundNotes->verticalHeader()->hide();
    FoundNotes->setSelectionBehavior(QAbstractItemView::SelectRows);
    FoundNotes->setSelectionMode(QAbstractItemView::SingleSelection);
    FoundNotes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FoundNotes->setWordWrap(false);

    FoundCount = new QLabel(this);
    FoundCount->setObjectName(QStringLiteral("FoundCount"));
    FoundCount->setWordWrap(true);

    OpenButton = new QPushButton(QStringLiteral("Открыть"), this);
    OpenButton->setObjectName(QStringLiteral("OpenButton"));
    OpenButton->setAutoDefault(false);
    ShowInListButton = new QPushButton(QStringLiteral("Показать в списке"), this);
    ShowInListButton->setObjectName(QStringLiteral("ShowInListButton"));
    ShowInListButton->setAutoDefault(false);
    auto* close = new QPushButton(QStringLiteral("Закрыть"), this);
    close->setObjectName(QStringLiteral("CloseButton"));
    close->setAutoDefault(false);

    auto* line = new QHBoxLayout;
    line->addWidget(FindText, 1);
    line->addWidget(findButton);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(FoundCount, 1);
    buttons->addWidget(OpenButton);
    buttons->addWidget(ShowInListButton);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt);
    layout->addLayout(line);
    layout->addWidget(FoundNotes, 1);
    layout->addLayout(buttons);
    resize(1000, 480);

    // Typing searches after a short pause; Enter in the line searches at once.
    typingPause_ = new QTimer(this);
    typingPause_->setSingleShot(true);
    typingPause_->setInterval(350);
    connect(typingPause_, &QTimer::timeout, this, [this] { Find(FindText->text()); });
    connect(FindText, &QLineEdit::textEdited, typingPause_, qOverload<>(&QTimer::start));
    connect(findButton, &QPushButton::clicked, this, [this] { Find(FindText->text()); });
    connect(FoundNotes, &QTableWidget::cellDoubleClicked, this, [this] { Choose(Action::Open); });
    connect(OpenButton, &QPushButton::clicked, this, [this] { Choose(Action::Open); });
    connect(ShowInListButton, &QPushButton::clicked, this, [this] { Choose(Action::ShowInList); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    lang_ = new TMDLang(this);
    lang_->Apply();
    ShowFound();
}

void TFindNoteForm::Find(const QString& text) {
    typingPause_->stop();
    if (FindText->text() != text) FindText->setText(text);
    QString error;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = db_ && db_->EnsureConnected() && FindNotes(db_, text, &found_, &error);
    QApplication::restoreOverrideCursor();
    if (!ok) {
        found_.clear();
        ShowFound();
        Prompts::Warn(
            this,
            TranslateText(QStringLiteral("Документы не найдены: база данных не ответила на поиск.")) +
                (error.isEmpty() ? QString() : QStringLiteral("\n\n") + error),
            QStringLiteral("Поиск документа невозможен."));
        return;
    }
    ShowFound();
    if (!found_.empty()) FoundNotes->selectRow(0);
}

QString TFindNoteForm::MatchText(const NoteMatch& match) {
    static const char* const kinds[] = {"", "№ накладной", "Вагон", "Контейнер", "Пломба", "Отправитель"};
    const int k = int(match.kind);
    const QString kind =
        k > 0 && k < int(std::size(kinds)) ? TranslateText(QString::fromUtf8(kinds[k])) : QString();
    return kind + QLatin1Char(' ') + match.value;
}

void TFindNoteForm::ShowFound() {
    FoundNotes->setRowCount(int(found_.size()));
    int matches = 0;
    for (int r = 0; r < int(found_.size()); ++r) {
        const FoundNote& n = found_[size_t(r)];
        QStringList matched;
        for (const NoteMatch& m : n.matches)
            matched << MatchText(m);
        matches += int(n.matches.size());
        const QString cells[] = {n.date.toString(QStringLiteral("dd.MM.yyyy HH:mm")),
                                 n.number,
                                 matched.join(QStringLiteral("; ")),
                                 n.sender,
                                 n.stationFrom,
                                 n.stationTo};
        for (int c = 0; c < int(std::size(cells)); ++c)
            FoundNotes->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    const bool any = !found_.empty();
    OpenButton->setEnabled(any);
    ShowInListButton->setEnabled(any);
    if (FindText->text().trimmed().isEmpty())
        FoundCount->setText(TranslateText(QStringLiteral("Введите номер или его начало, или слово из имени "
                                                         "отправителя: поиск идёт по всей базе данных.")));
    else if (!any)
        FoundCount->setText(TranslateText(QStringLiteral("Документы не найдены.")));
    else if (matches >= kFoundNotesCap)
        FoundCount->setText(TranslateText(QStringLiteral("Показаны самые новые из найденных документов: %1. "
                                                         "Уточните поиск, чтобы увидеть остальные."))
                                .arg(found_.size()));
    else
        FoundCount->setText(TranslateText(QStringLiteral("Найдено документов: %1")).arg(found_.size()));
}

void TFindNoteForm::Choose(Action action) {
    const int row = FoundNotes->currentRow();
    if (row < 0 || row >= int(found_.size())) return;
    action_ = action;
    note_ = found_[size_t(row)].hid;
    noteDate_ = found_[size_t(row)].date.date();
    accept();
}

// Enter searches in the line and opens the note in the list of found notes.
void TFindNoteForm::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const QWidget* at = focusWidget();
    if (enter && at == FindText) {
        Find(FindText->text());
        if (!found_.empty()) FoundNotes->setFocus();
        return;
    }
    if (enter && at == FoundNotes) {
        Choose(Action::Open);
        return;
    }
    if ((event->key() == Qt::Key_Down || event->key() == Qt::Key_Up) && FindText->hasFocus() &&
        !found_.empty()) {
        FoundNotes->setFocus();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace qm
