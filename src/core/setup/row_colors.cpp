// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/setup/row_colors.h"

#include "core/common/palette.h"

namespace orvalis {

QString row_background(const QString &status_color)
{
    if (status_color.compare(C_OK, Qt::CaseInsensitive) == 0)
        return ROW_OK;
    if (status_color.compare(C_ERR, Qt::CaseInsensitive) == 0)
        return ROW_DOWN;
    return ROW_BG;
}

} // namespace orvalis
