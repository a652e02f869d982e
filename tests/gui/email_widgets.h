// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The e-mail settings page's widgets, found by their object names.
#include <QCheckBox>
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
          file_status(find<QLabel>(page, email_page::FILE_STATUS))
    {
    }

    // What the box "Invia email automaticamente…" enables, and a run locks.
    QList<QWidget *> inputs() const { return {starttls, ssl, server, port, user, pass, to, test}; }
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
};

} // namespace orvalis
