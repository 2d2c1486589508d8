/*
 * Packs a recorded play and the claim made for it into link text, and turns such text back into a
 * challenge. Encode lays the play out as bytes, adds a checksum over them, compresses the result
 * and spells it in base64url; DecodeChallenge undoes these steps in reverse and stops at the first
 * one that fails. The two must agree on the order of fields, as nothing in the bytes names them. A
 * decoded play is finally written and parsed as a replay file, so it meets the same checks as one.
 */
#include "replay/ChallengeLink.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <exception>
#include <vector>

namespace fw {
namespace {

// Raised with each change of what a payload holds: an older game refuses a newer link by name.
constexpr uint8_t kLinkFormat = 1;
// Whatever stands before this key, such as a web address, is skipped when decoding.
constexpr std::string_view kQueryKey = "challenge=";
// Part of the format: copy lengths are stored less this number, so changing it would make existing
// links unpack wrongly. The hash in Compress reads the same four bytes.
constexpr size_t kMinMatch = 4;
constexpr size_t kChecksumBytes = 8;

// ---------------------------------------------------------------- bytes

void PutVarint(std::string& out, uint64_t v) {
  // Seven bits to a byte, lowest first, the top bit set while more follow: 300 becomes 0xAC 0x02.
  while (v >= 0x80) {
    out.push_back(static_cast<char>((v & 0x7f) | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<char>(v));
}

void PutText(std::string& out, std::string_view s) {
  PutVarint(out, s.size());
  out.append(s);
}

// Writes the lowest byte first by shifting, so the bytes do not depend on the machine's byte
// order.
void PutFixed(std::string& out, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

// Most pointer positions are whole pixels (a mouse, a touch at a whole ratio): those take a byte
// or two; any other float keeps its exact bits.
void PutCoordinate(std::string& out, float v) {
  // Below 2^24 a float holds every whole number exactly. Such a value is doubled, which leaves the
  // low bit clear: 12 is written as 24. NaN fails the first comparison and takes the path below.
  if (v >= 0 && v < 16777216.f && std::floor(v) == v) {
    PutVarint(out, static_cast<uint64_t>(v) << 1);
    return;
  }
  uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  // An odd head cannot come from a whole number, so 1 announces the four raw bytes.
  PutVarint(out, 1);
  PutFixed(out, bits, 4);
}

// A cursor over bytes it does not own; the viewed text must outlive it. Each read checks the room
// left before it moves, so `at_` never passes the end and `in_.size() - at_` cannot wrap. After a
// false the position may lie inside a value, so callers give up instead of reading on.
class Reader {
 public:
  explicit Reader(std::string_view in) : in_(in) {}
  bool Varint(uint64_t& v) {
    v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      if (at_ >= in_.size()) return false;
      const auto b = static_cast<uint8_t>(in_[at_++]);
      v |= static_cast<uint64_t>(b & 0x7f) << shift;
      // The tenth byte has room for bit 63 alone; a larger value there would lose bits and is
      // refused.
      if ((b & 0x80) == 0) return shift < 63 || (b >> 1) == 0;
    }
    return false;
  }
  bool Fixed(uint64_t& v, int bytes) {
    if (in_.size() - at_ < static_cast<size_t>(bytes)) return false;
    v = 0;
    for (int i = 0; i < bytes; ++i) v |= static_cast<uint64_t>(static_cast<uint8_t>(in_[at_++])) << (8 * i);
    return true;
  }
  bool Text(std::string& s, size_t max) {
    uint64_t n;
    // The length is compared with what is left, not added to `at_`, since that sum could overflow.
    if (!Varint(n) || n > max || n > in_.size() - at_) return false;
    s.assign(in_.substr(at_, n));
    at_ += n;
    return true;
  }
  bool Coordinate(float& v) {
    uint64_t head;
    if (!Varint(head)) return false;
    if ((head & 1) == 0) {
      // The same bound as in PutCoordinate, so the conversion to float is exact.
      if (head >> 1 >= 16777216u) return false;
      v = static_cast<float>(head >> 1);
      return true;
    }
    uint64_t bits;
    if (head != 1 || !Fixed(bits, 4)) return false;
    const auto b32 = static_cast<uint32_t>(bits);
    std::memcpy(&v, &b32, sizeof v);
    return true;
  }
  bool Append(uint64_t n, std::string& out) {
    if (n > in_.size() - at_) return false;
    out.append(in_.substr(at_, n));
    at_ += n;
    return true;
  }
  bool AtEnd() const { return at_ == in_.size(); }

 private:
  std::string_view in_;
  size_t at_ = 0;
};

// ---------------------------------------------------------------- compression

// A small LZ77 of our own: runs of literals and copies of what came before, each length a
// varint. Player files and the rows of taps repeat a lot; this takes them to a few tenths.
std::string Compress(std::string_view in) {
  std::string out;
  PutVarint(out, in.size());
  const size_t n = in.size();
  // The latest position seen for each hash, -1 for none. The hash shifts 32 bits down by 17, and
  // the 15 bits left index these 32768 slots.
  std::vector<int64_t> table(size_t{1} << 15, -1);
  auto hash = [&](size_t p) {
    uint32_t v;
    // Reads four bytes at `p`, so each caller makes sure that many remain. Byte order changes
    // which matches are found, not whether the result can be unpacked.
    std::memcpy(&v, in.data() + p, 4);
    return (v * 2654435761u) >> 17;
  };
  size_t i = 0, literals = 0;
  while (i + kMinMatch <= n) {
    const uint32_t h = hash(i);
    const int64_t candidate = table[h];
    table[h] = static_cast<int64_t>(i);
    // Different bytes can share a slot, so the candidate's bytes are compared before it counts as
    // a match.
    if (candidate < 0 || std::memcmp(in.data() + candidate, in.data() + i, kMinMatch) != 0) {
      ++i;
      continue;
    }
    const auto from = static_cast<size_t>(candidate);
    // The match may run on past `i` into the bytes it is itself to produce; Decompress copies byte
    // by byte to allow this.
    size_t len = kMinMatch;
    while (i + len < n && in[from + len] == in[i + len]) ++len;
    // Each round writes a literal count, the literals, the length less 4 and the distance less 1.
    // "abcabcabcabc" gives its size 12, then 3, "abc", 5 and 2: copy nine bytes from three back. A
    // closing count of 0 follows.
    PutVarint(out, i - literals);
    out.append(in.substr(literals, i - literals));
    PutVarint(out, len - kMinMatch);
    PutVarint(out, i - from - 1);
    // Positions inside the copied run are entered too, so later text can match from the middle of
    // it.
    for (size_t k = 1; k < len && i + k + kMinMatch <= n; ++k)
      table[hash(i + k)] = static_cast<int64_t>(i + k);
    i += len;
    literals = i;
  }
  // The closing run is written even when empty, because Decompress looks for the end only after
  // literals.
  PutVarint(out, n - literals);
  out.append(in.substr(literals));
  return out;
}

Result<std::string> Decompress(std::string_view in) {
  Reader r(in);
  uint64_t size;
  if (!r.Varint(size)) return Fail("damaged: it ends before it begins");
  // Checked before the reserve, so a damaged size cannot ask for a huge block of memory.
  if (size > ChallengeLimits::kMaxUnpackedBytes)
    return Fail("damaged: it would unpack to " + std::to_string(size) +
                " bytes, more than a challenge holds");
  std::string out;
  out.reserve(static_cast<size_t>(size));
  while (true) {
    uint64_t literals;
    // Literals and copies are both held to the room left, so `out` never grows past `size` and the
    // subtraction cannot wrap.
    if (!r.Varint(literals) || literals > size - out.size() || !r.Append(literals, out))
      return Fail("damaged: it cannot be unpacked");
    if (out.size() == size) break;
    uint64_t len, distance;
    if (!r.Varint(len) || !r.Varint(distance)) return Fail("damaged: it ends early");
    len += kMinMatch;
    // The stored distance is one less than the real one, so a value equal to the output's size
    // would already point before its start.
    if (distance >= out.size() || len > size - out.size()) return Fail("damaged: it cannot be unpacked");
    // With "abc" unpacked and a stored distance of 2, `from` is 0; a copy of nine then repeats
    // "abc" three times, reading bytes it has just added.
    const size_t from = out.size() - static_cast<size_t>(distance) - 1;
    for (uint64_t k = 0; k < len; ++k) out.push_back(out[from + k]);  // a copy may overlap itself
  }
  if (!r.AtEnd()) return Fail("damaged: bytes follow its end");
  return out;
}

// ---------------------------------------------------------------- base64url

constexpr const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

int AlphabetIndex(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '-') return 62;
  if (c == '_') return 63;
  return -1;
}

std::string ToBase64Url(std::string_view bytes) {
  std::string out;
  // Rounded up for the last partial group: one byte needs two characters, two need three.
  out.reserve((bytes.size() * 4 + 2) / 3);
  uint32_t acc = 0;
  int bits = 0;
  for (unsigned char c : bytes) {
    // Older bits fall off the top of `acc` unharmed: at most 13 of its low bits are still waiting
    // to be written.
    acc = (acc << 8) | c;
    bits += 8;
    while (bits >= 6) {
      bits -= 6;
      out.push_back(kAlphabet[(acc >> bits) & 63]);
    }
  }
  // The last bits are filled up with zeros on the right, and no padding sign is added. The byte
  // 0xFF becomes "_w".
  if (bits > 0) out.push_back(kAlphabet[(acc << (6 - bits)) & 63]);
  return out;
}

// Accepts one spelling for each byte string. "_w" gives 0xFF and leaves four zero bits; "_x"
// leaves a set bit among them and is refused, as is a single character left over, whose six bits
// make no byte.
Result<std::string> FromBase64Url(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 3 / 4);
  uint32_t acc = 0;
  int bits = 0;
  for (char c : text) {
    const int v = AlphabetIndex(c);
    if (v < 0) {
      // Control and non-ASCII bytes are named by number to keep the message readable.
      const std::string shown = static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f
                                    ? "byte " + std::to_string(static_cast<unsigned char>(c))
                                    : std::string("character '") + c + "'";
      return Fail("not a challenge link: the " + shown + " is none a link is written with");
    }
    acc = (acc << 6) | static_cast<uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((acc >> bits) & 0xff));
    }
  }
  // A length no whole number of bytes gives, or stray bits at the end: cut short or added to.
  if (bits >= 6 || (acc & ((1u << bits) - 1)) != 0) return Fail("damaged: it is cut short or added to");
  return out;
}

