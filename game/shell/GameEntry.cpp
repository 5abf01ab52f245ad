/*
 * Connects the game to the engine: it fills the callback slots, loads the start-up resources and
 * draws a title background while music plays. GameEntry starts the engine, which calls GameInit at
 * the end of its initialisation and the other callbacks from its loop. GameQuit only clears the
 * running flag; once the loop has ended, GameShutdown releases what GameInit loaded and shuts the
 * engine down. The sound sets and the background live in file-level pointers between those two
 * calls.
 */
#include "game/shell/GameEntry.h"

#include "engine/platform/Application.h"
#include "engine/platform/Globals.h"
#include "engine/platform/MainWindow.h"
#include "engine/platform/Text.h"
#include "engine/render/Renderer.h"
#include "engine/render/Transform.h"
#include "engine/resources/FileSystem.h"
#include "engine/resources/ResourceRepository.h"
#include "engine/resources/SoundSets.h"
#include "engine/resources/StringTable.h"
#include "engine/scene/HotSpot.h"
#include "engine/scene/Sprite.h"

#include <pugixml.hpp>

#include <iterator>
#include <memory>

namespace
{
constexpr int32_t kExitNormal = 100500;
constexpr int32_t kExitFailedStart = -100500;

const char* const kPasswordGroups[] = {"data/share/main/other", "data/share/image/gui", "data/share/image/title"};
// Until the resource list is read, the language folder is opened here.
const char kLanguageGroup[] = "data/en";
const char kSoundList[] = "data/share/main/other sound.xml";
const char kStrings[] = "strings.xml";
const char kBackground[] = "data/share/image/title title_background.png";

// What start-up loads itself until the loading screen and the game object exist.
std::unique_ptr<QCSoundSets> sSoundSets;
std::unique_ptr<QEN::G_SPRITE> sBackground;

QCEntryPoint sEntryPoint(&GameEntry, "", "");

int32_t GameUpdate(intptr_t)
{
    return 1;
}

// The document stays with the repository: callers hand it back through ReleaseXmlDocument and do
// not delete it.
pugi::xml_document* LoadRequiredXml(const char* name)
{
    pugi::xml_document* document = QEN::gRepository->GetXmlDocument(name);
    EnsureXmlLoaded(document, name);
    return document;
}

// Needs the group holding the sound list to be open. The document is kept until both groups are
// loaded, and the playlist starts last.
void LoadSounds()
{
    pugi::xml_document* document = LoadRequiredXml(kSoundList);
    sSoundSets = std::make_unique<QCSoundSets>();
    sSoundSets->Load(document->child("sound"));
    sSoundSets->LoadGroup("music");
    sSoundSets->LoadGroup("sounds");
    QEN::gRepository->ReleaseXmlDocument(document);
    sSoundSets->StartPlaylist("music", 2.5f);
}

// Needs the language group to be open. The title is looked up after the document has been
// released, so the table must not depend on it any more.
void SetWindowTitle()
{
    pugi::xml_document* document = LoadRequiredXml(kStrings);
    QCStringTable strings;
    strings.Load(*document, 0, 0);
    QEN::gRepository->ReleaseXmlDocument(document);
    std::wstring title;
    strings.GetWideText(title, "windowtitle");
    QEN::gMainWindow->SetTitle(WideToUtf8(title).c_str());
}
} // namespace

// The static local is filled by the first call; later calls return the same string, even if the
// base folder has changed since.
const std::string& GetArchivePassword()
{
    static const std::string password = ReadArchivePassword(QCFileSystem::Instance().GetBaseFolder());
    return password;
}

