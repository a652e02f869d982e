// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The live status table's data: one row per address of the run, in the
// order they were entered, with the texts each cell shows and the tone of
// each (core/common/tone.h) in the roles below, so that the widgets that
// draw the table choose their own colours. The last column draws the run's
// timeline: the model passes on what changed in it, for the strips to be
// drawn again.
// Rows change only through a probe's result or the run's end, and a row
// tells its views once per change, never when a result repeats what it shows.
#include <QAbstractTableModel>
#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

#include "core/common/tone.h"
#include "core/run/run_looks.h"
#include "core/run/timeline.h"

namespace orvalis {

class StatusTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { address, status, total, failed, last, remaining, timeline, column_count };
    enum Role {
        // The tone of the cell's text (a Tone); none for the timeline.
        ToneRole = Qt::UserRole + 1,
        // The tone of the row's status (a Tone), which its background
        // follows.
        RowToneRole,
        // True where the text is drawn in bold: the status (and the
        // captions).
        BoldRole,
    };

    explicit StatusTableModel(QObject *parent = nullptr);

    // The caption above `column`: "IP", "Stato", … "Andamento".
    static QString caption(int column);

    // One row per address, each waiting for its first probe; `run_timeline`
    // (none: no timeline yet) is the run's timeline the last column draws.
    void reset(const QStringList &addresses,
               std::shared_ptr<const RunTimeline> run_timeline = nullptr);
    // The row of `address_text` shows `look` (probe_row() after a probe,
    // final_row() at the run's end); an address not in the table changes
    // nothing.
    void set_row(const QString &address_text, const StatusRowLook &look);

    // The timeline took a probe of `row`: the buckets `change` names are
    // drawn again (every strip's for `change.all`), and the row's summary is
    // read again.
    void show_timeline_change(int row, const TimelineChange &change);
    // The timeline's now moved on: its marker, or every strip when the axis
    // changed its scale (`change.all`).
    void show_timeline_now(const TimelineChange &change);
    // The timeline ended: every strip drawn again, every summary read again.
    void show_timeline_end();

    // The row of `address_text`, -1 when it is not in the table.
    int row_of(const QString &address_text) const;
    const RunTimeline *run_timeline() const { return timeline_.get(); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

Q_SIGNALS:
    // Strips to draw again: the buckets `change` names of `row`'s strip, or
    // every strip (row -1) when `change.all`.
    void strips_changed(int row, const orvalis::TimelineChange &change);
    // The timeline's now moved on: its marker may stand elsewhere.
    void now_moved();

private:
    struct Row {
        QString address;
        StatusRowLook look;
        QString gist; // timeline_description() of the row
        TimelineOutages described{-1, 0, 0}; // the outages the gist was made from
    };
    QString text(const Row &r, int column) const;
    // The tone of the text of `column`; none for the timeline.
    std::optional<Tone> text_tone(const Row &r, int column) const;
    // The summary of `row` read again, when its outages changed.
    void refresh_timeline(int row);

    std::vector<Row> rows_;
    QHash<QString, int> index_;
    std::shared_ptr<const RunTimeline> timeline_;
};

} // namespace orvalis
