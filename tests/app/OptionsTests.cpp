// The settings dialog: the settings it edits and stores, the folder choice, the password of the
// network account, and network access on a real server when one runs.
#include "AppPaths.h"
#include "AppSettings.h"
#include "DBStreamer.h"
#include "IniFile.h"
#include "NetworkAccount.h"
#include "TOptionsForm.h"
#include "TestDatabase.h"
#include "TestPrompts.h"
#include "TestSupport.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>

using namespace qm;

namespace {

QStringList* g_log = nullptr;
// The file's mode bits as the system keeps them.
unsigned Mode(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return 0xFFFF;
    return unsigned(st.st_mode) & 0777u;
}

void CollectLog(QtMsgType, const QMessageLogContext&, const QString& message) {
    if (g_log) *g_log << message;
}

class OptionsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        embedded_ = test::EmbeddedDb();
        ASSERT_TRUE(embedded_->Connected()) << embedded_->ErrorDetail().toStdString();
    }
    void SetUp() override {
        QFile::remove(NetworkPasswordPath());
        ini_ = test::FreshFolder("options-ini") + "/quillmark.ini";
        settings_ = AppSettings::Defaults();
        settings_.databaseLocation = "/work/db";
        settings_.mailingAddresses = "office@example.org";
        settings_.maxLines = 3;
    }

    // The dialog over the settings; its messages are collected.
    std::unique_ptr<TOptionsForm> Open(DBStreamer* db) {
        auto form = std::make_unique<TOptionsForm>(nullptr, db, settings_, ini_);
        form->warn = [this](const QString& text, const QString& caption) {
            messages_ << caption + ": " + text;
        };
        return form;
    }
    template <class T> static T* Child(TOptionsForm& form, const char* name) {
        T* w = form.findChild<T*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    static void Click(TOptionsForm& form, const char* button) { Child<QPushButton>(form, button)->click(); }
    static void Type(TOptionsForm& form, const char* edit, const QString& text) {
        Child<QLineEdit>(form, edit)->setText(text);
    }
    QString IniText() const {
        QFile f(ini_);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    static DBStreamer* embedded_;
    QString ini_;
    AppSettings settings_;
    QStringList messages_;
};

DBStreamer* OptionsTest::embedded_ = nullptr;

// The servers of a cluster location: one a line in the dialog, the same list in the location line;
// either may be typed in.
TEST_F(OptionsTest, ServersOfALocationAreTypedOneALine) {
    auto form = Open(embedded_);
    auto* servers = Child<QPlainTextEdit>(*form, "MemoServers");
    EXPECT_TRUE(servers->toPlainText().isEmpty()) << "a folder has no servers";
    Type(*form, "Edit5", "network=node1:3421, node2:3422");
    EXPECT_EQ(servers->toPlainText(), "node1:3421\nnode2:3422");
    servers->setPlainText("node1:3421\nnode2:3422\n\n10.0.0.3\n");
    EXPECT_EQ(Child<QLineEdit>(*form, "Edit5")->text(), "network=node1:3421,node2:3422,10.0.0.3");
    if (const QString shot = qEnvironmentVariable("QM_OPTIONS_SHOT"); !shot.isEmpty()) {
        form->show();
        EXPECT_TRUE(form->grab().save(shot));
    }
    Click(*form, "BitBtn2");
    EXPECT_EQ(settings_.databaseLocation, "network=node1:3421,node2:3422,10.0.0.3");
}

TEST_F(OptionsTest, OkStoresTheFiveSettings) {
    auto form = Open(embedded_);
    EXPECT_EQ(form->windowTitle(), "Настройки");
    EXPECT_EQ(Child<QLineEdit>(*form, "Edit5")->text(), "/work/db");
    EXPECT_EQ(Child<QLineEdit>(*form, "Edit3")->text(), "3");
    EXPECT_TRUE(Child<QCheckBox>(*form, "CheckBox1")->isChecked());
    EXPECT_FALSE(Child<QCheckBox>(*form, "CheckBox2")->isChecked());

    Type(*form, "Edit5", "network=srv01:3307");
    Type(*form, "Edit1", "a@example.org; b@example.org");
    Type(*form, "Edit3", "8");
    Child<QCheckBox>(*form, "CheckBox1")->setChecked(false);
    Child<QCheckBox>(*form, "CheckBox2")->setChecked(true);
    Click(*form, "BitBtn2");

    EXPECT_TRUE(form->Ok());
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(settings_.databaseLocation, "network=srv01:3307");
    EXPECT_EQ(settings_.mailingAddresses, "a@example.org; b@example.org");
    EXPECT_EQ(settings_.maxLines, 8);
    EXPECT_FALSE(settings_.autoCargoWagons);
    EXPECT_TRUE(settings_.autoCargoContainers);

    IniFile file;
    ASSERT_TRUE(file.Load(ini_));
    EXPECT_EQ(file.ReadString("База", "Путь", ""), "network=srv01:3307");
    EXPECT_EQ(file.ReadString("Рассылка", "Адреса", ""), "a@example.org; b@example.org");
    EXPECT_EQ(file.ReadString("Таблица", "Максимальное количество строк текста в к строке таблиц", ""), "8");
    EXPECT_EQ(file.ReadString("Документ", "Автомат груза при создании вагонов", ""), "0");
    EXPECT_EQ(file.ReadString("Документ", "Автомат груза при создании контейнеров", ""), "1");
    EXPECT_EQ(file.Sections().size(), 4) << IniText().toStdString();
    EXPECT_TRUE(messages_.isEmpty());
}

// Encryption of the network connection: the CA file is chosen through the file prompt, kept as a
// full path, and only a file that can be read is taken.
TEST_F(OptionsTest, EncryptionAndServerCertificateAreStored) {
    const QString folder = test::FreshFolder("options-ca");
    const QString ca = folder + "/ca.pem";
    {
        QFile f(ca);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("-----BEGIN CERTIFICATE-----\n");
    }
    auto form = Open(embedded_);
    auto* tls = Child<QCheckBox>(*form, "CheckBoxTls");
    auto* edit = Child<QLineEdit>(*form, "EditCa");
    EXPECT_EQ(tls->text(), "Шифровать соединение с сервером (TLS)");
    EXPECT_FALSE(tls->isChecked());
    EXPECT_FALSE(edit->isEnabled());
    tls->setChecked(true);
    EXPECT_TRUE(edit->isEnabled());

    auto& prompts = test::TestPrompts::Get();
    prompts.Clear();
    prompts.fileToOpen = folder + "/../" + QFileInfo(folder).fileName() + "/ca.pem";
    Child<QToolButton>(*form, "BitBtnCa")->click();
    EXPECT_EQ(edit->text(), QDir::cleanPath(ca));

    // A file that is not there is refused and nothing is written.
    Type(*form, "EditCa", ca + ".missing");
    Click(*form, "BitBtn2");
    EXPECT_FALSE(form->Ok());
    ASSERT_EQ(messages_.size(), 1);
    EXPECT_TRUE(messages_[0].contains("Файл сертификата сервера «" + ca + ".missing»"))
        << messages_[0].toStdString();
    EXPECT_FALSE(settings_.encryption);

    Type(*form, "EditCa", ca);
    Click(*form, "BitBtn2");
    EXPECT_TRUE(form->Ok());
    EXPECT_TRUE(settings_.encryption);
    EXPECT_EQ(settings_.serverCertificate, ca);
    IniFile file;
    ASSERT_TRUE(file.Load(ini_));
    EXPECT_EQ(file.ReadString("База", "Шифрование", ""), "1");
    EXPECT_EQ(file.ReadString("База", "Сертификат сервера", ""), ca);

    // Read back by the main window's loader; without a CA the connection is encrypted unchecked.
    AppSettings loaded = AppSettings::Defaults();
    LoadAppSettings(loaded, ini_);
    EXPECT_TRUE(loaded.encryption);
    EXPECT_EQ(loaded.serverCertificate, ca);
    EXPECT_FALSE(AppSettings::Defaults().encryption);
    prompts.Clear();
}

// A server on this machine is reached without a password only when the clerk ticks it, and the
// dialog says the danger while it is ticked.
TEST_F(OptionsTest, LocalServerWithoutPasswordIsTheClerksChoiceShownAsADanger) {
    EXPECT_FALSE(AppSettings::Defaults().localWithoutPassword);
    auto form = Open(embedded_);
    auto* local = Child<QCheckBox>(*form, "CheckBoxLocal");
    auto* danger = Child<QLabel>(*form, "LabelLocalDanger");
    EXPECT_FALSE(local->isChecked());
    EXPECT_TRUE(danger->isHidden());
    local->setChecked(true);
    EXPECT_FALSE(danger->isHidden());
    EXPECT_TRUE(danger->text().contains("без пароля")) << danger->text().toStdString();
    Click(*form, "BitBtn2");
    EXPECT_TRUE(form->Ok());
    EXPECT_TRUE(settings_.localWithoutPassword);
    AppSettings loaded = AppSettings::Defaults();
    LoadAppSettings(loaded, ini_);
    EXPECT_TRUE(loaded.localWithoutPassword);
    auto again = Open(embedded_);
    EXPECT_TRUE(Child<QCheckBox>(*again, "CheckBoxLocal")->isChecked());
    EXPECT_FALSE(Child<QLabel>(*again, "LabelLocalDanger")->isHidden());
}

// The line limit takes a whole number from 0 as a clerk writes it (empty: the default 5); anything
// else is refused with a word, the dialog stays open and nothing is kept.
TEST_F(OptionsTest, LineLimitTakesAWholeNumberAndRefusesAnythingElse) {
    const std::pair<const char*, int> cases[] = {{"abc", -1}, {"", 5},      {"2.5", -1},     {"-1", -1},
                                                 {"0", 0},    {" 12 ", 12}, {"1 000", 1000}, {"1 00", -1}};
    for (const auto& [typed, stored] : cases) {
        SCOPED_TRACE(typed);
        messages_.clear();
        auto form = Open(embedded_);
        Type(*form, "Edit3", typed);
        Click(*form, "BitBtn2");
        const bool refused = stored < 0;
        EXPECT_EQ(messages_.size(), refused ? 1 : 0) << messages_.join("; ").toStdString();
        EXPECT_EQ(settings_.maxLines, refused ? 3 : stored);
        EXPECT_EQ(
            ReadSettingInteger("Таблица", "Максимальное количество строк текста в к строке таблиц", -7, ini_),
            refused ? -7 : stored);
        QFile::remove(ini_);
        settings_.maxLines = 3;
    }
}

TEST_F(OptionsTest, CancelAndEscKeepEverything) {
    for (const bool esc : {false, true}) {
        SCOPED_TRACE(esc ? "Esc" : "Отмена");
        const AppSettings before = settings_;
        auto form = Open(embedded_);
        Type(*form, "Edit5", "/elsewhere");
        Type(*form, "Edit1", "someone@example.org");
        Type(*form, "Edit3", "9");
        Type(*form, "EditPassword", "typed but cancelled");
        Child<QCheckBox>(*form, "CheckBox1")->setChecked(false);
        if (esc)
            QTest::keyClick(form.get(), Qt::Key_Escape);
        else
            Click(*form, "BitBtn3");
        EXPECT_FALSE(form->Ok());
        EXPECT_EQ(form->result(), QDialog::Rejected);
        EXPECT_EQ(settings_.databaseLocation, before.databaseLocation);
        EXPECT_EQ(settings_.mailingAddresses, before.mailingAddresses);
        EXPECT_EQ(settings_.maxLines, before.maxLines);
        EXPECT_EQ(settings_.autoCargoWagons, before.autoCargoWagons);
        EXPECT_FALSE(QFileInfo::exists(ini_));
        EXPECT_FALSE(QFileInfo::exists(NetworkPasswordPath()));
    }
}

// A chosen folder is kept as a full path whatever folder the program was started from, so a
// desktop launcher and a terminal open the same database.
TEST_F(OptionsTest, ChosenFolderIsKeptAsAFullPath) {
    const QString work = QDir::cleanPath(test::FreshFolder("options-work"));
    ASSERT_TRUE(QDir().mkpath(work + "/DB/sub"));
    const QString saved = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(work));

    struct Case {
        QString typed, chosen, startExpected, result;
    };
    const Case cases[] = {
        {"", work + "/DB", DatabaseFolder(), work + "/DB"},
        {work + "/DB", work + "/DB/sub", work + "/DB", work + "/DB/sub"},
        {work + "/DB", "", work + "/DB", work + "/DB"}, // cancelled: kept
        {"/DB", work + "/DB/sub/../sub", DatabaseFolder(), work + "/DB/sub"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString() + " -> " + c.chosen.toStdString());
        auto form = Open(embedded_);
        QString start;
        form->chooseFolder = [&](const QString& from) {
            start = from;
            return c.chosen;
        };
        Type(*form, "Edit5", c.typed);
        Child<QToolButton>(*form, "BitBtn1")->click();
        EXPECT_EQ(start, c.startExpected);
        EXPECT_EQ(Child<QLineEdit>(*form, "Edit5")->text(), c.result);
    }
    QDir::setCurrent(saved);
}

