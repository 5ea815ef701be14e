#include "platform/qt/VariantFields.hpp"

namespace lanternmoss {

std::optional<QVariant> VariantFields::field(const char* key, int type, const char* typeName) const {
  const auto found = fields_.find(QLatin1String(key));
  if (found == fields_.end()) return std::nullopt;
  if (found->metaType().id() != type)
    throw VariantFieldError(std::string("the field '") + key + "' is not of type '" + typeName + "'");
  return *found;
}

std::optional<std::string> VariantFields::text(const char* key) const {
  const auto value = field(key, QMetaType::QString, "s");
  if (!value) return std::nullopt;
  return value->toString().toStdString();
}

std::optional<std::uint64_t> VariantFields::unsigned64(const char* key) const {
  const auto value = field(key, QMetaType::ULongLong, "t");
  if (!value) return std::nullopt;
  return value->toULongLong();
}

std::optional<std::int64_t> VariantFields::signed64(const char* key) const {
  const auto value = field(key, QMetaType::LongLong, "x");
  if (!value) return std::nullopt;
  return value->toLongLong();
}

std::optional<std::int32_t> VariantFields::signed32(const char* key) const {
  const auto value = field(key, QMetaType::Int, "i");
  if (!value) return std::nullopt;
  return value->toInt();
}

std::optional<std::uint32_t> VariantFields::unsigned32(const char* key) const {
  const auto value = field(key, QMetaType::UInt, "u");
  if (!value) return std::nullopt;
  return value->toUInt();
}

std::optional<double> VariantFields::number(const char* key) const {
  const auto value = field(key, QMetaType::Double, "d");
  if (!value) return std::nullopt;
  return value->toDouble();
}

std::optional<bool> VariantFields::boolean(const char* key) const {
  const auto value = field(key, QMetaType::Bool, "b");
  if (!value) return std::nullopt;
  return value->toBool();
}

}  // namespace lanternmoss
