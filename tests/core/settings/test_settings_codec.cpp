// SPDX-License-Identifier: GPL-3.0-or-later

#include <QtTest>

#include <variant>

#include "core/settings/settings_codec.h"

using namespace orvalis;

Q_DECLARE_METATYPE(orvalis::EmailSettings)

namespace {

EmailSettings sample()
{
    EmailSettings s;
    s.smtp_server = QStringLiteral("mail.example.org");
    s.smtp_port = QStringLiteral("465");
    s.smtp_proto = QStringLiteral("SSL");
    s.smtp_user = QStringLiteral("anna@example.org");
    s.smtp_pass_enc = QStringLiteral("QUJD");
    s.smtp_to = QStringLiteral("desk@example.org");
    s.email_enabled = true;
    s.saved_at = QStringLiteral("2025-03-05 14:07:09");
    return s;
}

EmailSettings oauth_sample()
{
    EmailSettings s = sample();
    s.smtp_login = SMTP_LOGIN_OAUTH2;
    s.smtp_pass_enc.clear();
    s.oauth_provider = QStringLiteral("microsoft");
    s.oauth_client_id = QStringLiteral("0b1c-id");
    s.oauth_tenant = QStringLiteral("contoso.onmicrosoft.com");
    s.oauth_refresh_enc = QStringLiteral("UlQ=");
    s.oauth_account = QStringLiteral("anna@example.org");
    return s;
}

EmailSettings read_ok(const QByteArray &bytes)
{
    const auto r = read_settings_json(bytes);
    if (const auto *e = std::get_if<SettingsError>(&r))
        qWarning() << "unexpected error:" << e->description;
    return std::get<EmailSettings>(r);
}

} // namespace

class TestSettingsCodec : public QObject {
    Q_OBJECT
private slots:
    void layout_is_exact()
    {
        const QByteArray expected = "{\r\n"
                                    "  \"smtp_server\": \"mail.example.org\",\r\n"
                                    "  \"smtp_port\": \"465\",\r\n"
                                    "  \"smtp_proto\": \"SSL\",\r\n"
                                    "  \"smtp_user\": \"anna@example.org\",\r\n"
                                    "  \"smtp_pass_enc\": \"QUJD\",\r\n"
                                    "  \"smtp_to\": \"desk@example.org\",\r\n"
                                    "  \"email_enabled\": true,\r\n"
                                    "  \"saved_at\": \"2025-03-05 14:07:09\"\r\n"
                                    "}";
        QCOMPARE(write_settings_json(sample(), QStringLiteral("\r\n")), expected);
        QByteArray lf = expected;
        lf.replace("\r\n", "\n");
        QCOMPARE(write_settings_json(sample(), QStringLiteral("\n")), lf);
        EmailSettings off = sample();
        off.email_enabled = false;
        QVERIFY(write_settings_json(off, "\n").contains("\n  \"email_enabled\": false,\n"));
    }

    void oauth_members_come_after_the_others()
    {
        const QByteArray expected = "{\n"
                                    "  \"smtp_server\": \"mail.example.org\",\n"
                                    "  \"smtp_port\": \"465\",\n"
                                    "  \"smtp_proto\": \"SSL\",\n"
                                    "  \"smtp_user\": \"anna@example.org\",\n"
                                    "  \"smtp_pass_enc\": \"\",\n"
                                    "  \"smtp_to\": \"desk@example.org\",\n"
                                    "  \"email_enabled\": true,\n"
                                    "  \"saved_at\": \"2025-03-05 14:07:09\",\n"
                                    "  \"smtp_login\": \"oauth2\",\n"
                                    "  \"oauth_provider\": \"microsoft\",\n"
                                    "  \"oauth_client_id\": \"0b1c-id\",\n"
                                    "  \"oauth_client_secret_enc\": \"\",\n"
                                    "  \"oauth_tenant\": \"contoso.onmicrosoft.com\",\n"
                                    "  \"oauth_auth_url\": \"\",\n"
                                    "  \"oauth_token_url\": \"\",\n"
                                    "  \"oauth_scope\": \"\",\n"
                                    "  \"oauth_refresh_enc\": \"UlQ=\",\n"
                                    "  \"oauth_account\": \"anna@example.org\"\n"
                                    "}";
        QCOMPARE(write_settings_json(oauth_sample(), QStringLiteral("\n")), expected);
        QCOMPARE(read_ok(expected), oauth_sample());
        // Back to the password: the file is the one it always was, whatever
        // the OAuth fields still hold.
        EmailSettings back = oauth_sample();
        back.smtp_login = SMTP_LOGIN_PASSWORD;
        back.smtp_pass_enc = QStringLiteral("QUJD");
        QCOMPARE(write_settings_json(back, QStringLiteral("\n")),
                 write_settings_json(sample(), QStringLiteral("\n")));
        // A file without them is a password login.
        QCOMPARE(read_ok(write_settings_json(sample())).smtp_login, SMTP_LOGIN_PASSWORD);
    }