// The relative form earlier versions kept ("/DB") is read once against the program file's folder,
// never against the working directory and never as a folder at the disk's root.
TEST(DatabaseLocationTest, OldRelativeFormResolvesBelowTheProgramFolder) {
    const QString program = QDir::cleanPath(test::FreshFolder("program-folder"));
    ASSERT_TRUE(QDir().mkpath(program + "/DB"));
    ASSERT_TRUE(QDir().mkpath(program + "/deep/base"));
    const QString absolute = QDir::cleanPath(test::FreshFolder("absolute-db"));
    struct Case {
        QString kept, expected;
    };
    const Case cases[] = {
        {"/DB", program + "/DB"},               // below the program folder
        {"/deep/base", program + "/deep/base"}, // deeper, found there
        {"/nothing", program + "/nothing"},     // one name found nowhere: not the disk's root
        {"/srv/none/db", "/srv/none/db"},       // a full path not there yet stands
        {absolute, absolute},                   // an existing full path stands
        {"network=host:3307", "network=host:3307"},
        {"/tmp", "/tmp"}, // an existing folder at the root stands
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kept.toStdString());
        EXPECT_EQ(ResolveDatabaseLocation(c.kept, program), c.expected);
    }
}

TEST_F(OptionsTest, NetworkButtonOnlyForAServerOnThisMachine) {
    for (DBStreamer* db : {embedded_, static_cast<DBStreamer*>(nullptr)}) {
        auto form = Open(db);
        EXPECT_TRUE(Child<QPushButton>(*form, "BitBtn5")->isHidden());
    }
    EXPECT_FALSE(TOptionsForm::NetworkAccessOffered(embedded_));
}

