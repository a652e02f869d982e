// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The live status table's data: one row per address of the run, in the
// order they were entered, with the texts each cell shows and the tone of
// each (core/common/tone.h) in the roles below, so that the widgets that
// draw the table choose their own colours.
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
    // The row of the probe's address after the probe (probe_row()).
    void show_probe(const ProbeResult &r);
    // The final row of `address` at the run's end (final_row()).
    void show_final(const QString &address_text, const AddressStats &stats, const TimePoint &end);
    void set_row(const QString &address_text, const StatusRowLook &look);
    // The timeline of `row` took a probe: its summary is read again.
    void refresh_timeline(int row);
    void refresh_timelines();

    // The row of `address`, -1 when it is not in the table.
    int row_of(const QString &address_text) const;
    QString address_at(int row) const;
    const StatusRowLook &look(int row) const;
    const RunTimeline *run_timeline() const { return timeline_.get(); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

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

    std::vector<Row> rows_;
    QHash<QString, int> index_;
    std::shared_ptr<const RunTimeline> timeline_;
};

} // namespace orvalis
