#pragma once

#include <QVariantMap>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace lanternmoss {

// A report that does not follow its interface: a known field of another type.
class VariantFieldError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads the fields of an a{sv} report by their D-Bus types. A field that is missing is none;
// a known field of another type makes the whole report unusable (VariantFieldError, naming
// the field and the type it should have, never its value): a peer that sends it speaks
// another version or means harm, and nothing it says is taken. An a{sv} of the wire arrives
// with each value as the basic type it was sent as.
class VariantFields {
 public:
  explicit VariantFields(const QVariantMap& fields) : fields_(fields) {}

  bool empty() const { return fields_.isEmpty(); }
  bool has(const char* key) const { return fields_.contains(QLatin1String(key)); }

  std::optional<std::string> text(const char* key) const;          // s
  std::optional<std::uint64_t> unsigned64(const char* key) const;  // t
  std::optional<std::int64_t> signed64(const char* key) const;     // x
  std::optional<std::int32_t> signed32(const char* key) const;     // i
  std::optional<std::uint32_t> unsigned32(const char* key) const;  // u
  std::optional<double> number(const char* key) const;             // d
  std::optional<bool> boolean(const char* key) const;              // b

 private:
  std::optional<QVariant> field(const char* key, int type, const char* typeName) const;

  const QVariantMap& fields_;
};

}  // namespace lanternmoss
