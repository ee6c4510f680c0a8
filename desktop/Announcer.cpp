// SPDX-License-Identifier: GPL-3.0-or-later
#include "Announcer.h"

#include <QPointer>
#include <QWidget>

namespace desktop {

namespace {

constexpr qsizetype NoticesKept = 16;

// A text that comes into view once, inside the control it is about.
class TNoticeAccessible : public QAccessibleInterface
{
public:
    TNoticeAccessible(QWidget &source, const QString &text) : FSource(&source), FText(text) { }

    bool isValid() const override { return FSource; }
    QObject *object() const override { return nullptr; }
    QAccessibleInterface *parent() const override
    {
        return QAccessible::queryAccessibleInterface(FSource);
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? FText : QString();
    }
    void setText(QAccessible::Text, const QString &) override { }
    QRect rect() const override { return {}; }
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.readOnly = true;
        return state;
    }

private:
    QPointer<QWidget> FSource;
    QString FText;
};

} // namespace

TAnnouncer::TAnnouncer(QWidget &source) : FSource(source) { }

TAnnouncer::~TAnnouncer()
{
    for (const QAccessible::Id id : std::as_const(FNotices)) {
        QAccessible::deleteAccessibleInterface(id);
    }
}

void TAnnouncer::Announce(const QString &text)
{
    auto *notice = new TNoticeAccessible(FSource, text);
    FNotices.append(QAccessible::registerAccessibleInterface(notice));
    if (FNotices.size() > NoticesKept) {
        QAccessible::deleteAccessibleInterface(FNotices.takeFirst());
    }
    QAccessibleEvent shown(notice, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}

} // namespace desktop
