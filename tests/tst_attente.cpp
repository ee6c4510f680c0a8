// SPDX-License-Identifier: GPL-3.0-or-later
// What a box that waits for the user decides, alone: every state with every sign, and whether
// the user is away wherever the X server says the keyboard is. No Qt widgets, no display.

#include "desktop/WaitingSteps.h"

#include <QMap>
#include <QTest>

using namespace desktop::waiting;

namespace {

// Read in both directions: value() turns a table name into a state, and key() turns the state
// Step() returned back into a name. Each name must therefore stand for one state only. The names
// are the table's own, so "Waiting" stands for WaitingForTheUser.
const QMap<QString, EState> StateNames {
        {QStringLiteral("NotMapped"), EState::NotMapped},
        {QStringLiteral("MarkOnItsWay"), EState::MarkOnItsWay},
        {QStringLiteral("Waiting"), EState::WaitingForTheUser},
        {QStringLiteral("Returning"), EState::Returning},
        {QStringLiteral("Back"), EState::Back},
        {QStringLiteral("Closed"), EState::Closed},
        {QStringLiteral("Gone"), EState::Gone},
};

const QMap<QString, ESign> SignNames {
        {QStringLiteral("BoxMapped"), ESign::BoxMapped},
        {QStringLiteral("MarkBack"), ESign::MarkBack},
        {QStringLiteral("TakeFocusAsked"), ESign::TakeFocusAsked},
        {QStringLiteral("KeyboardToProgram"), ESign::KeyboardToProgram},
        {QStringLiteral("ProgramActive"), ESign::ProgramActive},
        {QStringLiteral("ClickOnBox"), ESign::ClickOnBox},
        {QStringLiteral("EventTakenIn"), ESign::EventTakenIn},
        {QStringLiteral("BoxClosed"), ESign::BoxClosed},
        {QStringLiteral("BoxGone"), ESign::BoxGone},
        {QStringLiteral("WaitOver"), ESign::WaitOver},
};

// Only searched by value, to name the action a step returned. EAction::None has no entry because
// the table writes it by leaving out the slash, so Named() handles it apart.
const QMap<QString, EAction> ActionNames {
        {QStringLiteral("OfferAndMark"), EAction::OfferTakeFocusThenMark},
        {QStringLiteral("AwaitTakenIn"), EAction::AwaitEventTakenIn},
        {QStringLiteral("TakeKeyboard"), EAction::TakeKeyboard},
        {QStringLiteral("StopWaiting"), EAction::StopWaiting},
};

// The whole table: a column for each sign, in this order, and a row for each state. A cell is
// the next state and the action after a slash; "=" keeps the state, and no slash means no
// action.
const QStringList SignColumns {"BoxMapped",     "MarkBack",   "TakeFocusAsked", "KeyboardToProgram",
                               "ProgramActive", "ClickOnBox", "EventTakenIn",   "BoxClosed",
                               "BoxGone",       "WaitOver"};
// The state's own name comes first in a row, so the sign at index i of SignColumns has its cell at
// i + 1. TakeFocusAsked is at index 2, and in the "Waiting" row cell 3 reads
// "Returning/AwaitTakenIn".
const QList<QStringList> Table {
        // clang-format off
        //  BoxMapped                 MarkBack   TakeFocusAsked           KeyboardToProgram        ProgramActive            ClickOnBox           EventTakenIn         BoxClosed BoxGone WaitOver
        {"NotMapped",    "MarkOnItsWay/OfferAndMark", "=",       "=",                     "Returning/AwaitTakenIn", "Returning/AwaitTakenIn", "Back/TakeKeyboard", "=",                 "Closed", "Gone", "=/StopWaiting"},
        {"MarkOnItsWay", "MarkOnItsWay/OfferAndMark", "Waiting", "=",                     "Returning/AwaitTakenIn", "Returning/AwaitTakenIn", "Back/TakeKeyboard", "=",                 "Closed", "Gone", "=/StopWaiting"},
        {"Waiting",      "MarkOnItsWay/OfferAndMark", "=",       "Returning/AwaitTakenIn", "Returning/AwaitTakenIn", "Returning/AwaitTakenIn", "Back/TakeKeyboard", "=",                 "Closed", "Gone", "=/StopWaiting"},
        {"Returning",    "=",                         "=",       "=",                     "=",                     "=",                     "Back/TakeKeyboard", "Back/TakeKeyboard", "Closed", "Gone", "=/StopWaiting"},
        {"Back",         "=",                         "=",       "=",                     "=",                     "=",                     "=",                 "=",                 "=",      "Gone", "=/StopWaiting"},
        {"Closed",       "=",                         "=",       "=",                     "=",                     "=",                     "=",                 "=",                 "=",      "Gone", "=/StopWaiting"},
        {"Gone",         "=",                         "=",       "=",                     "=",                     "=",                     "=",                 "=",                 "=",      "=",    "="},
        // clang-format on
};

// A state without a name comes out as "?", which no cell of the table holds, so the comparison in
// step() fails visibly.
QString Named(EState state)
{
    return StateNames.key(state, QStringLiteral("?"));
}

QString Named(EAction action)
{
    return action == EAction::None ? QStringLiteral("none")
                                   : ActionNames.key(action, QStringLiteral("?"));
}

} // namespace

