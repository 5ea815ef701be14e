// The conversion of captured buffers to BGR, on fixed buffers: the same functions the V4L2
// capture runs on every frame.

// libjpeg's header needs FILE and size_t declared before it.
#include <gtest/gtest.h>
#include <jpeglib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "platform/video/V4l2PixelFormats.hpp"

namespace lanternmoss {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A colour as Y, Cb, Cr (studio range) and as the BGR it stands for.
struct YuvColour {
  const char* name;
  std::uint8_t y, u, v;
  cv::Vec3b bgr;
};

void PrintTo(const YuvColour& c, std::ostream* os) { *os << c.name; }

bool near(const cv::Vec3b& a, const cv::Vec3b& b, int tolerance) {
  for (int channel = 0; channel < 3; ++channel)
    if (std::abs(int{a[channel]} - int{b[channel]}) > tolerance) return false;
  return true;
}

class YuyvColours : public ::testing::TestWithParam<YuvColour> {};

TEST_P(YuyvColours, ConvertToTheirBgr) {
  const YuvColour& c = GetParam();
  // 4 x 2 pixels, all of the colour.
  Bytes buffer;
  for (int pair = 0; pair < 4; ++pair) buffer.insert(buffer.end(), {c.y, c.u, c.y, c.v});
  const cv::Mat image = bgrImageFromBuffer(kYuyvFourcc, buffer.data(), buffer.size(), 4, 2, 8);
  ASSERT_EQ(image.size(), cv::Size(4, 2));
  ASSERT_EQ(image.type(), CV_8UC3);
  for (int row = 0; row < 2; ++row)
    for (int column = 0; column < 4; ++column)
      EXPECT_TRUE(near(image.at<cv::Vec3b>(row, column), c.bgr, 3))
          << row << "," << column << ": " << image.at<cv::Vec3b>(row, column);
}

INSTANTIATE_TEST_SUITE_P(StudioRange, YuyvColours,
                         ::testing::Values(YuvColour{"black", 16, 128, 128, {0, 0, 0}},
                                           YuvColour{"white", 235, 128, 128, {255, 255, 255}},
                                           YuvColour{"red", 81, 90, 240, {0, 0, 255}},
                                           YuvColour{"green", 145, 54, 34, {0, 255, 0}},
                                           YuvColour{"blue", 41, 240, 110, {255, 0, 0}}));

TEST(YuyvFrames, EachPixelOfAPairHasItsOwnLumaAndRowsFollowTheLineLength) {
  // 2 x 2 pixels, lines of 6 bytes (2 of them padding); dark then light in the first row, light
  // then dark in the second.
  const Bytes buffer{16, 128, 235, 128, 0xEE, 0xEE, 235, 128, 16, 128, 0xEE, 0xEE};
  const cv::Mat image = bgrImageFromBuffer(kYuyvFourcc, buffer.data(), buffer.size(), 2, 2, 6);
  ASSERT_EQ(image.size(), cv::Size(2, 2));
  EXPECT_TRUE(near(image.at<cv::Vec3b>(0, 0), {0, 0, 0}, 3));
  EXPECT_TRUE(near(image.at<cv::Vec3b>(0, 1), {255, 255, 255}, 3));
  EXPECT_TRUE(near(image.at<cv::Vec3b>(1, 0), {255, 255, 255}, 3));
  EXPECT_TRUE(near(image.at<cv::Vec3b>(1, 1), {0, 0, 0}, 3));
}

TEST(YuyvFrames, ThatDoNotHoldAWholeFrameGiveNoImage) {
  const Bytes buffer(4 * 2 * 2, 128);
  struct Case {
    const char* what;
    std::size_t size;
    int width;
    int height;
    std::size_t bytesPerLine;
  };
  for (const Case& c :
       {Case{"short by one byte", buffer.size() - 1, 4, 2, 8}, Case{"an odd width", buffer.size(), 3, 2, 8},
        Case{"lines shorter than the width", buffer.size(), 4, 2, 6}, Case{"no pixels", buffer.size(), 0, 2, 8}})
    EXPECT_TRUE(bgrImageFromBuffer(kYuyvFourcc, buffer.data(), c.size, c.width, c.height, c.bytesPerLine).empty())
        << c.what;
  // The last line needs no padding after it.
  EXPECT_FALSE(bgrImageFromBuffer(kYuyvFourcc, buffer.data(), 14, 2, 2, 10).empty());
}

// `image` as a baseline JPEG with the standard Huffman tables.
Bytes encodeJpeg(const cv::Mat& bgr) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* output = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &output, &size);
  info.image_width = static_cast<JDIMENSION>(bgr.cols);
  info.image_height = static_cast<JDIMENSION>(bgr.rows);
  info.input_components = 3;
  info.in_color_space = JCS_EXT_BGR;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 95, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(bgr.ptr(static_cast<int>(info.next_scanline)));
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  Bytes bytes(output, output + size);
  std::free(output);
  return bytes;
}

// The same JPEG without its Huffman tables, as many webcams send their Motion-JPEG frames.
Bytes withoutHuffmanTables(const Bytes& jpeg) {
  Bytes stripped(jpeg.begin(), jpeg.begin() + 2);  // the start-of-image marker
  std::size_t at = 2;
  while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF) {
    const std::uint8_t marker = jpeg[at + 1];
    const std::size_t length = (std::size_t{jpeg[at + 2]} << 8) | jpeg[at + 3];
    if (marker == 0xDA) break;  // the scan runs to the end
    if (marker != 0xC4) stripped.insert(stripped.end(), jpeg.begin() + at, jpeg.begin() + at + 2 + length);
    at += 2 + length;
  }
  stripped.insert(stripped.end(), jpeg.begin() + at, jpeg.end());
  return stripped;
}

