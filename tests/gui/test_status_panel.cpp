// SPDX-License-Identifier: GPL-3.0-or-later

// The status panel on its own: its captions and starting values, its fonts,
// what each state shows and the "Salva report…" button.
#include <QtTest>

#include <QLabel>
#include <QPushButton>

#include "gui/palette.h"
#include "gui/status_panel.h"
#include "gui/widgets/ui_kit.h"

using namespace orvalis;

namespace {

// Stands in the value fields that have nothing to show yet.
const QString EM_DASH = QStringLiteral("\u2014");

// Searches all levels below root and returns the first label whose text matches exactly, padding
// spaces included, or null if there is none. The captions are found this way, by what they say;
// the value labels go by object name.
QLabel *label_with_text(QWidget *root, const QString &text)
{
    for (QLabel *l : root->findChildren<QLabel *>())
        if (l->text() == text)
            return l;
    return nullptr;
}

} // namespace

// QTest calls init before and cleanup after each test, so each one starts with a fresh panel in
// its idle state and none depends on the order they run in.
class TestStatusPanel : public QObject {
    Q_OBJECT

    StatusPanel *panel_ = nullptr;

    // Finds a label by object name, so the names in status_panel must match those the panel gives
    // its labels. The result is null when no label has the name.
    QLabel *part(const QString &name) const { return panel_->findChild<QLabel *>(name); }
    QPushButton *save_report() const
    {
        return panel_->findChild<QPushButton *>(status_panel::SAVE_REPORT_BUTTON);
    }

private Q_SLOTS:
    // The panel has no parent, so the test owns it and cleanup has to delete it.
    void init() { panel_ = new StatusPanel; }
    void cleanup()
    {
        delete panel_;
        panel_ = nullptr;
    }

    void starts_idle()
    {
        // The spaces before the colons are part of the captions. On failure the message names the
        // caption that was not found.
        for (const char *caption :
             {"STATO TEST :", "FILE LOG    :", "STATO EMAIL :", "DESTINATARIO:"})
            QVERIFY2(label_with_text(panel_, QString::fromLatin1(caption)), caption);
        QCOMPARE(part(status_panel::RUN_STATUS)->text(), QStringLiteral("In attesa di avvio"));
        QCOMPARE(part(status_panel::REPORT_FILE)->text(), EM_DASH);
        QCOMPARE(part(status_panel::EMAIL_STATUS)->text(), EM_DASH);
        QCOMPARE(part(status_panel::RECIPIENT)->text(), EM_DASH);
        for (QLabel *l : {part(status_panel::RUN_DOT), part(status_panel::EMAIL_DOT)}) {
            QCOMPARE(l->text(), QStringLiteral("\u25cf"));
            QCOMPARE(text_color(l), C_MUTED);
        }
        for (QLabel *l : {part(status_panel::RUN_STATUS), part(status_panel::REPORT_FILE),
                          part(status_panel::EMAIL_STATUS), part(status_panel::RECIPIENT)}) {
            QCOMPARE(text_color(l), C_MUTED);
            QCOMPARE(background_color(l), PANEL_BG);
        }
        QCOMPARE(background_color(panel_), PANEL_BG);
        // Saving stays off until set_save_report_enabled allows it.
        QVERIFY(!save_report()->isEnabled());
    }

    void fonts_and_caption_widths()
    {
        // "Courier" selects the monospace families and any other name the sans ones. A failed
        // check returns from the lambda only, so the calls after it still run.
        auto check = [](QWidget *w, const char *family, int points, bool bold) {
            QVERIFY2(w, family);
            QCOMPARE(w->font().families(),
                     QByteArray(family) == "Courier" ? mono_families() : sans_families());
            QCOMPARE(w->font().pointSize(), points);
            QCOMPARE(w->font().bold(), bold);
        };
        check(part(status_panel::RUN_DOT), "Helvetica", 12, false);
        check(part(status_panel::EMAIL_DOT), "Helvetica", 12, false);
        check(part(status_panel::RUN_STATUS), "Helvetica", 10, false);
        check(part(status_panel::EMAIL_STATUS), "Helvetica", 10, false);
        check(part(status_panel::REPORT_FILE), "Helvetica", 9, false);
        check(part(status_panel::RECIPIENT), "Helvetica", 9, false);
        // The number is the width in characters, not the length of the text: "STATO TEST :" has 12
        // characters and gets room for 14.
        const QList<QPair<QString, int>> captions = {{QStringLiteral("STATO TEST :"), 14},
                                                     {QStringLiteral("FILE LOG    :"), 14},
                                                     {QStringLiteral("STATO EMAIL :"), 15},
                                                     {QStringLiteral("DESTINATARIO:"), 15}};
        for (const auto &[text, chars] : captions) {
            QLabel *cap = label_with_text(panel_, text);
            check(cap, "Courier", 8, true);
            // Equal minimum and maximum make the width fixed. It is measured in the caption's own
            // font, so it follows the font in use.
            QCOMPARE(cap->minimumWidth(), char_width(cap->font(), chars));
            QCOMPARE(cap->maximumWidth(), char_width(cap->font(), chars));
        }
    }

