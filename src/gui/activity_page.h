// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The activity tab: a status bar for the run, the run's verdict, the
// toolbar that saves or clears the log, and the log itself.
#include <QDateTime>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

#include "core/common/dialogs.h"
#include "core/log/log_tag.h"
#include "core/run/run_looks.h"
#include "gui/widgets/activity_log.h"
#include "gui/widgets/ui_kit.h"

class QLabel;
class QPushButton;

namespace orvalis {

// Object names of the page's widgets, for whoever has to find one.
namespace activity_page {
inline const QString BAR = QStringLiteral("activity_bar");
inline const QString RESULT = QStringLiteral("activity_result");
inline const QString SAVE_NOTE = QStringLiteral("activity_save_note");
inline const QString SAVE_BUTTON = QStringLiteral("activity_save_button");
inline const QString CLEAR_BUTTON = QStringLiteral("activity_clear_button");
inline const QString LOG_VIEW = QStringLiteral("activity_log_view");
} // namespace activity_page

class ActivityPage : public QWidget {
    Q_OBJECT
public:
    // `dialogs` (which must outlive the page) asks where to save the log.
    // `now` is the UI clock; left empty, the real one. The log exists from
    // the start; with PageStart::when_needed the rest of the page is built
    // by ready(), which everything below but log() calls first.
    ActivityPage(Dialogs &dialogs, std::function<QDateTime()> now, QWidget *parent = nullptr,
                 PageStart start = PageStart::now);
    ~ActivityPage() override;

    // Builds the page, the first time only.
    void ready();
    bool built() const { return built_; }
    void setVisible(bool visible) override; // a page about to show is ready

    // Appends "[hh:mm:ss] message" in the tag's look, at the end of the log.
    void append(const QString &message, LogTag tag = LogTag::info);
    // Empties the log and nothing else (a run starting).
    void clear_log();
    // Text and colours of the status bar.
    void show_bar(const BarLook &look);
    // The run's verdict under the bar, in its colour; clear_verdict() leaves
    // its place empty (it keeps its height).
    void show_verdict(const Verdict &verdict);
    void clear_verdict();

    const ActivityLog &log() const { return *log_; }

public Q_SLOTS:
    // The toolbar's buttons: the log as a text file where the user chooses,
    // and the log emptied; the toolbar's note says how it went.
    void save_log();
    void clear_log_asked();

private:
    void build();
    void show_note(const QString &text, const QString &color);
    QDateTime now() const;

    Dialogs &dialogs_;
    std::function<QDateTime()> now_;
    bool built_ = false;
    QLabel *status_bar_ = nullptr;
    QLabel *result_ = nullptr;
    QPushButton *save_button_ = nullptr;
    QPushButton *clear_button_ = nullptr;
    QLabel *save_note_ = nullptr;
    std::unique_ptr<ActivityLog> log_;
};

} // namespace orvalis
