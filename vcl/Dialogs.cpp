// SPDX-License-Identifier: GPL-3.0-or-later
#include "Dialogs.h"

#include "Forms.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

namespace vcl {

namespace {

// The box belongs to the active window, which may go while the box is open and take the box
// with it.
void ShowBox(QMessageBox::Icon icon, const QString &text)
{
    QPointer<QMessageBox> box = new QMessageBox(icon, TApplication::Title(), text, QMessageBox::Ok,
                                                QApplication::activeWindow());
    box->setTextFormat(Qt::PlainText);
    box->exec();
    delete box;
}

} // namespace

void ShowMessage(const QString &text)
{
    ShowBox(QMessageBox::NoIcon, text);
}

void ShowError(const QString &text)
{
    ShowBox(QMessageBox::Critical, text);
}

} // namespace vcl
