#pragma once

#include <QRect>

class QWidget;

namespace forms {

class Form;

// The part of the screen that windows may take (the desktop's task bars left out), in the units
// the widgets use: Qt's scaled pixels, so that a desktop scaled to 150 % or 200 % is as large as
// its windows see it. The screen of the given window, else the primary screen; 1024 x 768 when
// there is none.
QRect AvailableArea(const QWidget* window = nullptr);

// The available area in twips.
QRect AvailableAreaTwips(const QWidget* window = nullptr);

// Moves a form so that its inner (client) area is centred on the available area: left at
// (area width - inner width) / 2, top at (area height - inner height) / 2. A form whose frame
// would then leave the area is moved back inside it, and never above or left of the area's
// corner. The size does not change.
void CenterForm(Form& form);

// Moves a form so that its outer size, frame included, is centred on the available area, kept
// inside it as CenterForm keeps a form. The size does not change.
void CenterFormOuter(Form& form);

// Moves a control (a panel) to ((area width - its width) / 2, (area height - its height) / 2) in
// the coordinates of its container. The size does not change.
void CenterPanel(QWidget& control);

// Gives a form the whole available area, frame included.
void FillAvailableArea(Form& form);

} // namespace forms
