#pragma once

#include <functional>

class QPainter;
class QRegion;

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

// Even kept to one thread, every large blend up to Qt 6.5 is still a wake of that thread and a
// wait for it. A blend stays on the painting thread while it has fewer than 96 spans, and an
// antialiased fill has one span a row where it is straight and up to about eight where it curves:
// `paint` is called once for each band of the region (a dozen device rows of one of its
// rectangles), clipped to it, so that each of its fills, outlines one pixel wide, small text and
// pictures stays under that. The pixels are those one call would paint. From Qt 6.6 on, one call.
void paintInPoolFreeBands(QPainter& painter, const QRegion& region, const std::function<void()>& paint);

}  // namespace lanternmoss
