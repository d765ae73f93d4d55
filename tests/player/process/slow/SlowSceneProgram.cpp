// The program with a scene that takes ten minutes to load: an instance that
// stays in its start-up for as long as a test needs. Its embedded scene is
// the damaged one, so that it ends with the usual message should a test
// ever leave it that long.

#include <chrono>
#include <thread>

#include "objectmodel/SceneDocument.h"
#include "player/DesktopHostApp.h"
#include "player/DesktopProgram.h"
#include "player/DesktopUi.h"

int main(int argc, char** argv)
{
    return player::RunDesktopProgram(argc, argv, {player::MakeDesktopUi, player::ShowStartupError}, [] {
        std::this_thread::sleep_for(std::chrono::minutes(10));
        return OpenDocumentResource(player::kSceneResourceId);
    });
}
