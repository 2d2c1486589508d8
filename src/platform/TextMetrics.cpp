#include "platform/TextMetrics.h"

#include <SDL_ttf.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>

namespace fw {
namespace {

const char* const kSystemFontFolder = "/usr/share/fonts/truetype/dejavu/";

struct FontCache {
  std::mutex lock;
  std::string folder;  // the game's own fonts, once the app has said where (SetFontFolder)
  bool started = false, startFailed = false;
  std::map<std::pair<bool, int>, TTF_Font*> fonts;  // a face that cannot be opened is kept as null
  ~FontCache() {
    for (auto& [key, font] : fonts)
      if (font) TTF_CloseFont(font);
    if (started) TTF_Quit();
  }
};

FontCache& Cache() {
  static FontCache cache;
  return cache;
}

// Only a regular file is handed to the font reader, which would wait on a FIFO for ever.
bool IsRegularFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The same faces and the same order of folders as the renderer.
TTF_Font* Font(FontCache& c, bool bold, int px) {
  if (auto it = c.fonts.find({bold, px}); it != c.fonts.end()) return it->second;
  if (!c.started && !c.startFailed) {
    c.started = TTF_Init() == 0;
    c.startFailed = !c.started;
  }
  TTF_Font* font = nullptr;
  if (c.started) {
    const char* file = bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf";
    for (const std::string& dir :
         {c.folder.empty() ? std::string() : c.folder + "/", std::string(kSystemFontFolder)}) {
      if (dir.empty() || !IsRegularFile(dir + file)) continue;
      if ((font = TTF_OpenFont((dir + file).c_str(), px))) break;
    }
  }
  c.fonts[{bold, px}] = font;
  return font;
}

// Code points of well-formed UTF-8 (content files are checked for that before they are read).
std::vector<char32_t> Decode(const std::string& s) {
  std::vector<char32_t> out;
  for (size_t i = 0; i < s.size();) {
    const unsigned char b = static_cast<unsigned char>(s[i]);
    const int n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : 4;
    char32_t c = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
    for (int k = 1; k < n && i + static_cast<size_t>(k) < s.size(); ++k)
      c = (c << 6) | (static_cast<unsigned char>(s[i + static_cast<size_t>(k)]) & 0x3F);
    out.push_back(c);
    i += static_cast<size_t>(n);
  }
  return out;
}

}  // namespace

void TextMetrics::SetFontFolder(const std::string& folder) {
  FontCache& c = Cache();
  std::lock_guard<std::mutex> hold(c.lock);
  if (folder == c.folder) return;
  for (auto& [key, font] : c.fonts)
    if (font) TTF_CloseFont(font);
  c.fonts.clear();
  c.folder = folder;
}

std::optional<float> TextMetrics::LineWidth(const std::string& utf8, float px, bool bold) {
  FontCache& c = Cache();
  std::lock_guard<std::mutex> hold(c.lock);
  const int size = std::max(1, static_cast<int>(px + 0.5f));
  TTF_Font* font = Font(c, bold, size);
  if (!font) return std::nullopt;
  int w = 0, h = 0;
  if (TTF_SizeUTF8(font, utf8.c_str(), &w, &h) != 0) return std::nullopt;
  return static_cast<float>(w) * px / static_cast<float>(size);
}

std::optional<std::vector<char32_t>> TextMetrics::MissingGlyphs(const std::string& utf8, bool bold) {
  FontCache& c = Cache();
  std::lock_guard<std::mutex> hold(c.lock);
  TTF_Font* font = Font(c, bold, 20);
  if (!font) return std::nullopt;
  std::vector<char32_t> missing;
  for (char32_t ch : Decode(utf8))
    if (!TTF_GlyphIsProvided32(font, static_cast<Uint32>(ch)) &&
        std::find(missing.begin(), missing.end(), ch) == missing.end())
      missing.push_back(ch);
  return missing;
}

std::string TextMetrics::CodePointName(char32_t c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(c));
  return buf;
}

}  // namespace fw
