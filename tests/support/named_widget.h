// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A page's widget found by its object name; a missing one ends the test
// with the page and the name, never with a null pointer later on.
#include <QString>
#include <QWidget>
#include <QtGlobal>

namespace orvalis {

template <class W> W *named_widget(const QWidget &page, const QString &name)
{
    W *w = page.findChild<W *>(name);
    if (!w)
        qFatal("%s has no widget named %s", page.metaObject()->className(), qPrintable(name));
    return w;
}

} // namespace orvalis
