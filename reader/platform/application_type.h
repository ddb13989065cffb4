// What kind of program a file is, in the terms the reader's settings use
// to decide whether a program can serve as an unarchiver or an editor.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tavro {

constexpr std::uint16_t kAppTypeWindowCompatible = 0x0002;  // runs in a terminal
constexpr std::uint16_t kAppTypeWindowApi = 0x0003;         // a window-system program
constexpr std::uint16_t kAppTypeLibrary = 0x0010;
constexpr std::uint16_t kAppTypeDos = 0x0020;

// nullopt for a missing or unreadable file and for a file that is no
// program. "MZ" files are DOS programs; an ELF shared object without an
// interpreter is a library; an ELF executable that links X11, xcb, Wayland,
// Qt's GUI or GTK is a window-system program; other ELF executables and
// "#!" scripts are window-compatible.
std::optional<std::uint16_t> QueryApplicationType(const std::string& path);

}  // namespace tavro
