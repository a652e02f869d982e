// SPDX-License-Identifier: GPL-3.0-or-later

// The status panel on its own: its captions and starting values, its fonts,
// what each state shows and the "Salva report…" button.
#include <QtTest>

#include <QLabel>
#include <QPushButton>

#include "core/common/palette.h"
#include "gui/status_panel.h"
#include "gui/widgets/ui_kit.h"

using namespace orvalis;

namespace {

const QString EM_DASH = QStringLiteral("\u2014");

QLabel *label_with_text(QWidget *root, const QString &text)
{
    for (QLabel *l : root->findChildren<QLabel *>())
        if (l->text() == text)
            return l;
    return nullptr;
}

} // namespace

class TestStatusPanel : public QObject {
    Q_OBJECT

    StatusPanel *panel_ = nullptr;

    QLabel *part(const char *name) const
    {
        return panel_->findChild<QLabel *>(QLatin1String(name));
    }
    QPushButton *save_report() const
    {
        return panel_->findChild<QPushButton *>(QStringLiteral("save_report"));
    }

private Q_SLOTS:
    void init() { panel_ = new StatusPanel; }
    void cleanup()
    {
        delete panel_;
        panel_ = nullptr;
    }

    void starts_idle()
    {
        for (const char *caption :
             {"STATO TEST :", "FILE LOG    :", "STATO EMAIL :", "DESTINATARIO:"})
            QVERIFY2(label_with_text(panel_, QString::fromLatin1(caption)), caption);
        QCOMPARE(part("test_status")->text(), QStringLiteral("In attesa di avvio"));
        QCOMPARE(part("report_file")->text(), EM_DASH);
        QCOMPARE(part("email_status")->text(), EM_DASH);
        QCOMPARE(part("recipient")->text(), EM_DASH);
        for (QLabel *l : {part("test_dot"), part("email_dot")}) {
            QCOMPARE(l->text(), QStringLiteral("\u25cf"));
            QCOMPARE(text_color(l), C_MUTED);
        }
        for (QLabel *l :
             {part("test_status"), part("report_file"), part("email_status"), part("recipient")}) {
            QCOMPARE(text_color(l), C_MUTED);
            QCOMPARE(background_color(l), PANEL_BG);
        }
        QCOMPARE(background_color(panel_), PANEL_BG);
        QVERIFY(!save_report()->isEnabled());
    }

    void fonts_and_caption_widths()
    {
        auto check = [](QWidget *w, const char *family, int points, bool bold) {
            QVERIFY2(w, family);
            QCOMPARE(w->font().families(),
                     QByteArray(family) == "Courier" ? mono_families() : sans_families());
            QCOMPARE(w->font().pointSize(), points);
            QCOMPARE(w->font().bold(), bold);
        };
        check(part("test_dot"), "Helvetica", 12, false);
        check(part("email_dot"), "Helvetica", 12, false);
        check(part("test_status"), "Helvetica", 10, false);
        check(part("email_status"), "Helvetica", 10, false);
        check(part("report_file"), "Helvetica", 9, false);
        check(part("recipient"), "Helvetica", 9, false);
        const QList<QPair<QString, int>> captions = {{QStringLiteral("STATO TEST :"), 14},
                                                     {QStringLiteral("FILE LOG    :"), 14},
                                                     {QStringLiteral("STATO EMAIL :"), 15},
                                                     {QStringLiteral("DESTINATARIO:"), 15}};
        for (const auto &[text, chars] : captions) {
            QLabel *cap = label_with_text(panel_, text);
            check(cap, "Courier", 8, true);
            QCOMPARE(cap->minimumWidth(), char_width(cap->font(), chars));
            QCOMPARE(cap->maximumWidth(), char_width(cap->font(), chars));
        }
    }

    void test_status_always_rewrites_the_report_path()
    {
        panel_->show_test(QStringLiteral("Test completato"), C_OK,
                          QStringLiteral("/tmp/report.txt"));
        QCOMPARE(part("test_status")->text(), QStringLiteral("Test completato"));
        QCOMPARE(text_color(part("test_status")), C_OK);
        QCOMPARE(text_color(part("test_dot")), C_OK);
        QCOMPARE(part("report_file")->text(), QStringLiteral("/tmp/report.txt"));
        QCOMPARE(text_color(part("report_file")), C_MUTED);

        panel_->show_test(QStringLiteral("Test in corso"), C_WARN);
        QCOMPARE(part("test_status")->text(), QStringLiteral("Test in corso"));
        QCOMPARE(text_color(part("test_status")), C_WARN);
        QCOMPARE(text_color(part("test_dot")), C_WARN);
        QCOMPARE(part("report_file")->text(), EM_DASH);
        QCOMPARE(text_color(part("report_file")), C_MUTED);

        // A report that could not be written is told in its own colour.
        panel_->show_test(QStringLiteral("Test completato"), C_ERR,
                          QStringLiteral("\u2716  Report non salvato: disco pieno"), C_ERR);
        QCOMPARE(text_color(part("report_file")), C_ERR);
    }

    void email_status_keeps_the_recipient_when_none_is_given()
    {
        panel_->show_email(QStringLiteral("Email inviata"), C_OK,
                           QStringLiteral("noc@example.com"));
        QCOMPARE(part("email_status")->text(), QStringLiteral("Email inviata"));
        QCOMPARE(text_color(part("email_status")), C_OK);
        QCOMPARE(text_color(part("email_dot")), C_OK);
        QCOMPARE(part("recipient")->text(), QStringLiteral("noc@example.com"));
        QCOMPARE(text_color(part("recipient")), C_MUTED);

        panel_->show_email(QStringLiteral("In attesa"), C_MUTED);
        QCOMPARE(part("email_status")->text(), QStringLiteral("In attesa"));
        QCOMPARE(text_color(part("email_dot")), C_MUTED);
        QCOMPARE(part("recipient")->text(), QStringLiteral("noc@example.com"));
    }

    // The button asks; whoever listens decides. From the keyboard too.
    void save_report_asks_when_enabled()
    {
        QSignalSpy asked(panel_, &StatusPanel::save_report_requested);
        panel_->set_save_report_enabled(true);
        save_report()->click();
        QCOMPARE(asked.size(), 1);
        save_report()->setFocus();
        QTest::keyClick(save_report(), Qt::Key_Space);
        QCOMPARE(asked.size(), 2);
        panel_->set_save_report_enabled(false);
        save_report()->click();
        QCOMPARE(asked.size(), 2);
        QCOMPARE(save_report()->text(), QStringLiteral("Salva report\u2026"));
        QVERIFY(!save_report()->accessibleDescription().isEmpty());
    }
};

QTEST_MAIN(TestStatusPanel)
#include "test_status_panel.moc"
