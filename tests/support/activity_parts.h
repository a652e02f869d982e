// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The activity page's widgets, found by their object names: for tests and
// tools that look at what the page shows.
#include <QLabel>
#include <QPushButton>

#include "gui/activity_page.h"
#include "gui/widgets/compact_log_view.h"

namespace orvalis {

// The page's widget of type W named `name` (one of the activity_page names), or
// null.
template <class W> W *activity_part(const ActivityPage &page, const QString &name)
{
    return page.findChild<W *>(name);
}

// Every widget of the page, each null when missing.
struct ActivityParts {
    QLabel *bar = nullptr;
    QLabel *result = nullptr;
    QLabel *save_note = nullptr;
    QPushButton *save_button = nullptr;
    QPushButton *clear_button = nullptr;
    CompactLogView *log_view = nullptr;
};

inline ActivityParts activity_parts(const ActivityPage &page)
{
    return {activity_part<QLabel>(page, activity_page::BAR),
            activity_part<QLabel>(page, activity_page::RESULT),
            activity_part<QLabel>(page, activity_page::SAVE_NOTE),
            activity_part<QPushButton>(page, activity_page::SAVE_BUTTON),
            activity_part<QPushButton>(page, activity_page::CLEAR_BUTTON),
            activity_part<CompactLogView>(page, activity_page::LOG_VIEW)};
}

} // namespace orvalis
