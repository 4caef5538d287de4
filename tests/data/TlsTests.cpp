// Encrypted connections to the network server CI starts with a throw-away CA (QM_TEST_TLS_CA): the
// connection is encrypted, a server the CA did not sign (or a host name its certificate does not
// carry) is refused with a message the clerk can read, and plain connections still work.
#include "TestDb.h"
#include "TestSupport.h"

#include <QFileInfo>
#include <vector>

using qm::DBOptions;
using qm::DBStreamer;

namespace {

const QString kTlsFailed = QStringLiteral("Не удалось установить защищённое соединение с сервером");

QString Cipher(DBStreamer& db) {
    return db
        .ExecuteScalar("SELECT VARIABLE_VALUE FROM information_schema.SESSION_STATUS "
                       "WHERE VARIABLE_NAME='SSL_CIPHER'")
        .toString();
}

DBOptions Tls(const QString& ca) {
    DBOptions options = qm::test::TestOptions();
    options.tls = true;
    options.tlsCaFile = ca;
    return options;
}

QString TestCa() {
    return qEnvironmentVariable("QM_TEST_TLS_CA");
}

} // namespace

TEST(NetworkTls, EncryptsWithAndWithoutTheCa) {
    const QString server = qm::test::NetworkServer();
    if (server.isEmpty() || TestCa().isEmpty()) GTEST_SKIP() << "no TLS test server (QM_TEST_TLS_CA)";
    for (const QString& ca : {TestCa(), QString()}) {
        SCOPED_TRACE(ca.toStdString());
        DBStreamer db(nullptr, "gr", false, "network=" + server, {}, Tls(ca));
        ASSERT_TRUE(db.Connected()) << db.LastError().toStdString() << " / "
                                    << db.ErrorDetail().toStdString();
        EXPECT_FALSE(Cipher(db).isEmpty());
        // A connection opened again is encrypted again.
        ASSERT_TRUE(db.Reconnect()) << db.ErrorDetail().toStdString();
        EXPECT_FALSE(Cipher(db).isEmpty());
    }
    DBStreamer plain(nullptr, "gr", false, "network=" + server, {}, qm::test::TestOptions());
    ASSERT_TRUE(plain.Connected()) << plain.ErrorDetail().toStdString();
    EXPECT_EQ(plain.ExecuteScalar("SELECT 1").toInt(), 1);
}

TEST(NetworkTls, RefusesAServerTheCaDoesNotVouchFor) {
    const QString server = qm::test::NetworkServer();
    if (server.isEmpty() || TestCa().isEmpty()) GTEST_SKIP() << "no TLS test server (QM_TEST_TLS_CA)";
    QString otherCa = qEnvironmentVariable("QM_TEST_TLS_OTHER_CA");
    if (otherCa.isEmpty()) otherCa = QFileInfo(TestCa()).absolutePath() + "/other-ca.pem";
    const QString port = server.section(':', 1);
    struct Case {
        const char* what;
        QString location;
        QString ca;
        QString message;
    };
    const std::vector<Case> cases = {
        {"another CA", "network=" + server, otherCa, kTlsFailed},
        // The certificate names 127.0.0.1 only.
        {"another host name", "network=localhost:" + port, TestCa(), kTlsFailed},
        {"no CA file", "network=" + server, TestCa() + ".missing", "Файл сертификата сервера «"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DBStreamer db(nullptr, "gr", false, c.location, {}, Tls(c.ca));
        EXPECT_FALSE(db.Connected());
        EXPECT_TRUE(db.LastError().startsWith("Ошибка соединения с БД.")) << db.LastError().toStdString();
        EXPECT_TRUE(db.LastError().contains(c.message)) << db.LastError().toStdString();
        EXPECT_FALSE(db.ErrorDetail().isEmpty());
    }
}