    void test_status_always_rewrites_the_report_path()
    {
        panel_->show_run(QStringLiteral("Test completato"), Tone::ok,
                         QStringLiteral("/tmp/report.txt"));
        QCOMPARE(part(status_panel::RUN_STATUS)->text(), QStringLiteral("Test completato"));
        QCOMPARE(text_color(part(status_panel::RUN_STATUS)), C_OK);
        QCOMPARE(text_color(part(status_panel::RUN_DOT)), C_OK);
        QCOMPARE(part(status_panel::REPORT_FILE)->text(), QStringLiteral("/tmp/report.txt"));
        QCOMPARE(text_color(part(status_panel::REPORT_FILE)), C_MUTED);

        // No path is passed this time, so the one from the call before must give way to the dash
        // instead of lingering beside a new run.
        panel_->show_run(QStringLiteral("Test in corso"), Tone::waiting);
        QCOMPARE(part(status_panel::RUN_STATUS)->text(), QStringLiteral("Test in corso"));
        QCOMPARE(text_color(part(status_panel::RUN_STATUS)), C_WARN);
        QCOMPARE(text_color(part(status_panel::RUN_DOT)), C_WARN);
        QCOMPARE(part(status_panel::REPORT_FILE)->text(), EM_DASH);
        QCOMPARE(text_color(part(status_panel::REPORT_FILE)), C_MUTED);

        // A report that could not be written is told in its own colour.
        panel_->show_run(QStringLiteral("Test completato"), Tone::failed,
                         QStringLiteral("\u2716  Report non salvato: disco pieno"), Tone::failed);
        // The fourth argument colours the report line alone. Left out, as in the calls above, the
        // line stays muted whatever the tone of the run.
        QCOMPARE(text_color(part(status_panel::REPORT_FILE)), C_ERR);
    }

    void email_status_keeps_the_recipient_when_none_is_given()
    {
        panel_->show_email(QStringLiteral("Email inviata"), Tone::ok,
                           QStringLiteral("noc@example.com"));
        QCOMPARE(part(status_panel::EMAIL_STATUS)->text(), QStringLiteral("Email inviata"));
        QCOMPARE(text_color(part(status_panel::EMAIL_STATUS)), C_OK);
        QCOMPARE(text_color(part(status_panel::EMAIL_DOT)), C_OK);
        QCOMPARE(part(status_panel::RECIPIENT)->text(), QStringLiteral("noc@example.com"));
        QCOMPARE(text_color(part(status_panel::RECIPIENT)), C_MUTED);

        // Unlike show_run with its path, a call without a recipient leaves the last one in place;
        // only the status and its dot change.
        panel_->show_email(QStringLiteral("In attesa"), Tone::muted);
        QCOMPARE(part(status_panel::EMAIL_STATUS)->text(), QStringLiteral("In attesa"));
        QCOMPARE(text_color(part(status_panel::EMAIL_DOT)), C_MUTED);
        QCOMPARE(part(status_panel::RECIPIENT)->text(), QStringLiteral("noc@example.com"));
    }

    // The button asks; whoever listens decides. From the keyboard too.
    void save_report_asks_when_enabled()
    {
        // The spy must be connected before the first click, since it records only what is emitted
        // afterwards.
        QSignalSpy asked(panel_, &StatusPanel::save_report_requested);
        panel_->set_save_report_enabled(true);
        save_report()->click();
        QCOMPARE(asked.size(), 1);
        save_report()->setFocus();
        // A button fires when Space is released; keyClick sends both the press and the release, so
        // this adds exactly one request.
        QTest::keyClick(save_report(), Qt::Key_Space);
        QCOMPARE(asked.size(), 2);
        panel_->set_save_report_enabled(false);
        // click() does nothing on a disabled button, so the count stays at 2.
        save_report()->click();
        QCOMPARE(asked.size(), 2);
        QCOMPARE(save_report()->text(), QStringLiteral("Salva report\u2026"));
        // Only the presence of a description is required; its wording is free to change.
        QVERIFY(!save_report()->accessibleDescription().isEmpty());
    }
};

// Creates the QApplication that the panel's widgets need and runs the tests; the moc include after
// it provides the meta-object code for the class above.
QTEST_MAIN(TestStatusPanel)
#include "test_status_panel.moc"
