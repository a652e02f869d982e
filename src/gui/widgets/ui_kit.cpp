// SPDX-License-Identifier: GPL-3.0-or-later

#include "gui/widgets/ui_kit.h"

#include "gui/palette.h"
#include "gui/widgets/caption_button.h"
#include "gui/widgets/elided_label.h"

#include <QAction>
#include <QColor>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QTextDocument>

#include <algorithm>

namespace orvalis {

namespace {

// Where a system's text family lacks a symbol, these are tried in order.
const QStringList SYMBOL_FAMILIES{
    QStringLiteral("Segoe UI Symbol"),    QStringLiteral("Segoe UI Emoji"),
    QStringLiteral("Apple Symbols"),      QStringLiteral("Apple Color Emoji"),
    QStringLiteral("Noto Sans Symbols2"), QStringLiteral("Noto Color Emoji"),
};

// `text_families`, then the symbol families, each kept only when installed
// here under that very name: a name Qt does not know is looked up through
// the system's own substitutes, which can bring an emoji font to the front
// and with it its wide spaces. When none of the text families is
// installed, the whole list goes, for Qt's own fallback.
QStringList installed_families(const QStringList &text_families)
{
    // A family that several foundries make is listed as "Family [foundry]".
    QStringList here;
    for (const QString &family : QFontDatabase::families())
        here << family.section(QStringLiteral(" ["), 0, 0);
    // Keeps the order of `names`, which is the order of preference, and compares without regard to
    // case.
    auto installed = [&here](const QStringList &names) {
        QStringList out;
        for (const QString &name : names)
            if (here.contains(name, Qt::CaseInsensitive))
                out << name;
        return out;
    };
    const QStringList text = installed(text_families);
    // Only the text families decide this: a system with symbol fonts alone still gets the full
    // list, so a symbol font never ends up first.
    if (text.isEmpty())
        return text_families + SYMBOL_FAMILIES;
    return text + installed(SYMBOL_FAMILIES);
}

QFont family_font(const QStringList &families, QFont::StyleHint hint, int points, bool bold,
                  bool italic)
{
    QFont f;
    f.setFamilies(families);
    // The hint steers Qt's choice of a substitute when none of the families can be matched.
    f.setStyleHint(hint);
    f.setPointSize(points);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

} // namespace

QStringList sans_families()
{
    // Worked out at the first call and kept, so fonts installed later are not noticed. That call
    // needs the application object to exist already, as the font database depends on it.
    static const QStringList families = installed_families(
        {QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("Nimbus Sans"),
         QStringLiteral("DejaVu Sans")});
    return families;
}

QStringList mono_families()
{
    static const QStringList families = installed_families(
        {QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"),
         QStringLiteral("Nimbus Mono PS"), QStringLiteral("DejaVu Sans Mono")});
    return families;
}

QFont helvetica(int points, bool bold, bool italic)
{
    return family_font(sans_families(), QFont::SansSerif, points, bold, italic);
}

QFont courier(int points, bool bold)
{
    return family_font(mono_families(), QFont::TypeWriter, points, bold, false);
}

int char_width(const QFont &font, int chars)
{
    // The advance is rounded to whole pixels before it is multiplied: a "0" 7 pixels wide makes 20
    // characters 140 pixels.
    return QFontMetrics(font).horizontalAdvance(QLatin1Char('0')) * chars;
}

// Works on a copy of the palette, so the roles not named here keep their colours. The text colour
// goes into three roles because labels, entries and buttons each read a different one.
void set_colors(QWidget *w, const QString &fg, const QString &bg)
{
    QPalette p = w->palette();
    if (!fg.isEmpty()) {
        const QColor c(fg);
        p.setColor(QPalette::WindowText, c);
        p.setColor(QPalette::Text, c);
        p.setColor(QPalette::ButtonText, c);
    }
    if (!bg.isEmpty()) {
        p.setColor(QPalette::Window, QColor(bg));
        // A plain widget does not paint its Window colour unless this is on. It stays on when a
        // later call gives no background.
        w->setAutoFillBackground(true);
    }
    w->setPalette(p);
}

QString text_color(const QWidget *w) { return w->palette().color(QPalette::WindowText).name(); }

QString background_color(const QWidget *w) { return w->palette().color(QPalette::Window).name(); }

QLabel *make_label(const QString &text, const QFont &font, const QString &fg, const QString &bg,
                   QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText); // what it shows may come from outside
    l->setFont(font);
    set_colors(l, fg, bg);
    return l;
}

ElidedLabel *make_line_label(const QString &text, const QFont &font, const QString &fg,
                             const QString &bg, QWidget *parent)
{
    auto *l = new ElidedLabel(parent);
    l->setText(text);
    l->setFont(font);
    set_colors(l, fg, bg);
    return l;
}

QString plain_tooltip_text(const QString &text)
{
    // Text without markup goes through untouched. Wrapping it all would turn every tooltip into
    // rich text, which Qt lays out and wraps differently.
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text) : text;
}

