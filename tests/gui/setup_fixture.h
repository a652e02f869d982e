// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The app fixture, shown at a given size, with its first tab's page laid out.
#include <QTest>

#include "app_fixture.h"
#include "gui/test_setup_page.h"

namespace orvalis::test {

struct Window : AppFixture {
    explicit Window(QSize size = {980, 900})
    {
        window.resize(size);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            qWarning("window not exposed");
        app->test_setup().sync_scroll();
    }
};

} // namespace orvalis::test
