// Text measured with the game's own font, the way the renderer draws it, for checks made before
// anything is drawn (and in builds that never draw): how wide a line is, and which characters
// the font has no glyph for (they would show as boxes).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace fw {

class TextMetrics {
 public:
  // The folder the game's fonts are read from first (the engine's assets folder + "/fonts");
  // the system's copy of the same faces is the fallback, as for the renderer.
  static void SetFontFolder(const std::string& folder);

  // Width in pixels of one line drawn at `px` pixels; none when no font can be opened.
  static std::optional<float> LineWidth(const std::string& utf8, float px, bool bold);

  // The characters of the text (code points, once each, in order) that the font cannot draw;
  // none when no font can be opened.
  static std::optional<std::vector<char32_t>> MissingGlyphs(const std::string& utf8, bool bold);

  // "U+4E2D" for messages.
  static std::string CodePointName(char32_t c);
};

}  // namespace fw
