#pragma once

// The kit's quick frames (the pulse's glow, the clock's roll) sent to the X server through shared
// memory (X11SharedFrames) for as long as this lives, where Qt draws on X11 and the server can
// take them; elsewhere, and once this is gone, they go through Qt's flush.

#include <QMetaObject>
#include <memory>

namespace lanternmoss {

class X11SharedFrames;

class SharedMemoryQuickFrames {
 public:
  SharedMemoryQuickFrames();
  ~SharedMemoryQuickFrames();
  SharedMemoryQuickFrames(const SharedMemoryQuickFrames&) = delete;
  SharedMemoryQuickFrames& operator=(const SharedMemoryQuickFrames&) = delete;

  // Whether the frames go through shared memory.
  bool active() const { return frames_ != nullptr; }

 private:
  std::unique_ptr<X11SharedFrames> frames_;
  QMetaObject::Connection flushing_;
};

}  // namespace lanternmoss
