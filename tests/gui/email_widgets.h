// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The e-mail settings page's widgets, found by their object names.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "gui/email_settings_page.h"
#include "named_widget.h"

namespace orvalis {

struct EmailWidgets {
    template <class W> static W *find(const QWidget &page, const QString &name)
    {
        return named_widget<W>(page, name);
    }

    explicit EmailWidgets(const QWidget &page)
        : enabled(find<QCheckBox>(page, email_page::ENABLED)),
          server(find<QLineEdit>(page, email_page::SERVER)),
          port(find<QLineEdit>(page, email_page::PORT)),
          starttls(find<QRadioButton>(page, email_page::STARTTLS)),
          ssl(find<QRadioButton>(page, email_page::SSL_TLS)),
          user(find<QLineEdit>(page, email_page::SENDER)),
          pass(find<QLineEdit>(page, email_page::PASSWORD)),
          to(find<QLineEdit>(page, email_page::RECIPIENT)),
          test_status(find<QLabel>(page, email_page::TEST_STATUS)),
          test(find<QPushButton>(page, email_page::TEST_BUTTON)),
          save(find<QPushButton>(page, email_page::SAVE_BUTTON)),
          load(find<QPushButton>(page, email_page::LOAD_BUTTON)),
          remove(find<QPushButton>(page, email_page::DELETE_BUTTON)),
          file_status(find<QLabel>(page, email_page::FILE_STATUS)),
          login_password(find<QRadioButton>(page, email_page::LOGIN_PASSWORD)),
          login_oauth(find<QRadioButton>(page, email_page::LOGIN_OAUTH)),
          provider(find<QComboBox>(page, email_page::OAUTH_PROVIDER)),
          client_id(find<QLineEdit>(page, email_page::OAUTH_CLIENT_ID)),
          tenant(find<QLineEdit>(page, email_page::OAUTH_TENANT)),
          secret(find<QLineEdit>(page, email_page::OAUTH_SECRET)),
          auth_url(find<QLineEdit>(page, email_page::OAUTH_AUTH_URL)),
          token_url(find<QLineEdit>(page, email_page::OAUTH_TOKEN_URL)),
          scope(find<QLineEdit>(page, email_page::OAUTH_SCOPE)),
          sign_in(find<QPushButton>(page, email_page::SIGN_IN_BUTTON)),
          sign_in_status(find<QLabel>(page, email_page::SIGN_IN_STATUS))
    {
    }

    // What the box "Invia email automaticamente…" enables, and a run locks.
    QList<QWidget *> inputs() const
    {
        return {starttls, ssl,    server,         port,        user,     pass,
                to,       test,   login_password, login_oauth, provider, client_id,
                tenant,   secret, auth_url,       token_url,   scope,    sign_in};
    }
    // What stays usable whatever the box says.
    QList<QWidget *> always_enabled() const { return {enabled, save, load, remove}; }

    QCheckBox *enabled;
    QLineEdit *server;
    QLineEdit *port;
    QRadioButton *starttls;
    QRadioButton *ssl;
    QLineEdit *user;
    QLineEdit *pass;
    QLineEdit *to;
    QLabel *test_status;
    QPushButton *test;
    QPushButton *save;
    QPushButton *load;
    QPushButton *remove;
    QLabel *file_status;
    QRadioButton *login_password;
    QRadioButton *login_oauth;
    QComboBox *provider;
    QLineEdit *client_id;
    QLineEdit *tenant;
    QLineEdit *secret;
    QLineEdit *auth_url;
    QLineEdit *token_url;
    QLineEdit *scope;
    QPushButton *sign_in;
    QLabel *sign_in_status;
};

} // namespace orvalis