TEST_F(OptionsTest, PasswordIsKeptInAPrivateFileOnly) {
    const QString secret = "Зимний-поезд 7'\"\\";
    auto form = Open(embedded_);
    auto* edit = Child<QLineEdit>(*form, "EditPassword");
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(edit->text().isEmpty());
    edit->setText(secret);
    Click(*form, "BitBtn2");

    const QString path = NetworkPasswordPath();
    EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(DataFolder()).absoluteFilePath());
    EXPECT_EQ(Mode(path), 0600u);
    EXPECT_EQ(LoadNetworkCredentials().user, "root");
    EXPECT_EQ(LoadNetworkCredentials().password, secret);
    EXPECT_FALSE(IniText().contains(secret));
    EXPECT_FALSE(IniText().contains("Зимний"));

    // The dialog shows it again (hidden), and a file opened to others is closed again when written.
    auto again = Open(embedded_);
    EXPECT_EQ(Child<QLineEdit>(*again, "EditPassword")->text(), secret);
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
    ASSERT_TRUE(SaveNetworkPassword("другой"));
    EXPECT_EQ(Mode(path), 0600u);
    EXPECT_EQ(LoadNetworkCredentials().password, "другой");

    // Which connections use it: every server, the one on this machine too unless the clerk chose to
    // reach that one without a password; the embedded server keeps its own account.
    EXPECT_EQ(CredentialsFor("network=srv01:3307").password, "другой");
    EXPECT_EQ(CredentialsFor("NETWORK=srv01", true).password, "другой");
    for (const char* local : {"network=localhost:3306", "network=127.0.0.1"}) {
        EXPECT_EQ(CredentialsFor(local).password, "другой") << local;
        EXPECT_TRUE(CredentialsFor(local, true).password.isEmpty()) << local;
    }
    EXPECT_TRUE(CredentialsFor("/work/db").password.isEmpty());

    // An emptied password removes the file: the defaults apply again.
    Type(*again, "EditPassword", "");
    Click(*again, "BitBtn2");
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(LoadNetworkCredentials().password.isEmpty());
}

