// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The test configuration tab: a vertically scrolling page with the address
// count, the address grid, the run parameters, the run buttons, the live
// status table and the verdict. It checks the form and asks for a run with
// start_requested; the window tells it when a run starts, changes its state
// and ends. The live table is the run controller's: its view draws the
// controller's status table model, which the controller keeps up to date.
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>

#include "core/common/dialogs.h"
#include "core/run/run_controller.h"
#include "core/run/run_looks.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;

namespace orvalis {

class CountSpin;
class StatusTableView;

// Object names of the page's widgets, for whoever has to find one. The
// address entries are "address_entry_1" to "address_entry_20" (see address_entry_name).
namespace setup_page {
inline const QString CANVAS = QStringLiteral("setup_canvas"); // the scroll area
inline const QString BODY = QStringLiteral("body"); // the page inside it
inline const QString COUNT = QStringLiteral("address_count");
inline const QString REFRESH_BUTTON = QStringLiteral("refresh_fields");
inline const QString ADDRESS_GROUP = QStringLiteral("address_group");
inline const QString REPORT_NAME = QStringLiteral("report_name");
inline const QString DURATION = QStringLiteral("duration");
inline const QString START_BUTTON = QStringLiteral("start");
inline const QString PAUSE_BUTTON = QStringLiteral("pause");
inline const QString STOP_BUTTON = QStringLiteral("stop");
inline const QString PREVIEW_GROUP = QStringLiteral("preview");
inline const QString PLACEHOLDER = QStringLiteral("preview_placeholder");
inline const QString STATUS_TABLE = QStringLiteral("status_table");
inline const QString VERDICT = QStringLiteral("verdict");
} // namespace setup_page

// The object name of the entry of address number `n` (from 1).
QString address_entry_name(int n);

class SetupPage : public QWidget {
    Q_OBJECT
public:
    // The live table shows `run`'s status table, from the first one the run
    // builds.
    SetupPage(std::shared_ptr<Dialogs> dialogs, RunController &run, QWidget *parent = nullptr);
    ~SetupPage() override;

    // The run buttons' keys (F5, F6, F7), working anywhere in `window`.
    void add_run_keys(QWidget *window);

    // The form checked: a plan without e-mail, or nothing after an error
    // box naming what is wrong.
    std::optional<RunPlan> checked_plan();

    // Scrolls the page by whole units (a tenth of the visible height);
    // positive is down. Never past either end.
    void scroll_units(int units);

    // A run has started: the form locks, pause and stop come on and the
    // verdict clears.
    void show_run_started();
    // The pause button's caption follows the run's state.
    void show_run_state(RunState state);
    // The run is over: the verdict shown and the form unlocked.
    void show_run_end(const RunEnd &end);

Q_SIGNALS:
    // The form passed its checks; the window adds the e-mail and starts.
    void start_requested(const orvalis::RunPlan &plan);
    void pause_requested();
    void stop_requested();

private:
    // Fits the page to its content now, not on the next turn of the event
    // loop, and the scroll range with it.
    void sync_scroll();
    void build();
    // Lays out as many address entries as the count says. Entries up to the
    // new count keep their texts; nothing changes while the form is locked.
    void refresh_address_fields();
    QGroupBox *group(const QString &title);
    void build_count();
    void build_params();
    void build_buttons();
    void build_preview();
    void build_verdict();
    // Form values, as typed.
    QStringList address_vars() const;
    QString report_name_var() const;
    QString duration_var() const;
    void start_clicked();
    void set_form_locked(bool locked);
    void show_pause_look(const ButtonLook &look);
    // The live table in place of the placeholder, the first time the run
    // builds one; the page's height follows the table's.
    void show_table();

    std::shared_ptr<Dialogs> dialogs_;
    RunController &run_;
    bool locked_ = false;

    QScrollArea *canvas_ = nullptr;
    QWidget *body_ = nullptr;
    CountSpin *count_ = nullptr;
    QPushButton *refresh_btn_ = nullptr;
    QGroupBox *address_group_ = nullptr;
    QList<QLineEdit *> address_entries_;
    QLineEdit *report_name_ = nullptr;
    QLineEdit *duration_ = nullptr;
    QPushButton *start_btn_ = nullptr;
    QPushButton *pause_btn_ = nullptr;
    QPushButton *stop_btn_ = nullptr;
    QGroupBox *preview_ = nullptr;
    QLabel *verdict_ = nullptr;
    StatusTableView *status_view_ = nullptr;
};

} // namespace orvalis
