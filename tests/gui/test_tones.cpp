// SPDX-License-Identifier: GPL-3.0-or-later

// The palette's colours of the core's tones and of the log's tags.
#include <QtTest>

#include "gui/palette.h"
#include "gui/tones.h"

using namespace orvalis;

// Pins the mapping from tones and log tags to palette constants, so a changed colour choice fails
// here even when the palette itself is untouched.
class TestTones : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // One row per tone: its text colour, its table row's background and its bar's background.
    // QTest pairs it with tones() by name.
    void tones_data()
    {
        QTest::addColumn<Tone>("tone");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("bar");
        QTest::newRow("plain") << Tone::plain << LIGHT_TEXT << ROW_BG << HDR_BG;
        QTest::newRow("muted") << Tone::muted << C_MUTED << ROW_BG << HDR_BG;
        QTest::newRow("waiting") << Tone::waiting << C_WARN << ROW_BG << HDR_BG;
        // Running differs from waiting only in its bar, which is the same red as a failure's; the
        // row keeps the plain background.
        QTest::newRow("running") << Tone::running << C_WARN << ROW_BG << BTN_RED_ACTIVE;
        QTest::newRow("paused") << Tone::paused << C_WARN << ROW_BG << BTN_ORANGE;
        // Only ok and failed tint the table row.
        QTest::newRow("ok") << Tone::ok << C_OK << ROW_OK << BTN_GREEN;
        QTest::newRow("failed") << Tone::failed << C_ERR << ROW_DOWN << BTN_RED_ACTIVE;
    }
    void tones()
    {
        QFETCH(Tone, tone);
        QFETCH(QString, text);
        QFETCH(QString, row);
        QFETCH(QString, bar);
        QCOMPARE(tone_color(tone), text);
        QCOMPARE(row_background(tone), row);
        QCOMPARE(bar_background(tone), bar);
    }

    void buttons_by_tone()
    {
        QCOMPARE(button_colors(Tone::ok).background, BTN_GREEN);
        QCOMPARE(button_colors(Tone::ok).active, BTN_GREEN_ACTIVE);
        QCOMPARE(button_colors(Tone::paused).background, BTN_ORANGE);
        QCOMPARE(button_colors(Tone::paused).active, BTN_ORANGE_ACTIVE);
        // A failed button at rest takes the error text colour; the darker constant of the failed
        // bar is its active state.
        QCOMPARE(button_colors(Tone::failed).background, C_ERR);
        QCOMPARE(button_colors(Tone::failed).active, BTN_RED_ACTIVE);
    }

    void log_tags()
    {
        QCOMPARE(tag_style(LogTag::ok).color, C_OK);
        QCOMPARE(tag_style(LogTag::error).color, C_ERR);
        QCOMPARE(tag_style(LogTag::info).color, C_INFO);
        QCOMPARE(tag_style(LogTag::warning).color, C_WARN);
        QCOMPARE(tag_style(LogTag::header).color, C_HEAD);
        // Bold sets the header apart from the other four tags.
        QVERIFY(tag_style(LogTag::header).bold);
        QVERIFY(!tag_style(LogTag::ok).bold && !tag_style(LogTag::error).bold
                && !tag_style(LogTag::info).bold && !tag_style(LogTag::warning).bold);
    }
};

// The .moc include must follow, since the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestTones)
#include "test_tones.moc"
