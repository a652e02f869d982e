// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The setup page alone, with fake dialogs and an idle run controller on a
// settable clock, shown at a given size (980 × 722 is its size in the main
// window's default 980 × 900) and laid out; `table` feeds the controller's
// live table without a run.
#include <QDate>
#include <QDateTime>
#include <QTest>
#include <QTime>

#include <memory>

#include "core/run/run_controller.h"
#include "fake_dialogs.h"
#include "gui/setup_page.h"
#include "settle.h"
#include "setup_parts.h"
#include "table_feed.h"

namespace orvalis::test {

struct Page {
    std::shared_ptr<FakeDialogs> dialogs = std::make_shared<FakeDialogs>();
    // What the run's now() returns; tests move it as they like.
    QDateTime clock{QDate(2025, 3, 5), QTime(14, 7, 9)};
    RunController run{RunSeams{{}, {}, [this] { return clock; }}};
    SetupPage page{dialogs, run};
    SetupPage *app = &page;
    TableFeed table{run};

    explicit Page(QSize size = {980, 722})
    {
        page.resize(size);
        page.show();
        if (!QTest::qWaitForWindowExposed(&page))
            qWarning("page not exposed");
        if (!orvalis::testing::settle(&page))
            qWarning("page not settled");
    }
};

} // namespace orvalis::test
