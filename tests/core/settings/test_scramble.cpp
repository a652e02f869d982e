// SPDX-License-Identifier: GPL-3.0-or-later

#include <QtTest>

#include "core/common/utf8.h"
#include "core/settings/scramble.h"

using namespace orvalis;

namespace {

const QByteArray KEY = scramble_key(QStringLiteral("host-a"), QStringLiteral("/home/anna"),
                                    QStringLiteral("0123456789abcdefghijk"));

QByteArray unbase64(const QString &text)
{
    return QByteArray::fromBase64(text.toLatin1(), QByteArray::Base64UrlEncoding);
}

} // namespace

class TestScramble : public QObject {
    Q_OBJECT
private slots:
    void key_is_sha256_of_host_home_salt()
    {
        QCOMPARE(KEY.size(), 32);
        QCOMPARE(KEY, QCryptographicHash::hash("host-a/home/anna0123456789abcdefghijk",
                                               QCryptographicHash::Sha256));
        // Non-ASCII parts are hashed as UTF-8.
        QCOMPARE(scramble_key(QString(), QStringLiteral("C:/Users/Zoë"), QStringLiteral("s")),
                 QCryptographicHash::hash(QStringLiteral("C:/Users/Zoës").toUtf8(),
                                          QCryptographicHash::Sha256));
    }

    void key_of_this_build_uses_the_configured_salt()
    {
        QCOMPARE(app_salt().size(), 21);
        QVERIFY(!scramble_home_dir().isEmpty());
        QCOMPARE(scramble_key(),
                 scramble_key(scramble_host_name(), scramble_home_dir(), app_salt()));
    }

