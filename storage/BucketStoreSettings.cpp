// The settings of BucketStore: one text per key in app_settings. Booleans are "true" and
// "false", dates the decimal text of seconds since 1970, enumerations their raw values; only
// the attention calibration is a JSON document.

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "model/AppSettingKeys.hpp"
#include "model/StateEngineTypes.hpp"
#include "storage/BucketStore.hpp"

namespace lanternmoss {

namespace {

constexpr const char* kUpsertSetting =
    "INSERT INTO app_settings (key, value_json, updated_at)\n"
    "VALUES (?, ?, ?)\n"
    "ON CONFLICT(key) DO UPDATE SET\n"
    "  value_json = excluded.value_json,\n"
    "  updated_at = excluded.updated_at;";
constexpr const char* kSelectSetting =
    "SELECT value_json FROM app_settings\n"
    "WHERE key = ?\n"
    "LIMIT 1;";
constexpr const char* kDeleteSetting =
    "DELETE FROM app_settings\n"
    "WHERE key = ?;";

constexpr const char* kTrue = "true";
constexpr const char* kFalse = "false";

// The shortest decimal text that reads back as the same double, with ".0" on whole numbers;
// magnitudes above 2^53 or below 1e-4 take the exponent form ("1e-05").
std::string dateText(Date date) {
  if (!std::isfinite(date)) throw std::invalid_argument("A date setting must be a finite number of seconds");
  constexpr double kLargest = 9007199254740992.0;  // 2^53: beyond it not every whole number is exact
  const double magnitude = std::fabs(date);
  const bool exponent = magnitude > kLargest || (magnitude != 0 && magnitude < 1e-4);
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, date,
                                    exponent ? std::chars_format::scientific : std::chars_format::fixed);
  std::string text(buffer, result.ptr);
  if (!exponent && text.find('.') == std::string::npos) text += ".0";
  return text;
}

// The whole text as a number in the POSIX form: an optional sign, then a decimal number or a
// "0x" hexadecimal one. Leading blanks, trailing characters and non-finite values give no date.
std::optional<Date> parseDateText(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  auto format = std::chars_format::general;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    format = std::chars_format::hex;
  }
  // from_chars takes a minus sign of its own; only the one sign above is allowed.
  if (text.empty() || text.front() == '-' || text.front() == '+') return std::nullopt;
  double value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value, format);
  if (result.ec != std::errc() || result.ptr != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return negative ? -value : value;
}

void deleteSetting(Database& database, std::string_view key) { database.execute(kDeleteSetting, {key}); }

void setOrDeleteText(BucketStore& store, std::string_view key, const std::optional<std::string>& value) {
  if (value)
    store.setSetting(key, *value);
  else
    deleteSetting(store.database(), key);
}

std::string_view browserKey(BucketStore::BrowserKind browser) {
  return browser == BucketStore::BrowserKind::safari ? AppSettingKey::telemetryBrowserConnectedSafariTrackedAt
                                                     : AppSettingKey::telemetryBrowserConnectedChromeTrackedAt;
}

}  // namespace

// ---- generic ---------------------------------------------------------------------------

void BucketStore::setSetting(std::string_view key, std::string_view value) {
  database_.execute(kUpsertSetting, {key, value, currentTime()});
}

std::optional<std::string> BucketStore::stringSetting(std::string_view key) {
  const std::vector<SQLiteRow> rows = database_.query(kSelectSetting, {key});
  if (rows.empty()) return std::nullopt;
  return readOptionalText(rows.front(), "value_json");
}

bool BucketStore::boolSetting(std::string_view key, bool defaultValue) {
  const std::optional<std::string> text = stringSetting(key);
  return text ? *text == kTrue : defaultValue;
}

bool BucketStore::boolSetting(const BoolSettingKey& setting) { return boolSetting(setting.key, setting.absentValue); }

void BucketStore::setBoolSetting(std::string_view key, bool value) { setSetting(key, value ? kTrue : kFalse); }

std::optional<Date> BucketStore::dateSetting(std::string_view key) {
  const std::optional<std::string> text = stringSetting(key);
  return text ? parseDateText(*text) : std::nullopt;
}

void BucketStore::setDateSetting(std::string_view key, std::optional<Date> date) {
  if (date)
    setSetting(key, dateText(*date));
  else
    deleteSetting(database_, key);
}

// ---- typed -----------------------------------------------------------------------------

std::optional<SamplingMode> BucketStore::samplingMode() {
  const std::optional<std::string> text = stringSetting(AppSettingKey::samplingMode);
  return text ? fromRawValue<SamplingMode>(*text) : std::nullopt;
}

void BucketStore::setSamplingMode(SamplingMode mode) { setSetting(AppSettingKey::samplingMode, rawValue(mode)); }

CameraCaptureQuality BucketStore::cameraCaptureQuality(CameraCaptureQuality defaultValue) {
  const std::optional<std::string> text = stringSetting(AppSettingKey::cameraCaptureQuality);
  return text ? fromRawValue<CameraCaptureQuality>(*text).value_or(defaultValue) : defaultValue;
}

void BucketStore::setCameraCaptureQuality(CameraCaptureQuality quality) {
  setSetting(AppSettingKey::cameraCaptureQuality, rawValue(quality));
}

FocusScoringMode BucketStore::focusScoringMode() {
  return stringSetting(AppSettingKey::focusScoringMode) == rawValue(FocusScoringMode::permissive)
             ? FocusScoringMode::permissive
             : FocusScoringMode::strict;
}

void BucketStore::setFocusScoringMode(FocusScoringMode mode) {
  setSetting(AppSettingKey::focusScoringMode, rawValue(mode));
}

std::optional<AttentionCalibration> BucketStore::attentionCalibration(std::vector<SettingProblem>* problems) {
  const std::optional<std::string> text = stringSetting(AppSettingKey::attentionCalibration);
  if (!text) return std::nullopt;
  try {
    return decodePayload<AttentionCalibration>(*text);
  } catch (const JsonError&) {
    // The decoder's message may quote the stored text; the problem names the key only.
    if (problems)
      problems->push_back({std::string(AppSettingKey::attentionCalibration),
                           "The saved attention calibration could not be read and is ignored."});
    return std::nullopt;
  }
}

void BucketStore::setAttentionCalibration(const std::optional<AttentionCalibration>& calibration) {
  if (calibration)
    setSetting(AppSettingKey::attentionCalibration, encodePayload(*calibration));
  else
    deleteSetting(database_, AppSettingKey::attentionCalibration);
}

std::optional<Date> BucketStore::browserConnectedTrackedAt(BrowserKind browser) {
  return dateSetting(browserKey(browser));
}

void BucketStore::setBrowserConnectedTrackedAt(Date date, BrowserKind browser) {
  setDateSetting(browserKey(browser), date);
}

void BucketStore::setInstallAttributionUTMSource(const std::optional<std::string>& value) {
  setOrDeleteText(*this, AppSettingKey::installAttributionUTMSource, value);
}

void BucketStore::setInstallAttributionUTMMedium(const std::optional<std::string>& value) {
  setOrDeleteText(*this, AppSettingKey::installAttributionUTMMedium, value);
}

void BucketStore::setInstallAttributionUTMCampaign(const std::optional<std::string>& value) {
  setOrDeleteText(*this, AppSettingKey::installAttributionUTMCampaign, value);
}

void BucketStore::setInstallAttributionUTMContent(const std::optional<std::string>& value) {
  setOrDeleteText(*this, AppSettingKey::installAttributionUTMContent, value);
}

}  // namespace lanternmoss
