// SPDX-License-Identifier: GPL-3.0-or-later

#include "gui/app_identity.h"

#include <QApplication>
#include <QIcon>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <utility>
#include <vector>

// The resource file is compiled into this library: its registration has to
// be called by name, or the linker would leave it out.
static void init_identity_resources() { Q_INIT_RESOURCE(app_identity); }

namespace orvalis {

namespace {

// The icon's rendered sizes, each read from its resource only when a pixmap
// is asked for and not kept: the window system copies what it needs (X11
// and Windows when a window is made, Wayland not at all), so the 256-pixel
// picture need not stay in memory for the program's whole life.
class ResourceIconEngine final : public QIconEngine {
public:
    explicit ResourceIconEngine(std::vector<std::pair<int, QString>> sizes)
        : sizes_(std::move(sizes))
    {
        std::sort(sizes_.begin(), sizes_.end());
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> out;
        for (const auto &[side, path] : sizes_)
            out.append(QSize(side, side));
        return out;
    }

    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        if (sizes_.empty())
            return {};
        const int side = std::min({best(size).first, size.width(), size.height()});
        return {side, side};
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        if (sizes_.empty() || size.isEmpty())
            return {};
        // As PNG only: a reader allowed to guess asks every image plugin
        // first, which loads them all.
        QImageReader reader(best(size).second, "png");
        reader.setAutoDetectImageFormat(false);
        QImage image = reader.read();
        if (image.width() > size.width() || image.height() > size.height())
            image = image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        return QPixmap::fromImage(std::move(image));
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }

    QIconEngine *clone() const override { return new ResourceIconEngine(sizes_); }
    QString key() const override { return QStringLiteral("orvalis-resource"); }
    bool isNull() override { return sizes_.empty(); }

private:
    // The smallest size that covers the request, else the largest there is.
    const std::pair<int, QString> &best(const QSize &size) const
    {
        const int wanted = std::max(size.width(), size.height());
        for (const auto &entry : sizes_)
            if (entry.first >= wanted)
                return entry;
        return sizes_.back();
    }

    std::vector<std::pair<int, QString>> sizes_;
};

} // namespace

void set_application_identity()
{
    init_identity_resources();
    QCoreApplication::setApplicationName(QStringLiteral("orvalis"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ORVALIS_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral(ORVALIS_APP_ID));
    // The rendered sizes of data/icons, so no SVG image plugin is needed.
    std::vector<std::pair<int, QString>> sizes;
    for (int side : {48, 256})
        sizes.emplace_back(side, QStringLiteral(":/icons/orvalis-%1.png").arg(side));
    QApplication::setWindowIcon(QIcon(new ResourceIconEngine(std::move(sizes))));
}

} // namespace orvalis
