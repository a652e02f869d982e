// SPDX-License-Identifier: GPL-3.0-or-later

#include <QtTest>

#include "core/report/mime.h"
#include "python_tool.h"

using namespace orvalis;
using namespace orvalis::testing;

class TestMime : public QObject {
    Q_OBJECT

    static EmailMessage sample(const QString &file_name)
    {
        EmailMessage m;
        m.subject = QStringLiteral("Risultato test di rete \u2014 2025-03-06 00:10:00");
        m.from = QStringLiteral("monitor@example.test");
        m.to = QStringLiteral("noc@example.test");
        m.html = QStringLiteral("<!DOCTYPE html>\n<p>connettivit\u00e0 \u2192 ok</p>\n.\n.riga");
        m.attachment_name = file_name;
        QByteArray bytes;
        for (int i = 0; i < 3000; ++i)
            bytes += char(i * 7 % 256);
        m.attachment = "   REPORT \xe2\x80\x94 ORVALIS\r\n" + bytes;
        return m;
    }

private slots:
    void header_fields_in_order_and_nothing_else()
    {
        const QByteArray raw = build_mime_message(sample("network_log.txt"), "T1");
        const QByteArray head = raw.left(raw.indexOf("\r\n\r\n"));
        const QList<QByteArray> lines = head.split('\n');
        QStringList names;
        for (const QByteArray &l : lines)
            if (!l.startsWith(' '))
                names << QString::fromLatin1(l.left(l.indexOf(':')));
        QCOMPARE(names, QStringList({"Content-Type", "MIME-Version", "Subject", "From", "To"}));
        QVERIFY(
            head.startsWith("Content-Type: multipart/mixed;\r\n boundary=\"=_orvalis_mixed_T1\"\r\n"
                            "MIME-Version: 1.0\r\nSubject: =?utf-8?b?"));
        QVERIFY(head.endsWith("\r\nFrom: monitor@example.test\r\nTo: noc@example.test"));
    }

    void independent_parser_reads_it_back_data()
    {
        QTest::addColumn<QString>("file_name");
        QTest::addColumn<QString>("subject"); // empty: the sample's
        QTest::addColumn<int>("longest"); // longest line allowed
        QTest::newRow("ascii") << "network_log.txt" << QString() << 78;
        QTest::newRow("quotes in ascii") << "rep \"1\".txt" << QString() << 78;
        QTest::newRow("non-ascii") << "rapporto_citt\u00e0_\u2014_f\u00fcr.txt" << QString() << 78;
        QTest::newRow("long non-ascii")
            << QString("esito_\u00e8_").repeated(12) + ".txt" << QString() << 78;
        // A quoted string cannot be folded: its line is as long as it is.
        const QString ascii_109 = QString("report_").repeated(15) + ".log";
        QTest::newRow("long ascii") << ascii_109 << QString() << 1 + 9 + 2 + 109;
        const QString ascii_120 = QString("esito rete ").repeated(10) + "012345.txt";
        QTest::newRow("120-character ascii") << ascii_120 << QString() << 1 + 9 + 2 + 120;
        QTest::newRow("long ascii with quotes and backslashes")
            << QString("a\"b\\c ").repeated(14) + ".txt" << QString() << 1 + 9 + 2 + 88 + 28;
        // Longer than a header line can hold as a quoted string.
        QTest::newRow("ascii name past 998 characters")
            << QString(1000, QLatin1Char('n')) + ".txt" << QString() << 78;
        // Nowhere to fold within the 998 characters every line must keep.
        QTest::newRow("subject: ascii word past 998 characters")
            << "a.txt"
            << "report-" + QString(1000, QLatin1Char('x')) << 78;
        QTest::newRow("subject: ascii blanks past 998 characters")
            << "a.txt"
            << "a" + QString(1000, QLatin1Char(' ')) + "b" << 78;
    }
    void independent_parser_reads_it_back()
    {
#ifdef Q_OS_WIN
        QSKIP("Python's parser runs on the build machine, beside the Linux build of this test");
#endif
        QFETCH(QString, file_name);
        QFETCH(QString, subject);
        QFETCH(int, longest);
        EmailMessage m = sample(file_name);
        if (!subject.isEmpty())
            m.subject = subject;
        const QByteArray raw = build_mime_message(m);
        QString err;
        const QJsonObject f = parse_email(raw, &err);
        QVERIFY2(!f.isEmpty(), qPrintable(err));
        QCOMPARE(f["defects"].toArray().size(), 0);
        QCOMPARE(f["subject"].toString(), m.subject);
        QCOMPARE(f["from"].toString(), m.from);
        QCOMPARE(f["to"].toString(), m.to);
        QCOMPARE(f["content_type"].toString(), QString("multipart/mixed"));
        QCOMPARE(f["parts"].toArray(),
                 QJsonArray({"multipart/alternative", "application/octet-stream"}));
        QCOMPARE(f["alternative_parts"].toArray(), QJsonArray({"text/html"}));
        QCOMPARE(f["html_charset"].toString(), QString("utf-8"));
        QCOMPARE(f["html_cte"].toString(), QString("base64"));
        QCOMPARE(f["html"].toString(), m.html);
        QCOMPARE(f["attachment_cte"].toString(), QString("base64"));
        QCOMPARE(f["attachment_disposition"].toString(), QString("attachment"));
        QCOMPARE(f["attachment_filename"].toString(), file_name);
        QCOMPARE(QByteArray::fromBase64(f["attachment_b64"].toString().toLatin1()), m.attachment);
        QVERIFY(f["crlf_only"].toBool());
        QVERIFY2(f["longest_line"].toInt() <= longest,
                 qPrintable(QString::number(f["longest_line"].toInt())));
    }

