// Conversions and names of the shared kinds.
#include "content/Vocabulary.h"

#include <array>
#include <utility>

namespace fw {
namespace {

// Names and numbers are both looked up in this table, so a new kind needs a row here and a larger
// array size. Too small a size does not compile; too large a one adds rows with value 0 and an
// empty name.
constexpr std::array<std::pair<BubbleType, std::string_view>, 9> kBubbleNames{{
    {BubbleType::Yellow, "Yellow"},
    {BubbleType::Red, "Red"},
    {BubbleType::Blue, "Blue"},
    {BubbleType::Green, "Green"},
    {BubbleType::Pink, "Pink"},
    {BubbleType::HorizontalExplosive, "HorizontalExplosive"},
    {BubbleType::VerticalExplosive, "VerticalExplosive"},
    {BubbleType::CrossExplosive, "CrossExplosive"},
    {BubbleType::GiantExplosive, "GiantExplosive"},
}};

// The last three rows have no bubble kind of the same number.
constexpr std::array<std::pair<GoalType, std::string_view>, 12> kGoalNames{{
    {GoalType::Yellow, "Yellow"},
    {GoalType::Red, "Red"},
    {GoalType::Blue, "Blue"},
    {GoalType::Green, "Green"},
    {GoalType::Pink, "Pink"},
    {GoalType::HorizontalExplosive, "HorizontalExplosive"},
    {GoalType::VerticalExplosive, "VerticalExplosive"},
    {GoalType::CrossExplosive, "CrossExplosive"},
    {GoalType::GiantExplosive, "GiantExplosive"},
    {GoalType::Key, "Key"},
    {GoalType::Multiple, "Multiple"},
    {GoalType::DropObject, "DropObject"},
}};

constexpr std::array<std::pair<MapType, std::string_view>, 2> kMapNames{{
    {MapType::Continuous, "Continuous"},
    {MapType::Ground, "Ground"},
}};

// The values that keep their number across the conversion; every other value becomes Blue.
bool SharedValue(int32_t v) { return (v >= 0 && v <= 4) || (v >= 100 && v <= 103); }

// Scans the table from the start. The view returned points at a string literal, so it stays valid
// for the whole run.
template <class E, size_t N>
std::string_view NameOf(const std::array<std::pair<E, std::string_view>, N>& table, E value) {
  for (const auto& [e, name] : table)
    if (e == value) return name;
  return {};
}

// The match is exact, case included: "Red" is found, "red" gives none.
template <class E, size_t N>
std::optional<E> FromName(const std::array<std::pair<E, std::string_view>, N>& table, std::string_view name) {
  for (const auto& [e, n] : table)
    if (n == name) return e;
  return std::nullopt;
}

// Each table entry is widened to 64 bits instead of the value being narrowed to 32. Narrowed,
// 4294967298 would wrap to 2 and pass for Blue; here it gives none.
template <class E, size_t N>
std::optional<E> FromValue(const std::array<std::pair<E, std::string_view>, N>& table, int64_t value) {
  for (const auto& [e, n] : table)
    if (static_cast<int64_t>(e) == value) return e;
  return std::nullopt;
}

}  // namespace

// The cast is valid only because both enumerations use the same numbers for the shared kinds: 101
// is VerticalExplosive in each.
GoalType GoalTypeFromBubbleType(BubbleType type) {
  const auto v = static_cast<int32_t>(type);
  return SharedValue(v) ? static_cast<GoalType>(v) : GoalType::Blue;
}

// Key, Multiple and DropObject come out as Blue, so converting a goal to a bubble and back does
// not always restore it, while a listed bubble kind survives the round trip.
BubbleType BubbleTypeFromGoalType(GoalType type) {
  const auto v = static_cast<int32_t>(type);
  return SharedValue(v) ? static_cast<BubbleType>(v) : BubbleType::Blue;
}

// This range and the one in IsExplosive together make up SharedValue's, so a new colour or
// explosive number has to be added in both places.
bool IsPlainColour(BubbleType type) {
  const auto v = static_cast<int32_t>(type);
  return v >= 0 && v <= 4;
}

// Not the opposite of IsPlainColour: a value such as 50 is neither.
bool IsExplosive(BubbleType type) {
  const auto v = static_cast<int32_t>(type);
  return v >= 100 && v <= 103;
}

std::string_view BubbleTypeName(BubbleType type) { return NameOf(kBubbleNames, type); }
std::string_view GoalTypeName(GoalType type) { return NameOf(kGoalNames, type); }
std::string_view MapTypeName(MapType type) { return NameOf(kMapNames, type); }

// Each kind has a lookup by name and one by number over the same table; a reader can take the two
// as a pair, as ReadMap does for the map type.
std::optional<BubbleType> BubbleTypeFromName(std::string_view name) { return FromName(kBubbleNames, name); }
std::optional<BubbleType> BubbleTypeFromValue(int64_t value) { return FromValue(kBubbleNames, value); }
std::optional<GoalType> GoalTypeFromName(std::string_view name) { return FromName(kGoalNames, name); }
std::optional<GoalType> GoalTypeFromValue(int64_t value) { return FromValue(kGoalNames, value); }
std::optional<MapType> MapTypeFromName(std::string_view name) { return FromName(kMapNames, name); }
std::optional<MapType> MapTypeFromValue(int64_t value) { return FromValue(kMapNames, value); }

}  // namespace fw
