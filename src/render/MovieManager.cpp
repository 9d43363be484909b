/*
 * Plays one Bink movie at a time and shows it on a textured quad in a small scene graph. Init
 * makes the player; OpenMovie turns a name into a path, fills the description m_info, gives the
 * player its address and builds the screen; CloseMovie undoes this. Playing and pausing write a
 * state into m_info, and UpdateMovies steps the player and then copies a changed frame into the
 * screen's image. Methods that take a handle test it first, so they do nothing, or give a neutral
 * answer, until a movie is open.
 */
#include "render/MovieManager.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "Engine/Sound/SoundSystem.h"
#include "app/Display.h"
#include "collision/EnginePools.h"
#include "core/Clock.h"
#include "core/Memory.h"
#include "core/Report.h"
#include "core/Text.h"
#include "core/data/XmlCache.h"
#include "core/files/FileMgr.h"
#include "gap/StateAttrs.h"
#include "render/TextureCache.h"
#include "render/scenelib/ProcGeometryNode.h"

namespace
{
// Appends the piece; false (the buffer unchanged) when the result would not stay below
// the buffer's size.
bool Append(char* out, int32_t size, const char* piece)
{
    const size_t have = strlen(out), add = strlen(piece);
    // The >= keeps a byte for the terminator: with size 256 and 250 characters present, a piece of
    // 5 fits and one of 6 is refused.
    if (have + add >= size_t(size)) return false;
    memcpy(out + have, piece, add + 1);
    return true;
}
} // namespace

// Works in two passes: the plain path first, then a copy with the letter folders put in. "intro"
// with no language becomes "movies/hd/eng/intro.bk2" and then "movies/hd/eng/i/n/intro.bk2".
bool CMovieManager::BuildMoviePath(const char* name, const char* language, char (&out)[kPathSize])
{
    // Emptied first and filled only at the very end, so a refusal at any step leaves an empty
    // string and no partial path.
    out[0] = 0;
    // A name that could leave the movie folder is refused before it reaches the disk.
    if (!name || !name[0] || name[0] == '/' || name[0] == '\\' || strchr(name, ':') || strstr(name, ".."))
        return false;
    char path[kPathSize] = {};
    if (!Append(path, kPathSize, "movies/hd/") || !Append(path, kPathSize, language ? language : "eng") ||
        !Append(path, kPathSize, "/") || !Append(path, kPathSize, name))
        return false;
    if (!strstr(name, ".bk2") && !Append(path, kPathSize, ".bk2")) return false;
    // Letter folders: the first two characters of the file name as folders before it.
    const char* slash = strrchr(path, '/');
    // The letters come from the part after the last slash, so "cut/end" gives
    // "movies/hd/eng/cut/e/n/end.bk2".
    const char* file = slash ? slash + 1 : path;
    char spread[kPathSize] = {};
    const size_t folder = size_t(file - path);
    memcpy(spread, path, folder);
    for (int32_t i = 0; i < 2 && file[i]; ++i)
    {
        const char letter[3] = {file[i], '/', 0};
        if (!Append(spread, kPathSize, letter)) return false;
    }
    if (!Append(spread, kPathSize, file)) return false;
    memcpy(out, spread, kPathSize);
    return true;
}

bool CMovieManager::Init()
{
    if (m_bPlayer) return false;
    m_player = Gap::igMoviePlayer();
    // The player draws into the display's window, which outlives it.
    m_player._window = GetDisplay().GetWindow().get();
    m_bPlayer = true;
    m_iLastUpdate = -1;
    return true;
}

void CMovieManager::Shutdown()
{
    if (m_bPlayer)
    {
        // Must come before m_bPlayer is cleared: CloseMovie tests the handle through IsValid,
        // which fails without a player.
        if (m_bUsed) CloseMovie(m_iHandle);
        m_player.removeAllMovies();
        m_bPlayer = false;
    }
    // Memory pools 12 and 21 are not released here: the zone's objects live in pool 12
    // while a zone is loaded, so the pools are renewed by the session's end around the
    // movie instead (the menu manager's movie start).
}

