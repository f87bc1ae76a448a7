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

}  // namespace hitb
