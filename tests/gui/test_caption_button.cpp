// SPDX-License-Identifier: GPL-3.0-or-later

// The program's buttons: a caption's leading symbol drawn by the program,
// the size from the caption font's metrics alone, the whole caption kept for
// tests and the words for screen readers.
#include <QtTest>

#include <QFontMetricsF>

#include <cmath>

#include "core/common/contrast.h"
#include "gui/palette.h"
#include "gui/widgets/caption_button.h"
#include "gui/widgets/symbols.h"
#include "gui/widgets/ui_kit.h"

using namespace orvalis;

// Checks the buttons from caption text to painted pixels. caption_parts cuts a caption into
// symbol, gap and words, and the later tests build on that cut: one adds the parts up from font
// metrics and compares the sum with the button's size hint, the others grab the button as an image
// and look for expected colours at known places. ink_pixels does the counting for the symbol and
// the words. Symbol is declared as a meta-type here so that it can be a column of a test table.
Q_DECLARE_METATYPE(orvalis::Symbol)

namespace {

// Pixels inside `box` (button coordinates) of a colour near `ink`.
int ink_pixels(const QImage &img, const QRectF &box, const QColor &ink)
{
    // The three channel differences are added up and must stay below 60, so slightly blended edge
    // pixels still count: against white, (240, 240, 240) differs by 45 and counts, (230, 230, 230)
    // by 75 and does not.
    int n = 0;
    // A fractional box is widened to whole pixels: 5.5 to 20.2 covers rows 5 to 20. The box must
    // lie inside the image, as the loops do not clip it.
    for (int y = int(box.top()); y < int(std::ceil(box.bottom())); ++y)
        for (int x = int(box.left()); x < int(std::ceil(box.right())); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (std::abs(c.red() - ink.red()) + std::abs(c.green() - ink.green())
                    + std::abs(c.blue() - ink.blue())
                < 60)
                ++n;
        }
    return n;
}

} // namespace

