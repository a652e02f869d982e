// SPDX-License-Identifier: GPL-3.0-or-later

// The live status table: rows, colours, updates, rebuilds, and the page's
// scroll range around it.
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>

#include "core/common/palette.h"
#include "core/setup/card_colors.h"
#include "gui/widgets/timeline_strip.h"
#include "gui/widgets/ui_kit.h"
#include "setup_fixture.h"

using namespace orvalis;
using orvalis::test::Window;

namespace {

QList<QLabel *> cells(const CardRow &r) { return {r.ip, r.status, r.ping, r.fail, r.last, r.rem}; }

QStringList texts(const CardRow &r)
{
    QStringList out;
    for (QLabel *l : cells(r))
        out << l->text();
    return out;
}

// The colour each cell shows on screen next to its text, and the row's own
// padding, read from a rendering of the row.
QStringList shown_backgrounds(const CardRow &r)
{
    const QImage img = r.row->grab().toImage();
    QStringList out{img.pixelColor(1, 1).name()};
    for (QLabel *l : cells(r)) {
        const QPoint p = l->geometry().topRight() + QPoint(-2, l->height() / 2);
        out << img.pixelColor(p).name();
    }
    return out;
}

QStringList addresses(int n)
{
    QStringList out;
    for (int i = 1; i <= n; ++i)
        out << QStringLiteral("127.0.0.%1").arg(i);
    return out;
}

} // namespace

class TestStatusTable : public QObject {
    Q_OBJECT
private slots:
    void three_addresses_build_header_and_rows();
    void row_colour_follows_status_colour_data();
    void row_colour_follows_status_colour();
    void update_shows_counts_and_texts();
    void unknown_address_changes_nothing();
    void second_build_replaces_the_first();
    void scroll_range_reaches_the_verdict();
};

void TestStatusTable::three_addresses_build_header_and_rows()
{
    Window w;
    MainApp *app = w.app;
    const QStringList ips{QStringLiteral("127.0.0.1"), QStringLiteral("localhost"),
                          QStringLiteral("::1")};
    app->_build_cards(ips);

    QVERIFY(!app->cards_outer->findChild<QLabel *>(QStringLiteral("cards_placeholder")));
    auto *header = app->cards_outer->findChild<QFrame *>(QStringLiteral("cards_header"));
    QVERIFY(header);
    QStringList captions;
    for (QLabel *l : header->findChildren<QLabel *>())
        captions << l->text();
    QCOMPARE(captions,
             (QStringList{QStringLiteral("IP"), QStringLiteral("Stato"), QStringLiteral("Ping"),
                          QStringLiteral("Falliti"), QStringLiteral("Ultimo ping"),
                          QStringLiteral("Tempo rimanente"), QStringLiteral("Andamento")}));
    const QImage hdr = header->grab().toImage();
    QCOMPARE(hdr.pixelColor(1, 1).name(), HDR_BG);

    QCOMPARE(app->card_widgets.size(), 3);
    int last_y = header->y();
    for (const QString &ip : ips) {
        QVERIFY(app->card_widgets.contains(ip));
        const CardRow &r = app->card_widgets[ip];
        QCOMPARE(texts(r),
                 (QStringList{ip, QStringLiteral("Attesa…"), QStringLiteral("0"),
                              QStringLiteral("0"), QStringLiteral("--"), QStringLiteral("--:--")}));
        QCOMPARE(shown_backgrounds(r), QStringList(7, CARD_BG));
        QVERIFY(r.row->y() > last_y); // entry order, top to bottom
        last_y = r.row->y();
    }
    // Header captions line up with the cells below them.
    const CardRow &first = app->card_widgets[ips[0]];
    const auto caps = header->findChildren<QLabel *>();
    for (int c = 0; c < 6; ++c) {
        QCOMPARE(caps[c]->mapTo(app->cards_outer, QPoint()).x(),
                 cells(first)[c]->mapTo(app->cards_outer, QPoint()).x());
        QCOMPARE(caps[c]->width(), cells(first)[c]->width());
    }
    // The timeline's caption: the header's font and colours, over the strip,
    // its text where the strip's drawing starts.
    const QLabel *tl_cap = caps[6];
    QCOMPARE(tl_cap->font(), caps[0]->font());
    QCOMPARE(text_color(tl_cap), text_color(caps[0]));
    QCOMPARE(hdr.pixelColor(tl_cap->geometry().right() - 2, 1).name(), HDR_BG);
    QCOMPARE(tl_cap->mapTo(app->cards_outer, QPoint()).x(),
             first.timeline->mapTo(app->cards_outer, QPoint()).x());
    QCOMPARE(tl_cap->width(), first.timeline->width());
    QCOMPARE(tl_cap->contentsMargins().left(), first.timeline->contentsMargins().left());
}

