// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/settings/saved_sign_in.h"

#include <QFileInfo>

#include <variant>

#include "core/common/atomic_file.h"
#include "core/settings/scramble.h"
#include "core/settings/settings_codec.h"

namespace orvalis {

QString replace_saved_refresh_token(const QString &file, const QString &old_token,
                                    const QString &new_token)
{
    // An empty old token has to stop here: below, a saved token that is missing or unreadable also
    // compares as empty and would match it.
    if (old_token.isEmpty() || old_token == new_token || !QFileInfo::exists(file))
        return {};
    auto read = read_settings_file(file);
    auto *saved = std::get_if<EmailSettings>(&read);
    // Tokens are compared unscrambled, with this machine's key.
    if (!saved || saved->smtp_login != SMTP_LOGIN_OAUTH2
        || unscramble(saved->oauth_refresh_enc).value_or(QString()) != old_token)
        return {};
    // An empty member is how the file says not signed in.
    saved->oauth_refresh_enc = new_token.isEmpty() ? QString() : scramble(new_token);
    if (new_token.isEmpty())
        saved->oauth_account.clear();
    return write_file_atomically(file, write_settings_json(*saved), true);
}

} // namespace orvalis
