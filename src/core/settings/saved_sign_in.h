// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The OAuth sign-in kept in the settings file, changed without a save: the
// provider may hand out a new refresh token with an access token (the old
// one then stops working), or refuse the one kept (expired, revoked), after
// which the file must not read as signed in at the next start.
#include <QString>

namespace orvalis {

// When the settings file `file` holds an OAuth login whose refresh token is
// `old_token`, writes it again with `new_token` in its place, every other
// member as it was; an empty `new_token` forgets the sign-in (the token and
// the account it named). A file that holds anything else (no file, a
// password login, another sign-in, one that does not read) is left alone.
// Returns why the file could not be written; empty otherwise.
QString replace_saved_refresh_token(const QString &file, const QString &old_token,
                                    const QString &new_token);

} // namespace orvalis
