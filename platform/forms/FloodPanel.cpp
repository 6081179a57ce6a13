/*
 * Draws a progress bar on a panel: the background colour across the contents, the flood colour
 * over the left percent_ of it, and the percentage centred on top.
 */
#include "platform/forms/FloodPanel.h"

#include "platform/forms/Colors.h"

#include <QPainter>

#include <algorithm>

namespace forms {

FloodPanel::FloodPanel(const QString& name, QWidget* parent)
    : Panel(name, {}, parent), floodColor_(Rgb(0, 0, 255)), backColor_(Rgb(192, 192, 192))
{
}

void FloodPanel::SetFloodPercent(int percent)
{
    // Out-of-range values are clamped: 150 shows as 100 %.
    percent_ = std::clamp(percent, 0, 100);
    update();
}

void FloodPanel::SetBackColor(long color)
{
    backColor_ = color;
    update();
}

void FloodPanel::paintEvent(QPaintEvent* event)
{
    {
        QPainter painter(this);
        const QRect inside = contentsRect();
        painter.fillRect(inside, ColorFromVb(backColor_));
        QRect flood = inside;
        // Integer width: 200 pixels at 37 % flood 74.
        flood.setWidth(inside.width() * percent_ / 100);
        painter.fillRect(flood, ColorFromVb(floodColor_));
        // The percentage in black over the rest and in white over the flood, whatever colour the
        // desktop's style gives texts.
        const QString texte = QString::number(percent_) + " %";
        painter.setPen(Qt::black);
        painter.drawText(inside, Qt::AlignCenter, texte);
        painter.setClipRect(flood);
        painter.setPen(Qt::white);
        painter.drawText(inside, Qt::AlignCenter, texte);
    }
    // The painter above has ended with its scope before the panel draws its own parts.
    Panel::paintEvent(event);
}

} // namespace forms