void TestStatusTable::row_colour_follows_status_colour_data()
{
    QTest::addColumn<QString>("color");
    QTest::addColumn<QString>("row_bg");
    QTest::newRow("success") << C_OK << CARD_OK;
    QTest::newRow("failure") << C_ERR << CARD_DOWN;
    QTest::newRow("warning") << C_WARN << CARD_BG;
    QTest::newRow("info") << C_INFO << CARD_BG;
}

void TestStatusTable::row_colour_follows_status_colour()
{
    QFETCH(QString, color);
    QFETCH(QString, row_bg);
    QCOMPARE(card_background(color), row_bg);

    Window w;
    MainApp *app = w.app;
    app->_build_cards(addresses(3));
    // From a coloured row too, so that the way back to neutral is covered.
    app->_update_card(QStringLiteral("127.0.0.2"),
                      StatusRowLook{QStringLiteral("DOWN"), C_ERR, 1, 1, QStringLiteral("10:00:00"),
                                    QStringLiteral("04:59")});
    app->_update_card(QStringLiteral("127.0.0.2"),
                      StatusRowLook{QStringLiteral("X"), color, 2, 1, QStringLiteral("10:00:01"),
                                    QStringLiteral("04:58")});
    const CardRow &r = app->card_widgets[QStringLiteral("127.0.0.2")];
    QCOMPARE(shown_backgrounds(r), QStringList(7, row_bg));
    // The neighbours are untouched.
    QCOMPARE(shown_backgrounds(app->card_widgets[QStringLiteral("127.0.0.1")]),
             QStringList(7, CARD_BG));
    QCOMPARE(shown_backgrounds(app->card_widgets[QStringLiteral("127.0.0.3")]),
             QStringList(7, CARD_BG));
}

void TestStatusTable::update_shows_counts_and_texts()
{
    Window w;
    MainApp *app = w.app;
    app->_build_cards(addresses(2));
    app->_update_card(QStringLiteral("127.0.0.1"),
                      StatusRowLook{QStringLiteral("OK"), C_OK, 120, 3, QStringLiteral("12:34:56"),
                                    QStringLiteral("02:15")});
    const CardRow &r = app->card_widgets[QStringLiteral("127.0.0.1")];
    QCOMPARE(texts(r), (QStringList{QStringLiteral("127.0.0.1"), QStringLiteral("OK"),
                                    QStringLiteral("120"), QStringLiteral("3"),
                                    QStringLiteral("12:34:56"), QStringLiteral("02:15")}));
    // Status takes the call's colour, the other cells keep theirs.
    QCOMPARE(text_color(r.status), C_OK);
    QCOMPARE(text_color(r.ip), QStringLiteral("#ecf0f1"));
    QCOMPARE(text_color(r.ping), QStringLiteral("#ecf0f1"));
    QCOMPARE(text_color(r.fail), C_ERR);
    QCOMPARE(text_color(r.last), C_MUTED);
    QCOMPARE(text_color(r.rem), C_WARN);
    // Large counts are written without separators.
    app->_update_card(QStringLiteral("127.0.0.1"),
                      StatusRowLook{QStringLiteral("OK"), C_OK, 1234567, 0,
                                    QStringLiteral("12:34:57"), QStringLiteral("FINE")});
    QCOMPARE(r.ping->text(), QStringLiteral("1234567"));
    QCOMPARE(r.rem->text(), QStringLiteral("FINE"));
}