// 64 x 48, its quarters blue, green, red and white.
cv::Mat quarters() {
  cv::Mat image(48, 64, CV_8UC3);
  image(cv::Rect(0, 0, 32, 24)).setTo(cv::Scalar(255, 0, 0));
  image(cv::Rect(32, 0, 32, 24)).setTo(cv::Scalar(0, 255, 0));
  image(cv::Rect(0, 24, 32, 24)).setTo(cv::Scalar(0, 0, 255));
  image(cv::Rect(32, 24, 32, 24)).setTo(cv::Scalar(255, 255, 255));
  return image;
}

void expectQuarters(const cv::Mat& image) {
  ASSERT_EQ(image.size(), cv::Size(64, 48));
  ASSERT_EQ(image.type(), CV_8UC3);
  EXPECT_TRUE(near(image.at<cv::Vec3b>(12, 16), {255, 0, 0}, 12)) << image.at<cv::Vec3b>(12, 16);
  EXPECT_TRUE(near(image.at<cv::Vec3b>(12, 48), {0, 255, 0}, 12)) << image.at<cv::Vec3b>(12, 48);
  EXPECT_TRUE(near(image.at<cv::Vec3b>(36, 16), {0, 0, 255}, 12)) << image.at<cv::Vec3b>(36, 16);
  EXPECT_TRUE(near(image.at<cv::Vec3b>(36, 48), {255, 255, 255}, 12)) << image.at<cv::Vec3b>(36, 48);
}

TEST(MjpegFrames, DecodeToBgrAtTheirOwnSizeWithOrWithoutHuffmanTables) {
  const Bytes jpeg = encodeJpeg(quarters());
  // The frame's size comes from the JPEG, whatever the driver said.
  expectQuarters(bgrImageFromBuffer(kMjpegFourcc, jpeg.data(), jpeg.size(), 640, 480, 0));
  const Bytes bare = withoutHuffmanTables(jpeg);
  ASSERT_LT(bare.size(), jpeg.size());
  expectQuarters(bgrImageFromBuffer(kMjpegFourcc, bare.data(), bare.size(), 64, 48, 0));
}

TEST(MjpegFrames, ThatCannotBeDecodedGiveNoImageAndACutFrameStillGivesOne) {
  const Bytes jpeg = encodeJpeg(quarters());
  const Bytes noise{0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77};
  EXPECT_TRUE(bgrImageFromBuffer(kMjpegFourcc, noise.data(), noise.size(), 64, 48, 0).empty());
  EXPECT_TRUE(bgrImageFromBuffer(kMjpegFourcc, jpeg.data(), 0, 64, 48, 0).empty());
  EXPECT_TRUE(bgrImageFromBuffer(kMjpegFourcc, jpeg.data(), 40, 64, 48, 0).empty());  // the header cut short
  // Cut inside the scan: the decoder warns and fills the rest, as it does for a webcam's
  // slightly damaged frame.
  std::size_t scan = 0;
  while (scan + 1 < jpeg.size() && !(jpeg[scan] == 0xFF && jpeg[scan + 1] == 0xDA)) ++scan;
  ASSERT_LT(scan + 20, jpeg.size());
  const cv::Mat cut = bgrImageFromBuffer(kMjpegFourcc, jpeg.data(), scan + 20, 64, 48, 0);
  EXPECT_EQ(cut.size(), cv::Size(64, 48));
  EXPECT_TRUE(bgrImageFromBuffer(kMjpegFourcc, nullptr, 100, 64, 48, 0).empty());
}

TEST(CaptureFormats, OthersThanYuyvAndMjpegAreNeitherConvertedNorChosen) {
  const Bytes buffer(4 * 2 * 2, 128);
  constexpr std::uint32_t kH264 = 0x34363248;
  EXPECT_TRUE(bgrImageFromBuffer(kH264, buffer.data(), buffer.size(), 4, 2, 8).empty());

  const auto device = [](std::vector<CameraPixelFormat> formats) {
    return CameraDeviceCapabilities{"/dev/video0", "Camera", std::move(formats)};
  };
  const auto at = [](FrameSize size) { return std::vector<FrameSizeRange>{{size, size, {1, 1}}}; };
  const FrameSize hd{1280, 720};
  const FrameSize vga{640, 480};
  const CameraPixelFormat h264{kH264, "H.264", at(hd)};
  const CameraPixelFormat yuyvVga{kYuyvFourcc, "YUYV", at(vga)};
  const CameraPixelFormat mjpegHd{kMjpegFourcc, "Motion-JPEG", at(hd)};
  struct Case {
    const char* what;
    CameraDeviceCapabilities device;
    std::optional<FrameSize> size;
    std::optional<std::uint32_t> chosen;
  };
  for (const Case& c : {
           Case{"YUYV where it has the size", device({mjpegHd, yuyvVga}), vga, kYuyvFourcc},
           Case{"Motion-JPEG where only it has the size", device({yuyvVga, mjpegHd}), hd, kMjpegFourcc},
           Case{"YUYV for any size", device({h264, mjpegHd, yuyvVga}), std::nullopt, kYuyvFourcc},
           Case{"one of the two when neither has the size", device({h264, yuyvVga}), hd, kYuyvFourcc},
           Case{"none without either", device({h264}), hd, std::nullopt},
       })
    EXPECT_EQ(capturePixelFormat(c.device, c.size), c.chosen) << c.what;
}

}  // namespace
}  // namespace lanternmoss
