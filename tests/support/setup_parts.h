// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The test setup page's widgets and the window's own parts, found by their
// object names: for tests and tools that look at what the window shows.
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>

#include "gui/main_window.h"
#include "gui/setup_page.h"
#include "gui/widgets/status_table_view.h"
#include "named_widget.h"

namespace orvalis {

struct SetupParts {
    template <class W> static W *find(const QWidget &page, const QString &name)
    {
        return named_widget<W>(page, name);
    }

    explicit SetupParts(const QWidget &setup_page)
        : page(&setup_page), canvas(find<QScrollArea>(setup_page, setup_page::CANVAS)),
          body(find<QWidget>(setup_page, setup_page::BODY)),
          count(find<QSpinBox>(setup_page, setup_page::COUNT)),
          refresh(find<QPushButton>(setup_page, setup_page::REFRESH_BUTTON)),
          address_group(find<QGroupBox>(setup_page, setup_page::ADDRESS_GROUP)),
          report_name(find<QLineEdit>(setup_page, setup_page::REPORT_NAME)),
          duration(find<QLineEdit>(setup_page, setup_page::DURATION)),
          start(find<QPushButton>(setup_page, setup_page::START_BUTTON)),
          pause(find<QPushButton>(setup_page, setup_page::PAUSE_BUTTON)),
          stop(find<QPushButton>(setup_page, setup_page::STOP_BUTTON)),
          preview(find<QGroupBox>(setup_page, setup_page::PREVIEW_GROUP)),
          verdict(find<QLabel>(setup_page, setup_page::VERDICT))
    {
    }

    // The address entries shown now, first to last.
    QList<QLineEdit *> address_entries() const
    {
        QList<QLineEdit *> out;
        for (int n = 1;; ++n) {
            auto *e = page->findChild<QLineEdit *>(address_entry_name(n));
            if (!e)
                return out;
            out.append(e);
        }
    }
    // The texts of the address entries shown now, first to last.
    QStringList address_texts() const
    {
        QStringList out;
        for (const QLineEdit *e : address_entries())
            out << e->text();
        return out;
    }
    // The live status table; null before the first run.
    StatusTableView *status_view() const
    {
        return page->findChild<StatusTableView *>(setup_page::STATUS_TABLE);
    }

    const QWidget *page;
    QScrollArea *canvas;
    QWidget *body;
    QSpinBox *count;
    QPushButton *refresh;
    QGroupBox *address_group;
    QLineEdit *report_name;
    QLineEdit *duration;
    QPushButton *start;
    QPushButton *pause;
    QPushButton *stop;
    QGroupBox *preview;
    QLabel *verdict;
};

inline SetupParts setup_parts(const SetupPage &p) { return SetupParts(p); }
inline SetupParts setup_parts(const SetupPage *p) { return SetupParts(*p); }
inline SetupParts setup_parts(const MainWindow &w) { return SetupParts(w.setup_page()); }
inline SetupParts setup_parts(const MainWindow *w) { return SetupParts(w->setup_page()); }

// The window's notebook, title band and footer.
inline QTabWidget *tabs_of(const MainWindow *w)
{
    return w->findChild<QTabWidget *>(main_window::TABS);
}
inline QTabWidget *tabs_of(const MainWindow &w) { return tabs_of(&w); }
inline QWidget *window_part(const MainWindow *w, const QString &name)
{
    return w->findChild<QWidget *>(name);
}

// The address fields rebuilt as the count box asks at the end of an edit
// (Return, the loss of focus): also while the form is locked, as a stray
// signal would.
inline void refresh_fields(const SetupPage &page)
{
    Q_EMIT SetupParts(page).count->editingFinished();
}

// A run goes on: started and neither stopped nor over (it may be paused).
inline bool run_going(MainWindow &app)
{
    const RunState s = app.controller().state();
    return s == RunState::running || s == RunState::paused;
}
inline bool run_going(MainWindow *app) { return run_going(*app); }

// Starts a run of about a second on 127.0.0.1 (whatever the window's probe
// makes of it), its report named `report`.
inline void start_short_run(MainWindow &app, const QString &report)
{
    setup_parts(app).count->setValue(1);
    refresh_fields(app.setup_page());
    setup_parts(app).address_entries()[0]->setText(QStringLiteral("127.0.0.1"));
    setup_parts(app).report_name->setText(report);
    setup_parts(app).duration->setText(QStringLiteral("0.02"));
    app.start_run();
}

} // namespace orvalis
