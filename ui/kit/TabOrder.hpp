#pragma once

// The keyboard's Tab order follows the window's focus chain, which is the order widgets were
// made in; content built when its data arrives (a screen's hero after the cards below it) would
// otherwise come last.

class QLayout;

namespace lanternmoss {

// Puts the controls of the layout's widgets in the layout's order in the Tab order, without
// changing the order within each widget.
void followLayoutInTabOrder(const QLayout& layout);

}  // namespace lanternmoss