    void boundaries_cannot_occur_in_the_content()
    {
        const QByteArray raw = build_mime_message(sample("a.txt"));
        const QByteArray b1 = raw.mid(raw.indexOf("boundary=\"") + 10).split('"').first();
        const QByteArray b2 = raw.mid(raw.lastIndexOf("boundary=\"") + 10).split('"').first();
        QVERIFY(b1 != b2);
        QVERIFY(b1.contains("=_") && b2.contains("=_"));
        // Each appears only as its own delimiter lines and its parameter.
        QCOMPARE(raw.count("--" + b1 + "\r\n"), 2);
        QCOMPARE(raw.count(b1), 4);
        QCOMPARE(raw.count(b2), 3);
        QVERIFY(build_mime_message(sample("a.txt")) != raw); // random each time
    }

    void base64_lines_stay_within_76()
    {
        const QByteArray lines = mime_base64_lines(QByteArray(1000, 'x'));
        for (const QByteArray &l : lines.split('\n'))
            QVERIFY(l.size() <= 77); // 76 and the CR
        QCOMPARE(QByteArray::fromBase64(QByteArray(lines).replace("\r\n", "")),
                 QByteArray(1000, 'x'));
        QCOMPARE(mime_base64_lines({}), QByteArray());
    }

    void non_ascii_header_becomes_folded_encoded_words()
    {
        const QString subject = QStringLiteral("Risultato test di rete \u2014 ")
                                + QString("\u00e8").repeated(60);
        const QByteArray field = mime_header_field("Subject", subject);
        const QList<QByteArray> lines = field.split('\n');
        QVERIFY(lines.size() > 1);
        for (const QByteArray &l : lines) {
            QVERIFY(l.size() <= 79);
            const QByteArray word = l.trimmed().mid(l.startsWith("Subject") ? 9 : 0);
            QVERIFY2(word.size() <= 75, word.constData());
            QVERIFY(word.startsWith("=?utf-8?b?") && word.endsWith("?="));
        }
        QCOMPARE(mime_header_field("To", "a@x,  b@x"), QByteArray("To: a@x,  b@x"));
    }

    void file_name_forms()
    {
        QCOMPARE(mime_disposition_field("network_log.txt"),
                 QByteArray("Content-Disposition: attachment; filename=\"network_log.txt\""));
        // A long ASCII name stays a quoted string, on a line of its own.
        const QString ascii_120 = QString("esito rete ").repeated(10) + "012345.txt";
        QCOMPARE(ascii_120.size(), 120);
        QCOMPARE(mime_disposition_field(ascii_120),
                 "Content-Disposition: attachment;\r\n filename=\"" + ascii_120.toLatin1() + "\"");
        const QString ascii_34 = QString(34, 'x'); // the longest that fits on the first line
        QCOMPARE(mime_disposition_field(ascii_34),
                 "Content-Disposition: attachment; filename=\"" + ascii_34.toLatin1() + "\"");
        const QString ascii_35 = QString(35, 'x');
        QCOMPARE(mime_disposition_field(ascii_35),
                 "Content-Disposition: attachment;\r\n filename=\"" + ascii_35.toLatin1() + "\"");
        QCOMPARE(
            mime_disposition_field("caf\u00e9 1.txt"),
            QByteArray("Content-Disposition: attachment;\r\n filename*=utf-8''caf%C3%A9%201.txt"));
    }
};

QTEST_APPLESS_MAIN(TestMime)
#include "test_mime.moc"
