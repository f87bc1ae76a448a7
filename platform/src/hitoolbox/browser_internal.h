// The data browser as the headless driver clicks it.
#pragma once

#include "hitoolbox/model.h"

namespace hitb {

// The default tracking of a click on a cell: selects the row; on a mutable
// check-box column toggles the value through the item-data callback. False
// when the control is not a browser or does not hold the item or column.
bool clickCell(ControlRef browser, DataBrowserItemID item, DataBrowserPropertyID property);
// The centre of the cell; false as above.
bool cellCentre(ControlRef browser, DataBrowserItemID item, DataBrowserPropertyID property, Point& at);
// The middle of a part of the vertical scroll bar: the thumb
// (kControlIndicatorPart) or the track above or below it (page up, page
// down). False when the browser shows no such part: no scroll bar, every
// row in view, or the thumb at that end.
bool scrollBarPoint(ControlRef browser, ControlPartCode part, Point& at);
// The default tracking of a click on the scroll bar: a page up or down
// (nothing for the thumb).
void clickScrollBar(ControlRef browser, ControlPartCode part);

}  // namespace hitb
