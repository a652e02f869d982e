// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Scrambling of the stored SMTP password. The key is bound to this machine and
// user account: SHA-256 of host name + home directory + the application salt.
// The password's UTF-8 bytes are XORed with the key (byte i with key[i % 32])
// and written as URL-safe Base64 with "=" padding. This hides the password from
// a casual look at the settings file; it is not encryption against anyone who
// can run code as the same user.
#include <QByteArray>
#include <QString>

#include <optional>

namespace orvalis {

// The salt given to the build (CMake cache variable ORVALIS_APP_SALT).
QString app_salt();
// The machine's network host name; empty when the system reports none.
QString scramble_host_name();
// The user's home directory (the user profile on Windows); "~" when none
// can be determined.
QString scramble_home_dir();

// SHA-256 of the UTF-8 bytes of host + home + salt: 32 bytes.
QByteArray scramble_key(const QString &host, const QString &home, const QString &salt);
// The key of this machine, account and build, computed afresh on each call.
QByteArray scramble_key();

QString scramble(const QString &text, const QByteArray &key);
QString scramble(const QString &text);

// Empty when `text` is not strict URL-safe Base64 with padding (length a
// multiple of 4, alphabet A-Z a-z 0-9 - _, at most two "=" and only at the
// end, spare bits of the last group zero) or the unscrambled bytes are not
// valid UTF-8.
std::optional<QString> unscramble(const QString &text, const QByteArray &key);
std::optional<QString> unscramble(const QString &text);

} // namespace orvalis
