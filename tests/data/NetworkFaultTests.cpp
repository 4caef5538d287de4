// A network connection that is killed by the server or stalls on the way: the clerk is told, nothing
// waits longer than the timeouts, and the next command works on a new connection.
#include "TestDb.h"
#include "TestSupport.h"

#include <QElapsedTimer>
#include <QFile>

#include <arpa/inet.h>
#include <atomic>
#include <functional>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using qm::DBError;
using qm::DBState;
using qm::DBStreamer;

namespace {

const QString kLost = QStringLiteral("Соединение с сервером БД потеряно.");

// A TCP proxy on 127.0.0.1 in front of the test server. Stalled, it stops passing bytes on while
// keeping every connection open, as a server that hangs or a network that drops packets does.
class Proxy {
public:
    Proxy(const QString& host, int port) : target_(host), targetPort_(port) {
        listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(listen_, 8);
        socklen_t len = sizeof a;
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { Loop(); });
    }
    ~Proxy() {
        stop_ = true;
        thread_.join();
        for (int fd : fds_)
            ::close(fd);
        ::close(listen_);
    }
    int Port() const { return port_; }
    // Stalled, no byte is passed on; the connections of that time stay stalled after Resume.
    void Stall() { stalled_ = true; }
    void Resume() { stalled_ = false; }

private:
    int Connect() const {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(uint16_t(targetPort_));
        ::inet_pton(AF_INET, target_.toLatin1().constData(), &a.sin_addr);
        ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        return fd;
    }
    void Loop() {
        while (!stop_) {
            std::vector<pollfd> polls{{listen_, POLLIN, 0}};
            std::vector<size_t> owners{0};
            if (stalled_) frozen_.assign(fds_.size(), true);
            for (size_t i = 0; i < fds_.size(); ++i) {
                if (fds_[i] < 0 || (i < frozen_.size() && frozen_[i])) continue;
                polls.push_back({fds_[i], POLLIN, 0});
                owners.push_back(i);
            }
            if (::poll(polls.data(), polls.size(), 50) <= 0) continue;
            if (polls[0].revents & POLLIN) {
                const int client = ::accept(listen_, nullptr, nullptr);
                fds_.push_back(client);
                fds_.push_back(Connect());
            }
            for (size_t p = 1; p < polls.size(); ++p) {
                if (!(polls[p].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                const size_t i = owners[p];
                const size_t other = i ^ 1;
                char buffer[16384];
                const ssize_t n = ::read(fds_[i], buffer, sizeof buffer);
                if (n <= 0) {
                    ::close(fds_[i]);
                    ::close(fds_[other]);
                    fds_[i] = fds_[other] = -1;
                    continue;
                }
                for (ssize_t done = 0; done < n;) {
                    const ssize_t w = ::write(fds_[other], buffer + done, size_t(n - done));
                    if (w <= 0) break;
                    done += w;
                }
            }
        }
    }

    QString target_;
    int targetPort_;
    int listen_ = -1;
    int port_ = 0;
    std::vector<int> fds_; // client and server socket of each connection, in pairs
    std::vector<bool> frozen_;
    std::atomic<bool> stalled_{false};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

QString Server() {
    return qm::test::NetworkServer();
}

qm::DBOptions Options(unsigned int timeout) {
    qm::DBOptions options = qm::test::TestOptions();
    options.readTimeout = timeout;
    options.writeTimeout = timeout;
    return options;
}

void KillConnectionOf(DBStreamer* db) {
    const qlonglong id = db->ExecuteScalar("SELECT CONNECTION_ID()").toLongLong();
    qm::test::NetworkDb()->Execute(QString("KILL CONNECTION %1").arg(id));
}

} // namespace

// A connection the server killed (or closed after its idle time): a query to read is run again on a
// new connection at once; a statement that writes is not repeated, it fails with the loss and the
// next one runs on a new connection.
TEST(NetworkFaults, KilledConnectionIsOpenedAgain) {
    if (Server().isEmpty()) GTEST_SKIP() << "no network server given (QM_TEST_NETWORK)";
    DBStreamer db(nullptr, "gr", false, "network=" + Server(), {}, Options(30));
    ASSERT_TRUE(db.Connected()) << db.ErrorDetail().toStdString();
    db.Execute("CREATE TABLE IF NOT EXISTS QT_LOST (N INT) ENGINE=InnoDB");
    db.Execute("DELETE FROM QT_LOST");

    struct Case {
        const char* what;
        std::function<bool()> command;
        bool succeeds;
    };
    const std::vector<Case> cases = {
        {"load", [&] { return db.LoadQuery("SELECT * FROM QT_LOST", "l") != nullptr; }, true},
        {"table", [&] { return db.OpenTable("QT_LOST", "t") != nullptr; }, true},
        {"query", [&] { return db.OpenQuery("SELECT * FROM QT_LOST", "q") != nullptr; }, true},
        {"write", [&] { return db.Execute("INSERT INTO QT_LOST VALUES (1)"), true; }, false},
        {"scalar", [&] { return db.ExecuteScalar("SELECT COUNT(*) FROM QT_LOST").isValid(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db.CloseAll();
        KillConnectionOf(&db);
        bool ok = false;
        try {
            ok = c.command();
        } catch (const DBError& e) {
            EXPECT_EQ(e.Message(), kLost);
        }
        EXPECT_EQ(ok, c.succeeds) << db.LastError().toStdString();
        if (!ok) {
            EXPECT_EQ(db.State(), DBState::Lost);
            EXPECT_FALSE(db.ErrorDetail().isEmpty());
        }
        // The next command works on a new connection.
        EXPECT_EQ(db.ExecuteScalar("SELECT 7").toInt(), 7);
        EXPECT_EQ(db.State(), DBState::Connected);
    }
    EXPECT_EQ(db.ExecuteScalar("SELECT COUNT(*) FROM QT_LOST").toInt(), 0) << "a write was repeated";

    // Within a transaction nothing runs on a new connection until the transaction is over.
    db.StartTransaction();
    db.Execute("INSERT INTO QT_LOST VALUES (2)");
    KillConnectionOf(&db);
    EXPECT_THROW(db.Execute("INSERT INTO QT_LOST VALUES (3)"), DBError);
    EXPECT_THROW(db.Execute("INSERT INTO QT_LOST VALUES (4)"), DBError);
    EXPECT_EQ(db.LoadQuery("SELECT * FROM QT_LOST", "tx"), nullptr);
    EXPECT_EQ(db.LastError(), kLost);
    EXPECT_THROW(db.Commit(), DBError);
    db.Rollback();
    EXPECT_EQ(db.ExecuteScalar("SELECT COUNT(*) FROM QT_LOST").toInt(), 0);

    // Asked for, a new connection.
    const qlonglong before = db.ExecuteScalar("SELECT CONNECTION_ID()").toLongLong();
    ASSERT_TRUE(db.Reconnect());
    EXPECT_NE(db.ExecuteScalar("SELECT CONNECTION_ID()").toLongLong(), before);
}

// A server that stops answering in the middle of the work: the statement ends within the timeout
// with the loss, and once the way is clear again the next command connects anew.
TEST(NetworkFaults, StalledServerEndsTheStatementWithinTheTimeout) {
    if (Server().isEmpty()) GTEST_SKIP() << "no network server given (QM_TEST_NETWORK)";
    const QString host = Server().section(':', 0, 0);
    Proxy proxy(host, Server().section(':', 1).toInt());
    DBStreamer db(nullptr, "gr", false, QString("network=127.0.0.1:%1").arg(proxy.Port()), {}, Options(2));
    ASSERT_TRUE(db.Connected()) << db.ErrorDetail().toStdString();
    ASSERT_EQ(db.ExecuteScalar("SELECT 1").toInt(), 1);

    proxy.Stall();
    QElapsedTimer timer;
    timer.start();
    EXPECT_THROW(db.Execute("DO 1"), DBError);
    EXPECT_GE(timer.elapsed(), 1500);
    EXPECT_LT(timer.elapsed(), 7000);
    EXPECT_EQ(db.State(), DBState::Lost);
    // Connecting again meets the same stalled way: it gives up within its own timeouts too.
    timer.restart();
    EXPECT_EQ(db.LoadQuery("SELECT 1", "stalled"), nullptr);
    EXPECT_LT(timer.elapsed(), 15000);
    EXPECT_EQ(db.LastError(), kLost);
    EXPECT_EQ(db.State(), DBState::Lost);

    // Once the way is clear the next command connects anew.
    proxy.Resume();
    EXPECT_NE(db.LoadQuery("SELECT 2 AS N", "again"), nullptr) << db.LastError().toStdString();
    EXPECT_EQ(db.State(), DBState::Connected);
}

// A statement with a password hash never reaches the server's general log: the log is off for that
// statement; an account that may not switch it off does not send the statement while the log runs.
TEST(NetworkFaults, PasswordStatementsStayOutOfTheServerLog) {
    if (Server().isEmpty()) GTEST_SKIP() << "no network server given (QM_TEST_NETWORK)";
    DBStreamer* admin = qm::test::NetworkDb();
    const QString log = qm::test::FreshFolder("server-log") + "/general.log";
    const QString hash = "'*94BDCEBE19083CE2A1F959FD02F964C7AF4CFC29'";
    admin->Execute("DROP USER IF EXISTS 'qt_limited'@'%', 'qt_made'@'%'");
    admin->Execute("CREATE USER 'qt_limited'@'%' IDENTIFIED BY 'limited-pass'");
    admin->Execute("GRANT CREATE USER ON *.* TO 'qt_limited'@'%'");
    admin->Execute("GRANT SELECT ON gr.* TO 'qt_limited'@'%'");
    admin->Execute("SET GLOBAL general_log_file=" + admin->Quote(log));
    admin->Execute("SET GLOBAL general_log=1");
    // The server's log is off again however the test ends.
    const std::unique_ptr<DBStreamer, void (*)(DBStreamer*)> logOff(
        admin, [](DBStreamer* db) { db->Execute("SET GLOBAL general_log=0"); });

    admin->Execute("CREATE USER 'qt_made'@'%' IDENTIFIED BY PASSWORD " + hash);
    admin->Execute("DROP USER 'qt_made'@'%'");
    qm::DBCredentials limited{"qt_limited", "limited-pass"};
    DBStreamer other(nullptr, "gr", false, "network=" + Server(), limited, Options(30));
    ASSERT_TRUE(other.Connected()) << other.ErrorDetail().toStdString();
    try {
        other.Execute("CREATE USER 'qt_made'@'%' IDENTIFIED BY PASSWORD " + hash);
        ADD_FAILURE() << "sent while the log was on";
    } catch (const DBError& e) {
        EXPECT_EQ(e.Message().toStdString(),
                  "Журнал запросов сервера БД не удалось отключить: команда с паролем не выполнена.");
    }
    // A note that only mentions a password is an ordinary statement.
    EXPECT_NO_THROW(other.Execute("SELECT 'a note: the password is IDENTIFIED by the clerk'"));
    logOff.get_deleter()(admin);
    // With the log off the statement goes.
    EXPECT_NO_THROW(other.Execute("CREATE USER 'qt_made'@'%' IDENTIFIED BY PASSWORD " + hash));
    admin->Execute("DROP USER IF EXISTS 'qt_limited'@'%', 'qt_made'@'%'");

    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains("DROP USER 'qt_made'"));
    EXPECT_FALSE(text.contains("94BDCEBE")) << "the hash reached the server's log";
}
