#pragma once

// How the interface presents itself to assistive technologies (a screen reader reads it through
// AT-SPI). Qt tells a widget's role from its class, which says little about painted controls:
// a sidebar destination would be a check box, a chart an empty pane, a sheet a plain filler
// with the window's controls still reachable behind it. These interfaces say what the widgets
// are:
// - the kit's own buttons are leaves named by their accessible name (or text), with the role
//   set here or, by default, a push button (a check box when checkable), checked when they are
//   drawn selected;
// - a role set here replaces the one of a plain widget (a list, a chart, a picture);
// - a decorative picture without a name is left out of the tree;
// - a sheet that shows is a modal dialog, and the content it covers leaves the tree until it
//   closes;
// - a popup window marked here (the tray's panel) is one of the application's windows, which
//   Qt lists only for ordinary windows;
// - a segment of a segmented picker is labelled by its picker, so a reader names the choice
//   ("Scoring Mode") beside the segment it lands on;
// - an announcement is spoken once, without moving the keyboard.

#include <QAccessible>
#include <QString>

class QWidget;

namespace lanternmoss::accessibility {

// Installs the interfaces once the QApplication exists; later calls change nothing. Widgets
// that rely on them call it themselves, so it is installed before anything asks.
void install();

// The role the widget announces instead of its class's own; a list item or page tab shows
// its checked state as selected.
void setRole(QWidget& widget, QAccessible::Role role);
// A button drawn selected or not among its kind (a mode card, a classification button), which
// announces that as its checked state; a change is told to assistive technologies.
void setSelected(QWidget& widget, bool selected);
// A decorative picture: left out of the tree while it carries no accessible name.
void setDecorative(QWidget& widget);
// Left out of the tree with what it holds: a text that repeats the name of the control it is
// drawn on (the cue of a card that is one button).
void hideFromTree(QWidget& widget);
// A popup window listed among the application's windows while it shows.
void listPopupWindow(QWidget& window);
// Names what scrolls inside `root` (a screen, a sheet) with `name` where it has no name of its
// own: its scroll areas (the keyboard stops on them, their arrows scroll) and the scroll bars of
// those and of its lists and text fields (named after what they scroll).
void nameScrollAreas(QWidget& root, const QString& name);
// Sets the accessible name or description only when it changes: Qt tells a reader of every one
// set, new or not, and a view refreshed each second would flood the reader with changes that are
// none, behind which what it should say waits.
void setName(QWidget& widget, const QString& name);
void setDescription(QWidget& widget, const QString& description);
// A name that changes with the clock (a running duration): read whenever a reader asks, never told
// as a change, since a change every second would keep the reader from everything else.
void setTickingName(QWidget& widget, const QString& name);
// A widget whose accessible label is `label` (a group of choices that labels its members).
void setLabelledBy(QWidget& widget, QWidget& label);
// Says `message` once to a screen reader, politely, on behalf of `source` (the control acted
// on): the outcome of an action that is only drawn on a line elsewhere is heard too. An empty
// message says nothing.
void announce(QWidget& source, const QString& message);

}  // namespace lanternmoss::accessibility
