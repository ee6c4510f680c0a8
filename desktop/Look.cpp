// SPDX-License-Identifier: GPL-3.0-or-later
#include "Look.h"

#include <QApplication>
#include <QImage>
#include <QImageReader>
#include <QLibraryInfo>
#include <QPixmap>
#include <QProxyStyle>
#include <QTranslator>
#include <QWidget>

#include <cstdio>
#include <mutex>

namespace desktop {

namespace {

// Fusion, with the OK button's mark read straight from Qt's own pictures. Left to itself, the
// style finds out how to read them by loading every image-format plugin installed and asking
// each, and the end-of-game box's OK button would keep them all in memory for nothing.
class TStyle : public QProxyStyle
{
public:
    TStyle() : QProxyStyle(QStringLiteral("Fusion")) { }

    QIcon standardIcon(StandardPixmap pixmap, const QStyleOption *option,
                       const QWidget *widget) const override
    {
        if (pixmap == SP_DialogOkButton) {
            const qreal scale = widget ? widget->devicePixelRatioF() : qApp->devicePixelRatio();
            const QIcon mark = OkMark(pixelMetric(PM_ButtonIconSize, option, widget) * scale);
            if (!mark.isNull()) {
                return mark;
            }
        }
        return QProxyStyle::standardIcon(pixmap, option, widget);
    }

private:
    // Qt's pictures of the mark, up to the first one large enough for the screen.
    static QIcon OkMark(qreal shownSize)
    {
        QIcon mark;
        for (const int size : {16, 32, 128}) {
            QImageReader reader(QStringLiteral(":/qt-project.org/styles/commonstyle/images/"
                                               "standardbutton-ok-%1.png")
                                        .arg(size),
                                "png");
            reader.setAutoDetectImageFormat(false);
            if (const QImage image = reader.read(); !image.isNull()) {
                mark.addPixmap(QPixmap::fromImage(image));
            }
            if (size >= shownSize) {
                break;
            }
        }
        return mark;
    }
};

// Qt's own texts, such as a text box's menu, in the language of the program's texts whatever the
// user's locale. The catalogue is read at the first text Qt asks for, which a start never does.
class ToolkitTranslator : public QTranslator
{
public:
    using QTranslator::QTranslator;

    // Nothing is read until a text is asked for, so installing it sends no language change,
    // whose handling would ask for one at once.
    bool isEmpty() const override { return true; }

    QString translate(const char *context, const char *sourceText, const char *disambiguation,
                      int n) const override
    {
        std::call_once(FRead, [this] {
            if (!FCatalogue.load(QStringLiteral("qtbase_fr"),
                                 QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
                std::fputs("Qt's French texts (qtbase_fr.qm) are missing: its menus stay in "
                           "English.\n",
                           stderr);
            }
        });
        return FCatalogue.translate(context, sourceText, disambiguation, n);
    }

private:
    mutable std::once_flag FRead;
    mutable QTranslator FCatalogue;
};

} // namespace

// The program sets its own style, palette and fonts: the desktop's (on GNOME-family desktops,
// Qt's GTK theme, which starts GTK) would cost time and memory for nothing.
void IgnoreDesktopSettings()
{
    QGuiApplication::setDesktopSettingsAware(false);
}

QStyle *NewStyle()
{
    return new TStyle;
}

QIcon IconOf(std::span<const TIconImage> images)
{
    QIcon icon;
    for (const TIconImage &image : images) {
        icon.addPixmap(
                QPixmap::fromImage(QImage(reinterpret_cast<const uchar *>(image.Pixels), image.Size,
                                          image.Size, QImage::Format_ARGB32_Premultiplied)));
    }
    return icon;
}

QTranslator *NewToolkitTranslator(QObject *parent)
{
    return new ToolkitTranslator(parent);
}

} // namespace desktop
