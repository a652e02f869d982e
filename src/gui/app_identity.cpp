// SPDX-License-Identifier: GPL-3.0-or-later

#include "gui/app_identity.h"

#include <QApplication>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>

// The resource file is compiled into this library: its registration has to
// be called by name, or the linker would leave it out.
static void init_identity_resources() { Q_INIT_RESOURCE(app_identity); }

namespace orvalis {

void set_application_identity()
{
    init_identity_resources();
    QCoreApplication::setApplicationName(QStringLiteral("orvalis"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ORVALIS_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral(ORVALIS_APP_ID));
    // The rendered sizes of data/icons, so no SVG image plugin is needed.
    // Read as PNG only: a reader allowed to guess asks every image plugin
    // first, which loads them all.
    QIcon icon;
    for (int size : {48, 256}) {
        QImageReader reader(QStringLiteral(":/icons/orvalis-%1.png").arg(size), "png");
        reader.setAutoDetectImageFormat(false);
        icon.addPixmap(QPixmap::fromImage(reader.read()));
    }
    QApplication::setWindowIcon(icon);
}

} // namespace orvalis
