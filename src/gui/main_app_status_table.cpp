// SPDX-License-Identifier: GPL-3.0-or-later

// The live status table in the first tab's preview group: a table view over
// the rows' model, built once per run and then only recoloured and
// re-texted by the probe results. The members below only pass the run's
// events on to the model, the timeline and the view.
#include "gui/main_app.h"

#include <QGroupBox>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include "core/monitor/status_table_model.h"
#include "core/monitor/timeline.h"
#include "gui/widgets/status_table_view.h"

namespace orvalis {

void MainApp::_build_cards(const QStringList &ips, double duration_sec)
{
    if (!status_view) {
        // The placeholder goes; the table stays for every later run.
        qDeleteAll(cards_outer->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly));
        auto *lay = static_cast<QVBoxLayout *>(cards_outer->layout());
        while (QLayoutItem *item = lay->takeAt(0))
            delete item;
        status_model = new StatusTableModel(this);
        status_view = new StatusTableView(status_model, cards_outer);
        lay->addWidget(status_view);
        status_view
            ->show(); // now, not on the next turn of the event loop: _sync_scroll measures it
    }
    // Every row draws its own row of one timeline, so moments line up.
    QStringList rows = ips;
    rows.removeDuplicates();
    run_timeline = std::make_shared<RunTimeline>(int(rows.size()), duration_sec,
                                                 session().start_time.value_or(now()));
    status_model->reset(rows, run_timeline);
    _sync_scroll();
}

void MainApp::_update_card(const QString &ip, const StatusRowLook &look)
{
    if (status_model)
        status_model->set_row(ip, look);
}

void MainApp::_show_probe(const ProbeResult &r)
{
    _update_card(r.address, probe_row(r));
    _update_timeline(r.address, r.sent_at, r.up);
}

void MainApp::_show_final(const QString &ip, const IpStats &stats, const TimePoint &end)
{
    _update_card(ip, final_row(stats, end));
}

void MainApp::_update_timeline(const QString &ip, double sent_at, bool ok)
{
    if (!status_model || !run_timeline)
        return;
    const int row = status_model->row_of(ip);
    if (row < 0 || row >= run_timeline->rows())
        return;
    status_view->show_timeline_change(row, run_timeline->add_probe(row, sent_at, ok));
    status_model->refresh_timeline(row);
}

void MainApp::_tick_timeline()
{
    if (!status_view || !run_timeline || !run_timeline->running() || !session().testing.load())
        return;
    const TimelineChange change = run_timeline->set_now(active_seconds(session(), now()));
    if (change.all)
        status_view->show_timeline_change(-1, change);
    else
        status_view->show_timeline_now();
}

void MainApp::_finish_timeline(const TimePoint &end)
{
    if (_timeline_timer)
        _timeline_timer->stop();
    if (!run_timeline)
        return;
    run_timeline->finish(active_seconds(session(), end));
    if (!status_view)
        return;
    status_view->show_timeline_change(-1, TimelineChange{0, RunTimeline::BUCKETS - 1, true});
    status_model->refresh_timelines();
}

} // namespace orvalis