// Network access on the CI server (QM_TEST_NETWORK=127.0.0.1:PORT), reached as "localhost".
// An account an older installation opened without a password is shown as the danger it is, and
// gets the password typed without closing the access.
TEST_F(OptionsTest, PasswordlessNetworkAccessIsShownAndMended) {
    const QString server = test::NetworkServer();
    if (server.isEmpty()) GTEST_SKIP() << "QM_TEST_NETWORK is not set";
    const QString port = server.section(':', 1);
    DBStreamer db(nullptr, "gr", false, "network=localhost:" + port, DBCredentials{}, test::TestOptions());
    ASSERT_TRUE(db.Connected()) << db.ErrorDetail().toStdString();
    db.Execute("DROP USER IF EXISTS 'root'@'%'");
    db.Execute("CREATE USER 'root'@'%'");
    db.Execute("GRANT ALL ON `gr`.* TO 'root'@'%'");

    auto form = Open(&db);
    auto* danger = Child<QLabel>(*form, "LabelDanger");
    auto* mend = Child<QPushButton>(*form, "BitBtn6");
    EXPECT_FALSE(danger->isHidden());
    EXPECT_FALSE(mend->isHidden());
    EXPECT_EQ(Child<QPushButton>(*form, "BitBtn5")->text(), "Закрыть доступ по сети");

    Type(*form, "EditPassword", "");
    mend->click();
    EXPECT_EQ(messages_, QStringList{"Настройки: Введите пароль сетевого доступа."});

    messages_.clear();
    Type(*form, "EditPassword", "Пароль-1");
    mend->click();
    EXPECT_TRUE(messages_.isEmpty()) << messages_.join('\n').toStdString();
    EXPECT_TRUE(danger->isHidden());
    EXPECT_TRUE(mend->isHidden());
    EXPECT_EQ(LoadNetworkCredentials().password, "Пароль-1");
    // The account now asks for that password (the server's own hash of it).
    EXPECT_EQ(db.ExecuteScalar("SELECT authentication_string = PASSWORD('Пароль-1') FROM mysql.user "
                               "WHERE Host='%' AND User='root'")
                  .toInt(),
              1);
    db.Execute("DROP USER 'root'@'%'");
}

