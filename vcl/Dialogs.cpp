#include "Dialogs.h"

#include "Forms.h"

#include <QApplication>
#include <QMessageBox>

namespace vcl {

namespace {

void ShowBox(QMessageBox::Icon icon, const QString &text)
{
    QMessageBox box(icon, TApplication::Title(), text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    box.exec();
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
