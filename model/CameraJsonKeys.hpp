#pragma once

// The JSON keys of a camera reading, shared by the stored camera event and the camera part of a
// derived state, so the two codings cannot drift apart.

#include <string_view>

namespace lanternmoss::CameraJsonKey {

inline constexpr std::string_view person = "person";
inline constexpr std::string_view phone = "phone";
inline constexpr std::string_view studyMaterialVisible = "studyMaterialVisible";
inline constexpr std::string_view studyMaterialConfidence = "studyMaterialConfidence";
inline constexpr std::string_view studyMaterialKind = "studyMaterialKind";
inline constexpr std::string_view personConf = "personConf";
inline constexpr std::string_view phoneConf = "phoneConf";
inline constexpr std::string_view health = "health";
inline constexpr std::string_view samplingMode = "samplingMode";
inline constexpr std::string_view headPose = "headPose";
inline constexpr std::string_view headPoseConf = "headPoseConf";
inline constexpr std::string_view displayAttention = "displayAttention";
inline constexpr std::string_view displayAttentionConf = "displayAttentionConf";
inline constexpr std::string_view attentionMode = "attentionMode";
inline constexpr std::string_view attentionEvidence = "attentionEvidence";

}  // namespace lanternmoss::CameraJsonKey
