#pragma once

namespace lanternmoss {

// Qt's raster engine hands every blend of more than about a hundred spans (a translucent fill or
// a stroke taller than that, an image drawn with blending) to the application's global thread
// pool, in pieces, and waits for them. Each piece wakes a pooled thread: a frame of the main
// window woke them about two hundred times, and on a busy machine every wake is also a wait for a
// thread that has to find a core. The main thread pays for every wake: with the window on the
// home screen in a session, a quarter of each second's repaint. One pooled thread, kept for the
// life of the process, takes a fill's pieces one after another on a single wake. Call once, after
// the application object is made; nothing of ours uses the global pool.
void keepOnePaintThread();

}  // namespace lanternmoss