    void string_escapes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("literal");
        QTest::newRow("plain") << "a b~" << QByteArray(R"("a b~")");
        QTest::newRow("quote, backslash") << "a\"b\\c" << QByteArray("\"a\\\"b\\\\c\"");
        QTest::newRow("short escapes") << "\b\f\n\r\t" << QByteArray(R"("\b\f\n\r\t")");
        QTest::newRow("other controls")
            << QString(QChar(1)) + QChar(0x1f) + QChar(0) << QByteArray(R"("\u0001\u001f\u0000")");
        QTest::newRow("slash not escaped") << "a/b" << QByteArray(R"("a/b")");
        QTest::newRow("DEL") << QString(QChar(0x7f)) << QByteArray(R"("\u007f")");
        QTest::newRow("è") << QStringLiteral("è") << QByteArray(R"("\u00e8")");
        QTest::newRow("euro") << QStringLiteral("€") << QByteArray(R"("\u20ac")");
        QTest::newRow("surrogate pair")
            << QStringLiteral("\U0001F600") << QByteArray(R"("\ud83d\ude00")");
        QTest::newRow("BOM char") << QStringLiteral("\uFEFF") << QByteArray(R"("\ufeff")");
    }
    void string_escapes()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, literal);
        QCOMPARE(json_string_literal(text), literal);
        // And back through the reader.
        EmailSettings s;
        s.smtp_user = text;
        const QByteArray file = write_settings_json(s);
        for (const char c : file)
            QVERIFY(uchar(c) < 0x80);
        QCOMPARE(read_ok(file).smtp_user, text);
    }

    void round_trip()
    {
        QCOMPARE(read_ok(write_settings_json(sample())), sample());
        EmailSettings odd = sample();
        odd.smtp_proto = QStringLiteral("TLS1.3?");
        odd.smtp_pass_enc.clear();
        QCOMPARE(read_ok(write_settings_json(odd)), odd);
    }

    void reader_is_lenient_about_form()
    {
        // Any order, any white space, unknown members, a byte-order mark.
        const QByteArray text = "\xEF\xBB\xBF \r\n\t{\"saved_at\":\"x\",\"extra\":[1,{}],"
                                "\"email_enabled\" : true ,\"smtp_to\":\"t\",\n\n"
                                "\"smtp_server\":\"s\"}\n";
        const EmailSettings s = read_ok(text);
        QCOMPARE(s.saved_at, QString("x"));
        QVERIFY(s.email_enabled);
        QCOMPARE(s.smtp_to, QString("t"));
        QCOMPARE(s.smtp_server, QString("s"));
        QCOMPARE(s.smtp_port, QString("587"));
    }

    void missing_members_take_defaults()
    {
        const EmailSettings s = read_ok("{}");
        QCOMPARE(s, EmailSettings());
        QCOMPARE(s.smtp_server, QString());
        QCOMPARE(s.smtp_port, QString("587"));
        QCOMPARE(s.smtp_proto, QString("STARTTLS"));
        QVERIFY(!s.email_enabled);
        QCOMPARE(s.saved_at, QString("?"));
    }

    void port_may_be_a_whole_number_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("port");
        QTest::newRow("string") << QByteArray(R"({"smtp_port": "2525"})") << "2525";
        QTest::newRow("string kept as is") << QByteArray(R"({"smtp_port": " 25x"})") << " 25x";
        QTest::newRow("integer") << QByteArray(R"({"smtp_port": 465})") << "465";
        QTest::newRow("integer as 587.0") << QByteArray(R"({"smtp_port": 587.0})") << "587";
        QTest::newRow("integer exponent") << QByteArray(R"({"smtp_port": 2.5e1})") << "25";
    }
    void port_may_be_a_whole_number()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, port);
        QCOMPARE(read_ok(json).smtp_port, port);
    }

    void bad_input_is_an_error_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("mentions");
        QTest::newRow("empty file") << QByteArray() << "";
        QTest::newRow("invalid JSON") << QByteArray("{\"smtp_server\": }") << "";
        QTest::newRow("truncated") << write_settings_json(sample(), "\n").left(60) << "";
        QTest::newRow("top-level array") << QByteArray("[{\"smtp_server\": \"s\"}]") << "oggetto";
        QTest::newRow("top-level string") << QByteArray("\"x\"") << "";
        QTest::newRow("invalid UTF-8") << QByteArray("{\"smtp_user\": \"\xC3\x28\"}") << "UTF-8";
        QTest::newRow("invalid UTF-8 outside strings") << QByteArray("{\xFF}") << "UTF-8";
        QTest::newRow("string email_enabled")
            << QByteArray(R"({"email_enabled": "true"})") << "email_enabled";
        QTest::newRow("number email_enabled")
            << QByteArray(R"({"email_enabled": 1})") << "email_enabled";
        QTest::newRow("null server") << QByteArray(R"({"smtp_server": null})") << "smtp_server";
        QTest::newRow("number password")
            << QByteArray(R"({"smtp_pass_enc": 12})") << "smtp_pass_enc";
        QTest::newRow("fractional port") << QByteArray(R"({"smtp_port": 58.7})") << "smtp_port";
        QTest::newRow("boolean port") << QByteArray(R"({"smtp_port": true})") << "smtp_port";
        QTest::newRow("object recipient") << QByteArray(R"({"smtp_to": {}})") << "smtp_to";
        QTest::newRow("array saved_at") << QByteArray(R"({"saved_at": []})") << "saved_at";
        QTest::newRow("unknown login") << QByteArray(R"({"smtp_login": "token"})") << "smtp_login";
        QTest::newRow("number client id")
            << QByteArray(R"({"smtp_login": "oauth2", "oauth_client_id": 7})") << "oauth_client_id";
        QTest::newRow("bad member after good ones")
            << QByteArray(R"({"smtp_server": "s", "smtp_port": "1", "smtp_proto": 5})")
            << "smtp_proto";
    }
    void bad_input_is_an_error()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, mentions);
        const auto r = read_settings_json(bytes);
        QVERIFY(std::holds_alternative<SettingsError>(r));
        const QString description = std::get<SettingsError>(r).description;
        QVERIFY(!description.isEmpty());
        QVERIFY2(description.contains(mentions), qPrintable(description));
    }
};

QTEST_GUILESS_MAIN(TestSettingsCodec)
#include "test_settings_codec.moc"
