// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Makes accessibility active without a screen reader and keeps every event
// the widgets send, as the platform's bridge would get them. Switching it on
// is the platform plugin's business, reached through Qt's platform API (as
// Qt's own accessibility tests do): link Qt6::GuiPrivate.
#include <QAccessible>
#include <QObject>
#include <QPointer>
#include <QString>

#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <vector>

namespace orvalis {

class AccessibilityRecorder {
public:
    struct Event {
        QAccessible::Event type = QAccessible::InvalidEvent;
        QPointer<QObject> object;
        int position = -1; // text changes and caret moves
        QString inserted;
        QString removed;
        int start = -1; // selections
        int end = -1;
    };

    AccessibilityRecorder()
    {
        instance() = this;
        old_ = QAccessible::installUpdateHandler(&record);
        switch_on(true);
    }
    ~AccessibilityRecorder()
    {
        switch_on(false);
        QAccessible::installUpdateHandler(old_);
        instance() = nullptr;
    }
    AccessibilityRecorder(const AccessibilityRecorder &) = delete;
    AccessibilityRecorder &operator=(const AccessibilityRecorder &) = delete;

    std::vector<Event> events;

    // The events of `type` from `object`, in order.
    std::vector<Event> of(const QObject *object, QAccessible::Event type) const
    {
        std::vector<Event> out;
        for (const Event &e : events)
            if (e.object == object && e.type == type)
                out.push_back(e);
        return out;
    }

    // Whether the platform lets accessibility be switched on at all.
    static bool available() { return platform() != nullptr; }

private:
    static QPlatformAccessibility *platform()
    {
        QPlatformIntegration *integration = QGuiApplicationPrivate::platformIntegration();
        return integration ? integration->accessibility() : nullptr;
    }
    static void switch_on(bool on)
    {
        if (QPlatformAccessibility *a = platform())
            a->setActive(on);
    }
    static AccessibilityRecorder *&instance()
    {
        static AccessibilityRecorder *current = nullptr;
        return current;
    }
    static void record(QAccessibleEvent *e)
    {
        AccessibilityRecorder *self = instance();
        if (!self)
            return;
        Event out;
        out.type = e->type();
        out.object = e->object();
        switch (e->type()) {
        case QAccessible::TextInserted: {
            auto *t = static_cast<QAccessibleTextInsertEvent *>(e);
            out.position = t->changePosition();
            out.inserted = t->textInserted();
            break;
        }
        case QAccessible::TextRemoved: {
            auto *t = static_cast<QAccessibleTextRemoveEvent *>(e);
            out.position = t->changePosition();
            out.removed = t->textRemoved();
            break;
        }
        case QAccessible::TextUpdated: {
            auto *t = static_cast<QAccessibleTextUpdateEvent *>(e);
            out.position = t->changePosition();
            out.inserted = t->textInserted();
            out.removed = t->textRemoved();
            break;
        }
        case QAccessible::TextCaretMoved:
            out.position = static_cast<QAccessibleTextCursorEvent *>(e)->cursorPosition();
            break;
        case QAccessible::TextSelectionChanged: {
            auto *t = static_cast<QAccessibleTextSelectionEvent *>(e);
            out.start = t->selectionStart();
            out.end = t->selectionEnd();
            break;
        }
        default:
            break;
        }
        self->events.push_back(out);
    }

    QAccessible::UpdateHandler old_ = nullptr;
};

} // namespace orvalis