int32_t CMovieManager::OpenMovie(const char* name, int32_t ignored, bool loop)
{
    (void)ignored;
    if (!m_bPlayer) return -1;
    char path[kPathSize];
    if (!BuildMoviePath(name, GetXmlCache().GetMovieLanguage(), path))
    {
        ReportError("movie \"%.60s\" refused: the name leaves the movie folder or does not fit\n",
                    name ? name : "");
        return -1;
    }
    if (!GetFileMgr().FileExists(path)) return -1;
    // The one slot is taken: the same path, compared without case, answers the open handle and
    // leaves its loop setting and play state as they are.
    if (m_bUsed) return strcasecmp(m_path.c_str(), path) == 0 ? m_iHandle : -1;

    m_info.reset();
    strcpy_Safe(m_info.m_name, path, int32_t(sizeof(m_info.m_name)));
    strcpy_Safe(m_info._path, path, int32_t(sizeof(m_info._path)));
    strcpy_Safe(m_info._codecType, "igBinkMovieCodec", int32_t(sizeof(m_info._codecType)));
    m_info._bitrate = 12000000;
    m_info._minificationFilter = 1;
    m_info._magnificationFilter = 1;
    m_info._loop = loop ? 1 : 0;
    m_info._audioChannel = 0;
    m_info._audioType = 0;
    ISoundSystem* sound = GetSoundSystem();
    // The music volume is scaled by 30 and truncated, so 0.5 gives 15; without a sound system the
    // movie is silent.
    m_info._audioVolume = int32_t((sound ? sound->GetMusicVolume() : 0.0f) * 30.0f);
    m_info._depth = 1.0f;
    // The attribute set has to exist before MakeScreen, which hangs the texture state and the quad
    // on it.
    CreateAttrSetInPool(m_sceneGraph, 12);
    Gap::igBinkMovieCodec::setOpenByPath(true);
    if (!m_player.addMovie(&m_info))
    {
        // Reported before the reset, because the error text lives in the description that the
        // reset clears.
        ReportError("movie \"%s\" refused: %s\n", path,
                    m_info.m_error[0] ? m_info.m_error : "the player refused it");
        m_info.reset();
        m_sceneGraph = nullptr;
        return -1;
    }
    // A movie whose screen cannot be made still plays (and ends) without a picture.
    if (!MakeScreen()) DropScreen();
    // Set before the pause below, since PauseMovie ignores a handle while the slot is not in use.
    m_bUsed = true;
    m_path.assign(path);
    m_player.startMovies();
    m_iLastUpdate = -1;
    PauseMovie(m_iHandle);
    return m_iHandle;
}

void CMovieManager::PlayMovie(int32_t handle)
{
    if (IsValid(handle)) m_info._state = Gap::IG_MOVIE_PLAY;
}
void CMovieManager::PauseMovie(int32_t handle)
{
    if (IsValid(handle)) m_info._state = Gap::IG_MOVIE_PAUSE;
}
void CMovieManager::ResumeMovie(int32_t handle)
{
    PlayMovie(handle);
}

void CMovieManager::CloseMovie(int32_t handle)
{
    // A second close of the same handle ends here, because the first one has already moved
    // m_iHandle on.
    if (!IsValid(handle)) return;
    // The player was given the address of m_info, so the movie leaves the player before the
    // description is reset.
    m_player.removeMovie(&m_info);
    DropScreen();
    m_path.assign("");
    m_info.reset();
    m_sceneGraph = nullptr;
    m_bUsed = false;
    // A new number for the next movie makes old handles stale: after movie 1 closes the next is 2,
    // and PauseMovie(1) does nothing. At the largest int32_t it restarts at 1, so it never
    // overflows or turns negative.
    m_iHandle = m_iHandle >= 0x7fffffff ? 1 : m_iHandle + 1;
}

