#pragma once

#include "CsvEncoding.h"

#include <QByteArray>
#include <QDialog>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace qm {

class TMDLang;

// Before a list file whose encoding is not certain is loaded, the clerk sees its first lines read
// in the encoding guessed and may choose another until the letters read right.
class TCsvPreviewDialog : public QDialog {
    Q_OBJECT
public:
    TCsvPreviewDialog(QWidget* parent, const QByteArray& bytes, CsvEncoding guess, const QString& fileName);

    CsvEncoding Encoding() const;
    void SetEncoding(CsvEncoding encoding);

    QComboBox* EncodingBox = nullptr;
    QPlainTextEdit* Preview = nullptr;
    QPushButton* LoadButton = nullptr;
    QPushButton* CancelButton = nullptr;

    // How many lines of the file the preview shows.
    static constexpr int kPreviewLines = 10;

private:
    void ShowPreview();

    QByteArray head_; // the first bytes of the file, enough for the shown lines
    TMDLang* lang_ = nullptr;
};

} // namespace qm
