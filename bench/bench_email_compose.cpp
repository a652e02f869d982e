// SPDX-License-Identifier: GPL-3.0-or-later

// Composing the result e-mail of a long, troubled run: 20 addresses with
// 2,000 outages each and an 8 MiB report file. Baseline, measured in the
// same run: the HTML summary plus a bare base64 encoding of both bodies, so
// the ratio is what the MIME framing and the file read add.
#include "bench_util.h"
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

#include "core/report/email_delivery.h"
#include "core/report/html_summary.h"

using namespace orvalis;

int main()
{
    RunSnapshot run;
    run.start_time = QDateTime(QDate(2025, 3, 1), QTime(8, 0, 0));
    run.end_time = run.start_time.addDays(3);
    for (int a = 1; a <= 20; ++a) {
        const QString address = QStringLiteral("127.0.0.%1").arg(a);
        run.records.add(address);
        AddressStats &st = *run.records.find(address);
        st.total = 259200;
        st.failed = 4000;
        for (int i = 0; i < 2000; ++i) {
            const QDateTime t = run.start_time.addSecs(i * 120 + a);
            st.open_outage(t);
            st.close_outage(t.addMSecs(2500));
        }
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("network_log.txt"));
    QByteArray report;
    while (report.size() < 8 * 1024 * 1024)
        report += "    Interruzione #1234:\n      Inizio : 2025-03-01 08:00:01\n"
                  "      Fine   : 2025-03-01 08:00:03\n      Durata : 2.5 secondi\n\n";
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(report) != report.size())
        return 1;
    f.close();

    SmtpSettings s;
    s.sender = QStringLiteral("a@example.test");
    s.recipient = QStringLiteral("b@example.test");

    QElapsedTimer t;
    t.start();
    const QByteArray baseline = (report + build_email_body(run).toUtf8()).toBase64();
    const double base_ms = double(t.nsecsElapsed()) / 1e6;

    t.restart();
    const QString html = build_email_body(run);
    const double html_ms = double(t.nsecsElapsed()) / 1e6;
    t.restart();
    const QByteArray msg = compose_result_email(path, run, s);
    const double total_ms = double(t.nsecsElapsed()) / 1e6;

    std::printf("report %.1f MiB, HTML %.1f MiB, message %.1f MiB\n", report.size() / 1048576.0,
                html.toUtf8().size() / 1048576.0, msg.size() / 1048576.0);
    std::printf("HTML summary: %.1f ms; whole message (HTML, file read, MIME): %.1f ms\n", html_ms,
                total_ms);
    std::printf("baseline (HTML summary + bare base64 of both bodies): %.1f ms; ratio %.2f\n",
                base_ms, total_ms / base_ms);
    std::printf("message / base64 size: %.3f\n", double(msg.size()) / double(baseline.size()));
    orvalis::bench::no_goal("whole message / HTML + bare base64, time", total_ms / base_ms);
    return 0;
}
