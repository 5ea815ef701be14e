#pragma once

// Frames of an ambient animation drawn straight into the window's buffer and sent to the display,
// without a repaint of the window by Qt. Qt repaints an area by painting every widget that
// reaches into it, the window's backdrop, the cards and their shadows beneath the animation
// included, and its walk over the widgets costs about as much again; an animation's frame changes
// only the animated widget. So the widget keeps a copy of what lies beneath its animated area,
// taken from the window's buffer during Qt's own paint just before the widget paints, and a frame
// is that copy with the widget and its children drawn over it.
//
// Qt's paint stays the truth: whatever changes beneath is repainted by Qt, the animated widget
// with it (it reaches into the same area), and the copy is taken again then. A frame drawn here
// over another owner's area (the pulse's glow beneath a ticking label) makes that owner's copy
// stale: it is forgotten, and that owner's next frame is Qt's. A frame is left to
// Qt (an update of the area) wherever it cannot be drawn so: no copy of the whole area yet, a
// widget stacked over the area that is not the owner's own, a graphics effect on the way, a
// buffer that is not an image or whose pixel ratio is not whole, the owner moved in its window.

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QString>
#include <functional>
#include <vector>

class QPainter;
class QWidget;
class QWindow;

namespace lanternmoss {

// A widget that can paint itself with a painter it is handed, as its paintEvent paints it, so that
// a frame draws it without Qt's render(): each render readies every widget of the window first,
// which costs more than drawing a few small widgets.
class PaintsInFrames {
 public:
  virtual ~PaintsInFrames() = default;
  // The painter is at the widget's origin, clipped to what the frame draws of it, with the pen,
  // background and font Qt gives a widget's painter. False, having painted nothing, where only
  // the paintEvent can paint it as it stands.
  virtual bool paintInFrame(QPainter& painter) = 0;
};

class QuickFrames {
 public:
  // Draws the owner and its children over the copy, within the area (the painter is at the
  // owner's origin and clipped to the area); false where it cannot, for Qt to render them.
  // Qt's rendering of a widget readies every widget of the window first (see drawChildren).
  using Painting = std::function<bool(QPainter& painter, const QRect& area)>;

  explicit QuickFrames(QWidget& owner, Painting painting = {}) : owner_(owner), painting_(std::move(painting)) {}
  ~QuickFrames();
  QuickFrames(const QuickFrames&) = delete;
  QuickFrames& operator=(const QuickFrames&) = delete;

  // The area frames draw, in the owner's coordinates (within its rectangle). A new area forgets
  // what was kept.
  void setArea(const QRect& area);
  const QRect& area() const { return area_; }
  // From the owner's paintEvent, before it draws anything: keeps what the window's buffer holds
  // beneath the area where this paint reaches, when Qt paints the window (not for a grab).
  void keepBeneath(const QRegion& painted);
  // Draws `area` (as far as it lies within the owner) anew, the kept copy with the owner and its
  // children over it, and sends it to the display; or asks Qt to repaint it. Whether it was
  // drawn here.
  bool draw(const QRect& area);
  // The same, for an area whose pixels over what lies beneath follow from `shows` alone (the
  // text, where it stands, its pen and font: whatever the painting draws there). What such a
  // frame drew is kept by area and `shows`, and a later frame of the same area showing the same
  // lays those pixels down without painting: a clock's seconds come round every minute. The
  // frames kept go when what lies beneath changes. Empty `shows` keeps nothing.
  bool draw(const QRect& area, const QString& shows);
  // How many frames were drawn here, how many of them were painted (the rest laid down from a
  // kept frame), and the area (the owner's coordinates) of the last.
  int framesDrawn() const { return framesDrawn_; }
  int framesPainted() const { return framesPainted_; }
  const QRect& lastDrawn() const { return lastDrawn_; }
  // Lets go of the copy of what lies beneath and of the frames kept (the owner hidden): Qt's next
  // paint of the owner keeps them anew.
  void forget();

  // Draws the parent's children that reach into `area` (the parent's coordinates; the painter at
  // its origin) over what the painter holds, as Qt paints them: those that paint themselves in
  // frames and plain containers directly, any other through Qt's render().
  static void drawChildren(QPainter& painter, QWidget& parent, const QRect& area);

  // Sends a drawn frame to the display where the platform has a quicker way than the backing
  // store's flush: the window, its buffer and the frame's rectangle in the buffer's pixels; false
  // leaves it to the flush. One for the program; empty for none.
  using Sender = std::function<bool(QWindow& window, const QImage& buffer, const QRect& pixels)>;
  static void setSender(Sender sender);

 private:
  bool canDraw(const QRect& area, const QWidget& window) const;
  // A frame kept by what it showed, in the buffer's pixels.
  struct Kept {
    QRect area;
    QString shows;
    QImage pixels;
    quint64 used = 0;
  };
  const Kept* kept(const QRect& area, const QString& shows);
  void keep(const QRect& area, const QString& shows, const QImage& buffer, const QRect& pixels);
  // Forgets the copies other owners keep of what this frame drew over (the window's coordinates).
  void staleOthersBeneath(const QWidget& window, const QRect& drawn);

  QWidget& owner_;
  Painting painting_;
  QRect area_;
  QImage beneath_;
  QRegion kept_;
  // Where the owner stood in its window when the copy was kept.
  QPoint keptAt_;
  bool drawing_ = false;
  std::vector<Kept> keptFrames_;
  qsizetype keptBytes_ = 0;
  quint64 uses_ = 0;
  int framesDrawn_ = 0;
  int framesPainted_ = 0;
  QRect lastDrawn_;
};

}  // namespace lanternmoss