class TestAttente : public QObject
{
    Q_OBJECT

private slots:
    void tableNamesEveryStateAndSign();
    void step_data();
    void step();
    void userAway_data();
    void userAway();
};

// The table below is the whole of the box's behaviour only if it leaves out no state and no sign.
void TestAttente::tableNamesEveryStateAndSign()
{
    // QCOMPARE leaves the function when it fails, so the loop below never indexes past the end of
    // Signs.
    QCOMPARE(SignColumns.size(), int(std::size(Signs)));
    for (qsizetype i = 0; i < SignColumns.size(); ++i) {
        // Position counts too: the columns must follow the order of Signs, not just hold the same
        // names.
        QCOMPARE(SignNames.value(SignColumns[i]), Signs[i]);
    }
    QCOMPARE(Table.size(), int(std::size(States)));
    for (qsizetype i = 0; i < Table.size(); ++i) {
        // One cell more than there are signs, for the state's name; step_data() relies on this
        // when it reads row[column + 1].
        QCOMPARE(Table[i].size(), SignColumns.size() + 1);
        // An unknown name makes value() return a default EState, which could happen to equal the
        // expected one, so the name is looked up first.
        QVERIFY2(StateNames.contains(Table[i].first()), qPrintable(Table[i].first()));
        QCOMPARE(StateNames.value(Table[i].first()), States[i]);
    }
}

// Makes one test row for each cell, 7 states by 10 signs, tagged like "Waiting + MarkBack" so that
// a failure points to its cell.
void TestAttente::step_data()
{
    QTest::addColumn<EState>("state");
    QTest::addColumn<ESign>("sign");
    QTest::addColumn<QString>("expected");
    for (const QStringList &row : Table) {
        for (qsizetype column = 0; column < SignColumns.size(); ++column) {
            const QString &sign = SignColumns[column];
            QTest::addRow("%s + %s", qPrintable(row.first()), qPrintable(sign))
                    << StateNames.value(row.first()) << SignNames.value(sign) << row[column + 1];
        }
    }
}

void TestAttente::step()
{
    QFETCH(EState, state);
    QFETCH(ESign, sign);
    QFETCH(QString, expected);
    // "=/StopWaiting" splits into "=" and "StopWaiting", while a lone "=" or "Closed" gives a
    // single part, which means no action.
    const QStringList parts = expected.split(QLatin1Char('/'));
    // "=" is replaced by the name of the starting state, so "Waiting" with WaitOver expects
    // "Waiting/StopWaiting".
    const QString next = parts.first() == QLatin1String("=") ? Named(state) : parts.first();
    const QString action = parts.size() > 1 ? parts.last() : QStringLiteral("none");
    const TStep step = Step(state, sign);
    // State and action are compared as one text, so a failure shows both halves at once, by name
    // instead of by number.
    QCOMPARE(Named(step.Next) + QLatin1Char('/') + Named(step.Action),
             next + QLatin1Char('/') + action);
}

// The user counts as away only when the keyboard is known to be with another window, X or Wayland.
// Focus that follows the pointer, or no window at all, does not count as away.
void TestAttente::userAway_data()
{
    QTest::addColumn<EKeyboardHolder>("holder");
    QTest::addColumn<bool>("away");
    QTest::newRow("the program's window") << EKeyboardHolder::ProgramWindow << false;
    QTest::newRow("another program's X window") << EKeyboardHolder::OtherWindow << true;
    QTest::newRow("the window under the pointer") << EKeyboardHolder::FollowsPointer << false;
    QTest::newRow("no window on an X server") << EKeyboardHolder::NoWindow << false;
    QTest::newRow("a Wayland window, X naming none") << EKeyboardHolder::WaylandWindow << true;
}

void TestAttente::userAway()
{
    QFETCH(EKeyboardHolder, holder);
    QFETCH(bool, away);
    QCOMPARE(UserAway(holder), away);
}

// Creates no application object, so the functions called here must work without one and without an
// event loop.
QTEST_APPLESS_MAIN(TestAttente)
#include "tst_attente.moc"
