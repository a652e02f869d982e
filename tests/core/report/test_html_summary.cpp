// SPDX-License-Identifier: GPL-3.0-or-later

#include <QtTest>

#include "core/report/html_summary.h"
#include "run_fixtures.h"

using namespace orvalis;
using namespace orvalis::fixtures;

Q_DECLARE_METATYPE(orvalis::RunSnapshot)

class TestHtmlSummary : public QObject {
    Q_OBJECT

    static QString golden(const QString &name)
    {
        QFile f(QFINDTESTDATA("golden/" + name));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QByteArray bytes = f.readAll();
        // The files end with a newline for the editor's sake; the document does not.
        if (bytes.endsWith('\n'))
            bytes.chop(1);
        return QString::fromUtf8(bytes);
    }

private slots:
    void golden_documents_data()
    {
        QTest::addColumn<RunSnapshot>("run");
        QTest::addColumn<QString>("file");
        QTest::newRow("clean run") << clean_run() << "clean_run.html";
        QTest::newRow("outages, one across midnight") << outage_run() << "outage_run.html";
    }
    void golden_documents()
    {
        QFETCH(RunSnapshot, run);
        QFETCH(QString, file);
        const QString expected = golden(file);
        const QString doc = build_email_body(run);
        if (expected.isEmpty()) {
            // Leaves the document beside the build for review.
            QFile out(QStringLiteral(ORVALIS_BINARY_DIR "/") + file);
            if (out.open(QIODevice::WriteOnly))
                out.write(doc.toUtf8() + '\n');
            QFAIL(qPrintable("missing golden file " + file + ", written to " + out.fileName()));
        }
        QCOMPARE(doc, expected);
        QCOMPARE(doc.count(QLatin1Char('\n')), 41); // 42 lines, no final line end
        QVERIFY(!doc.contains(QLatin1Char('\r')));
    }

    void duration_is_truncated_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("59.9") << 59.9 << "0m 59s";
        QTest::newRow("3600") << 3600.0 << "1h 0m 0s";
        QTest::newRow("3725.9") << 3725.9 << "1h 2m 5s";
        QTest::newRow("0") << 0.0 << "0m 0s";
        QTest::newRow("90061 (over a day)") << 90061.0 << "25h 1m 1s";
    }
    void duration_is_truncated()
    {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        QCOMPARE(summary_duration_text(seconds), text);

        // The same through the document, from real time stamps.
        RunSnapshot run = clean_run();
        run.end_time = run.start_time.addMSecs(qint64(seconds * 1000 + 0.5));
        QVERIFY(build_email_body(run).contains("<td style=\"font-weight:bold\">" + text + "</td>"));
    }

    void outage_durations_round_half_to_even()
    {
        const QString doc = build_email_body(outage_run());
        QVERIFY(doc.contains("<li>#1: 2025-03-05 23:52:10 \u2192 23:52:10 (0s)</li>"));
        QVERIFY(doc.contains("<li>#2: 2025-03-05 23:55:01 \u2192 23:55:03 (2s)</li>"));
        QVERIFY(doc.contains("<li>#3: 2025-03-05 23:59:58 \u2192 00:00:02 (4s)</li>"));
    }

    void one_address_with_issues_among_twenty_turns_the_verdict_red()
    {
        RunSnapshot run = clean_run();
        run.records = AddressRecords{};
        for (int i = 1; i <= 20; ++i)
            add(run, QString("127.0.0.%1").arg(i), 100, 0);
        QString doc = build_email_body(run);
        QVERIFY(doc.contains("background:#27ae60;color:white;"));
        QVERIFY(doc.contains("margin-bottom:24px\">CONNESSIONE OK</div>"));
        QCOMPARE(doc.count("Connessione OK</td>"), 20);

        AddressStats &st = *run.records.find("127.0.0.17");
        st.failed = 1;
        st.open_outage(run.start_time.addSecs(5));
        st.close_outage(run.start_time.addSecs(6));
        doc = build_email_body(run);
        QVERIFY(doc.contains("background:#e74c3c;color:white;"));
        QVERIFY(doc.contains("margin-bottom:24px\">PROBLEMA DI CONNESSIONE</div>"));
        QCOMPARE(doc.count("Connessione OK</td>"), 19);
        QCOMPARE(doc.count("color:#e74c3c'>Problema di connessione</td>"), 1);
    }

    void never_probed_address()
    {
        RunSnapshot run = clean_run();
        run.records = AddressRecords{};
        add(run, "127.0.0.9", 0, 0);
        const QString doc = build_email_body(run);
        QVERIFY(doc.contains(
            "    <tbody><tr><td style='padding:8px 12px;font-family:monospace'>127.0.0.9</td>"
            "<td style='padding:8px 12px;font-weight:bold;color:#27ae60'>Connessione OK</td>"
            "<td style='padding:8px 12px;text-align:center'>0</td>"
            "<td style='padding:8px 12px;text-align:center;color:#e74c3c'>0</td>"
            "<td style='padding:8px 12px;text-align:center'>0.0%</td>"
            "<td style='padding:8px 12px;font-size:12px'></td></tr></tbody>\n"));
        QVERIFY(doc.contains("margin-bottom:24px\">CONNESSIONE OK</div>"));
    }

    void inserted_text_is_escaped()
    {
        QCOMPARE(html_escape("a&b<c>d\"e'f"), QString("a&amp;b&lt;c&gt;d&quot;e&#39;f"));
        RunSnapshot run = clean_run();
        run.records = AddressRecords{};
        add(run, "<script>alert('x')</script>&host", 1, 0);
        const QString doc = build_email_body(run);
        QVERIFY(!doc.contains("<script>"));
        QVERIFY(doc.contains(
            "monospace'>&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;&amp;host</td>"));
    }
};

QTEST_GUILESS_MAIN(TestHtmlSummary)
#include "test_html_summary.moc"
