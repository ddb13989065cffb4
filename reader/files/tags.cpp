#include "reader/files/tags.h"

namespace tavro {

std::uint16_t SetTag(const std::string& path, const std::string& name, int flag,
                     const std::string& text) {
  return SetTag(path, name, flag, text, TagStore::Automatic);
}

std::optional<std::string> GetTag(const std::string& path, const std::string& name, int& error,
                                  std::size_t bufferSize) {
  return GetTag(path, name, error, bufferSize, TagStore::Automatic);
}

std::uint16_t GetTagLength(const std::string& path, const std::string& name, int& error) {
  return GetTagLength(path, name, error, TagStore::Automatic);
}

std::uint16_t SetTag(const std::string& path, const std::string& name, int /*flag*/,
                     const std::string& text, TagStore store) {
  // The text ends at its first zero byte, which is stored and counted.
  const std::string value(text.c_str());
  const int error = value.empty() ? RemoveAttribute(path, name, store)
                                  : WriteAttribute(path, name, value + '\0', store);
  return static_cast<std::uint16_t>(error);
}

std::optional<std::string> GetTag(const std::string& path, const std::string& name, int& error,
                                  std::size_t bufferSize, TagStore store) {
  std::optional<std::string> value;
  error = ReadAttribute(path, name, store, value);
  if (error != 0 || !value) return std::nullopt;
  std::string text(value->c_str());
  // Room for the terminator the caller's buffer would need.
  if (text.size() >= bufferSize) text.resize(bufferSize > 0 ? bufferSize - 1 : 0);
  return text;
}

std::uint16_t GetTagLength(const std::string& path, const std::string& name, int& error,
                           TagStore store) {
  std::optional<std::string> value;
  error = ReadAttribute(path, name, store, value);
  if (error != 0 || !value) return 0;
  return static_cast<std::uint16_t>(value->size());
}

}  // namespace tavro
