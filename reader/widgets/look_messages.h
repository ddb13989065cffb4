// The messages every window of the reader may take, its dialogs too: the
// options changed how windows look.
#pragma once

namespace tavro {

// Posted to every window of the client when the colours or the fonts of
// the options have changed: each applies them again.
struct ColorsChanged {};
struct FontsChanged {};

}  // namespace tavro