void TestStatusTable::unknown_address_changes_nothing()
{
    Window w;
    MainApp *app = w.app;
    app->_build_cards(addresses(3));
    QMap<QString, QStringList> before;
    for (auto it = app->card_widgets.cbegin(); it != app->card_widgets.cend(); ++it)
        before[it.key()] = texts(*it) + shown_backgrounds(*it);
    app->_update_card(QStringLiteral("10.9.9.9"),
                      StatusRowLook{QStringLiteral("DOWN"), C_ERR, 5, 5, QStringLiteral("10:00:00"),
                                    QStringLiteral("00:01")});
    QCOMPARE(app->card_widgets.size(), 3);
    for (auto it = app->card_widgets.cbegin(); it != app->card_widgets.cend(); ++it)
        QCOMPARE(texts(*it) + shown_backgrounds(*it), before[it.key()]);
}

void TestStatusTable::second_build_replaces_the_first()
{
    Window w;
    MainApp *app = w.app;
    app->_build_cards(addresses(4));
    QList<QPointer<QWidget>> old;
    for (const CardRow &r : app->card_widgets)
        old << r.row << r.ip;
    app->_build_cards({QStringLiteral("127.0.0.9")});
    for (const auto &p : old)
        QVERIFY(p.isNull());
    QCOMPARE(app->card_widgets.keys(), QStringList{QStringLiteral("127.0.0.9")});
    // Header and one row: nothing else is left in the group.
    QCOMPARE(app->cards_outer->findChildren<QFrame *>(QString(), Qt::FindDirectChildrenOnly).size(),
             2);
    app->_update_card(QStringLiteral("127.0.0.1"),
                      StatusRowLook{QStringLiteral("OK"), C_OK, 1, 0, QStringLiteral("10:00:00"),
                                    QStringLiteral("00:01")});
    QCOMPARE(app->card_widgets.size(), 1);
    QCOMPARE(texts(app->card_widgets.first()).at(1), QStringLiteral("Attesa…"));
}

void TestStatusTable::scroll_range_reaches_the_verdict()
{
    Window w(QSize(980, 660));
    MainApp *app = w.app;
    app->_spin->findChild<QLineEdit *>()->setText(QStringLiteral("20"));
    app->_refresh_ip_fields();
    app->_build_cards(addresses(20));
    app->result_label->setText(QStringLiteral("Connessione OK"));
    app->_sync_scroll();

    QScrollBar *bar = app->_tab1_canvas->verticalScrollBar();
    const int viewport_h = app->_tab1_canvas->viewport()->height();
    const int verdict_bottom =
        app->result_label->mapTo(app->body, QPoint(0, app->result_label->height())).y();
    QVERIFY(verdict_bottom > viewport_h);
    QVERIFY2(bar->maximum() + viewport_h >= verdict_bottom,
             qPrintable(QStringLiteral("range %1 + %2 < %3")
                            .arg(bar->maximum())
                            .arg(viewport_h)
                            .arg(verdict_bottom)));
    // At the end of the range the verdict is in view.
    bar->setValue(bar->maximum());
    const int shown_bottom = app->result_label
                                 ->mapTo(app->_tab1_canvas->viewport(),
                                         QPoint(0, app->result_label->height()))
                                 .y();
    QVERIFY(shown_bottom <= viewport_h);
    QVERIFY(shown_bottom > 0);
}

QTEST_MAIN(TestStatusTable)
#include "test_status_table.moc"