// The slots are filled before Initialize because that call already invokes InitCallback. A
// negative result from it skips the loop.
int32_t GameEntry(intptr_t)
{
    QEN::gApplication = QCApplication::Instance();
    QCApplication::UpdateCallback = CreateCallback(&GameUpdate, nullptr, 0);
    QCApplication::RenderCallback = CreateCallback(&GameRender, nullptr, 0);
    QCApplication::InitCallback = CreateCallback(&GameInit, nullptr, 0);
    QCApplication::KeyDownCallback = CreateCallback(&GameKeyDown, nullptr, 0);
    QCApplication::KeyUpCallback = CreateCallback(&GameKeyUp, nullptr, 0);
    QCApplication::MouseMoveCallback = CreateCallback(&GameMouseMove, nullptr, 0);
    QCApplication::ShutdownCallback = CreateCallback(&GameShutdown, nullptr, 0);
    FreeCallback(QCApplication::QuitCallback);
    QCApplication::QuitCallback = CreateCallback(&GameQuit, nullptr, 0);
    QCApplication::ActivateCallback = CreateCallback(&GameActivate, nullptr, 0);
    QCApplication::DeactivateCallback = CreateCallback(&GameDeactivate, nullptr, 0);

    if (QEN::gApplication->Initialize("") < 0)
        return kExitFailedStart;
    QEN::gApplication->Run();
    return kExitNormal;
}

// Runs inside Initialize, when the renderer and repository exist but the loop has not started.
// Groups come first because the title, sound list and background are loaded from them.
int32_t GameInit(intptr_t)
{
    QS_APP_SETTINGS& settings = QEN::gApplication->settings;
    settings.updateRateLimit = 60;
    settings.renderRateLimit = 60;
    QEN::gRenderer->SetClearColor(QS_COLOR(0xFF000000u));

    QEN::gRepository->AddGroup("", "");
    QEN::gRepository->AddGroup("data", "");
    for (const char* group : kPasswordGroups)
        QEN::gRepository->AddGroup(group, GetArchivePassword().c_str());

    QEN::gRepository->AddGroup(kLanguageGroup, "");
    SetWindowTitle();
    LoadSounds();
    // The title background stretched over the whole screen.
    sBackground = std::make_unique<QEN::G_SPRITE>(kBackground);
    sBackground->ReloadTexture();
    sBackground->SetSize(static_cast<float>(settings.screenSize.x), static_cast<float>(settings.screenSize.y));
    sBackground->SetHotSpot(HS_UL);
    return 1;
}

// The sound sets are serviced here rather than in the update callback, so they advance only with
// frames that are drawn. The background is used unchecked: GameInit creates it before the loop,
// and GameShutdown drops it after.
int32_t GameRender(intptr_t)
{
    if (sSoundSets)
        sSoundSets->Update();
    sBackground->Draw();
    return 1;
}

int32_t GameKeyDown(intptr_t)
{
    return 1;
}

int32_t GameKeyUp(intptr_t)
{
    return 1;
}

int32_t GameMouseMove(intptr_t)
{
    return 1;
}

int32_t GameActivate(intptr_t)
{
    return 0;
}

int32_t GameDeactivate(intptr_t)
{
    return 0;
}

int32_t GameQuit(intptr_t)
{
    QEN::gApplication->settings.running = 0;
    return 1;
}

// Sounds and background go while the repository still exists, since Shutdown deletes it. Groups
// are removed in the reverse of the order GameInit added them: language, password groups, data,
// then the unnamed one.
int32_t GameShutdown(intptr_t)
{
    if (sSoundSets)
    {
        sSoundSets->UnloadGroup("music");
        sSoundSets->UnloadGroup("sounds");
        sSoundSets.reset();
    }
    sBackground.reset();
    QEN::gRepository->Purge();
    QEN::gRepository->RemoveGroup(kLanguageGroup);

    for (auto group = std::rbegin(kPasswordGroups); group != std::rend(kPasswordGroups); ++group)
        QEN::gRepository->RemoveGroup(*group);
    QEN::gRepository->RemoveGroup("data");
    QEN::gRepository->RemoveGroup("");
    QEN::gRepository->Purge();
    QEN::gApplication->Shutdown();

    // The ten slots GameEntry filled, plus EntryCallback. The two that Initialize filled are freed
    // by QCApplication::Shutdown.
    for (QCCallback** slot :
         {&QCApplication::UpdateCallback, &QCApplication::RenderCallback, &QCApplication::InitCallback,
          &QCApplication::KeyDownCallback, &QCApplication::KeyUpCallback, &QCApplication::MouseMoveCallback,
          &QCApplication::ShutdownCallback, &QCApplication::QuitCallback, &QCApplication::ActivateCallback,
          &QCApplication::DeactivateCallback, &QCApplication::EntryCallback})
        FreeCallback(*slot);
    return 1;
}
