#pragma once

#include <QDialog>

namespace qm {

class TMDLang;

// "О программе": the program's version and the organisation's contact texts.
class TAboutForm : public QDialog {
    Q_OBJECT
public:
    explicit TAboutForm(QWidget* owner);
    static QString Version();

private:
    TMDLang* lang_;
};

} // namespace qm