void set_plain_tooltip(QWidget *w, const QString &text) { w->setToolTip(plain_tooltip_text(text)); }

namespace {

// Return and Enter press the focused button, as Space does.
class ReturnPresses : public QObject {
public:
    explicit ReturnPresses(QObject *parent) : QObject(parent) {}

protected:
    // Returning true consumes the key press, so neither the button nor its parents handle it
    // again; whatever is not a plain Return or Enter goes on its normal way.
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (e->type() != QEvent::KeyPress)
            return false;
        const auto *k = static_cast<QKeyEvent *>(e);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        auto *button = qobject_cast<QAbstractButton *>(watched);
        // The Enter of the numeric keypad arrives with KeypadModifier set, so that one is masked
        // out. Any other modifier, as in Ctrl+Return, leaves the key to others.
        if (!enter || !button || (k->modifiers() & ~Qt::KeypadModifier))
            return false;
        button->click();
        return true;
    }
};

} // namespace

// Set the button's text before calling this, since the accessible name is read from it here. A
// caption changed afterwards keeps the old name until the button is styled again.
void style_button(QPushButton *b, const QString &bg, int points, int pad_x, int pad_y,
                  const QString &active_bg)
{
    const QColor base(bg);
    // Without `active_bg` the two states are derived from the base: lighter(112) raises its
    // brightness by 12 percent and darker(125) divides it by 1.25, so a value of 200 becomes 160
    // when pressed. With `active_bg` both states share that colour.
    const QString hover = active_bg.isEmpty() ? base.lighter(112).name() : QColor(active_bg).name();
    const QString pressed = active_bg.isEmpty() ? base.darker(125).name()
                                                : QColor(active_bg).name();
    b->setFont(helvetica(points, true));
    b->setCursor(Qt::PointingHandCursor);
    // The focus leaves the border as it is: a CaptionButton draws its ring
    // over it.
    b->setStyleSheet(
        QStringLiteral(
            "QPushButton { color: white; background-color: %1; border: %6px outset %1;"
            " padding: %3px %4px; }"
            "QPushButton:hover { background-color: %5; border-color: %5; }"
            "QPushButton:focus { outline: none; }"
            "QPushButton:pressed { background-color: %2; border-style: inset; border-color: %2; }"
            "QPushButton:disabled { color: #d5dbdb; background-color: #a5b1b2; border-color: "
            "#a5b1b2; }")
            .arg(base.name(), pressed)
            .arg(pad_y)
            .arg(pad_x)
            .arg(hover)
            .arg(BUTTON_BORDER_PX));
    // A CaptionButton is given the same three fills as the style sheet, so the two must be kept in
    // step when a colour rule changes.
    if (auto *caption = dynamic_cast<CaptionButton *>(b))
        caption->set_fills(base.name(), hover, pressed);
    b->setAccessibleName(caption_words(b->text()));
    if (!b->findChild<ReturnPresses *>(QString(), Qt::FindDirectChildrenOnly))
        b->installEventFilter(new ReturnPresses(b));
}

QString caption_words(const QString &text)
{
    QString t = text.trimmed();
    // Drop a leading symbol (anything before the first letter or digit) when
    // it is separated from the words by white space.
    int i = 0;
    // Counts UTF-16 units, so an emoji outside the basic plane takes two steps: in "💾  Salva" the
    // loop stops at i = 2, on the first space. A symbol glued to its word, as in "(nota)", stops
    // at a letter and is kept, and a caption that is only a symbol runs to the end and is kept
    // whole.
    while (i < t.size() && !t.at(i).isLetterOrNumber() && !t.at(i).isSpace())
        ++i;
    if (i > 0 && i < t.size() && t.at(i).isSpace())
        t = t.mid(i).trimmed();
    return t;
}

void show_status(QLabel *label, const QString &text, const QString &color)
{
    label->setText(text);
    // No background is passed, so the label keeps the one it has.
    set_colors(label, color);
}

QGroupBox *titled_group(const QString &words)
{
    // Made without a parent: the caller must put it in a layout or give it one.
    auto *box = new QGroupBox(QLatin1Char(' ') + words + QLatin1Char(' '));
    box->setFont(helvetica(10, true));
    // The object name keeps the rules off the widgets inside the box.
    static int serial = 0;
    // The counter gives each box a selector of its own. It is not synchronised, which suits
    // widgets, as they are made on the GUI thread only.
    const QString name = QStringLiteral("titled_group_%1").arg(++serial);
    box->setObjectName(name);
    box->setStyleSheet(group_box_rules(QStringLiteral("QGroupBox#") + name));
    return box;
}

