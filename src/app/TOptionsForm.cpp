/*
 * A modal settings dialog that edits the caller's AppSettings: where the database is (a folder, or
 * "network=" with a list of servers), the mailing addresses, the line limit of table rows, the
 * cargo suggestions for new wagons and containers, TLS with its certificate file, logging in to
 * the local server without a password, and the network-access password. The location line and the
 * servers box mirror each other, and a QSignalBlocker stops each from echoing back into the other.
 * "Ок" checks the fields, saves a changed password, copies every value into settings_, writes each
 * one to the settings file at settingsPath_, and only then accepts. On a live network connection
 * whose location names localhost, the dialog also shows whether the account 'root'@'%' exists, and
 * creates or drops it; CheckNetworkAccess refreshes the button and the warnings after each such
 * statement. The warn and chooseFolder members hold the message box and the folder dialog that the
 * handlers call.
 */
#include "TOptionsForm.h"

#include "AppPaths.h"
#include "DBStreamer.h"
#include "DatabaseLocation.h"
#include "NetworkAccount.h"
#include "NumberField.h"
#include "Prompts.h"
#include "TMDLang.h"

#include <QCheckBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace qm {

namespace {

// These texts are in Russian and pass through Tr when shown, either in warn or in the access
// button's text.
const QString kCaption = QStringLiteral("Настройки");
const QString kOpenAccess = QStringLiteral("Открыть доступ по сети");
const QString kCloseAccess = QStringLiteral("Закрыть доступ по сети");
const QString kNoCaFile = QStringLiteral("Файл сертификата сервера «%1» не найден или не читается.");
const QString kNoPassword = QStringLiteral("Для открытия доступа по сети задайте пароль.");
const QString kPasswordNotSaved = QStringLiteral("Пароль сетевого доступа сохранить не удалось.");
// The account that any host ('%') uses to log in as root; BitBtn5Click creates or drops it,
// BitBtn6Click sets its password, and CheckNetworkAccess looks it up by the same HOST and USER.
const QString kNetworkAccount = QStringLiteral("'root'@'%'");
const QString kNoPasswordDanger =
    QStringLiteral("Доступ по сети открыт без пароля: любой компьютер сети может читать и изменять базу. "
                   "Введите пароль и нажмите «Задать пароль» или закройте доступ.");
const QString kLocalWithoutPassword = QStringLiteral("Сервер на этом компьютере (localhost) — без пароля");
const QString kLocalDanger =
    QStringLiteral("Сервер на этом компьютере открыт без пароля: любая программа и любой пользователь этого "
                   "компьютера может читать и изменять базу. Снимите отметку, чтобы входить с паролем "
                   "сетевого доступа.");
const QString kSetPassword = QStringLiteral("Задать пароль");
const QString kEnterPassword = QStringLiteral("Введите пароль сетевого доступа.");

// The server's own mysql_native_password form of a password ("*" and the hex of SHA1(SHA1)): only
// this goes to the server, so no statement or server log holds the password itself.
QString NativePasswordHash(const QString& password) {
    // The first hash is taken over the UTF-8 bytes of the password; the second is taken over the
    // 20 raw bytes of the first, not over its hex. The result is upper-case hex, so with the star
    // the value is 41 characters.
    const QByteArray once = QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha1);
    return "*" +
           QString::fromLatin1(QCryptographicHash::hash(once, QCryptographicHash::Sha1).toHex().toUpper());
}
// A dynamic property on BitBtn5: 1 when the network account exists and the button closes access, 0
// when it does not and the button opens access; BitBtn5Click reads it to choose between CREATE and
// DROP.
const char kTag[] = "tag";

} // namespace

