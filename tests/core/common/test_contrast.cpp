// SPDX-License-Identifier: GPL-3.0-or-later

// Contrast as WCAG 2 measures it, and the focus ring's two tones on any
// colour.
#include <QtTest>

#include "core/common/contrast.h"

using namespace orvalis;

class TestContrast : public QObject {
    Q_OBJECT
private slots:
    void contrast_ratio_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<double>("ratio");
        QTest::newRow("black on white") << "#000000"
                                        << "#ffffff" << 21.0;
        QTest::newRow("white on black") << "#FFFFFF"
                                        << "#000000" << 21.0;
        QTest::newRow("the same colour") << "#3498db"
                                         << "#3498db" << 1.0;
        QTest::newRow("mid grey on white") << "#777777"
                                           << "#ffffff" << 4.48;
        // The old ring: white on the page, where nobody sees it.
        QTest::newRow("white on the page") << "#ffffff"
                                           << "#f0f2f5" << 1.12;
        QTest::newRow("not a colour") << "white"
                                      << "#ffffff" << 0.0;
        QTest::newRow("short") << "#fff"
                               << "#ffffff" << 0.0;
        QTest::newRow("not hex") << "#gg0000"
                                 << "#ffffff" << 0.0;
    }
    void contrast_ratio()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(double, ratio);
        QCOMPARE(qRound(orvalis::contrast_ratio(a, b) * 100), qRound(ratio * 100));
    }

    // The two tones reach 3:1 on any colour at all: one of them always
    // stands out, whatever a button's colour becomes.
    void one_tone_stands_out_from_any_colour()
    {
        double least = 21;
        for (int r = 0; r < 256; r += 15)
            for (int g = 0; g < 256; g += 15)
                for (int b = 0; b < 256; b += 15) {
                    const QString c = QStringLiteral("#%1%2%3")
                                          .arg(r, 2, 16, QLatin1Char('0'))
                                          .arg(g, 2, 16, QLatin1Char('0'))
                                          .arg(b, 2, 16, QLatin1Char('0'));
                    least = std::min(least, orvalis::contrast_ratio(focus_ring(c, c).inner, c));
                }
        QVERIFY2(least >= 3.0, qPrintable(QString::number(least)));
    }
};

QTEST_GUILESS_MAIN(TestContrast)
#include "test_contrast.moc"
