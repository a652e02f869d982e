// SPDX-License-Identifier: GPL-3.0-or-later

// What the program tells the system about itself: its name, version,
// desktop entry and window icon.
#include <QtTest>

#include <QApplication>
#include <QIcon>
#include <QPainter>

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

    // Sizes between and around the rendered ones come from the nearest
    // larger picture, scaled down; beyond the largest, the largest itself.
    void icon_at_other_sizes_data()
    {
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("given");
        QTest::newRow("taskbar small") << 16 << 16;
        QTest::newRow("taskbar") << 32 << 32;
        QTest::newRow("between") << 100 << 100;
        QTest::newRow("beyond the largest") << 512 << 256;
    }
    void icon_at_other_sizes()
    {
        QFETCH(int, asked);
        QFETCH(int, given);
        set_application_identity();
        const QIcon icon = QApplication::windowIcon();
        QCOMPARE(icon.actualSize(QSize(asked, asked)), QSize(given, given));
        const QImage image = icon.pixmap(QSize(asked, asked)).toImage();
        QCOMPARE(image.size(), QSize(given, given));
        QVERIFY(image.pixelColor(given / 2, given / 2).alpha() > 0);
        // Drawn through a painter the same way.
        QImage canvas(asked, asked, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        icon.paint(&painter, canvas.rect());
        painter.end();
        QVERIFY(canvas.pixelColor(asked / 2, asked / 2).alpha() > 0);
    }
};

QTEST_MAIN(TestAppIdentity)
#include "test_app_identity.moc"
