#pragma once

#include <exception>
#include <functional>
#include <string>
#include <utility>
#include <variant>

namespace lanternmoss {

// The value of an operation that needs nothing back.
struct Done {
  bool operator==(const Done&) const = default;
};

// What an asynchronous service operation hands its completion: the value, or the error
// it failed with, kept as thrown so callers can catch it by type and show its what().
template <class T>
class ServiceResult {
 public:
  ServiceResult(T value) : state_(std::in_place_index<0>, std::move(value)) {}  // NOLINT: a value is a result
  static ServiceResult failure(std::exception_ptr error) { return ServiceResult(std::move(error)); }
  // The exception being handled, inside a catch block.
  static ServiceResult currentFailure() { return ServiceResult(std::current_exception()); }

  bool ok() const { return state_.index() == 0; }
  // The value; throws the error when the operation failed.
  const T& value() const {
    if (!ok()) std::rethrow_exception(std::get<1>(state_));
    return std::get<0>(state_);
  }
  std::exception_ptr error() const { return ok() ? nullptr : std::get<1>(state_); }
  // The error's description (what()); empty when the operation succeeded.
  std::string errorDescription() const {
    if (ok()) return {};
    try {
      std::rethrow_exception(std::get<1>(state_));
    } catch (const std::exception& error) {
      return error.what();
    } catch (...) {
      return "Unknown error";
    }
  }

 private:
  explicit ServiceResult(std::exception_ptr error) : state_(std::in_place_index<1>, std::move(error)) {}

  std::variant<T, std::exception_ptr> state_;
};

template <class T>
using ServiceCompletion = std::function<void(ServiceResult<T>)>;

}  // namespace lanternmoss
