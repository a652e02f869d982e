// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Runs the whole program (window, workers, real ping, completion) for one
// run over the given addresses, on the offscreen platform, and gives back
// what each address recorded.
#include <QApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/resource.h>

#include <memory>
#include <vector>

#include "../tests/support/setup_parts.h"
#include "gui/main_window.h"

namespace orvalis::bench {

// Refuses every box: a benchmark run must never stop for a question.
class NoDialogs : public Dialogs {
public:
    void error_box(const QString &title, const QString &text) override
    {
        qFatal("unexpected error box: %s / %s", qPrintable(title), qPrintable(text));
    }
    bool yes_no_box(const QString &, const QString &) override { return false; }
    QString save_file_dialog(const QString &, const QString &, const QString &,
                             const QList<FileFilter> &) override
    {
        return {};
    }
};

// Processor time of this process and of its waited-for children, seconds.
struct Cpu {
    double self = 0;
    double children = 0;
    double total() const { return self + children; }
};

inline Cpu cpu_now()
{
    auto sec = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    rusage self{}, children{};
    getrusage(RUSAGE_SELF, &self);
    getrusage(RUSAGE_CHILDREN, &children);
    return {sec(self.ru_utime) + sec(self.ru_stime),
            sec(children.ru_utime) + sec(children.ru_stime)};
}

// What was used since `a`.
inline Cpu cpu_since(const Cpu &a)
{
    const Cpu b = cpu_now();
    return {b.self - a.self, b.children - a.children};
}

struct ProgramRun {
    std::vector<qint64> probes; // per address, in form order
    qint64 failed = 0;
    double wall_seconds = 0;
    Cpu cpu; // from the start button to the end of the run
};

// The loopback addresses 127.0.0.1 ... 127.0.0.n.
inline QStringList loopback(int n)
{
    QStringList out;
    for (int i = 1; i <= n; ++i)
        out << QStringLiteral("127.0.0.%1").arg(i);
    return out;
}

inline ProgramRun run_program(const QStringList &addresses, const QString &minutes)
{
    QTemporaryDir dir;
    AppSeams seams;
    seams.dialogs = std::make_shared<NoDialogs>();
    seams.config_file = dir.filePath(QStringLiteral("orvalis_config.json"));
    MainWindow window(seams);
    MainWindow *app = &window;
    setup_parts(app).count->setValue(int(addresses.size()));
    refresh_fields(app->setup_page());
    for (int i = 0; i < addresses.size(); ++i)
        setup_parts(app).address_entries()[i]->setText(addresses[i]);
    setup_parts(app).report_name->setText(dir.filePath(QStringLiteral("bench_report.txt")));
    setup_parts(app).duration->setText(minutes);

    const QDateTime t0 = QDateTime::currentDateTime();
    const Cpu cpu0 = cpu_now();
    app->start_run();
    // Block in the event loop as the program does; a slow check of the end,
    // with the button found once, keeps the harness's own work out of the
    // figures.
    QEventLoop loop;
    QTimer check;
    const QAbstractButton *start = setup_parts(app).start;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (start->isEnabled())
            loop.quit();
    });
    check.start(250);
    loop.exec();
    ProgramRun out;
    out.cpu = cpu_since(cpu0);
    out.wall_seconds = double(t0.msecsTo(QDateTime::currentDateTime())) / 1000.0;
    const orvalis::RunProgress over = app->controller().progress();
    if (over.records) {
        for (const auto &[address, st] : *over.records) {
            out.probes.push_back(st.total);
            out.failed += st.failed;
        }
    }
    return out;
}

} // namespace orvalis::bench
