/*
 * Builds the encoding check window: the file name, a combo of the listed encodings with each
 * encoding kept as item data, a read-only fixed-font preview without wrapping, and "Загрузить" and
 * "Отмена" bound to accept and reject. Only the head of the file is kept. Each change of the combo
 * decodes that head again in the chosen encoding and shows its first kPreviewLines lines. After
 * accept, the caller reads Encoding().
 */
#include "TCsvPreviewDialog.h"

#include "TMDLang.h"
#include "TextDecode.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qm {

namespace {

// If the first kPreviewLines lines take more than 64 × 1024 = 65536 bytes, the preview shows only
// what this head holds.
constexpr qsizetype kHeadBytes = 64 * 1024;

} // namespace

TCsvPreviewDialog::TCsvPreviewDialog(QWidget* parent, const QByteArray& bytes, CsvEncoding guess,
                                     const QString& fileName)
    : QDialog(parent), head_(bytes.left(kHeadBytes)) {
    setObjectName(QStringLiteral("TCsvPreviewDialog"));
    setWindowTitle(QStringLiteral("Кодировка файла"));
    auto* column = new QVBoxLayout(this);
    auto* name = new QLabel(QFileInfo(fileName).fileName(), this);
    SetNoTranslate(name);
    column->addWidget(name);
    column->addWidget(new QLabel(QStringLiteral("Проверьте, что буквы в первых строках файла читаются. "
                                                "Если нет, выберите другую кодировку."),
                                 this));
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Кодировка:"), this));
    EncodingBox = new QComboBox(this);
    SetNoTranslate(EncodingBox);
    for (CsvEncoding e : CsvEncodings())
        EncodingBox->addItem(CsvEncodingName(e), int(e));
    row->addWidget(EncodingBox, 1);
    column->addLayout(row);
    Preview = new QPlainTextEdit(this);
    Preview->setReadOnly(true);
    Preview->setLineWrapMode(QPlainTextEdit::NoWrap);
    Preview->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    SetNoTranslate(Preview);
    column->addWidget(Preview, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    LoadButton = new QPushButton(QStringLiteral("Загрузить"), this);
    LoadButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Отмена"), this);
    buttons->addWidget(LoadButton);
    buttons->addWidget(CancelButton);
    column->addLayout(buttons);
    connect(LoadButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // The signal is connected before SetEncoding, so choosing the guess refreshes the preview. The
    // direct ShowPreview below covers a guess that is already the current item, or one not listed,
    // when no change signal comes.
    connect(EncodingBox, &QComboBox::currentIndexChanged, this, [this] { ShowPreview(); });

    lang_ = new TMDLang(this);
    lang_->Apply();
    // A guess that is not among the listed encodings leaves the first item chosen.
    SetEncoding(guess);
    ShowPreview();
    resize(640, 360);
}

CsvEncoding TCsvPreviewDialog::Encoding() const {
    // The encoding travels as the int item data set in the constructor.
    return CsvEncoding(EncodingBox->currentData().toInt());
}

void TCsvPreviewDialog::SetEncoding(CsvEncoding encoding) {
    const int index = EncodingBox->findData(int(encoding));
    if (index >= 0) EncodingBox->setCurrentIndex(index);
}

void TCsvPreviewDialog::ShowPreview() {
    const QStringList lines = SplitLines(DecodeCsv(head_, Encoding()));
    // mid(0, n) takes at most n lines, so a head with fewer lines shows all it has.
    Preview->setPlainText(lines.mid(0, kPreviewLines).join('\n'));
}

} // namespace qm