bool CMovieManager::IsPaused(int32_t handle) const
{
    return IsValid(handle) && m_info._state == Gap::IG_MOVIE_PAUSE;
}
bool CMovieManager::IsFinished(int32_t handle) const
{
    // An error counts as finished, so a caller waiting for the end does not wait for ever on a
    // failed movie; a paused movie is not finished.
    return !IsValid(handle) || m_info._state == Gap::IG_MOVIE_ENDED || m_info._state == Gap::IG_MOVIE_ERROR;
}
float CMovieManager::GetAspectRatio(int32_t handle) const
{
    if (!IsValid(handle) || m_info._height() == 0) return 0.0f;
    return float(m_info._width()) / float(m_info._height());
}
float CMovieManager::GetTime(int32_t handle) const
{
    if (!IsValid(handle) || !m_info.m_bOpen || m_info.m_header.m_rate == 0) return 0.0f;
    // Frame 300 at rate 30000 and divisor 1001 gives 300 × 1001 / 30000 = 10.01 seconds.
    return float(m_info.m_frame) * float(m_info.m_header.m_divisor) / float(m_info.m_header.m_rate);
}

void CMovieManager::UpdateMovies()
{
    if (!m_bPlayer || !m_bUsed) return;
    const int64_t now = GetClock().GetNanoseconds(true);
    // Nanoseconds to seconds; the first update after an open, or a clock that ran backwards, steps
    // by 0.
    const double dt = m_iLastUpdate < 0 || now < m_iLastUpdate ? 0.0 : double(now - m_iLastUpdate) * 1e-9;
    // Moved on while paused too, so the time spent in a pause is not added to the first step after
    // resuming.
    m_iLastUpdate = now;
    m_player.update(dt);
    ShowFrame();
}

// Stops at the first piece that fails and leaves the earlier ones in the members, so the caller
// must run DropScreen after a false.
bool CMovieManager::MakeScreen()
{
    Gap::Core::igMemoryPool* pool = GetMemory().GetEnginePool(12);
    const uint8_t* pixels = m_info.getFramePixels();
    if (!m_sceneGraph || !pixels || m_info._width() == 0 || m_info._height() == 0) return false;
    m_screenImage = Gap::Gfx::igImage::instantiateFromPool(pool);
    m_screenAttr = Gap::Sg::igTextureAttr::instantiateFromPool(pool);
    if (!m_screenImage || !m_screenAttr ||
        !m_screenImage->setPixels(m_info._width(), m_info._height(), pixels))
        return false;
    // The first picture is already in the image, so ShowFrame waits for a different frame number
    // before copying again.
    m_uShownFrame = m_info.m_frame;
    m_screenAttr->setImage(m_screenImage.get());
    ITexture* texture = nullptr;
    if (!GetTextureCache().Adopt(texture, kScreenTextureName, 2, m_screenAttr.get())) return false;
    // Stored as soon as the cache has the texture: a nonzero handle is what tells DropScreen to
    // unload it, even if a later step fails.
    m_uScreenTexture = GetTextureCache().GetHandle(texture);
    // The description's filters: 1 is linear, 0 nearest; the picture does not repeat.
    m_screenAttr->setMinFilter(m_info._minificationFilter ? IG_GFX_TEXTURE_FILTER_LINEAR
                                                          : IG_GFX_TEXTURE_FILTER_NEAREST);
    m_screenAttr->setMagFilter(m_info._magnificationFilter ? IG_GFX_TEXTURE_FILTER_LINEAR
                                                           : IG_GFX_TEXTURE_FILTER_NEAREST);
    m_screenAttr->setWrapS(IG_GFX_TEXTURE_WRAP_CLAMP);
    m_screenAttr->setWrapT(IG_GFX_TEXTURE_WRAP_CLAMP);

    Gap::igSmartPointer<Gap::Sg::igTextureStateAttr> state =
        Gap::Sg::igTextureStateAttr::instantiateFromPool(pool);
    Gap::igSmartPointer<Gap::Sg::igTextureBindAttr> bind =
        Gap::Sg::igTextureBindAttr::instantiateFromPool(pool);
    Tolan::SceneLib::igProcGeometry* node = Tolan::SceneLib::CreateProcGeometryNode(pool);
    m_screenNode = node;
    if (!state || !bind || !node || !node->m_generators) return false;
    state->setUnit(0);
    state->setEnabled(true);
    bind->setTexture(0, int32_t(m_uScreenTexture));
    if (!m_sceneGraph->appendAttr(state.get()) || !m_sceneGraph->appendAttr(bind.get())) return false;
    // The node gets the address of a member of this manager, so the manager must outlive the
    // node's use of it.
    node->m_generators->append(&m_screen);
    if (!m_sceneGraph->appendChild(node)) return false;
    NoteProcNodeOwner(node, nullptr, m_uScreenTexture);
    return true;
}

