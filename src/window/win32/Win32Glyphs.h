#pragma once

#include <windows.h>

namespace tarvelin {

enum class Glyph { Ok, Cancel };

// A glyph's side at 96 pixels per inch.
inline constexpr int kGlyphSize = 16;

// The program's own OK and Cancel pictures, a green tick and a red cross, drawn smooth with an
// alpha channel at `size` pixels square. The caller destroys the icon; nullptr when the system
// has no room for it.
HICON MakeGlyph(Glyph glyph, int size);

}  // namespace tarvelin
