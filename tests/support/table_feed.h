// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A run controller's live table fed without a run: a table built afresh as
// a run's start builds it, with a timeline of its own, and probes put on
// that timeline as a run's results put them, for the views to draw.
#include <QDateTime>
#include <QStringList>

#include <limits>
#include <memory>

#include "core/run/run_controller.h"
#include "core/run/status_table_model.h"
#include "core/run/timeline.h"

namespace orvalis {

struct TableFeed {
    explicit TableFeed(RunController &controller) : run(controller) {}

    RunController &run;
    std::shared_ptr<RunTimeline> timeline;

    StatusTableModel &model() { return run.status_model(); }

    // A table for `addresses` (a repeat gives no second row), on a timeline
    // for a run of `duration_sec` seconds (none given: not drawn to scale)
    // starting at the controller's now.
    void build(const QStringList &addresses,
               double duration_sec = std::numeric_limits<double>::infinity())
    {
        QStringList rows = addresses;
        rows.removeDuplicates();
        timeline = std::make_shared<RunTimeline>(int(rows.size()), duration_sec, run.now());
        model().reset(rows, timeline);
    }

    // A probe of `address`, sent at `sent_at` seconds of active time, on its
    // row's strip; nothing for an address not in the table.
    void add_to_timeline(const QString &address, double sent_at, bool ok)
    {
        const int row = model().row_of(address);
        if (!timeline || row < 0 || row >= timeline->rows())
            return;
        model().show_timeline_change(row, timeline->add_probe(row, sent_at, ok));
    }

    // The run's active time reached `active_sec`, as the controller's tick
    // tells it.
    void set_now(double active_sec)
    {
        if (timeline)
            model().show_timeline_now(timeline->set_now(active_sec));
    }
};

} // namespace orvalis
