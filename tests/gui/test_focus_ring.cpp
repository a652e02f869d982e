// SPDX-License-Identifier: GPL-3.0-or-later

// The focus ring of every button on every background the window puts one
// on.
#include <QtTest>

#include "core/common/contrast.h"
#include "gui/palette.h"

using namespace orvalis;

class TestFocusRing : public QObject {
    Q_OBJECT
private slots:
    // Every button the window has, on the background behind it: the outer
    // tone stands out from that background, the inner one from the
    // button's colours (and the ones it takes under the pointer), 3:1 at
    // least.
    void the_focus_ring_stands_out_from_page_and_button_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QStringList>("button");
        const QString toolbar = QStringLiteral("#e8ecef");
        const QString purple = QStringLiteral("#8e44ad");
        QTest::newRow("Avvia Test") << BG << QStringList{BTN_GREEN, BTN_GREEN_ACTIVE};
        QTest::newRow("Pausa") << BG << QStringList{BTN_ORANGE, BTN_ORANGE_ACTIVE};
        QTest::newRow("Termina Test") << BG << QStringList{C_ERR, BTN_RED_ACTIVE};
        QTest::newRow("Aggiorna campi") << BG << QStringList{C_INFO};
        QTest::newRow("Testa connessione SMTP") << BG << QStringList{purple};
        QTest::newRow("Elimina configurazione") << BG << QStringList{NOTE_GREY};
        QTest::newRow("Salva attività") << toolbar << QStringList{HDR_BG};
        QTest::newRow("Pulisci log") << toolbar << QStringList{NOTE_GREY};
        QTest::newRow("Salva report") << PANEL_BG << QStringList{C_INFO};
    }
    void the_focus_ring_stands_out_from_page_and_button()
    {
        QFETCH(QString, page);
        QFETCH(QStringList, button);
        const FocusRing ring = focus_ring(page, button.first());
        QList<std::pair<QString, QString>> pairs{{ring.outer, page}};
        for (const QString &fill : button)
            pairs.append({ring.inner, fill});
        for (const auto &[tone, behind] : pairs) {
            const double ratio = orvalis::contrast_ratio(tone, behind);
            QVERIFY2(ratio >= 3.0,
                     qPrintable(QStringLiteral("%1 on %2: %3").arg(tone, behind).arg(ratio)));
        }
        // Where the two tones differ, they stand out from each other too.
        if (ring.inner != ring.outer)
            QVERIFY(orvalis::contrast_ratio(ring.inner, ring.outer) >= 3.0);
    }
};

QTEST_MAIN(TestFocusRing)
#include "test_focus_ring.moc"
