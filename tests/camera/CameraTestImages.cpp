#include <dlib/image_io.h>

#include <opencv2/imgproc.hpp>

#include "tests/camera/CameraTestSupport.hpp"

namespace lanternmoss::test {

cv::Mat readImage(const std::filesystem::path& file) {
  dlib::matrix<dlib::rgb_pixel> pixels;
  try {
    dlib::load_image(pixels, file.string());
  } catch (const std::exception& error) {
    ADD_FAILURE() << "cannot read sample image " << file
                  << " (scripts/bootstrap installs opencv-doc): " << error.what();
    return {};
  }
  const cv::Mat rgb(static_cast<int>(pixels.nr()), static_cast<int>(pixels.nc()), CV_8UC3, &pixels(0, 0));
  cv::Mat bgr;
  cv::cvtColor(rgb, bgr, cv::COLOR_RGB2BGR);
  return bgr;
}

}  // namespace lanternmoss::test
