// SPDX-License-Identifier: GPL-3.0-or-later

// Qt's own texts in the window read Italian once the program has started as
// main() starts it: dialog buttons, message boxes, the save dialog and the
// entries' context menus.
#include <QtTest>

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

#include <memory>

#include "core/common/qt_translation.h"

using namespace orvalis;

// Builds Qt widgets without showing them and compares the texts Qt itself supplies. initTestCase()
// installs the translation on the application that QTEST_MAIN makes; Qt Test runs it before the
// other slots, and it has to come first because a widget takes its standard texts when it is
// built.
class TestQtTexts : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // What main() does right after making the application.
        QVERIFY(!install_qt_italian(*QCoreApplication::instance()).isEmpty());
    }

    void buttons_read_italian()
    {
        QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel
                             | QDialogButtonBox::Save);
        QCOMPARE(box.button(QDialogButtonBox::Cancel)->text(), QString("Annulla"));
        QCOMPARE(box.button(QDialogButtonBox::Save)->text(), QString("Salva"));
        QMessageBox question(QMessageBox::Question, "Conferma", "Eliminare?",
                             QMessageBox::Yes | QMessageBox::No);
        // The '&' that marks the access key is taken out first, so the check does not depend on
        // which letter the translation picks.
        QCOMPARE(question.button(QMessageBox::Yes)->text().remove('&'), QString("S\u00ec"));
        QCOMPARE(question.button(QMessageBox::No)->text().remove('&'), QString("No"));
    }

    void save_dialog_reads_italian()
    {
        QFileDialog dlg(nullptr, "Salva report");
        // A native dialog would have no Qt labels or buttons for findChildren() to find, so Qt's
        // own dialog is asked for.
        dlg.setOption(QFileDialog::DontUseNativeDialog);
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        QStringList labels;
        for (const QLabel *l : dlg.findChildren<QLabel *>())
            labels << l->text();
        QVERIFY2(labels.contains("Cerca in:"), qPrintable(labels.join(" | ")));
        QVERIFY2(!labels.contains("Look in:"), qPrintable(labels.join(" | ")));
        QStringList buttons;
        for (const QPushButton *b : dlg.findChildren<QPushButton *>())
            buttons << b->text().remove('&');
        QVERIFY2(buttons.contains("Annulla"), qPrintable(buttons.join(" | ")));
    }

    void entry_context_menu_reads_italian()
    {
        QLineEdit e("8.8.8.8");
        // The caller owns the menu createStandardContextMenu() returns, so the unique_ptr deletes
        // it. It is declared after the entry and so goes before it.
        std::unique_ptr<QMenu> menu(e.createStandardContextMenu());
        QStringList items;
        // An action's text may carry its shortcut after a tab: "&Incolla\tCtrl+V" becomes
        // "Incolla". Separators have no text to compare.
        for (const QAction *a : menu->actions())
            if (!a->isSeparator())
                items << a->text().remove('&').section('\t', 0, 0);
        QVERIFY2(items.contains("Incolla"), qPrintable(items.join(" | ")));
        QVERIFY2(!items.contains("Paste"), qPrintable(items.join(" | ")));
    }
};

QTEST_MAIN(TestQtTexts)
#include "test_qt_texts.moc"
