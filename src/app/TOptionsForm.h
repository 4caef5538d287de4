#pragma once

#include "AppSettings.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace qm {

class DBStreamer;
class TMDLang;

// "Настройки": the workstation settings a user may change (database location, mailing addresses,
// line limit of table rows, the two automatic-cargo flags, the password of the network account)
// and, on a workstation that runs the database server of the office, the switch of network access
// to that server.
class TOptionsForm : public QDialog {
    Q_OBJECT
public:
    // Edits `settings` (the main window's settings held in memory); "Ок" writes the changed keys to
    // the settings file at `settingsPath`.
    TOptionsForm(QWidget* owner, DBStreamer* db, AppSettings& settings,
                 const QString& settingsPath = QString());

    // Set by "Ок"; false after "Отмена", Esc or closing the window.
    bool Ok() const { return ok_; }

    // Handlers, named as in the window's description.
    void BitBtn1Click();  // folder choice
    void BitBtn2Click();  // "Ок"
    void BitBtn3Click();  // "Отмена"
    void BitBtn5Click();  // network access
    void BitBtn6Click();  // a password for network access opened without one
    void BitBtnCaClick(); // choice of the server's CA file

    // The servers of a network location one a line, and the location made from those lines.
    void ShowServersOf(const QString& location);
    void LocationFromServers();

    // Looks whether the network account exists and turns BitBtn5 accordingly (tag 0 closed, 1 open).
    // An account that an older installation opened without a password is shown as a danger, with
    // BitBtn6 to give it the password typed.
    void CheckNetworkAccess();
    // Whether BitBtn5 is offered at all: a server on this machine reached over the network.
    static bool NetworkAccessOffered(const DBStreamer* db);

    // Message boxes and the folder dialog (tests answer them).
    std::function<void(const QString& text, const QString& caption)> warn;
    std::function<QString(const QString& startFolder)> chooseFolder;

protected:
    void done(int result) override;

private:
    QString Tr(const QString& text) const;

    DBStreamer* db_;
    AppSettings& settings_;
    QString settingsPath_;
    QString savedPassword_;
    bool ok_ = false;
    TMDLang* lang_ = nullptr;

    QLabel* Label3 = nullptr;
    QLineEdit* Edit5 = nullptr;
    // The servers of a network location, one a line (the nodes of a cluster, tried in their order);
    // it and the location line show the same servers.
    QLabel* LabelServers = nullptr;
    QPlainTextEdit* MemoServers = nullptr;
    QToolButton* BitBtn1 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* Edit3 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    QCheckBox* CheckBoxTls = nullptr;
    QCheckBox* CheckBoxLocal = nullptr;
    QLabel* LabelLocalDanger = nullptr;
    QLabel* LabelCa = nullptr;
    QLineEdit* EditCa = nullptr;
    QToolButton* BitBtnCa = nullptr;
    QLabel* LabelPassword = nullptr;
    QLineEdit* EditPassword = nullptr;
    QPushButton* BitBtn5 = nullptr;
    QLabel* LabelDanger = nullptr;
    QPushButton* BitBtn6 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QPushButton* BitBtn3 = nullptr;
};

} // namespace qm
