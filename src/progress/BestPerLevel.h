// The best of each level, kept in a file of its own in the data folder and read back at the
// start: {"levels":[{"level":1,"<member>":n},...]}. The stars and the scores are both kept so;
// a damaged file is moved aside with a warning and the entries that still read are kept.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace fw {

class BestPerLevel {
 public:
  struct Kind {
    const char* fileName;   // "stars.json"
    const char* member;     // the entry's member beside "level": "stars"
    const char* fileLabel;  // how messages name the file: "stars file"
    int max;                // the most one level can hold; more is a damaged file
    // The fault of an entry whose value is out of 1..max.
    std::string (*outOfRange)(int64_t level, int64_t value);
    int pathSlot, textSlot;  // the room set aside for a save (json_text::Scratch)
  };

  explicit BestPerLevel(const Kind& kind) : kind_(kind) {}

  std::string FilePath() const;  // "<data dir>/<file name>"
  // Reads the file into memory; what still reads of a damaged file is saved at once, so the
  // next start finds it.
  void Load();
  int Get(int level) const;  // 0 when the level has none
  // Keeps `value` (held to 1..max) when it beats the best so far and saves the file then.
  // True when it did.
  bool Record(int level, int value);
  const std::map<int, int>& All() const { return best_; }
  // Compact, by level; entries of 0 or less are left out.
  std::string ToJson(const std::map<int, int>& best) const;
  void AppendJson(const std::map<int, int>& best, std::string& text) const;  // the same, added to `text`
  void Reset() { best_.clear(); }  // forgets what is in memory (tests)

 private:
  const Kind& kind_;
  std::map<int, int> best_;
};

}  // namespace fw
