// SPDX-License-Identifier: GPL-3.0-or-later

// Where the main window opens on screens large and small, at 100 % and at
// 150 %, always inside the work area with its frame.
#include <QtTest>

#include "core/common/window_fit.h"

using namespace orvalis;

namespace {

// Windows 10's frame at 100 % and at 150 %, in logical pixels: title bar
// above, the resizing borders left, right and below.
const QMargins WINDOWS_FRAME(8, 31, 8, 8);

} // namespace

class TestWindowFit : public QObject {
    Q_OBJECT
private slots:
    void the_window_opens_inside_the_work_area_data()
    {
        QTest::addColumn<QRect>("work_area");
        QTest::addColumn<QMargins>("frame");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QSize>("minimum");
        // 1920x1080 at 100 %, taskbar 40 high below: room for the start size.
        QTest::newRow("1920x1080 at 100 %") << QRect(0, 0, 1920, 1040) << WINDOWS_FRAME
                                            << QRect(470, 81, 980, 900) << QSize(820, 660);
        // A 1366x768 laptop at 100 %: as high as the work area holds.
        QTest::newRow("1366x768 at 100 %") << QRect(0, 0, 1366, 728) << WINDOWS_FRAME
                                           << QRect(193, 31, 980, 689) << QSize(820, 660);
        // 1920x1080 at 150 % is 1280x720 logical, the taskbar 48 of them: not
        // even the minimum height fits with the title bar, so the minimum
        // gives way.
        QTest::newRow("1920x1080 at 150 %") << QRect(0, 0, 1280, 672) << WINDOWS_FRAME
                                            << QRect(150, 31, 980, 633) << QSize(820, 633);
        QTest::newRow("1280x1024 at 100 %") << QRect(0, 0, 1280, 984) << WINDOWS_FRAME
                                            << QRect(150, 53, 980, 900) << QSize(820, 660);
        QTest::newRow("1024x768 at 100 %") << QRect(0, 0, 1024, 728) << WINDOWS_FRAME
                                           << QRect(22, 31, 980, 689) << QSize(820, 660);
        QTest::newRow("800x600, narrower than the minimum")
            << QRect(0, 0, 800, 560) << WINDOWS_FRAME << QRect(8, 31, 784, 521) << QSize(784, 521);
        // The taskbar above, a second screen to the right: the work area's
        // own corner counts.
        QTest::newRow("taskbar at the top") << QRect(0, 40, 1366, 728) << WINDOWS_FRAME
                                            << QRect(193, 71, 980, 689) << QSize(820, 660);
        QTest::newRow("second screen") << QRect(1920, 0, 1366, 728) << WINDOWS_FRAME
                                       << QRect(2113, 31, 980, 689) << QSize(820, 660);
        // Before the window manager adds its frame (X11) nothing is known
        // of it.
        QTest::newRow("no frame yet")
            << QRect(0, 0, 1366, 768) << QMargins() << QRect(193, 0, 980, 768) << QSize(820, 660);
        QTest::newRow("exactly the start size with its frame")
            << QRect(0, 0, 996, 939) << WINDOWS_FRAME << QRect(8, 31, 980, 900) << QSize(820, 660);
    }
    void the_window_opens_inside_the_work_area()
    {
        QFETCH(QRect, work_area);
        QFETCH(QMargins, frame);
        QFETCH(QRect, geometry);
        QFETCH(QSize, minimum);
        const WindowFit fit = fit_window(work_area, frame);
        QCOMPARE(fit.geometry, geometry);
        QCOMPARE(fit.minimum, minimum);
        QVERIFY(work_area.contains(fit.geometry.marginsAdded(frame)));
        QVERIFY(fit.geometry.width() >= fit.minimum.width());
        QVERIFY(fit.geometry.height() >= fit.minimum.height());
        QVERIFY(fit.geometry.width() <= WINDOW_START_SIZE.width());
        QVERIFY(fit.geometry.height() <= WINDOW_START_SIZE.height());
    }
};

QTEST_GUILESS_MAIN(TestWindowFit)
#include "test_window_fit.moc"
