// SPDX-License-Identifier: GPL-3.0-or-later
#include "Announcer.h"

#include <QPointer>
#include <QWidget>

namespace desktop {

namespace {

constexpr qsizetype NoticesKept = 16;

// An object of assistive technology's tree that belongs to a control but is not one of its
// children: read-only, with no place on the screen.
class TDetachedAccessible : public QAccessibleInterface
{
public:
    bool isValid() const override
    {
        const QAccessibleInterface *above = parent();
        return above && above->isValid();
    }
    QObject *object() const override { return nullptr; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text) const override { return {}; }
    void setText(QAccessible::Text, const QString &) override { }
    QRect rect() const override { return {}; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.readOnly = true;
        return state;
    }
};

// The control's status line, where its notices come into view. A screen reader tells a notice
// of a status line by its text alone, without naming its role at every one.
class TStatusLineAccessible : public TDetachedAccessible
{
public:
    explicit TStatusLineAccessible(QWidget &source) : FSource(&source) { }

    QAccessibleInterface *parent() const override
    {
        return FSource ? QAccessible::queryAccessibleInterface(FSource) : nullptr;
    }
    QAccessible::Role role() const override { return QAccessible::StatusBar; }

private:
    QPointer<QWidget> FSource;
};

// A notice's words, as a text shown inside it: a screen reader puts these on the braille
// display, which it fills from the text objects of a notification, and not from its name.
class TNoticeTextAccessible : public TDetachedAccessible
{
public:
    TNoticeTextAccessible(QAccessibleInterface &notice, const QString &text)
        : FNotice(notice), FText(text)
    { }

    QAccessibleInterface *parent() const override { return &FNotice; }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? FText : QString();
    }
    QAccessible::Role role() const override { return QAccessible::StaticText; }

private:
    QAccessibleInterface &FNotice;
    QString FText;
};

// A text that comes into view once, in the status line. Unnamed: a screen reader would leave
// out of braille a text that repeats its notification's name.
class TNoticeAccessible : public TDetachedAccessible
{
public:
    TNoticeAccessible(QAccessible::Id statusLine, const QString &text)
        : FStatusLine(statusLine),
          FText(QAccessible::registerAccessibleInterface(new TNoticeTextAccessible(*this, text)))
    { }
    ~TNoticeAccessible() override { QAccessible::deleteAccessibleInterface(FText); }

    QAccessibleInterface *parent() const override
    {
        return QAccessible::accessibleInterface(FStatusLine);
    }
    QAccessibleInterface *child(int index) const override
    {
        return index == 0 ? QAccessible::accessibleInterface(FText) : nullptr;
    }
    int childCount() const override { return 1; }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child == QAccessible::accessibleInterface(FText) ? 0 : -1;
    }
    QAccessible::Role role() const override { return QAccessible::Notification; }

private:
    QAccessible::Id FStatusLine;
    QAccessible::Id FText;
};

} // namespace

TAnnouncer::TAnnouncer(QWidget &source)
    : FStatusLine(QAccessible::registerAccessibleInterface(new TStatusLineAccessible(source)))
{ }

TAnnouncer::~TAnnouncer()
{
    for (const QAccessible::Id id : std::as_const(FNotices)) {
        QAccessible::deleteAccessibleInterface(id);
    }
    QAccessible::deleteAccessibleInterface(FStatusLine);
}

void TAnnouncer::Announce(const QString &text)
{
    auto *notice = new TNoticeAccessible(FStatusLine, text);
    FNotices.append(QAccessible::registerAccessibleInterface(notice));
    if (FNotices.size() > NoticesKept) {
        QAccessible::deleteAccessibleInterface(FNotices.takeFirst());
    }
    QAccessibleEvent shown(notice, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}

} // namespace desktop
