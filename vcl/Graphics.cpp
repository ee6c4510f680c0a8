#include "Graphics.h"

#include <QPainter>
#include <QStringList>

namespace vcl {

QFont SansSerif(int pixelHeight, bool bold)
{
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"),
                      QStringLiteral("Arimo"), QStringLiteral("DejaVu Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    return font;
}

void DrawBevel(QPainter &painter, const QRect &rect, const QColor &topLeft,
               const QColor &bottomRight)
{
    const QRect edge = rect.adjusted(0, 0, -1, -1);
    painter.setPen(topLeft);
    painter.drawLine(edge.bottomLeft(), edge.topLeft());
    painter.drawLine(edge.topLeft(), edge.topRight());
    painter.setPen(bottomRight);
    painter.drawLine(edge.topRight(), edge.bottomRight());
    painter.drawLine(edge.bottomRight(), edge.bottomLeft());
}

} // namespace vcl
