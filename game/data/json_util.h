// JsonUtil: objects to compact JSON and back through nlohmann-json. A type is
// serialisable when it has to_json/from_json (NLOHMANN_DEFINE_TYPE_*_WITH_DEFAULT
// keeps the constructor's values for members missing from the text).
#pragma once

#include <string>
#include <string_view>
#include <typeinfo>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"

namespace dapple {

template <class T>
concept JsonWritable = requires(nlohmann::json& j, const T& value) { nlohmann::adl_serializer<T>::to_json(j, value); };
template <class T>
concept JsonReadable = requires(const nlohmann::json& j, T& value) {
  nlohmann::adl_serializer<T>::from_json(j, value);
};

class JsonUtil {
 public:
  // Compact JSON; the empty string (and an error line) for a type that cannot be written.
  template <class T>
  static std::string ToJson(const T& data) {
    if constexpr (JsonWritable<T>) {
      return nlohmann::json(data).dump();
    } else {
      engine::Log::Error(std::string("Serialized Type should be serializable: ") + typeid(T).name());
      return {};
    }
  }

  // A new T filled from `json`. Text that does not parse or convert throws
  // nlohmann::json::exception; a type that cannot be read gives T{} and an error line.
  template <class T>
  static T ParseJson(std::string_view json) {
    if constexpr (JsonReadable<T>) {
      T value{};
      nlohmann::json::parse(json).get_to(value);
      return value;
    } else {
      engine::Log::Error("Serialized Type should be serializable");
      return T{};
    }
  }
};

}  // namespace dapple