// Expects lower-case hex digits and does not check them; beyond 16 digits the first ones are
// shifted out. DecodeChallenge makes the text again with DigestHex.
uint64_t ParseDigest(const std::string& hex) {
  uint64_t v = 0;
  for (char c : hex) v = v << 4 | static_cast<uint64_t>(c <= '9' ? c - '0' : c - 'a' + 10);
  return v;
}

// The casts matter: isspace is undefined for a negative char, which a non-ASCII byte can be.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

std::string Plural(int n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

namespace {
// The events and changes of focus up to `last` (all of them when it is the largest frame).
std::string Encode(const ReplayData& p, const ChallengeClaim& claim, uint64_t last) {
  // Both lists must be in frame order: the cut falls at the first later entry, and the steps
  // written below are unsigned differences that would wrap if a frame went back.
  const auto events = static_cast<size_t>(
      std::find_if(p.events.begin(), p.events.end(), [&](const ReplayEvent& e) { return e.frame > last; }) -
      p.events.begin());
  const auto focus = static_cast<size_t>(
      std::find_if(p.focus.begin(), p.focus.end(), [&](const ReplayFocus& f) { return f.frame > last; }) -
      p.focus.begin());
  std::string raw;
  raw.push_back(static_cast<char>(kLinkFormat));
  PutText(raw, p.game);
  PutFixed(raw, ParseDigest(p.content), 8);
  PutVarint(raw, p.seed);
  // The seven numbers from the width to the count of files come back as v[0] to v[6] in
  // DecodeChallenge. A negative width, height or claim number becomes huge in the cast and fails
  // the range check there.
  PutVarint(raw, static_cast<uint64_t>(p.width));
  PutVarint(raw, static_cast<uint64_t>(p.height));
  PutVarint(raw, static_cast<uint64_t>(claim.level));
  PutVarint(raw, static_cast<uint64_t>(claim.movesLeft));
  PutVarint(raw, static_cast<uint64_t>(claim.stars));
  PutVarint(raw, claim.frame);
  PutVarint(raw, p.files.size());
  for (const auto& [name, text] : p.files) {
    PutText(raw, name);
    PutText(raw, text);
  }
  // A press comes while the pointer is up; while it is down, each event is a release or a move
  // (a drag) and says which with its first number: 0 a release where the pointer last was (a
  // tap takes one byte for its place), 1 a release elsewhere, 2 a move. Links made before
  // drags were kept read the same.
  PutVarint(raw, events);
  uint64_t frame = 0;
  bool held = false;
  float lastX = 0, lastY = 0;
  // Frames are written as steps from the event before. A press at frame 100 on (12, 30), released
  // in place at frame 104, takes five bytes: 100, 24, 60, 4, 0.
  for (size_t i = 0; i < events; ++i) {
    const ReplayEvent& e = p.events[i];
    PutVarint(raw, e.frame - frame);
    frame = e.frame;
    if (held) {
      const bool still = e.x == lastX && e.y == lastY;
      PutVarint(raw, e.down ? 2 : still ? 0 : 1);
      if (e.down || !still) {
        PutCoordinate(raw, e.x);
        PutCoordinate(raw, e.y);
      }
    } else {
      PutCoordinate(raw, e.x);
      PutCoordinate(raw, e.y);
    }
    // The decoder rebuilds `held` and the last place by the same rules; if the two sides differed,
    // every later byte would be misread.
    held = e.down;
    lastX = e.x;
    lastY = e.y;
  }
  PutVarint(raw, focus);
  frame = 0;
  for (size_t i = 0; i < focus; ++i) {
    const ReplayFocus& f = p.focus[i];
    // Step and switch share a number, the switch in the low bit: focus lost at frame 50 is 100,
    // regained ten frames later is 21.
    PutVarint(raw, (f.frame - frame) << 1 | (f.focused ? 1 : 0));
    frame = f.frame;
  }
  // The sum is taken before its own bytes are appended and covers all others, the format byte
  // included.
  PutFixed(raw, Fnv1a64(raw), kChecksumBytes);
  return ToBase64Url(Compress(raw));
}
}  // namespace

std::string EncodeChallenge(const Challenge& c) { return Encode(c.play, c.claim, UINT64_MAX); }

// With the lists in frame order this gives the same link as EncodeChallenge on the result of
// ChallengeOfWin, without copying the recording.
std::string EncodeChallengeOfWin(const ReplayData& recorded, const ChallengeClaim& claim) {
  return Encode(recorded, claim, claim.frame);
}

// A quick guess, not a check: a plain word such as "level" passes as a bare payload.
// DecodeChallenge decides whether the text holds a play.
bool LooksLikeChallengeLink(std::string_view text) {
  text = Trim(text);
  if (text.find(kQueryKey) != std::string_view::npos) return true;
  // A bare payload: the link's alphabet alone, which no JSON text is.
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return AlphabetIndex(c) >= 0; });
}