// Works on a half-built screen as well as a whole one, since each release is tested first, and may
// be called again without effect.
void CMovieManager::DropScreen()
{
    if (m_screenNode) ForgetProcNodeOwner(m_screenNode.get());
    if (m_uScreenTexture) GetTextureCache().Unload(kScreenTextureName, 2);
    m_uScreenTexture = 0;
    // The value for no frame shown, as in a new manager.
    m_uShownFrame = 0xFFFFFFFFu;
    m_screenNode = nullptr;
    m_screenAttr = nullptr;
    m_screenImage = nullptr;
}

void CMovieManager::ShowFrame()
{
    const uint8_t* pixels = m_info.getFramePixels();
    if (!m_screenImage || !pixels || m_info.m_frame == m_uShownFrame) return;
    // A new copy of the pixels: the drawing device sees a new image and takes it up again.
    if (m_screenImage->setPixels(m_info._width(), m_info._height(), pixels)) m_uShownFrame = m_info.m_frame;
}

// Builds the quad afresh from the movie's size: 1920 by 1080 gives a half width of 192 × 1920 /
// 1080 = 341.3. The first and last corners are given twice, which in a triangle strip adds only
// triangles without area.
void CMovieManager::CScreen::Generate(IProcGeometryBuilder& builder, float, const Gap::Math::igMatrix44f*,
                                      bool)
{
    const Gap::igMovieInfo& info = m_owner.GetInfo();
    // Draws nothing without a screen texture, and the height test keeps the division below from a
    // zero.
    if (!m_owner.m_uScreenTexture || info._height() == 0) return;
    // The interface is 384 units high; the picture keeps its aspect about the model's place.
    const float halfHeight = 192.0f, halfWidth = halfHeight * float(info._width()) / float(info._height());
    const uint32_t white = 0xFFFFFFFFu;
    // The image's top row at v = 1 (the device convention of every engine image).
    const SProcVertex quad[6] = {
        {{-halfWidth, 0.0f, halfHeight}, 0.0f, 1.0f, white},
        {{-halfWidth, 0.0f, halfHeight}, 0.0f, 1.0f, white},
        {{-halfWidth, 0.0f, -halfHeight}, 0.0f, 0.0f, white},
        {{halfWidth, 0.0f, halfHeight}, 1.0f, 1.0f, white},
        {{halfWidth, 0.0f, -halfHeight}, 1.0f, 0.0f, white},
        {{halfWidth, 0.0f, -halfHeight}, 1.0f, 0.0f, white},
    };
    builder.BeginPrimitive(1, nullptr, 0);
    builder.AddVertices(quad, 6);
    builder.EndPrimitive();
}

Gap::Sg::igNode* CMovieManager::GetMovieSceneGraph(int32_t handle) const
{
    // The manager keeps its own reference, and CloseMovie drops it; a caller that needs the graph
    // longer must hold one too.
    return IsValid(handle) ? m_sceneGraph.get() : nullptr;
}