// QtTest pairs each test with the function of the same name ending in _data and runs it once per
// row, so renaming one means renaming both.
class TestCaptionButton : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void a_caption_is_cut_into_symbol_gap_and_words_data()
    {
        // Columns are filled by position, and the types named here must match those in QFETCH.
        QTest::addColumn<QString>("caption");
        QTest::addColumn<Symbol>("symbol");
        QTest::addColumn<QString>("gap");
        QTest::addColumn<QString>("words");
        QTest::newRow("start") << "\u25b6   Avvia Test" << Symbol::play << "   "
                               << "Avvia Test";
        QTest::newRow("resume") << "\u25b6   Riprendi" << Symbol::play << "   "
                                << "Riprendi";
        QTest::newRow("pause") << "\u23f8   Pausa" << Symbol::pause << "   "
                               << "Pausa";
        QTest::newRow("stop") << "\u25a0   Termina Test" << Symbol::stop << "   "
                              << "Termina Test";
        QTest::newRow("save") << "\U0001F4BE  Salva configurazione" << Symbol::disk << "  "
                              << "Salva configurazione";
        QTest::newRow("load") << "\U0001F4C2  Carica configurazione" << Symbol::folder << "  "
                              << "Carica configurazione";
        QTest::newRow("delete") << "\U0001F5D1  Pulisci log" << Symbol::bin << "  "
                                << "Pulisci log";
        QTest::newRow("sign in") << "\U0001F511  Accedi\u2026" << Symbol::key << "  "
                                 << "Accedi\u2026";
        QTest::newRow("cancel") << "\u2716  Annulla accesso" << Symbol::cross << "  "
                                << "Annulla accesso";
        QTest::newRow("test") << "\u26a1  Testa connessione SMTP" << Symbol::bolt << "  "
                              << "Testa connessione SMTP";
        QTest::newRow("copy") << "\U0001F4CB  Copia indirizzo" << Symbol::clipboard << "  "
                              << "Copia indirizzo";
        // The variation selector U+FE0F after the bolt belongs to neither the gap nor the words:
        // the gap is still just the two spaces.
        QTest::newRow("emoji presentation") << "\u26a1\ufe0f  Testa" << Symbol::bolt << "  "
                                            << "Testa";
        QTest::newRow("words only") << "Aggiorna campi" << Symbol::none << ""
                                    << "Aggiorna campi";
        // Without a known symbol nothing is cut off: the gap is empty and the words hold the
        // caption whole, its leading character included.
        QTest::newRow("a symbol not drawn here") << "\u2714  Fatto" << Symbol::none << ""
                                                 << "\u2714  Fatto";
        // A symbol counts as one only with a space and words after it. This row and the next two
        // each lack something, so the caption stays text.
        QTest::newRow("a symbol alone") << "\u25b6" << Symbol::none << ""
                                        << "\u25b6";
        QTest::newRow("a symbol and space") << "\u25b6  " << Symbol::none << ""
                                            << "\u25b6  ";
        QTest::newRow("no space after it") << "\u25b6Avvia" << Symbol::none << ""
                                           << "\u25b6Avvia";
        QTest::newRow("empty") << "" << Symbol::none << ""
                               << "";
    }
    void a_caption_is_cut_into_symbol_gap_and_words()
    {
        QFETCH(QString, caption);
        QFETCH(Symbol, symbol);
        QFETCH(QString, gap);
        QFETCH(QString, words);
        const CaptionParts parts = caption_parts(caption);
        QCOMPARE(parts.symbol, symbol);
        QCOMPARE(parts.gap, gap);
        QCOMPARE(parts.words, words);
    }

    // Every caption of a style is as high as its font's line, its padding
    // and its border, whatever symbol it starts with; as wide as the
    // symbol, the gap and the words in that font, and the padding.
    void the_size_comes_from_the_caption_font_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("points");
        QTest::addColumn<int>("pad_x");
        QTest::addColumn<int>("pad_y");
        QTest::newRow("start") << "\u25b6   Avvia Test" << 11 << 22 << 9;
        QTest::newRow("pause") << "\u23f8   Pausa" << 11 << 22 << 9;
        QTest::newRow("stop") << "\u25a0   Termina Test" << 11 << 22 << 9;
        QTest::newRow("save") << "\U0001F4BE  Salva configurazione" << 9 << 12 << 6;
        QTest::newRow("delete") << "\U0001F5D1  Elimina configurazione" << 9 << 12 << 6;
        QTest::newRow("sign in") << "\U0001F511  Accedi\u2026" << 9 << 12 << 6;
        QTest::newRow("activity") << "\U0001F4BE  Salva attivit\u00e0 in file di testo" << 9 << 12
                                  << 5;
        QTest::newRow("words only") << "Aggiorna campi" << 9 << 10 << 4;
        QTest::newRow("a symbol not drawn here") << "\u2714  Fatto" << 9 << 12 << 5;
    }
    void the_size_comes_from_the_caption_font()
    {
        QFETCH(QString, caption);
        QFETCH(int, points);
        QFETCH(int, pad_x);
        QFETCH(int, pad_y);
        CaptionButton b(caption);
        style_button(&b, C_INFO, points, pad_x, pad_y);
        // The expected size is worked out from the bold font directly, so points must be the same
        // value that style_button was given.
        const QFontMetricsF fm(helvetica(points, true));
        // The line height is rounded up before the rest is added: a line of 17.3 with a pad_y of 9
        // gives 18 + 18 = 36, plus the border twice.
        const int height = int(std::ceil(fm.height())) + 2 * pad_y + 2 * BUTTON_BORDER_PX;
        QCOMPARE(b.sizeHint().height(), height);
        // With both hints equal, a layout that respects the minimum cannot squeeze the caption.
        QCOMPARE(b.minimumSizeHint(), b.sizeHint());
        const CaptionParts parts = caption_parts(caption);
        qreal content = fm.horizontalAdvance(parts.words);
        if (parts.symbol != Symbol::none) {
            b.resize(b.sizeHint());
            content += b.symbol_box().width() + fm.horizontalAdvance(parts.gap);
        }
        // The fractional widths are summed first and rounded up once. Parts of 15, 12.4 and 80.3
        // give 108; rounding each of them would give 109 and fail the comparison.
        const int width = int(std::ceil(content)) + 2 * pad_x + 2 * BUTTON_BORDER_PX;
        QCOMPARE(b.sizeHint().width(), width);
        QCOMPARE(b.text(), caption);
        QCOMPARE(b.accessibleName(), caption_words(caption));
    }

    // The symbol is painted in the caption's colour inside its square, which
    // sits within the button's padding; the words are painted beside it.
    void the_symbol_is_painted_in_the_caption_colour_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("least_percent");
        // Shapes fill much of their square, pictures less: their holes and
        // thin parts, which at a small square (17 pixels under Wine's
        // offscreen fonts) blur below the caption's colour; none fills all
        // of it.
        QTest::newRow("play") << "\u25b6   Avvia Test" << 20;
        QTest::newRow("pause") << "\u23f8   Pausa" << 20;
        QTest::newRow("stop") << "\u25a0   Termina Test" << 35;
        QTest::newRow("disk") << "\U0001F4BE  Salva configurazione" << 20;
        QTest::newRow("folder") << "\U0001F4C2  Carica configurazione" << 20;
        QTest::newRow("bin") << "\U0001F5D1  Pulisci log" << 15;
        QTest::newRow("key") << "\U0001F511  Accedi\u2026" << 10;
        QTest::newRow("cross") << "\u2716  Annulla accesso" << 10;
        QTest::newRow("bolt") << "\u26a1  Testa connessione SMTP" << 8;
        QTest::newRow("clipboard") << "\U0001F4CB  Copia indirizzo" << 20;
    }
    void the_symbol_is_painted_in_the_caption_colour()
    {
        QFETCH(QString, caption);
        QFETCH(int, least_percent);
        CaptionButton b(caption);
        // The dark background keeps white ink apart from the button's own colour when pixels are
        // counted.
        style_button(&b, HDR_BG, 11, 22, 9);
        b.resize(b.sizeHint());
        const QImage img = b.grab().toImage();
        const QRectF box = b.symbol_box();
        QVERIFY(!box.isEmpty());
        QVERIFY(
            QRectF(b.rect())
                .adjusted(BUTTON_BORDER_PX, BUTTON_BORDER_PX, -BUTTON_BORDER_PX, -BUTTON_BORDER_PX)
                .contains(box));
        const int ink = ink_pixels(img, box, Qt::white);
        const qreal area = box.width() * box.height();
        // Both bounds are shares of the square. For a side of 17 the area is 289, so 20 percent
        // asks for at least 58 pixels, and the upper bound of 231.2 rejects a square simply filled
        // with ink.
        QVERIFY2(ink * 100 >= least_percent * area && ink < 0.8 * area,
                 qPrintable(QStringLiteral("%1 of %2").arg(ink).arg(area)));
        // The words, right of the symbol.
        const QRectF words(box.right() + 1, 0, b.width() - box.right() - 1, b.height());
        QVERIFY(ink_pixels(img, words, Qt::white) > 50);
        // A disabled button draws it in its disabled colour.
        b.setEnabled(false);
        const QImage off = b.grab().toImage();
        // The disabled colour differs from white by 42 + 36 + 36 = 114, beyond the limit of 60 in
        // ink_pixels, so neither count can take one colour for the other.
        QCOMPARE(ink_pixels(off, box, Qt::white), 0);
        QVERIFY(ink_pixels(off, box, QColor(QStringLiteral("#d5dbdb"))) > 0);
    }

    // Its ring with the keyboard focus: the tone that stands out from the
    // page along the edge, the one that stands out from the button inside.
    void the_focus_ring_has_a_tone_for_the_page_and_one_for_the_button_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("button");
        QTest::newRow("green on the page") << BG << BTN_GREEN;
        QTest::newRow("dark on the page") << BG << HDR_BG;
        QTest::newRow("blue on the status panel") << PANEL_BG << C_INFO;
    }
    void the_focus_ring_has_a_tone_for_the_page_and_one_for_the_button()
    {
        QFETCH(QString, page);
        QFETCH(QString, button);
        QWidget holder;
        set_colors(&holder, {}, page);
        auto *b = new CaptionButton(QStringLiteral("\u25b6   Avvia Test"), &holder);
        style_button(b, button, 11, 22, 9);
        b->resize(b->sizeHint());
        holder.show();
        // A widget gets the keyboard focus only in an active window, and activation may arrive
        // late; hence the holder is shown and activated first and the focus is waited for.
        QVERIFY(QTest::qWaitForWindowExposed(&holder));
        holder.activateWindow();
        b->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(b->hasFocus());
        // The expected tones come from the same two colours the widgets were given, so a change of
        // palette needs no change here.
        const FocusRing ring = focus_ring(page, button);
        const QImage img = b->grab().toImage();
        const int w = img.width();
        const int h = img.height();
        // The points lie at the middle of the edges, away from the corners. At the top, rows 0 and
        // 1 must have the outer tone and rows 2 and 3 the inner one. Colours are compared as text,
        // in the lower-case #rrggbb form that name() returns.
        for (const QPoint p : {QPoint(w / 2, 0), QPoint(w / 2, 1), QPoint(0, h / 2),
                               QPoint(w - 1, h / 2), QPoint(w / 2, h - 1)})
            QCOMPARE(img.pixelColor(p).name(), ring.outer);
        for (const QPoint p :
             {QPoint(w / 2, 2), QPoint(w / 2, 3), QPoint(2, h / 2), QPoint(w - 3, h / 2)})
            QCOMPARE(img.pixelColor(p).name(), ring.inner);
        // The ring is drawn within the button: having the focus must not change the size hint, or
        // layouts would shift as Tab moves along.
        QCOMPARE(b->size(), b->sizeHint());
        b->clearFocus();
        QTRY_VERIFY(!b->hasFocus());
        // Row 3 held the inner tone a moment ago; without the focus the button's plain colour is
        // back there.
        QCOMPARE(b->grab().toImage().pixelColor(w / 2, 3).name(), button);
    }
};

// Makes a main function with a QApplication, which widgets need before they can be created.
QTEST_MAIN(TestCaptionButton)
#include "test_caption_button.moc"
