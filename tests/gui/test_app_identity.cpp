// SPDX-License-Identifier: GPL-3.0-or-later

// What the program tells the system about itself: its name, version,
// desktop entry and window icon.
#include <QtTest>

#include <QApplication>
#include <QIcon>

#include "gui/app_identity.h"

using namespace orvalis;

class TestAppIdentity : public QObject {
    Q_OBJECT
private slots:
    void names_and_icon()
    {
        set_application_identity();
        QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("orvalis"));
        QCOMPARE(QCoreApplication::applicationVersion(), QStringLiteral(ORVALIS_PROJECT_VERSION));
        QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("io.github.orvalis.Orvalis"));
        // Both rendered sizes, each drawn (an unreadable file would give an
        // empty or blank picture).
        const QIcon icon = QApplication::windowIcon();
        QCOMPARE(icon.availableSizes(), (QList<QSize>{{48, 48}, {256, 256}}));
        for (const QSize &size : icon.availableSizes()) {
            const QImage image = icon.pixmap(size).toImage();
            QCOMPARE(image.size(), size);
            const QPoint middle(size.width() / 2, size.height() / 2);
            QVERIFY2(image.pixelColor(middle).alpha() > 0,
                     qPrintable(QString::number(size.width())));
        }
    }
};

QTEST_MAIN(TestAppIdentity)
#include "test_app_identity.moc"