// An empty settingsPath falls back to SettingsFilePath(). settings is a reference, so "Ок" writes
// into the caller's object. A null db hides the access button, and its handlers then return at
// once.
TOptionsForm::TOptionsForm(QWidget* owner, DBStreamer* db, AppSettings& settings, const QString& settingsPath)
    : QDialog(owner), db_(db), settings_(settings),
      settingsPath_(settingsPath.isEmpty() ? SettingsFilePath() : settingsPath) {
    setObjectName(QStringLiteral("OptionsForm"));
    setWindowTitle(kCaption);
    setModal(true);
    const QString icon = IconFilePath();
    if (!icon.isEmpty()) setWindowIcon(QIcon(icon));

    Label3 = new QLabel(QStringLiteral("Путь к базе данных документов"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Edit5 = new QLineEdit(settings_.databaseLocation, this);
    Edit5->setObjectName(QStringLiteral("Edit5"));
    Label3->setBuddy(Edit5);
    LabelServers = new QLabel(QStringLiteral("Серверы БД (по одному в строке: имя[:порт]; при потере связи "
                                             "программа переходит к следующему)"),
                              this);
    LabelServers->setObjectName(QStringLiteral("LabelServers"));
    LabelServers->setWordWrap(true);
    MemoServers = new QPlainTextEdit(this);
    MemoServers->setObjectName(QStringLiteral("MemoServers"));
    MemoServers->setTabChangesFocus(true);
    MemoServers->setFixedHeight(MemoServers->fontMetrics().lineSpacing() * 4 + 12);
    LabelServers->setBuddy(MemoServers);
    // Called before any connect, and this fill happens under the blocker inside ShowServersOf, so
    // it cannot trigger LocationFromServers and rewrite Edit5.
    ShowServersOf(settings_.databaseLocation);
    BitBtn1 = new QToolButton(this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setToolTip(QStringLiteral("Открыть"));
    BitBtn1->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));

    Label1 = new QLabel(QStringLiteral("Адреса электронной почты для рассылки документов"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Edit1 = new QLineEdit(settings_.mailingAddresses, this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Label1->setBuddy(Edit1);

    Label4 = new QLabel(
        QStringLiteral("Максимальное количество строк текста в строке таблиц, 0 - без ограничений"), this);
    Label4->setObjectName(QStringLiteral("Label4"));
    Edit3 = new QLineEdit(QString::number(settings_.maxLines), this);
    Edit3->setObjectName(QStringLiteral("Edit3"));
    Edit3->setMaximumWidth(80);
    MakeNumberField(Edit3, true);
    Label4->setBuddy(Edit3);

    CheckBox1 = new QCheckBox(
        QStringLiteral("Предлагать нераспределенные места и массу БРУТТО груза при создании вагонов"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setChecked(settings_.autoCargoWagons);
    CheckBox2 = new QCheckBox(
        QStringLiteral("Предлагать нераспределенные места и массу БРУТТО груза при создании контейнеров"),
        this);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    CheckBox2->setChecked(settings_.autoCargoContainers);

    CheckBoxTls = new QCheckBox(QStringLiteral("Шифровать соединение с сервером (TLS)"), this);
    CheckBoxTls->setObjectName(QStringLiteral("CheckBoxTls"));
    CheckBoxTls->setChecked(settings_.encryption);
    LabelCa = new QLabel(
        QStringLiteral("Сертификат центра, подписавшего сертификат сервера (пусто - без проверки сервера)"),
        this);
    LabelCa->setObjectName(QStringLiteral("LabelCa"));
    EditCa = new QLineEdit(settings_.serverCertificate, this);
    EditCa->setObjectName(QStringLiteral("EditCa"));
    LabelCa->setBuddy(EditCa);
    BitBtnCa = new QToolButton(this);
    BitBtnCa->setObjectName(QStringLiteral("BitBtnCa"));
    BitBtnCa->setToolTip(QStringLiteral("Открыть"));
    BitBtnCa->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    // The certificate field and its button are usable only while TLS is checked; the lambda runs
    // once for the starting state and then on every toggle.
    const auto tlsShown = [this](bool on) {
        EditCa->setEnabled(on);
        BitBtnCa->setEnabled(on);
    };
    tlsShown(settings_.encryption);
    connect(CheckBoxTls, &QCheckBox::toggled, this, tlsShown);

    CheckBoxLocal = new QCheckBox(kLocalWithoutPassword, this);
    CheckBoxLocal->setObjectName(QStringLiteral("CheckBoxLocal"));
    CheckBoxLocal->setChecked(settings_.localWithoutPassword);
    LabelLocalDanger = new QLabel(kLocalDanger, this);
    LabelLocalDanger->setObjectName(QStringLiteral("LabelLocalDanger"));
    LabelLocalDanger->setWordWrap(true);
    LabelLocalDanger->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold;"));
    // The warning is shown exactly while the box is checked: once here for the starting state,
    // then by the connection below.
    LabelLocalDanger->setVisible(settings_.localWithoutPassword);
    connect(CheckBoxLocal, &QCheckBox::toggled, LabelLocalDanger, &QLabel::setVisible);

    LabelPassword = new QLabel(QStringLiteral("Пароль сетевого доступа"), this);
    LabelPassword->setObjectName(QStringLiteral("LabelPassword"));
    // The password as it is stored now. "Ок" and "Задать пароль" save only a typed password that
    // differs from it, and update it only after the save succeeds.
    savedPassword_ = LoadNetworkCredentials().password;
    EditPassword = new QLineEdit(savedPassword_, this);
    EditPassword->setObjectName(QStringLiteral("EditPassword"));
    EditPassword->setEchoMode(QLineEdit::Password);
    EditPassword->setMaximumWidth(220);
    LabelPassword->setBuddy(EditPassword);

    BitBtn5 = new QPushButton(kOpenAccess, this);
    BitBtn5->setObjectName(QStringLiteral("BitBtn5"));
    // Starts as "open access" to match the button text; CheckNetworkAccess sets both from the
    // server's state.
    BitBtn5->setProperty(kTag, 0);
    // Not auto-default, so Enter goes to "Ок", the one default button, and not to a focused button
    // that would create or drop an account.
    BitBtn5->setAutoDefault(false);
    LabelDanger = new QLabel(kNoPasswordDanger, this);
    LabelDanger->setObjectName(QStringLiteral("LabelDanger"));
    LabelDanger->setWordWrap(true);
    LabelDanger->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold;"));
    // LabelDanger and BitBtn6 stay hidden until CheckNetworkAccess finds the network account with
    // no password.
    LabelDanger->hide();
    BitBtn6 = new QPushButton(kSetPassword, this);
    BitBtn6->setObjectName(QStringLiteral("BitBtn6"));
    BitBtn6->setAutoDefault(false);
    BitBtn6->hide();
    BitBtn2 = new QPushButton(QStringLiteral("Ок"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setDefault(true);
    BitBtn3 = new QPushButton(QStringLiteral("Отмена"), this);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    BitBtn3->setAutoDefault(false);

    auto* location = new QHBoxLayout;
    location->addWidget(Edit5, 1);
    location->addWidget(BitBtn1);
    auto* caFile = new QHBoxLayout;
    caFile->addWidget(EditCa, 1);
    caFile->addWidget(BitBtnCa);
    auto* password = new QHBoxLayout;
    password->addWidget(LabelPassword);
    password->addWidget(EditPassword);
    password->addWidget(BitBtn6);
    password->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BitBtn5);
    buttons->addStretch(1);
    buttons->addWidget(BitBtn2);
    buttons->addWidget(BitBtn3);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label3);
    layout->addLayout(location);
    layout->addWidget(LabelServers);
    layout->addWidget(MemoServers);
    layout->addSpacing(6);
    layout->addWidget(Label1);
    layout->addWidget(Edit1);
    layout->addSpacing(6);
    layout->addWidget(Label4);
    layout->addWidget(Edit3);
    layout->addSpacing(6);
    layout->addWidget(CheckBox1);
    layout->addWidget(CheckBox2);
    layout->addSpacing(6);
    layout->addWidget(CheckBoxTls);
    layout->addWidget(LabelCa);
    layout->addLayout(caFile);
    layout->addSpacing(6);
    layout->addLayout(password);
    layout->addWidget(LabelDanger);
    layout->addWidget(CheckBoxLocal);
    layout->addWidget(LabelLocalDanger);
    layout->addSpacing(10);
    layout->addLayout(buttons);
    setMinimumWidth(560);
    // Wide enough for the whole texts of the check boxes, whatever the screen.
    resize(layout->sizeHint().expandedTo(minimumSize()));

    connect(BitBtn1, &QToolButton::clicked, this, [this] { BitBtn1Click(); });
    connect(Edit5, &QLineEdit::textChanged, this, [this](const QString& text) { ShowServersOf(text); });
    connect(MemoServers, &QPlainTextEdit::textChanged, this, [this] { LocationFromServers(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    connect(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
    connect(BitBtn5, &QPushButton::clicked, this, [this] { BitBtn5Click(); });
    connect(BitBtn6, &QPushButton::clicked, this, [this] { BitBtn6Click(); });
    connect(BitBtnCa, &QToolButton::clicked, this, [this] { BitBtnCaClick(); });

    warn = [this](const QString& text, const QString& caption) {
        QMessageBox::warning(this, Tr(caption), Tr(text));
    };
    // Returns an empty string when the user cancels; BitBtn1Click then leaves the field as it is.
    chooseFolder = [this](const QString& start) {
        return QFileDialog::getExistingDirectory(this, Tr(QStringLiteral("Выбор папки")), start);
    };

    // lang_ is set only here; until then Tr returns texts unchanged.
    lang_ = new TMDLang(this);
    lang_->Apply();

    // Offered only on a connected network location that names localhost, that is, a server on this
    // computer. The current state is read right away.
    BitBtn5->setVisible(NetworkAccessOffered(db_));
    if (NetworkAccessOffered(db_)) CheckNetworkAccess();
}

QString TOptionsForm::Tr(const QString& text) const {
    return lang_ ? lang_->Translate(text) : text;
}

// A null db gives false. The localhost match ignores case and matches anywhere in the location.
// For example, "network=LOCALHOST:3306" on a live connection gives true, and "network=db1,db2"
// gives false.
bool TOptionsForm::NetworkAccessOffered(const DBStreamer* db) {
    return db && db->IsNetwork() && db->Connected() &&
           db->Location().contains(QLatin1String("localhost"), Qt::CaseInsensitive);
}

void TOptionsForm::done(int result) {
    // "Ок" sets the flag itself; every other way out ("Отмена", Esc, the window's close box)
    // keeps nothing.
    if (result != QDialog::Accepted) ok_ = false;
    QDialog::done(result);
}

// The checks run in order (line limit, then certificate file, then password save). Any failure
// returns with the dialog still open, before settings_ or the file is touched.
void TOptionsForm::BitBtn2Click() {
    // The line limit is a whole number from 0 (0: no limit; an empty field keeps the default 5);
    // anything else is refused before anything is kept.
    QVariant lines;
    // ReadFieldNumber returns a problem text, or an empty one; lines stays null when the field is
    // empty.
    QString problem = ReadFieldNumber(Edit3->text(), true, &lines);
    if (problem.isEmpty() && lines.toLongLong() < 0)
        problem = QStringLiteral("Число строк не может быть меньше 0 (0 — без ограничений).");
    if (!problem.isEmpty()) {
        warn(problem, kCaption);
        Edit3->setFocus();
        return;
    }
    const QString caFile = EditCa->text().trimmed();
    // The file is checked only when TLS is on and a path is given. An empty path means the server
    // is not checked, and with TLS off a missing file is kept as typed.
    if (CheckBoxTls->isChecked() && !caFile.isEmpty() &&
        !(QFileInfo(caFile).isFile() && QFileInfo(caFile).isReadable())) {
        warn(Tr(kNoCaFile).arg(caFile), kCaption);
        EditCa->setFocus();
        return;
    }
    const QString password = EditPassword->text();
    if (password != savedPassword_) {
        QString reason;
        // The reason is not shown; the user sees only the general warning.
        if (!SaveNetworkPassword(password, &reason)) {
            warn(kPasswordNotSaved, kCaption);
            return;
        }
        savedPassword_ = password;
    }

    settings_.databaseLocation = Edit5->text();
    settings_.mailingAddresses = Edit1->text();
    // "0" is kept as 0 (no limit), "2000000" is stored as 1000000, and an empty field gives 5; the
    // cap keeps the value inside int.
    settings_.maxLines = lines.isNull() ? 5 : int(qMin(lines.toLongLong(), 1000000LL));
    settings_.autoCargoWagons = CheckBox1->isChecked();
    settings_.autoCargoContainers = CheckBox2->isChecked();
    settings_.encryption = CheckBoxTls->isChecked();
    settings_.serverCertificate = caFile;
    settings_.localWithoutPassword = CheckBoxLocal->isChecked();

    // Each value goes to its own section and key in the file at settingsPath_, with the booleans
    // written as 1 or 0.
    WriteSetting(ini::kBase, ini::kPath, settings_.databaseLocation, settingsPath_);
    WriteSetting(ini::kMailing, ini::kAddresses, settings_.mailingAddresses, settingsPath_);
    WriteSettingInteger(ini::kTable, ini::kMaxLines, settings_.maxLines, settingsPath_);
    WriteSettingInteger(ini::kDocument, ini::kAutoCargoWagons, settings_.autoCargoWagons ? 1 : 0,
                        settingsPath_);
    WriteSettingInteger(ini::kDocument, ini::kAutoCargoContainers, settings_.autoCargoContainers ? 1 : 0,
                        settingsPath_);
    WriteSettingInteger(ini::kBase, ini::kEncryption, settings_.encryption ? 1 : 0, settingsPath_);
    WriteSetting(ini::kBase, ini::kServerCertificate, settings_.serverCertificate, settingsPath_);
    WriteSettingInteger(ini::kBase, ini::kLocalWithoutPassword, settings_.localWithoutPassword ? 1 : 0,
                        settingsPath_);
    // Set before accept(): done() clears ok_ only for results other than Accepted, so here it
    // stays true.
    ok_ = true;
    accept();
}

void TOptionsForm::BitBtn3Click() {
    reject();
}

// A network location shows its servers one a line; a folder shows none.
void TOptionsForm::ShowServersOf(const QString& location) {
    // For example, "network=db1, db2:3307," gives the lines "db1" and "db2:3307": section takes
    // all the text after the first '=', and empty items are dropped. A folder path gives no lines,
    // so the box is emptied.
    const DatabaseLocation parsed = ParseDatabaseLocation(location);
    QStringList lines;
    if (parsed.network) {
        const QString rest = location.section(QLatin1Char('='), 1);
        for (const QString& item : rest.split(QLatin1Char(',')))
            if (!item.trimmed().isEmpty()) lines << item.trimmed();
    }
    // Stops the box's textChanged from running LocationFromServers, which would rewrite Edit5
    // while the user is typing in it.
    const QSignalBlocker quiet(MemoServers);
    // The box is refilled only when its non-empty lines differ from the parsed list, so an
    // unchanged list keeps the user's text and caret.
    if (MemoServers->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts).join(QLatin1Char(',')) !=
        lines.join(QLatin1Char(',')))
        MemoServers->setPlainText(lines.join(QLatin1Char('\n')));
    // Dimmed while a folder path is typed; enabled for a network location or an empty line.
    LabelServers->setEnabled(parsed.network || location.trimmed().isEmpty());
}

// The servers typed one a line make the location; with none the location is left to the line above.
void TOptionsForm::LocationFromServers() {
    // For example, the lines "db1", a blank line and " db2 " give "network=db1,db2".
    QStringList servers;
    for (const QString& line : MemoServers->toPlainText().split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty()) servers << line.trimmed();
    // With every line cleared, Edit5 keeps what it holds, such as a folder path.
    if (servers.isEmpty()) return;
    // Stops ShowServersOf from refilling the box under the user's caret.
    const QSignalBlocker quiet(Edit5);
    Edit5->setText(QStringLiteral("network=") + servers.join(QLatin1Char(',')));
}

void TOptionsForm::BitBtn1Click() {
    // The folder is kept as a full path, so that every way of starting the program opens the same
    // database.
    const QString typed = Edit5->text();
    QString start = DatabaseFolder();
    // The dialog starts in the typed folder only if that is an existing absolute directory;
    // anything else starts in DatabaseFolder().
    if (!typed.isEmpty() && QFileInfo(typed).isAbsolute() && QFileInfo(typed).isDir()) start = typed;
    // With no chooser set, the click changes nothing.
    QString chosen = chooseFolder ? chooseFolder(start) : QString();
    if (chosen.isEmpty()) return;
    Edit5->setText(QDir::cleanPath(QFileInfo(chosen).absoluteFilePath()));
}

void TOptionsForm::BitBtnCaClick() {
    const QString typed = EditCa->text().trimmed();
    const QString folder = typed.isEmpty() ? QString() : QFileInfo(typed).absolutePath();
    const QString chosen =
        Prompts::OpenFile(this, QStringLiteral("Сертификат сервера"),
                          QStringLiteral("Сертификаты (*.pem *.crt *.cer);;Все файлы (*)"), folder);
    if (chosen.isEmpty()) return;
    // Stored as a cleaned absolute path, as the database folder is.
    EditCa->setText(QDir::cleanPath(QFileInfo(chosen).absoluteFilePath()));
}

void TOptionsForm::CheckNetworkAccess() {
    if (!db_) return;
    const QString alias = QStringLiteral("user_check");
    // Closes any earlier result under this alias before the query reuses the name.
    db_->CloseAlias(alias);
    // The system database's name is written in lower case: names of databases are case-sensitive
    // on the servers of this platform.
    DBAlias* check = db_->LoadQuery(
        QStringLiteral("SELECT COUNT(*) AS USERCOUNT FROM mysql.user WHERE (`HOST`='%') AND (`USER`='root')"),
        alias);
    // A failed query leaves the button disabled, so the state cannot be toggled blind.
    if (!check) {
        BitBtn5->setEnabled(false);
        return;
    }
    BitBtn5->setEnabled(true);
    DBField* count = check->FieldByName(QStringLiteral("USERCOUNT"));
    // Open only when the query returned a row, the field exists and the count is above 0.
    const bool open = check->RecordCount() > 0 && count && count->AsInteger() > 0;
    BitBtn5->setText(Tr(open ? kCloseAccess : kOpenAccess));
    BitBtn5->setProperty(kTag, open ? 1 : 0);
    // Freed before the second query; only the count below is needed after this.
    db_->FreeAlias(check);

    bool withoutPassword = false;
    if (open) {
        try {
            // Counts accounts with an empty authentication string and a native or empty plugin,
            // that is, ones that accept a login with no password.
            withoutPassword =
                db_->ExecuteScalar(QStringLiteral("SELECT COUNT(*) FROM mysql.user WHERE (`HOST`='%') AND "
                                                  "(`USER`='root') AND (authentication_string='') AND "
                                                  "(plugin IN ('', 'mysql_native_password'))"))
                    .toInt() > 0;
        } catch (const DBError&) {
            withoutPassword = false; // the check is a help: without rights to read it nothing is shown
        }
    }
    LabelDanger->setVisible(withoutPassword);
    BitBtn6->setVisible(withoutPassword);
}

void TOptionsForm::BitBtn6Click() {
    if (!db_) return;
    const QString password = EditPassword->text();
    if (password.isEmpty()) {
        warn(kEnterPassword, kCaption);
        EditPassword->setFocus();
        return;
    }
    // The server receives only the hash, through IDENTIFIED BY PASSWORD.
    const QString quoted = db_->Quote(NativePasswordHash(password));
    try {
        db_->Execute("ALTER USER " + kNetworkAccount + " IDENTIFIED BY PASSWORD " + quoted);
        // The workstations that log in over the network use the password kept here.
        QString reason;
        // A failed save is not reported here, and savedPassword_ keeps its old value, so "Ок" will
        // try the save again.
        if (password != savedPassword_ && SaveNetworkPassword(password, &reason)) savedPassword_ = password;
    } catch (const DBError& e) {
        QString message = e.Message();
        // Both the quoted hash and the typed password are masked before the server's message is
        // shown.
        message.replace(quoted, QStringLiteral("'***'"));
        message.replace(password, QStringLiteral("***"));
        warn(message, kCaption);
    }
    // Reads the state again whether or not the statement succeeded, so the warning and the button
    // follow the server.
    CheckNetworkAccess();
}

void TOptionsForm::BitBtn5Click() {
    if (!db_) return;
    // A tag of 1 means the account exists and is dropped; a tag of 0 means it is created with the
    // typed password.
    const bool open = BitBtn5->property(kTag).toInt() == 1;
    const QString password = EditPassword->text();
    QString quoted;
    try {
        if (!open) {
            if (password.isEmpty()) {
                warn(kNoPassword, kCaption);
                EditPassword->setFocus();
                return;
            }
            quoted = db_->Quote(NativePasswordHash(password));
            db_->Execute("CREATE USER " + kNetworkAccount + " IDENTIFIED BY PASSWORD " + quoted);
            try {
                // Rights are granted only on the program's own database, whose name is quoted by
                // QuoteName.
                db_->Execute("GRANT ALL ON " + DBStreamer::QuoteName(db_->DatabaseName()) + ".* TO " +
                             kNetworkAccount);
            } catch (...) {
                // No account without its rights: take it back, then report.
                try {
                    // A failure to drop the account is ignored, so the error that is reported is
                    // the GRANT's.
                    db_->Execute("DROP USER " + kNetworkAccount);
                } catch (...) {
                }
                // Rethrows the GRANT's error to the outer handler, which reports it.
                throw;
            }
        } else {
            db_->Execute("DROP USER " + kNetworkAccount);
        }
    } catch (const DBError& e) {
        // The server's words, without the password should they quote the statement.
        QString message = e.Message();
        // Nothing is masked when no password was typed, as on a DROP with an empty field.
        if (!password.isEmpty()) {
            if (!quoted.isEmpty()) message.replace(quoted, QStringLiteral("'***'"));
            message.replace(password, QStringLiteral("***"));
        }
        warn(message, kCaption);
    }
    CheckNetworkAccess();
}

} // namespace qm
