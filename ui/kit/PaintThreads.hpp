#pragma once

namespace lanternmoss {

// Qt's raster engine hands every blend of more than about a hundred spans (a translucent fill or
// a stroke taller than that, an image drawn with blending) to a thread pool, in pieces, and waits
// for them. Each piece wakes a pooled thread: a frame of the main window woke them about two
// hundred times, and on a busy machine every wake is also a wait for a thread that has to find a
// core. The main thread pays for every wake: with the window on the home screen in a session, a
// quarter of each second's repaint. Up to Qt 6.5 the pool is the application's global one, and one
// pooled thread, kept for the life of the process, takes a fill's pieces one after another on a
// single wake. From Qt 6.6 on it is a pool of Qt's GUI module that no public call reaches; it is
// turned off instead (Qt reads QT_NO_GUI_THREADPOOL at the first blend), and the painting thread
// blends the pieces itself, with no wake at all. Call once, after the application object is made
// and before anything is painted; nothing of ours uses either pool.
void keepOnePaintThread();

}  // namespace lanternmoss