TEST_F(OptionsTest, NetworkAccessOpensAndClosesWithAPassword) {
    const QString server = test::NetworkServer();
    if (server.isEmpty()) GTEST_SKIP() << "QM_TEST_NETWORK is not set";
    const QString port = server.section(':', 1);
    DBStreamer db(nullptr, "gr", false, "network=localhost:" + port, DBCredentials{}, test::TestOptions());
    ASSERT_TRUE(db.Connected()) << db.ErrorDetail().toStdString();
    db.Execute("DROP USER IF EXISTS 'root'@'%'");
    auto accounts = [&] {
        return db.ExecuteScalar("SELECT COUNT(*) FROM mysql.user WHERE Host='%' AND User='root'").toInt();
    };

    QStringList log;
    g_log = &log;
    const QtMessageHandler previous = qInstallMessageHandler(CollectLog);
    const QString secret = "Сеть'; DROP USER x; --";

    auto form = Open(&db);
    auto* button = Child<QPushButton>(*form, "BitBtn5");
    EXPECT_FALSE(button->isHidden());
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(button->text(), "Открыть доступ по сети");
    EXPECT_EQ(button->property("tag").toInt(), 0);

    // Refused without a password.
    button->click();
    EXPECT_EQ(messages_, QStringList{"Настройки: Для открытия доступа по сети задайте пароль."});
    EXPECT_EQ(accounts(), 0);
    EXPECT_EQ(button->text(), "Открыть доступ по сети");

    messages_.clear();
    Type(*form, "EditPassword", secret);
    button->click();
    EXPECT_TRUE(messages_.isEmpty()) << messages_.join('\n').toStdString();
    EXPECT_EQ(accounts(), 1);
    EXPECT_EQ(button->text(), "Закрыть доступ по сети");
    EXPECT_EQ(button->property("tag").toInt(), 1);
    EXPECT_EQ(
        db.ExecuteScalar("SELECT COUNT(*) FROM mysql.db WHERE Host='%' AND User='root' AND Db='gr'").toInt(),
        1);

    // A dialog opened later sees the access open.
    EXPECT_EQ(Child<QPushButton>(*Open(&db), "BitBtn5")->text(), "Закрыть доступ по сети");

    button->click();
    EXPECT_TRUE(messages_.isEmpty()) << messages_.join('\n').toStdString();
    EXPECT_EQ(accounts(), 0);
    EXPECT_EQ(button->text(), "Открыть доступ по сети");

    // A statement that fails is reported; the dialog stays and shows how things stand.
    button->click();
    ASSERT_EQ(accounts(), 1);
    db.Execute("DROP USER 'root'@'%'");
    button->click();
    ASSERT_EQ(messages_.size(), 1);
    EXPECT_TRUE(messages_[0].startsWith("Настройки: ")) << messages_[0].toStdString();
    EXPECT_FALSE(form->Ok());
    EXPECT_EQ(button->text(), "Открыть доступ по сети");

    qInstallMessageHandler(previous);
    g_log = nullptr;
    for (const QString& line : log)
        EXPECT_FALSE(line.contains("Сеть")) << line.toStdString();
    for (const QString& m : messages_)
        EXPECT_FALSE(m.contains("Сеть")) << m.toStdString();
    db.Execute("DROP USER IF EXISTS 'root'@'%'");
}

} // namespace
