// Named byte values attached to files: the file's user extended attributes
// ("user." + name), or a side file per directory where the file system
// refuses them.
//
// Stores and how they meet: a write goes to the extended attribute; when the
// file system refuses it (no user attributes, or a value too big for it) it
// goes to the side file instead, and the other store's copy of that name is
// dropped. A read takes the extended attribute when the file has one, else
// the side file's entry. A removal clears both.
//
// The side file kTagSideFile lives in the file's directory, one line per
// value: file name, tab, attribute name, tab, value, with "%XX" standing for
// control bytes, "%" and "#"; lines starting with "#" are comments. Lines it
// cannot parse are kept as they are. It is rewritten through a new file
// renamed over the old one, and entries of files that are gone are dropped
// then.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace tavro {

enum class TagStore {
  Automatic,  // extended attributes, the side file where they are refused
  SideFile,   // the side file only
};

constexpr const char* kTagSideFile = ".tavro-tags";
// Values are counted in 16 bits.
constexpr std::size_t kMaxAttributeValue = 65535;
// A side file larger than this is not read (nor rewritten).
constexpr std::size_t kMaxTagSideFile = 16u << 20;

// Results are 0 or an errno value. Files are named ignoring case and never
// through a symbolic link. A read of a name the file does not carry gives 0
// and no value.
int ReadAttribute(const std::string& path, const std::string& name, TagStore store,
                  std::optional<std::string>& value);
// An empty value is refused (EINVAL); removal is RemoveAttribute.
int WriteAttribute(const std::string& path, const std::string& name, const std::string& value,
                   TagStore store);
// 0 also when the file carried no such value.
int RemoveAttribute(const std::string& path, const std::string& name, TagStore store);

}  // namespace tavro
