#include "platform/forms/Center.h"

#include "platform/forms/Form.h"
#include "platform/win/Twips.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace forms {

namespace {

// Where a window of the given outer size starts along one side of the area when its wish is
// `wanted`: inside the area wherever it fits, at the area's start when it is larger.
int Inside(int wanted, int outer, int areaStart, int areaSize)
{
    return areaStart + std::max(0, std::min(wanted, areaSize - outer));
}

// Centres a form by the given size (its inner or its outer one), in pixels.
void CenterBy(Form& form, QSize size)
{
    const QRect area = AvailableArea(&form);
    const QSize outer(win::TwipsToPixels(form.Width()), win::TwipsToPixels(form.Height()));
    const int left =
        Inside((area.width() - size.width()) / 2, outer.width(), area.x(), area.width());
    const int top =
        Inside((area.height() - size.height()) / 2, outer.height(), area.y(), area.height());
    form.Move(win::PixelsToTwips(left), win::PixelsToTwips(top));
}

} // namespace

QRect AvailableArea(const QWidget* window)
{
    const QScreen* screen = window ? window->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

QRect AvailableAreaTwips(const QWidget* window)
{
    const QRect area = AvailableArea(window);
    return QRect(win::PixelsToTwips(area.x()), win::PixelsToTwips(area.y()),
                 win::PixelsToTwips(area.width()), win::PixelsToTwips(area.height()));
}

void CenterForm(Form& form)
{
    CenterBy(form,
             QSize(win::TwipsToPixels(form.ScaleWidth()), win::TwipsToPixels(form.ScaleHeight())));
}

void CenterFormOuter(Form& form)
{
    CenterBy(form, QSize(win::TwipsToPixels(form.Width()), win::TwipsToPixels(form.Height())));
}

void CenterPanel(QWidget& control)
{
    const QRect area = AvailableArea(control.window());
    control.move((area.width() - control.width()) / 2, (area.height() - control.height()) / 2);
}

void FillAvailableArea(Form& form)
{
    const QRect area = AvailableAreaTwips(&form);
    form.Move(area.x(), area.y(), area.width(), area.height());
}

} // namespace forms