QWidget *with_margins(QWidget *w, const QMargins &m, Qt::Alignment align)
{
    auto *holder = new QWidget;
    auto *layout = new QHBoxLayout(holder);
    layout->setContentsMargins(m);
    layout->setSpacing(0);
    // Adding `w` to the layout makes the holder its parent, so it is deleted with the holder. The
    // holder itself has no parent yet and belongs to the caller.
    layout->addWidget(w, 0, align);
    return holder;
}

void hold_size(QWidget *w, const std::function<void(const QString &)> &set_text,
               const QStringList &texts, const QString &current, bool width)
{
    // Applies the style sheet and its font first; a size hint taken before that could miss the
    // padding and border.
    w->ensurePolished();
    QSize most(0, 0);
    for (const QString &t : texts + QStringList{current}) {
        set_text(t);
        // Width and height grow separately: hints of 90 x 28 and 120 x 26 hold 120 x 28, a size no
        // single text asked for.
        most = most.expandedTo(w->sizeHint());
    }
    set_text(current);
    // The height is fixed but the width is only a minimum, so a layout may still stretch the
    // widget sideways.
    w->setFixedHeight(most.height());
    if (width)
        w->setMinimumWidth(most.width());
}

void add_window_key(QWidget *window, QPushButton *button, const QKeySequence &key,
                    const QString &what)
{
    // The window owns the action, so the key lasts as long as the window does. Its text is the
    // caption at this moment and does not follow later changes.
    auto *action = new QAction(caption_words(button->text()), window);
    action->setShortcut(key);
    action->setShortcutContext(Qt::WindowShortcut);
    window->addAction(action);
    // The button is the connection's context object, so the connection ends when the button is
    // destroyed and the lambda never uses a dangling pointer. Whether it is enabled is read at
    // each key press.
    QObject::connect(action, &QAction::triggered, button, [button] {
        if (button->isEnabled())
            button->click();
    });
    const QString key_text = key.toString(QKeySequence::NativeText);
    // Both values go into one arg call, which replaces them in a single pass: a "%2" inside `what`
    // stays as typed.
    button->setToolTip(QStringLiteral("%1 (%2)").arg(what, key_text));
    button->setAccessibleDescription(QStringLiteral("%1. Tasto: %2").arg(what, key_text));
}

QLineEdit *text_entry(const QString &text, int chars, const QString &accessible_name,
                      QWidget *parent)
{
    auto *e = new QLineEdit(text, parent);
    e->setFont(helvetica(10));
    // Measured in the entry's own font, so the font has to be set first. With a "0" 7 pixels wide,
    // 15 characters give 105 + 10 = 115 pixels.
    e->setFixedWidth(char_width(e->font(), chars) + 10);
    e->setAccessibleName(accessible_name);
    return e;
}

// Border and padding add up to 3 pixels in both states, 1 + 2 without focus and 2 + 1 with it, so
// the text does not shift. A change of FOCUS_RING_PX needs the focused padding changed to match.
QString entry_focus_rules()
{
    // Framed entries only: a spin box's own field has no frame, and the
    // spin box draws its ring itself (CountSpin).
    return QStringLiteral(
               "QLineEdit[frame=\"true\"] { border: 1px solid #9aa5b1; padding: 2px;"
               " border-radius: 2px; background-color: white; }"
               "QLineEdit[frame=\"true\"]:disabled { background-color: #e4e8ec; color: #7f8c8d; }"
               "QLineEdit[frame=\"true\"]:focus { border: %2px solid %1; padding: 1px; }")
        .arg(C_INFO)
        .arg(FOCUS_RING_PX);
}

// The top margin leaves a strip above the border, and the title is placed from the margin's edge,
// so it sits across the border line. Its own background hides the line behind the words.
QString group_box_rules(const QString &selector)
{
    return QStringLiteral(
               "%1 { background-color: %2; border: 1px solid #c9d1da; border-radius: 4px;"
               " margin-top: 9px; }"
               "%1::title { subcontrol-origin: margin; subcontrol-position: top left;"
               " left: 10px; padding: 0px; color: %3; background-color: %2; }")
        .arg(selector, BG, HDR_BG);
}

QFrame *make_band(const QString &bg, QWidget *parent)
{
    auto *band = new QFrame(parent);
    set_colors(band, {}, bg);
    // Fixed takes the height from the size hint, while Preferred lets a layout change the width.
    band->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return band;
}

} // namespace orvalis