    void lengths_and_padding_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("tail");
        QTest::newRow("empty") << QString() << 0 << QString();
        QTest::newRow("1 byte") << "a" << 4 << "==";
        QTest::newRow("2 bytes") << "ab" << 4 << "=";
        QTest::newRow("2 bytes, one char") << QStringLiteral("è") << 4 << "=";
        QTest::newRow("3 bytes") << "abc" << 4 << "";
        QTest::newRow("33 bytes") << QString(33, QLatin1Char('x')) << 44 << "";
    }
    void lengths_and_padding()
    {
        QFETCH(QString, password);
        QFETCH(int, length);
        QFETCH(QString, tail);
        const QString stored = scramble(password, KEY);
        QCOMPARE(stored.size(), length);
        const qsizetype pads = stored.size() - QString(stored).remove(QLatin1Char('=')).size();
        QCOMPARE(pads, tail.size());
        QVERIFY(stored.endsWith(tail));
        QCOMPARE(unscramble(stored, KEY), std::optional<QString>(password));
    }

    void empty_stored_text_is_the_empty_password()
    {
        QCOMPARE(unscramble(QString(), KEY), std::optional<QString>(QString()));
        QCOMPARE(scramble(QString()), QString());
        QCOMPARE(unscramble(QString()), std::optional<QString>(QString()));
    }

    void bytes_wrap_around_the_key()
    {
        const QByteArray plain(40, 'a');
        const QByteArray scrambled = unbase64(scramble(QString::fromLatin1(plain), KEY));
        QCOMPARE(scrambled.size(), 40);
        for (int i = 0; i < 40; ++i)
            QCOMPARE(char(scrambled[i] ^ KEY[i % 32]), 'a');
        QCOMPARE(char(scrambled[32] ^ KEY[0]), 'a');
        QCOMPARE(scrambled[32], scrambled[0]);
    }

    void round_trip_is_exact_and_repeatable_data()
    {
        QTest::addColumn<QString>("password");
        QTest::newRow("è") << QStringLiteral("è");
        QTest::newRow("blanks kept") << "  pass word  ";
        QTest::newRow("beyond BMP") << QStringLiteral("p\U0001F600w");
        QTest::newRow("leading BOM char") << QStringLiteral("\uFEFFx");
        QTest::newRow("long") << QString(100, QLatin1Char('z'));
    }
    void round_trip_is_exact_and_repeatable()
    {
        QFETCH(QString, password);
        const QString stored = scramble(password);
        QCOMPARE(scramble(password), stored);
        QCOMPARE(unscramble(stored), std::optional<QString>(password));
    }

    void never_plus_or_slash()
    {
        // With a zero key the sextets 62 and 63 come straight from the text:
        // standard Base64 would write "fn5+" and "Pz8/".
        const QByteArray zero_key(32, '\0');
        QCOMPARE(scramble(QStringLiteral("~~~"), zero_key), QStringLiteral("fn5-"));
        QCOMPARE(scramble(QStringLiteral("???"), zero_key), QStringLiteral("Pz8_"));
        QString all_latin1;
        for (int c = 1; c < 256; ++c)
            all_latin1 += QChar(c);
        for (const QByteArray &key : {KEY, scramble_key()}) {
            const QString s = scramble(all_latin1, key);
            QVERIFY(!s.contains(QLatin1Char('+')) && !s.contains(QLatin1Char('/')));
            QCOMPARE(unscramble(s, key), std::optional<QString>(all_latin1));
        }
    }

    void another_machine_or_account_does_not_give_it_back_data()
    {
        QTest::addColumn<QByteArray>("other_key");
        const QString salt = QStringLiteral("0123456789abcdefghijk");
        QTest::newRow("host") << scramble_key("host-b", "/home/anna", salt);
        QTest::newRow("home") << scramble_key("host-a", "/home/bruno", salt);
        QTest::newRow("no host") << scramble_key("", "/home/anna", salt);
        QTest::newRow("salt") << scramble_key("host-a", "/home/anna", "0123456789abcdefghijK");
    }
    void another_machine_or_account_does_not_give_it_back()
    {
        QFETCH(QByteArray, other_key);
        for (const QString &pw : {QStringLiteral("secret"), QStringLiteral("Pässwörd 2025!")}) {
            const auto back = unscramble(scramble(pw, KEY), other_key);
            QVERIFY(!back || *back != pw);
        }
    }

    void rejects_what_is_not_strict_base64_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("missing two pads") << "QQ";
        QTest::newRow("missing one pad") << "QUI";
        QTest::newRow("dangling char") << "QUJDR";
        QTest::newRow("dangling char in a group") << "QUJDRA=";
        QTest::newRow("single char") << "Q";
        QTest::newRow("three pads") << "Q===";
        QTest::newRow("all pads") << "====";
        QTest::newRow("standard plus") << "QUJD+A==";
        QTest::newRow("standard slash") << "QUJ/";
        QTest::newRow("space") << "QUJ D";
        QTest::newRow("line end") << "QUJD\n";
        QTest::newRow("non-ASCII") << QStringLiteral("QUJè");
        QTest::newRow("text after padding") << "QQ==QUJD";
        QTest::newRow("pad inside") << "Q=JD";
    }
    void rejects_what_is_not_strict_base64()
    {
        QFETCH(QString, text);
        QCOMPARE(unscramble(text, KEY), std::nullopt);
        QCOMPARE(unscramble(text), std::nullopt);
    }

    // Spare bits of the last group set: the text decodes like its canonical
    // form but is not what scramble writes.
    void rejects_non_canonical_base64_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("canonical");
        QTest::addColumn<QString>("password");
        QTest::newRow("one byte, low bits") << "YW=="
                                            << "YQ=="
                                            << "a";
        QTest::newRow("one byte, high spare bit") << "YY=="
                                                  << "YQ=="
                                                  << "a";
        QTest::newRow("two bytes") << "QUJ="
                                   << "QUI="
                                   << "AB";
        QTest::newRow("two bytes after a group") << "QUJDQUL="
                                                 << "QUJDQUI="
                                                 << "ABCAB";
    }
    void rejects_non_canonical_base64()
    {
        QFETCH(QString, text);
        QFETCH(QString, canonical);
        QFETCH(QString, password);
        const QByteArray zero_key(32, '\0');
        QCOMPARE(unscramble(canonical, zero_key), std::optional<QString>(password));
        QCOMPARE(unscramble(text, zero_key), std::nullopt);
    }

    void rejects_invalid_utf8_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("lone continuation") << QByteArray("\x80");
        QTest::newRow("truncated sequence") << QByteArray("ab\xC3");
        QTest::newRow("overlong slash") << QByteArray("\xC0\xAF");
        QTest::newRow("encoded surrogate") << QByteArray("\xED\xA0\x80");
        QTest::newRow("beyond U+10FFFF") << QByteArray("\xF4\x90\x80\x80");
        QTest::newRow("invalid byte") << QByteArray("x\xFFy");
    }
    void rejects_invalid_utf8()
    {
        QFETCH(QByteArray, bytes);
        QByteArray scrambled = bytes;
        for (int i = 0; i < scrambled.size(); ++i)
            scrambled[i] = char(scrambled[i] ^ KEY[i % 32]);
        const QString stored = QString::fromLatin1(
            scrambled.toBase64(QByteArray::Base64UrlEncoding));
        QCOMPARE(unscramble(stored, KEY), std::nullopt);
        QCOMPARE(decode_utf8_strict(bytes), std::nullopt);
    }

    void accepts_what_scramble_writes_unchanged()
    {
        // With a zero key the stored form is plain Base64 of the UTF-8 bytes.
        const QByteArray zero_key(32, '\0');
        QCOMPARE(unscramble(QStringLiteral("QUJD"), zero_key), std::optional<QString>("ABC"));
        QCOMPARE(unscramble(QStringLiteral("QUI="), zero_key), std::optional<QString>("AB"));
        QCOMPARE(unscramble(QStringLiteral("QQ=="), zero_key), std::optional<QString>("A"));
        QCOMPARE(scramble(QStringLiteral("ABC"), zero_key), QStringLiteral("QUJD"));
    }
};

QTEST_GUILESS_MAIN(TestScramble)
#include "test_scramble.moc"
