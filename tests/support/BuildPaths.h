// Where the sources and the built game are, for the tests. The paths are kept out of the
// compile lines (one generated file of the build holds them), so that the tests' objects are
// the same in every clone and a compiler cache can serve them to any of them.
#pragma once

namespace fw::build_paths {
extern const char* const kGameBinary;
extern const char* const kSourceAssets;
extern const char* const kBuildAssets;
extern const char* const kTestDir;
extern const char* const kTestContent;
}  // namespace fw::build_paths

#define FIZZ_GAME_BINARY ::fw::build_paths::kGameBinary
#define FIZZ_SOURCE_ASSETS ::fw::build_paths::kSourceAssets
#define FIZZ_BUILD_ASSETS ::fw::build_paths::kBuildAssets
#define FIZZ_TEST_DIR ::fw::build_paths::kTestDir
#define FIZZ_TEST_CONTENT ::fw::build_paths::kTestContent
