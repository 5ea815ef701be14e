#pragma once

// The keyboard's Tab order follows the window's focus chain, which is the order widgets were
// made in; content built when its data arrives (a screen's hero after the cards below it) would
// otherwise come last.

#include <cstddef>
#include <functional>
#include <optional>

class QLayout;
class QWidget;

namespace lanternmoss {

// Puts the controls of the layout's widgets in the layout's order in the Tab order, without
// changing the order within each widget.
void followLayoutInTabOrder(const QLayout& layout);
// Said after a widget's focus policy changed once it was made: whether Tab stops on it may change
// the order followLayoutInTabOrder finds. (Widgets made, moved or gone are seen without it.)
void tabStopsChanged();

// The first control inside `root` that Tab stops on (shown, enabled, taking Tab focus; not a
// scroll area's frame), in the Tab order; none when it has none.
QWidget* firstTabStop(const QWidget& root);
// Whether a shown control of `widget`'s window has the keyboard (after a sheet closed, say, the
// control that opened it).
bool keepsFocusInWindow(const QWidget& widget);
// Where the keyboard goes among `count` controls made anew when it was on the control at `place`
// of the old ones: the same place (the last, when there are fewer), or else the last that can take
// it (a Resume that waits for the camera cannot); none when none can.
std::optional<std::size_t> keyboardPlaceAmongNew(std::size_t place, std::size_t count,
                                                 const std::function<bool(std::size_t)>& canTake);

}  // namespace lanternmoss