Result<Challenge> DecodeChallenge(std::string_view link) {
  if (link.size() > ChallengeLimits::kMaxLinkBytes)
    return Fail("not a challenge link: longer than " + std::to_string(ChallengeLimits::kMaxLinkBytes) +
                " bytes");
  std::string_view payload = Trim(link);
  // Takes what lies between the key and the next "&" or "#", or the end: "?challenge=AbC&x=1"
  // gives "AbC". Without the key the whole trimmed text is the payload.
  if (const size_t at = payload.find(kQueryKey); at != std::string_view::npos) {
    payload.remove_prefix(at + kQueryKey.size());
    payload = payload.substr(0, payload.find_first_of("&#"));
  }
  if (payload.empty()) return Fail("not a challenge link: it holds no play");
  auto packed = FromBase64Url(payload);
  if (!packed) return Fail(packed.Error());
  auto unpacked = Decompress(*packed);
  if (!unpacked) return Fail(unpacked.Error());
  const std::string& raw = *unpacked;
  if (raw.empty()) return Fail("damaged: it holds nothing");
  // The format before the checksum: a later game's link is refused by name, not as damaged.
  if (static_cast<uint8_t>(raw[0]) != kLinkFormat)
    return Fail("a challenge of format " + std::to_string(static_cast<uint8_t>(raw[0])) +
                ", which this game does not read (it reads " + std::to_string(kLinkFormat) + ")");
  // Without this the subtraction below could wrap; the least accepted is the format byte and the
  // checksum.
  if (raw.size() < 1 + kChecksumBytes) return Fail("damaged: it is cut short");
  const std::string_view body(raw.data(), raw.size() - kChecksumBytes);
  uint64_t checksum;
  Reader tail(std::string_view(raw).substr(body.size()));
  // The result needs no test, as `tail` holds exactly the eight bytes asked for.
  tail.Fixed(checksum, kChecksumBytes);
  if (checksum != Fnv1a64(body))
    return Fail("damaged or changed by hand: its checksum does not match what it holds");

  Challenge c;
  ReplayData& p = c.play;
  // Starts after the format byte, which was compared above.
  Reader r(body.substr(1));
  const auto cut = [] { return Fail("damaged: it ends early"); };
  const auto impossible = [](const std::string& why) { return Fail("the play in it is impossible: " + why); };
  uint64_t digest, v[7];
  if (!r.Text(p.game, 64) || !r.Fixed(digest, 8) || !r.Varint(p.seed)) return cut();
  for (uint64_t& x : v)
    if (!r.Varint(x)) return cut();
  // The window is checked with the rest of the play below; here only what fits a number.
  constexpr uint64_t kMost = 1'000'000;
  // Tested while still 64 bits wide, because the casts to int below could turn an oversized number
  // into a plausible one.
  if (v[0] > ReplayData::kMaxSide || v[1] > ReplayData::kMaxSide || v[2] < 1 || v[2] > kMost ||
      v[3] > kMost || v[4] < 1 || v[4] > 3)
    return impossible("it claims level " + std::to_string(v[2]) + " with " + std::to_string(v[3]) +
                      " moves left and " + std::to_string(v[4]) + " stars in a window of " +
                      std::to_string(v[0]) + "x" + std::to_string(v[1]));
  p.content = DigestHex(digest);
  p.width = static_cast<int>(v[0]);
  p.height = static_cast<int>(v[1]);
  c.claim = {static_cast<int>(v[2]), static_cast<int>(v[3]), static_cast<int>(v[4]), v[5]};
  const uint64_t files = v[6];
  if (files > ReplayData::kMaxPlayerFiles) return impossible("more player files than a replay keeps");
  for (uint64_t i = 0; i < files; ++i) {
    std::string name, text;
    if (!r.Text(name, 64) || !r.Text(text, ReplayData::kMaxPlayerFileBytes)) return cut();
    // emplace does not replace an existing name but reports false, which tells a repeated file
    // apart.
    if (!p.files.emplace(std::move(name), std::move(text)).second) return impossible("a player file twice");
  }
  uint64_t events;
  if (!r.Varint(events)) return cut();
  // The count is limited before the loop, so a damaged one cannot keep it adding events.
  if (events > ReplayData::kMaxEvents) return impossible("more events than a replay keeps");
  uint64_t frame = 0;
  bool held = false;
  float lastX = 0, lastY = 0;
  for (uint64_t i = 0; i < events; ++i) {
    ReplayEvent e;
    uint64_t step;
    if (!r.Varint(step) || step > ReplayData::kMaxFrames) return cut();
    e.frame = frame += step;
    // Encode writes a kind only while the pointer is held, so only then is one read; otherwise the
    // default leads to reading a place.
    uint64_t kind = 1;  // what follows a press: a place
    if (held && (!r.Varint(kind) || kind > 2)) return cut();
    // With the pointer up, the event can only be a press. While it is held, 2 keeps it down as a
    // move, and 0 or 1 releases it.
    e.down = !held || kind == 2;
    if (kind == 0) {
      e.x = lastX;
      e.y = lastY;
    } else if (!r.Coordinate(e.x) || !r.Coordinate(e.y)) {
      return cut();
    }
    held = e.down;
    lastX = e.x;
    lastY = e.y;
    p.events.push_back(e);
  }
  uint64_t focusCount;
  if (!r.Varint(focusCount)) return cut();
  if (focusCount > ReplayData::kMaxEvents) return impossible("more changes of focus than a replay keeps");
  // Steps of focus count from the start of the play, not from the last event.
  frame = 0;
  for (uint64_t i = 0; i < focusCount; ++i) {
    uint64_t head;
    if (!r.Varint(head) || (head >> 1) > ReplayData::kMaxFrames) return cut();
    frame += head >> 1;
    p.focus.push_back({frame, (head & 1) != 0});
  }
  if (!r.AtEnd()) return Fail("damaged: bytes follow the play");
  // The link carries no check of its own; the claimed winning frame gives the play its length
  // before it is written as a file.
  p.check.frames = c.claim.frame;
  // Every member as a replay file's reader checks it: a link holds no play a file could not.
  // The writer takes UTF-8 text only, as a replay file holds: a version or a player file of other
  // bytes is no play a run recorded.
  std::string asFile;
  try {
    asFile = WriteReplay(p);
  } catch (const std::exception&) {
    return impossible("a text in it (the version, a player file's name or text) is not UTF-8");
  }
  auto checked = ParseReplay(asFile);
  if (!checked) return impossible(checked.Error());
  // The caller gets the play as parsed back from the file text, while the claim stays as read from
  // the link.
  c.play = std::move(*checked);
  return c;
}

// Cuts a copy of the recording at the winning frame: entries on that frame stay, later ones go.
// The rest of the recording's check is reset to defaults and only the new length is set.
Challenge ChallengeOfWin(const ReplayData& recorded, const ChallengeClaim& claim) {
  Challenge c;
  c.claim = claim;
  c.play = recorded;
  c.play.check = {};
  c.play.check.frames = claim.frame;
  std::erase_if(c.play.events, [&](const ReplayEvent& e) { return e.frame > claim.frame; });
  std::erase_if(c.play.focus, [&](const ReplayFocus& f) { return f.frame > claim.frame; });
  return c;
}

// Level 12 with 1 move left and 3 stars reads "won level 12 with 1 move left, 3 stars".
std::string ClaimLine(const ChallengeClaim& claim) {
  return "won level " + std::to_string(claim.level) + " with " + Plural(claim.movesLeft, "move", "moves") +
         " left, " + Plural(claim.stars, "star", "stars");
}

}  // namespace fw
