// SPDX-License-Identifier: GPL-3.0-or-later
// The X server the tests start for themselves, as the tests find it: a client that connects right
// after the last one has gone finds the server, as a window manager that connects twice as it
// starts, or a program started right after a tool has read the screen, must.
#include <QTest>

#include <xcb/xcb.h>

class TestServeur : public QObject
{
    Q_OBJECT

private slots:
    void clientFindsTheServerRightAfterTheLastOneLeft();
};

// An X server that resets once its last client has gone refuses the clients that connect
// meanwhile, about one in ten: a few hundred show it.
void TestServeur::clientFindsTheServerRightAfterTheLastOneLeft()
{
    constexpr int clients = 500;
    int refused = 0;
    for (int client = 0; client < clients; ++client) {
        xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
        refused += xcb_connection_has_error(connection) ? 1 : 0;
        xcb_disconnect(connection);
    }
    QVERIFY2(refused == 0,
             qPrintable(QStringLiteral("%1 of %2 clients, each one connecting as "
                                       "the last one had gone, found no X server")
                                .arg(refused)
                                .arg(clients)));
}

QTEST_APPLESS_MAIN(TestServeur)
#include "tst_serveur.moc"
