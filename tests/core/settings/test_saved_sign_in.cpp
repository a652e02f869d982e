// SPDX-License-Identifier: GPL-3.0-or-later

// The sign-in kept in the settings file, changed without a save: a renewed
// refresh token replaces the old one, a refused one is forgotten with its
// account, and a file that holds anything else stays as it is, byte for
// byte.
#include <QtTest>

#include "core/settings/saved_sign_in.h"
#include "core/settings/scramble.h"
#include "core/settings/settings_codec.h"

using namespace orvalis;

namespace {

// An OAuth login's settings, signed in with `refresh`, other members set
// so that a change of them would show.
EmailSettings oauth_file(const QString &refresh)
{
    // Parsed by the real reader rather than filled in by hand, so members the text leaves out hold
    // whatever the reader gives them. If the text were refused, std::get below would throw.
    auto read = read_settings_json(R"({"smtp_server": "smtp.office365.com",
        "smtp_user": "anna@contoso.example", "saved_at": "2025-03-01 08:00:00",
        "smtp_login": "oauth2", "oauth_client_id": "app-1",
        "oauth_account": "anna@contoso.example"})");
    EmailSettings s = std::get<EmailSettings>(read);
    // The test builds its expected file through a second call and compares bytes, so it relies on
    // scramble giving the same result for the same text.
    s.oauth_client_secret_enc = scramble(QStringLiteral("s3cret"));
    s.oauth_refresh_enc = scramble(refresh);
    return s;
}

// A missing file and an empty one both give empty bytes, so callers that must tell them apart also
// check QFile::exists.
QByteArray read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestSavedSignIn : public QObject {
    Q_OBJECT
private slots:
    void replaces_only_the_token_it_was_given_data()
    {
        QTest::addColumn<QByteArray>("file"); // empty: no file
        QTest::addColumn<QString>("new_token"); // empty: forget
        QTest::addColumn<bool>("written");
        const QByteArray held = write_settings_json(oauth_file(QStringLiteral("rt-old")));
        QTest::newRow("renewed") << held << "rt-new" << true;
        QTest::newRow("refused: forgotten") << held << "" << true;
        QTest::newRow("another sign-in in the file")
            << write_settings_json(oauth_file(QStringLiteral("rt-other"))) << "rt-new" << false;
        // The stored token still matches "rt-old"; only the login kind differs, so that alone has
        // to stop the change.
        EmailSettings password = oauth_file(QStringLiteral("rt-old"));
        password.smtp_login = SMTP_LOGIN_PASSWORD;
        QTest::newRow("a password login's file") << write_settings_json(password) << "" << false;
        QTest::newRow("a file from another machine") << write_settings_json([] {
            EmailSettings s = oauth_file(QStringLiteral("rt-old"));
            // Set directly instead of through scramble, so the stored value is not the scrambled
            // "rt-old".
            s.oauth_refresh_enc = QStringLiteral("bm90IG91cnM=");
            return s;
        }()) << "" << false;
        QTest::newRow("a file that does not read")
            << QByteArray("{\"smtp_port\": [") << "" << false;
        QTest::newRow("no file") << QByteArray() << "" << false;
    }
    void replaces_only_the_token_it_was_given()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, new_token);
        QFETCH(bool, written);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("orvalis_config.json"));
        // The block ends the life of f, which flushes and closes it before the replacement opens
        // the same path.
        if (!file.isEmpty()) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(file);
        }
        // An empty result is expected in every row: leaving a file alone, or finding none, is not
        // reported as an error.
        QCOMPARE(replace_saved_refresh_token(path, QStringLiteral("rt-old"), new_token), QString());
        if (!written) {
            QCOMPARE(read(path), file);
            QCOMPARE(QFile::exists(path), !file.isEmpty());
            return;
        }
        // Rebuilt from the starting settings, so saved_at must still be 2025-03-01 08:00:00: the
        // replacement may not stamp a new time.
        EmailSettings expected = oauth_file(QStringLiteral("rt-old"));
        expected.oauth_refresh_enc = new_token.isEmpty() ? QString() : scramble(new_token);
        // A renewal keeps the account name; only forgetting clears it along with the token.
        if (new_token.isEmpty())
            expected.oauth_account.clear();
        QCOMPARE(read(path), write_settings_json(expected));
        QVERIFY(!read(path).contains("rt-new"));
#ifndef Q_OS_WIN
        QCOMPARE(QFile(path).permissions() & (QFile::ReadOther | QFile::ReadGroup),
                 QFile::Permissions());
#endif
    }

    void nothing_to_replace_without_an_old_token()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("orvalis_config.json"));
        EmailSettings s = oauth_file(QStringLiteral("x"));
        // The stored token is now as empty as the old token passed below, so a bare equality check
        // would match and write "rt-new".
        s.oauth_refresh_enc.clear();
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(write_settings_json(s));
        f.close();
        QCOMPARE(replace_saved_refresh_token(path, QString(), QStringLiteral("rt-new")), QString());
        QCOMPARE(read(path), write_settings_json(s));
    }
};

QTEST_GUILESS_MAIN(TestSavedSignIn)
#include "test_saved_sign_in.moc"
