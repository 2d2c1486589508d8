// Fuzzes the challenge link's reader below its alphabet. The first byte chooses what the rest
// is: the packed bytes themselves (for the unpacker), or the payload's bytes, given their
// checksum and packed here (for the play's reader, which no random bytes reach past the
// checksum). Whatever the bytes, it returns a challenge or a reason; and a challenge it accepts
// is written as a link again and read back as the same play and claim.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "replay/ChallengeLink.h"

namespace {
void PutVarint(std::string& out, uint64_t v) {
  for (; v >= 0x80; v >>= 7) out.push_back(static_cast<char>((v & 0x7f) | 0x80));
  out.push_back(static_cast<char>(v));
}

std::string InAlphabet(const uint8_t* data, size_t size) {
  static const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string out;
  uint32_t acc = 0;
  int bits = 0;
  for (size_t i = 0; i < size; ++i) {
    acc = acc << 8 | data[i];
    for (bits += 8; bits >= 6;) out.push_back(kAlphabet[(acc >> (bits -= 6)) & 63]);
  }
  if (bits > 0) out.push_back(kAlphabet[(acc << (6 - bits)) & 63]);
  return out;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string packed(reinterpret_cast<const char*>(data + 1), size - 1);
  if (data[0] & 1) {
    std::string body = packed;
    uint64_t sum = fw::Fnv1a64(body);
    for (int i = 0; i < 8; ++i, sum >>= 8) body.push_back(static_cast<char>(sum & 0xff));
    packed.clear();
    PutVarint(packed, body.size());
    PutVarint(packed, body.size());
    packed += body;
  }
  const auto link = fw::DecodeChallenge(
      "https://x/?challenge=" + InAlphabet(reinterpret_cast<const uint8_t*>(packed.data()), packed.size()));
  if (!link) {
    if (link.Error().empty()) std::abort();  // a refusal always says why
    return 0;
  }
  const auto again = fw::DecodeChallenge(fw::EncodeChallenge(*link));
  if (!again) std::abort();
  const fw::ReplayData& a = again->play;
  const fw::ReplayData& b = link->play;
  if (!(again->claim == link->claim) || a.game != b.game || a.content != b.content || a.seed != b.seed ||
      a.width != b.width || a.height != b.height || a.files != b.files || a.focus != b.focus ||
      a.events.size() != b.events.size())
    std::abort();
  for (size_t i = 0; i < b.events.size(); ++i)
    if (a.events[i].frame != b.events[i].frame || a.events[i].down != b.events[i].down ||
        a.events[i].x != b.events[i].x || a.events[i].y != b.events[i].y)
      std::abort();
  return 0;
}
