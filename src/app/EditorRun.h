// The level editor's shell: the "Editor" scene, a play of the draft and the way back, the
// bot's seeded plays (worker processes of this binary on the desktop; background workers in
// the page), and the draft's files. While the author is in the editor the game keeps its
// files in a folder of the editor's own, so that playing a draft never touches the player's
// progress.
#pragma once

#include <string>

#include "app/Options.h"
#include "levels/GameContent.h"

namespace fw {

class LevelEditorScreen;

// Registers the scene and offers the editor on the level map. `content` is the run's own,
// whose level database a play of the draft replaces for the time of the editor.
void SetUpEditor(const Options& options, Content& content, const std::string& contentDir);
// Opens the editor on `level` (from the command line or the level map); false, with the
// message given, when the content has no such level.
bool OpenEditor(int level);
// The editor's screen while the editor scene is up, for what watches it (the page's state
// report, the tests); null elsewhere.
LevelEditorScreen* EditorScreen();
// The binary the bot's plays run (the tests' runner is no game); by default this very one.
void SetEditorBotBinary(const std::string& path);

}  // namespace fw
