// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The e-mail settings page alone with its account, the settings file in a
// temporary directory, a fixed clock and fake dialogs. It starts as the
// program starts it: built, then the settings file loaded.
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <optional>

#include "email_widgets.h"
#include "fake_dialogs.h"
#include "gui/email_settings_page.h"

namespace orvalis {

inline const QDateTime FIXED_NOW(QDate(2025, 3, 5), QTime(14, 7, 9));

struct SettingsPage {
    QTemporaryDir dir;
    std::shared_ptr<FakeDialogs> dialogs = std::make_shared<FakeDialogs>();
    QObject receiver; // where the account's SMTP test's outcome arrives
    std::shared_ptr<UiChannel> ui = UiChannel::create(&receiver);
    QString file_name;
    std::unique_ptr<EmailAccount> account;
    std::unique_ptr<EmailSettingsPage> page;
    std::unique_ptr<EmailWidgets> w;

    // With `file_before_start`, that file is in place when the page starts.
    // The settings file is `name` in the temporary directory.
    // `sign_in` is what the page's OAuth sign-in gets (browser, CAs, limit);
    // its CAs are trusted for the SMTP test too.
    explicit SettingsPage(const std::optional<QByteArray> &file_before_start = std::nullopt,
                          const QString &name = QStringLiteral("orvalis_config.json"),
                          BrowserSignInSeams sign_in = {})
        : file_name(name)
    {
        if (file_before_start)
            write(*file_before_start);
        EmailAccountSeams account_seams;
        account_seams.ui = ui;
        account_seams.config = ConfigChoice{path(), false};
        account_seams.now = [] { return FIXED_NOW; };
        account_seams.smtp_trusted_cas = sign_in.trusted_cas;
        account = std::make_unique<EmailAccount>(account_seams);
        EmailPageSeams seams;
        seams.dialogs = dialogs;
        seams.sign_in = std::move(sign_in);
        page = std::make_unique<EmailSettingsPage>(*account, seams);
        w = std::make_unique<EmailWidgets>(*page);
        page->load_settings();
    }
    ~SettingsPage() { ui->close(); }
    SettingsPage(const SettingsPage &) = delete;
    SettingsPage &operator=(const SettingsPage &) = delete;

    QString path() const { return dir.filePath(file_name); }

    void write(const QByteArray &bytes) const
    {
        QFile f(path());
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
    }
    QByteArray read() const
    {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    EmailSettingsPage *operator->() const { return page.get(); }
};

} // namespace orvalis
