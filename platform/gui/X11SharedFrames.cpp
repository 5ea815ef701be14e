#include "platform/gui/X11SharedFrames.hpp"

#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/xcbext.h>

#include <QGuiApplication>
#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

#include "platform/x11/XcbConnection.hpp"

namespace lanternmoss {

namespace {

bool takesBufferPixels(const QImage& buffer) {
  const QImage::Format format = buffer.format();
  return buffer.depth() == 32 && (format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
                                  format == QImage::Format_ARGB32_Premultiplied);
}

// The visual's pixel layout is the buffer's: blue in the lowest byte.
bool visualTakesBufferPixels(const xcb_setup_t* setup, xcb_visualid_t visual, std::uint8_t depth) {
  for (xcb_screen_iterator_t screen = xcb_setup_roots_iterator(setup); screen.rem; xcb_screen_next(&screen))
    for (xcb_depth_iterator_t d = xcb_screen_allowed_depths_iterator(screen.data); d.rem; xcb_depth_next(&d)) {
      if (d.data->depth != depth) continue;
      for (xcb_visualtype_iterator_t v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
        if (v.data->visual_id == visual)
          return v.data->red_mask == 0xff0000 && v.data->green_mask == 0xff00 && v.data->blue_mask == 0xff;
    }
  return false;
}

bool depthHas32BitPixels(const xcb_setup_t* setup, std::uint8_t depth) {
  for (xcb_format_iterator_t format = xcb_setup_pixmap_formats_iterator(setup); format.rem; xcb_format_next(&format))
    if (format.data->depth == depth) return format.data->bits_per_pixel == 32;
  return false;
}

constexpr std::size_t kSlotGranule = 64 * 1024;

}  // namespace

X11SharedFrames::X11SharedFrames(xcb_connection_t* connection) : connection_(connection) {
  if (connection_ == nullptr || xcb_connection_has_error(connection_) != 0) return;
  if constexpr (std::endian::native != std::endian::little) return;
  const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection_, &xcb_shm_id);
  if (extension == nullptr || extension->present == 0) return;
  const XcbPointer<xcb_shm_query_version_reply_t> version(
      xcb_shm_query_version_reply(connection_, xcb_shm_query_version(connection_), nullptr));
  ready_ = version && xcb_get_setup(connection_)->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
}

X11SharedFrames::~X11SharedFrames() {
  if (connection_ == nullptr) return;
  for (const Answer& answer : answers_) xcb_discard_reply(connection_, answer.cookie.sequence);
  for (const auto& [window, target] : targets_)
    if (target.gc != 0) xcb_free_gc(connection_, target.gc);
  dropSegment();
  xcb_flush(connection_);
}

const X11SharedFrames::Target& X11SharedFrames::target(xcb_window_t window) {
  if (const auto known = targets_.find(window); known != targets_.end()) return known->second;
  Target& target = targets_[window];
  const xcb_get_geometry_cookie_t geometryCookie = xcb_get_geometry(connection_, window);
  const xcb_get_window_attributes_cookie_t attributesCookie = xcb_get_window_attributes(connection_, window);
  const XcbPointer<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(connection_, geometryCookie, nullptr));
  const XcbPointer<xcb_get_window_attributes_reply_t> attributes(
      xcb_get_window_attributes_reply(connection_, attributesCookie, nullptr));
  if (!geometry || !attributes) return target;
  const xcb_setup_t* setup = xcb_get_setup(connection_);
  target.depth = geometry->depth;
  if ((target.depth != 24 && target.depth != 32) || !depthHas32BitPixels(setup, target.depth) ||
      !visualTakesBufferPixels(setup, attributes->visual, target.depth))
    return target;
  target.gc = xcb_generate_id(connection_);
  const std::uint32_t noExposures = 0;
  xcb_create_gc(connection_, target.gc, window, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
  target.usable = true;
  return target;
}

bool X11SharedFrames::makeSegment(std::size_t slotBytes) {
  dropSegment();
  slotBytes = (slotBytes + kSlotGranule - 1) / kSlotGranule * kSlotGranule;
  const int id = shmget(IPC_PRIVATE, slotBytes * kSlots, IPC_CREAT | 0600);
  if (id < 0) {
    ready_ = false;
    return false;
  }
  void* memory = shmat(id, nullptr, 0);
  if (memory == reinterpret_cast<void*>(-1)) {
    shmctl(id, IPC_RMID, nullptr);
    ready_ = false;
    return false;
  }
  const xcb_shm_seg_t segment = xcb_generate_id(connection_);
  // The server only reads the frames.
  xcb_generic_error_t* error =
      xcb_request_check(connection_, xcb_shm_attach_checked(connection_, segment, static_cast<std::uint32_t>(id), 1));
  // Gone with the last of the program and the server to let go of it, whichever way either ends.
  shmctl(id, IPC_RMID, nullptr);
  if (error != nullptr) {
    // A server that cannot reach this machine's memory: frames go through the connection.
    std::free(error);
    shmdt(memory);
    ready_ = false;
    return false;
  }
  segment_ = segment;
  memory_ = static_cast<std::uint8_t*>(memory);
  slotBytes_ = slotBytes;
  return true;
}

void X11SharedFrames::dropSegment() {
  if (segment_ == 0) return;
  // The server reads the frames already put before it lets go of the segment.
  xcb_shm_detach(connection_, segment_);
  shmdt(memory_);
  segment_ = 0;
  memory_ = nullptr;
  slotBytes_ = 0;
  for (const Answer& answer : answers_) xcb_discard_reply(connection_, answer.cookie.sequence);
  answers_.clear();
  put_ = read_ = 0;
}

void X11SharedFrames::takeAnswers() {
  while (!answers_.empty()) {
    void* reply = nullptr;
    xcb_generic_error_t* error = nullptr;
    if (xcb_poll_for_reply(connection_, answers_.front().cookie.sequence, &reply, &error) == 0) return;
    std::free(reply);
    std::free(error);
    read_ = std::max(read_, answers_.front().covers);
    answers_.pop_front();
  }
}

std::uint64_t X11SharedFrames::asked() const { return answers_.empty() ? read_ : answers_.back().covers; }

void X11SharedFrames::ask() { answers_.push_back({xcb_get_input_focus(connection_), put_}); }

bool X11SharedFrames::put(xcb_window_t window, const QImage& buffer, const QRect& pixels) {
  if (!ready_ || pixels.isEmpty() || !buffer.rect().contains(pixels) || !takesBufferPixels(buffer)) return false;
  const auto rowBytes = static_cast<std::size_t>(pixels.width()) * 4;
  const std::size_t bytes = rowBytes * static_cast<std::size_t>(pixels.height());
  if (xcb_connection_has_error(connection_) != 0) return false;
  const Target& to = target(window);
  if (!to.usable) return false;
  const auto width = static_cast<std::uint16_t>(pixels.width());
  const auto height = static_cast<std::uint16_t>(pixels.height());
  const auto x = static_cast<std::int16_t>(pixels.left());
  const auto y = static_cast<std::int16_t>(pixels.top());
  // The frame's rows, one after another.
  const auto copyRows = [&](std::uint8_t* into) {
    for (int row = 0; row < pixels.height(); ++row)
      std::memcpy(into + static_cast<std::size_t>(row) * rowBytes,
                  buffer.constScanLine(pixels.top() + row) + static_cast<std::size_t>(pixels.left()) * 4, rowBytes);
  };
  if (bytes < kSmallestFrameBytes) {
    // Straight into the window in one request, where Qt's flush would put it into its own
    // copy of the window on the server and copy that across, with a clip set and reset.
    // Grown only: frames of other sizes take turns, and a vector zeroes what it grows by.
    if (written_.size() < bytes) written_.resize(bytes);
    copyRows(written_.data());
    xcb_put_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window, to.gc, width, height, x, y, 0, to.depth,
                  static_cast<std::uint32_t>(bytes), written_.data());
    unflushed_ = true;
    ++framesWritten_;
    return true;
  }
  takeAnswers();
  if (bytes > slotBytes_ && !makeSegment(bytes)) return false;
  // The slot's last frame must have been read; it is asked for if it is not yet, not waited for.
  if (put_ >= kSlots && read_ < put_ - kSlots + 1) {
    if (asked() < put_) ask();
    unflushed_ = true;
    flush();
    return false;
  }
  const std::size_t offset = static_cast<std::size_t>(put_ % kSlots) * slotBytes_;
  copyRows(memory_ + offset);
  xcb_shm_put_image(connection_, window, to.gc, width, height, 0, 0, width, height, x, y, to.depth,
                    XCB_IMAGE_FORMAT_Z_PIXMAP, 0, segment_, static_cast<std::uint32_t>(offset));
  ++put_;
  if (put_ % kFramesPerAnswer == 0) ask();
  unflushed_ = true;
  ++framesSent_;
  return true;
}

void X11SharedFrames::flush() {
  if (!unflushed_) return;
  unflushed_ = false;
  xcb_flush(connection_);
}

std::unique_ptr<X11SharedFrames> X11SharedFrames::onQtConnection() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (x11 == nullptr) return nullptr;
  auto frames = std::make_unique<X11SharedFrames>(x11->connection());
  if (!frames->ready()) return nullptr;
  return frames;
}

}  // namespace lanternmoss
