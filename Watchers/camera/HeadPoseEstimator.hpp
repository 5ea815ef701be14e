#pragma once

// Head angles from the 68 face landmarks, fitted to a fixed three-dimensional face.

#include <opencv2/core.hpp>
#include <vector>

namespace lanternmoss {

// Degrees, relative to the line from the camera to the face, so a face looking into the camera
// reads 0 wherever it sits in the frame. Pitch is positive when the head turns down, yaw when
// it turns towards the image's left side, roll when it leans clockwise in the image.
struct HeadAngles {
  double pitch = 0;
  double yaw = 0;
  double roll = 0;
};

// `landmarks` are the 68 points in pixels of an image of `imageSize`; the camera is taken to
// have a focal length of one image width and its centre in the middle.
HeadAngles estimateHeadPose(const std::vector<cv::Point2d>& landmarks, const cv::Size& imageSize);

}  // namespace lanternmoss
