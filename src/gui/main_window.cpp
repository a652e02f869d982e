// SPDX-License-Identifier: GPL-3.0-or-later

#include "gui/main_window.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWindow>

#include "core/common/text_format.h"
#include "core/common/wheel.h"
#include "core/common/window_fit.h"
#include "core/report/report_text.h"
#include "core/run/run_looks.h"
#include "core/settings/email_account.h"
#include "gui/activity_page.h"
#include "gui/email_settings_page.h"
#include "gui/palette.h"
#include "gui/qt_dialogs.h"
#include "gui/setup_page.h"
#include "gui/status_panel.h"
#include "gui/widgets/compact_log_accessible.h"
#include "gui/widgets/ui_kit.h"

namespace orvalis {

namespace {

// Calls back when an accessibility client starts or stops listening.
class ActivationCall : public QAccessible::ActivationObserver {
public:
    explicit ActivationCall(std::function<void(bool)> call) : call_(std::move(call)) {}
    void accessibilityActiveChanged(bool active) override { call_(active); }

private:
    std::function<void(bool)> call_;
};

const QString FOOTER_BG = QStringLiteral("#111a22");
const QString TAB_BG = QStringLiteral("#34495e");
const QString TAB_HOVER_BG = QStringLiteral("#3d5a75");

// The captions' height is that of one line of their font: the marks of a
// run in the activity caption come from fallback fonts of other heights,
// and the strip must keep its height when they come and go.
QString tab_bar_style(int text_height)
{
    return QStringLiteral("QTabBar { background: %1; border: none; }"
                          "QTabBar::tab { background: %2; color: white; border: none;"
                          " padding: 7px 16px; margin-right: 2px; height: %5px; }"
                          "QTabBar::tab:hover:!selected { background: %3; }"
                          "QTabBar::tab:selected { background: %4; color: #2c3e50; }")
        .arg(HDR_BG, TAB_BG, TAB_HOVER_BG, BG)
        .arg(text_height);
}

} // namespace

MainWindow::MainWindow(AppSeams seams, QWidget *parent)
    : QMainWindow(parent), seams_(std::move(seams)), channel_(UiChannel::create(this))
{
    dialogs_ = seams_.dialogs ? seams_.dialogs : std::make_shared<QtDialogs>(this);
    controller_ = new RunController(RunSeams{seams_.probe, seams_.clock, seams_.now}, channel_,
                                    this);
    // The settings path is fixed here, once: every later save, load and
    // delete uses the same file.
    email_account_ = new EmailAccount(
        EmailAccountSeams{seams_.config_file.isEmpty() ? program_config_file()
                                                       : ConfigChoice{seams_.config_file, false},
                          seams_.now, channel_, seams_.smtp_trusted_cas, seams_.smtp_timeout_ms},
        this);
    controller_->set_email_account(email_account_);
    install_log_accessibility(); // before any widget is asked for its interface
    setWindowTitle(QStringLiteral("Orvalis \u2014 Multi-IP"));
    resize(WINDOW_START_SIZE);
    setMinimumSize(WINDOW_MIN_SIZE);
    set_colors(this, {}, HDR_BG);
    build();
    connect_pages();
    accessibility_observer_ = std::make_unique<ActivationCall>([this](bool active) {
        if (active)
            build_hidden_tabs_for_a_listener();
    });
    QAccessible::installActivationObserver(accessibility_observer_.get());
    connect_run();
}

MainWindow::~MainWindow()
{
    QAccessible::removeActivationObserver(accessibility_observer_.get());
    // Closures still on their way (a worker's line, an e-mail outcome) are
    // dropped from here on, never run on a destroyed window.
    channel_->close();
    unbind_wheel();
    // The run goes before the pages that show it.
    delete controller_;
    controller_ = nullptr;
}

void MainWindow::build()
{
    auto *central = new QWidget(this);
    auto *column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    setCentralWidget(central);

    auto *header = make_band(HDR_BG, central);
    header->setObjectName(main_window::HEADER);
    auto *header_row = new QVBoxLayout(header);
    header_row->setContentsMargins(0, 12, 0, 12);
    auto *title = make_label(QStringLiteral("ORVALIS \u2014 MULTI-IP"), helvetica(14, true), WHITE,
                             HDR_BG, header);
    title->setAlignment(Qt::AlignCenter);
    header_row->addWidget(title);

    auto *footer = make_band(FOOTER_BG, central);
    footer->setObjectName(main_window::FOOTER);
    auto *footer_row = new QVBoxLayout(footer);
    footer_row->setContentsMargins(0, 5, 0, 5);
    // The version comes from CMakeLists.txt's project().
    auto *credit = make_label(
        QStringLiteral("Orvalis Multi-IP " ORVALIS_VERSION
                       " \u00b7 monitoraggio continuo della connettivit\u00e0"),
        helvetica(8), CAPTION_FG, FOOTER_BG, footer);
    credit->setAlignment(Qt::AlignCenter);
    footer_row->addWidget(credit);

    status_panel_ = new StatusPanel(central);

    tabs_ = new QTabWidget(central);
    tabs_->setObjectName(main_window::TABS);
    tabs_->setDocumentMode(true);
    tabs_->tabBar()->setDrawBase(false);
    tabs_->tabBar()->setFont(helvetica(10, true));
    tabs_->tabBar()->setCursor(Qt::PointingHandCursor);
    tabs_->tabBar()->setStyleSheet(tab_bar_style(QFontMetrics(tabs_->tabBar()->font()).height()));
    tabs_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Only the tab control gives up height when the window shrinks.
    tabs_->setMinimumSize(1, 1);

    column->addWidget(header);
    column->addWidget(tabs_, 1);
    column->addWidget(status_panel_);
    column->addWidget(footer);

    setup_ = new SetupPage(dialogs_, *controller_, tabs_);
    tabs_->addTab(setup_, QStringLiteral("  Configurazione Test  "));
    setup_->add_run_keys(this);
    email_ = new EmailSettingsPage(*email_account_, EmailPageSeams{dialogs_, seams_.sign_in}, tabs_,
                                   PageStart::when_needed);
    tabs_->addTab(email_, QStringLiteral("  Configurazione IMAP  "));
    activity_ = new ActivityPage(*dialogs_, seams_.now, tabs_, PageStart::when_needed);
    tabs_->addTab(activity_, QStringLiteral("  Attivit\u00e0 in tempo reale  "));
    bind_wheel();
}

void MainWindow::connect_pages()
{
    connect(tabs_, &QTabWidget::currentChanged, this, &MainWindow::tab_changed);
    connect(setup_, &SetupPage::start_requested, this, &MainWindow::start_plan);
    connect(setup_, &SetupPage::pause_requested, this, &MainWindow::toggle_pause);
    connect(setup_, &SetupPage::stop_requested, this, &MainWindow::stop_run);
    connect(status_panel_, &StatusPanel::save_report_requested, this, &MainWindow::save_report_as);
}

void MainWindow::connect_run()
{
    RunController *c = controller_;
    connect(c, &RunController::state_changed, this, &MainWindow::show_run_state);
    connect(c, &RunController::log_line, activity_, &ActivityPage::append);
    connect(c, &RunController::finished, this, &MainWindow::show_run_end);
    connect(c, &RunController::email_sending, this, [this](const QString &to) {
        status_panel_->show_email(QStringLiteral("Invio in corso\u2026"), Tone::waiting, to);
    });
    connect(c, &RunController::email_sent, this, [this](const QString &to, const QDateTime &at) {
        status_panel_->show_email(QStringLiteral("\u2714  Inviata alle ") + clock_time(at),
                                  Tone::ok, to);
    });
    connect(c, &RunController::email_failed, this, [this](const QString &why) {
        status_panel_->show_email(QStringLiteral("\u2716  Errore invio: ") + why, Tone::failed);
    });
    connect(c, &RunController::oauth_sign_in_needed, this, &MainWindow::offer_sign_in);
}

void MainWindow::offer_sign_in()
{
    // The account has forgotten the refused sign-in, and the e-mail page
    // says so. A run started meanwhile keeps the e-mail inputs locked: the sign-in
    // line says what to do after it.
    if (controller_->state() != RunState::idle)
        return;
    if (!dialogs_->yes_no_box(QStringLiteral("Accesso OAuth scaduto"),
                              QStringLiteral("L'email dei risultati non è stata inviata: "
                                             "l'accesso OAuth è scaduto o è stato revocato.\n\n"
                                             "Accedere di nuovo ora nel browser?")))
        return;
    tabs_->setCurrentIndex(EMAIL_TAB);
    email().sign_in();
}

void MainWindow::start_run()
{
    if (const std::optional<RunPlan> plan = setup_->checked_plan())
        start_plan(*plan);
}

void MainWindow::start_plan(RunPlan plan)
{
    if (!email().check_before_run())
        return;
    plan.email = email().result_email();
    activity_->clear_verdict();
    activity_->clear_log();
    if (!controller_->start(plan))
        return;
    status_panel_->set_save_report_enabled(false);
    setup_->show_run_started();
    email().set_locked(true);
    status_panel_->show_email(QStringLiteral("—"), Tone::muted);
    tabs_->setCurrentIndex(ACTIVITY_TAB);
    // A keyboard user goes on from the tabs, wherever the form left the
    // focus when it locked.
    tabs_->tabBar()->setFocus(Qt::OtherFocusReason);
}

void MainWindow::toggle_pause() { controller_->toggle_pause(); }

// Nothing on screen changes here: the end of the run shows it.
void MainWindow::stop_run() { controller_->stop(); }

void MainWindow::show_run_state(RunState state)
{
    setup_->show_run_state(state);
    if (state == RunState::running) {
        const RunProgress p = controller_->progress();
        activity_->show_bar(running_bar(p.addresses.size(), p.start_time.value_or(now())));
        show_activity_caption(ActivityMark::running);
        status_panel_->show_run(running_status_text(), Tone::running);
    } else if (state == RunState::paused) {
        activity_->show_bar(paused_bar());
        show_activity_caption(ActivityMark::paused);
        status_panel_->show_run(paused_status_text(), Tone::paused);
    }
}

// The run is over and its report written (or not): the form unlocks and
// the verdict shows.
void MainWindow::show_run_end(const RunEnd &e)
{
    setup_->show_run_end(e);
    email().set_locked(false);
    activity_->show_bar(finished_bar(e.run.end_time, e.verdict));
    activity_->show_verdict(e.verdict);
    show_activity_caption(ActivityMark::none);
    last_end_ = e.run.end_time;
    last_verdict_ = e.verdict;
    show_report_outcome(e.report);
}

// A report that could not be written is told on the file line, failed,
// and never announced as saved; "Salva report…" writes it elsewhere.
void MainWindow::show_report_outcome(const ReportWrite &written)
{
    const ReportLine line = report_file_line(written);
    status_panel_->show_run(finished_status_text(last_end_, last_verdict_), last_verdict_.tone,
                            line.text, line.tone);
    status_panel_->set_save_report_enabled(unsaved_report().pending());
}

void MainWindow::show_activity_caption(ActivityMark mark)
{
    tabs_->setTabText(ACTIVITY_TAB, activity_caption(mark));
}

// Writes the report the run could not write to a place chosen in the save
// dialog, then sends it as the run's result e-mail would have been when the
// e-mail box is ticked.
void MainWindow::save_report_as()
{
    if (!unsaved_report().pending())
        return;
    const QString path = dialogs_->save_file_dialog(REPORT_SAVE_TITLE,
                                                    unsaved_report().proposed_name(),
                                                    QStringLiteral(".txt"), text_file_filters());
    if (path.isEmpty() || !unsaved_report().pending()) // cancelled, or a run started meanwhile
        return;
    show_report_outcome(controller_->save_report_as(path, email().result_email()));
}

void MainWindow::tab_changed(int index)
{
    unbind_wheel();
    if (index == SETUP_TAB)
        bind_wheel();
}

void MainWindow::bind_wheel()
{
    if (wheel_bound_)
        return;
    qApp->installEventFilter(this);
    wheel_bound_ = true;
}

void MainWindow::unbind_wheel()
{
    if (!wheel_bound_)
        return;
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeEventFilter(this);
    wheel_bound_ = false;
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Wheel || !wheel_bound_)
        return QMainWindow::eventFilter(watched, event);
    // Only wheel events over the main window: a dialog on top keeps its own.
    const auto *widget = qobject_cast<const QWidget *>(watched);
    const auto *window = qobject_cast<const QWindow *>(watched);
    const bool in_main_window = (widget && widget->window() == this)
                                || (window && window == windowHandle());
    if (!in_main_window)
        return QMainWindow::eventFilter(watched, event);
    // Every event stands alone: nothing below a whole step is carried over.
    setup_->scroll_units(wheel_units(static_cast<QWheelEvent *>(event)->angleDelta().y()));
    event->accept();
    return true;
}

EmailSettingsPage &MainWindow::email()
{
    email_->ready();
    return *email_;
}

ActivityPage &MainWindow::activity() const
{
    activity_->ready();
    return *activity_;
}

bool MainWindow::event(QEvent *event)
{
    if (event->type() == QEvent::Paint && !painted_) {
        painted_ = true;
        build_hidden_tabs_for_a_listener();
    }
    return QMainWindow::event(event);
}

void MainWindow::build_hidden_tabs_for_a_listener()
{
    if (!painted_ || !QAccessible::isActive() || (email_->built() && activity_->built()))
        return;
    QTimer::singleShot(0, this, [this] {
        email_->ready();
        activity_->ready();
    });
}

QDateTime MainWindow::now() const
{
    return seams_.now ? seams_.now() : QDateTime::currentDateTime();
}

} // namespace orvalis
