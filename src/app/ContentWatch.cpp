/*
 * Reloads a running game's content when its JSON files change and shows the faults of an edit that
 * does not load. Each Update drains the kernel's events through FolderWatch::Changed; a change
 * touches the Debounce, and once that falls due the Reloader runs and its faults go to Show. Show
 * keeps them in the process's one WatchState, which the static accessors read, and fills the panel
 * built by Awake with the wrapped text of FaultsText. Until Open has succeeded no change is
 * reported.
 */
#include "app/ContentWatch.h"

#include <unistd.h>
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sys/inotify.h>
#endif

#include <cerrno>
#include <chrono>
#include <cstring>
#include <iostream>

#include "platform/Render.h"
#include "platform/World.h"

namespace fw {

namespace {

struct WatchState {
  std::vector<std::string> faults;
  int reloads = 0;
};
WatchState& State() {
  static WatchState s;
  return s;
}

// Steady time, so that a change of the system's clock can neither hold back a reload nor hasten
// it.
double WallSeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

bool EndsWith(std::string_view s, std::string_view end) {
  return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

// Over the board, the HUD and the curtain alike: a fault must be seen whatever is showing.
constexpr int kPanelOrder = 900;
constexpr size_t kLineWidth = 46, kMaxLines = 14;

}  // namespace

bool IsContentFileName(std::string_view name) {
  // Hidden files and numbered or tilde backups are an editor's own; only .json is content.
  return !name.empty() && name.front() != '.' && name.front() != '#' && EndsWith(name, ".json");
}

FolderWatch::~FolderWatch() {
  if (fd_ >= 0) ::close(fd_);
}

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
namespace {
constexpr uint32_t kFileEvents = IN_CLOSE_WRITE | IN_MOVED_TO | IN_DELETE | IN_MOVED_FROM;
}

Result<void> FolderWatch::Open(const std::string& contentDir) {
  dir_ = contentDir;
  // Non-blocking, so that the read in Changed returns at once when the queue is empty;
  // close-on-exec, so that a program started from here does not inherit the descriptor.
  fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd_ < 0) return Fail(contentDir + ": cannot be watched: " + std::strerror(errno));
  // The root's own maps/ made again (a checkout, a folder renamed into place) is watched anew.
  if (inotify_add_watch(fd_, contentDir.c_str(), kFileEvents | IN_CREATE) < 0)
    return Fail(contentDir + ": cannot be watched: " + std::strerror(errno));
  WatchMaps();
  return {};
}

void FolderWatch::WatchMaps() {
  // A folder without maps/ still loads to say so; the watch follows once it is made.
  mapsWatch_ = inotify_add_watch(fd_, (dir_ + "/maps").c_str(), kFileEvents);
}

bool FolderWatch::Changed() {
  if (fd_ < 0) return false;
  bool changed = false;
  alignas(inotify_event) char buffer[8192];
  for (;;) {
    const ssize_t n = ::read(fd_, buffer, sizeof buffer);
    if (n <= 0) break;  // EAGAIN: nothing more for now
    for (ssize_t at = 0; at < n;) {
      const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
      // Events vary in length: a padded name follows the fixed header and `len` counts the
      // padding, so the next event starts at header plus `len`. An event about a watched folder
      // itself has no name and a `len` of 0.
      at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
      const std::string_view name = e->len ? std::string_view(e->name) : std::string_view();
      if ((e->mask & IN_ISDIR) && name == "maps" && (e->mask & (IN_CREATE | IN_MOVED_TO))) {
        // A maps/ made anew is another inode, which the old watch does not cover. It counts as a
        // change by itself, since files may have landed in it before the new watch was set.
        WatchMaps();
        changed = true;
      } else if (e->mask & IN_Q_OVERFLOW) {
        changed = true;  // events were lost: reading the folder again is the safe answer
      } else if (!(e->mask & IN_ISDIR) && !(e->mask & IN_CREATE) && IsContentFileName(name)) {
        // A plain creation does not count: the file may still be empty, and its close after
        // writing brings an event of its own.
        changed = true;
      }
    }
  }
  return changed;
}
#else
Result<void> FolderWatch::Open(const std::string& contentDir) {
  return Fail(contentDir + ": watching a folder is for Linux only");
}
void FolderWatch::WatchMaps() {}
bool FolderWatch::Changed() { return false; }
#endif

// Lengths are counted in bytes. `width` must be at least 1, because the cutting loop shortens a
// long word by `width` on each pass.
std::string FaultsText(const std::vector<std::string>& faults, const std::string& contentDir, size_t width,
                       size_t maxLines) {
  std::vector<std::string> lines;
  const std::string prefix = contentDir.empty() || contentDir.back() == '/' ? contentDir : contentDir + "/";
  for (std::string f : faults) {
    if (f.rfind("content error: ", 0) == 0) f.erase(0, 15);
    if (!prefix.empty() && f.rfind(prefix, 0) == 0) f.erase(0, prefix.size());
    // Greedy wrap at spaces; a word longer than a line is cut.
    std::string line;
    size_t start = 0;
    while (start < f.size()) {
      size_t end = f.find(' ', start);
      if (end == std::string::npos) end = f.size();
      std::string word = f.substr(start, end - start);
      start = end + 1;
      // With a width of 46, a word of 100 gives two lines of 46 and leaves 8 to begin the next
      // line. The line in hand is pushed first, which keeps the words in order.
      while (word.size() > width) {
        if (!line.empty()) lines.push_back(std::move(line));
        line.clear();
        lines.push_back(word.substr(0, width));
        word.erase(0, width);
      }
      if (!line.empty() && line.size() + 1 + word.size() > width) {
        lines.push_back(std::move(line));
        line.clear();
      }
      line += (line.empty() ? "" : " ") + word;
    }
    if (!line.empty()) lines.push_back(std::move(line));
  }
  std::string text;
  for (size_t i = 0; i < lines.size() && i < maxLines; ++i) text += (i ? "\n" : "") + lines[i];
  // The dots come on top of the limit: 20 wrapped lines with a `maxLines` of 14 give 14 lines and
  // a fifteenth of dots.
  if (lines.size() > maxLines) text += "\n...";
  return text;
}

ContentWatcher::ContentWatcher(std::string contentDir, Reloader reload)
    : dir_(std::move(contentDir)), reload_(std::move(reload)) {}

ContentWatcher::~ContentWatcher() = default;

const std::vector<std::string>& ContentWatcher::Faults() { return State().faults; }
int ContentWatcher::Reloads() { return State().reloads; }

void ContentWatcher::Awake() {
  World& w = World::Get();
  SceneObject& panel = w.Create("ContentFaults");
  panel.SetCanvasRoot(true);
  panel.KeepAcrossLoads();
  SceneObject& box = w.Create("Box", &panel);
  box.anchor = {0.5f, 0.5f};
  UIImage& back = box.Add<UIImage>();
  back.size = {520, 440};
  back.color = Color::Rgb(60, 12, 18, 235);
  back.cornerRadius = 14;
  back.order = kPanelOrder;
  SceneObject& head = w.Create("Heading", &box);
  head.SetLocalPosition({0, 190, 0});
  UIText& heading = head.Add<UIText>();
  heading.text = "Content not reloaded";
  heading.fontSize = 24;
  heading.color = Color::Rgb(255, 220, 120);
  heading.order = kPanelOrder + 1;
  SceneObject& foot = w.Create("Footer", &box);
  foot.SetLocalPosition({0, -195, 0});
  UIText& footer = foot.Add<UIText>();
  footer.text = "the last good content plays on; save a fix to reload";
  footer.fontSize = 14;
  footer.bold = false;
  footer.color = Color::Rgb(255, 200, 200);
  footer.order = kPanelOrder + 1;
  SceneObject& body = w.Create("Faults", &box);
  body.SetLocalPosition({0, 0, 0});
  text_ = &body.Add<UIText>();
  text_->fontSize = 15;
  text_->bold = false;
  text_->color = Color::Rgb(255, 255, 255);
  text_->order = kPanelOrder + 1;
  panel_ = &panel;
  panel.SetActive(false);
}

void ContentWatcher::Show(const std::vector<std::string>& faults) {
  // Kept before the panel is looked at, so that Faults() answers even where Awake has built no
  // panel. An empty list clears the faults and hides the panel.
  State().faults = faults;
  if (!panel_) return;
  panel_->SetActive(!faults.empty());
  if (text_) text_->text = FaultsText(faults, dir_, kLineWidth, kMaxLines);
}

void ContentWatcher::Update() {
  const double now = WallSeconds();
  // One `now` serves both calls, so a frame that sees a change cannot also be the one that
  // reloads. Saves at 10.00 s and 10.10 s bring a single reload, in the first frame from 10.25 s
  // on.
  if (watch_.Changed()) debounce_.Touch(now);
  if (!debounce_.Due(now)) return;
  const std::vector<std::string> faults = reload_();
  if (faults.empty()) {
    ++State().reloads;
    std::cerr << "watch: " << dir_ << ": content reloaded\n";
  } else {
    for (const std::string& f : faults) std::cerr << f << "\n";
    std::cerr << "watch: " << dir_ << ": not reloaded (" << faults.size()
              << (faults.size() == 1 ? " fault" : " faults") << "); the last good content plays on\n";
  }
  Show(faults);
}

}  // namespace fw
