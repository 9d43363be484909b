// The menu manager's texts: movies, the loading screen's texts, the image viewer's view
// image, the text entry request, and escaping and cutting texts for the menus' markup.
#include <cstring>

#include "actors/Actor.h"
#include "actors/ActorPlayerControl.h"
#include "actors/ActorTeam.h"
#include "characters/CharacterRecord.h"
#include "characters/Characters.h"
#include "core/ConfigSystem.h"
#include "core/Text.h"
#include "core/data/Strings.h"
#include "game/map/Map.h"
#include "game/review/ReviewPaths.h"
#include "game/session/GameObject.h"
#include "render/ModelComponents.h"
#include "render/ModelProcGeometry.h"
#include "render/MovieManager.h"
#include "render/scenelib/MovieNode.h"
#include "ui/hud/FontMgr.h"
#include "ui/menus/MenuMgr.h"

namespace
{
// A null text is stored as an empty string, so passing null to the setters built on this clears
// their field. size is the whole buffer in bytes, terminator included.
void Copy(char* out, const char* in, int32_t size)
{
    strcpy_Safe(out, in ? in : "", size);
}
} // namespace

// ---------------------------------------------------------------------------------------
// Movies

bool CMenuMgr::PlayMovie(const char* name, bool openFlag, bool startFlag)
{
    // StopMovie shuts the movie manager down even when nothing plays, so a start runs in the order
    // shutdown, possible session end, Init, open. The zone state is read after this and before
    // EndSession can change it.
    StopMovie();
    const bool inZone = GetMap().IsZoneActive();
    // The party's records are updated while the zone is still there, ahead of the EndSession below
    // that may take it away.
    if (inZone) UpdatePartyRecords(false, false);
    // A movie that a zone's script waits on (its signal queued) plays over the paused zone,
    // and play goes on there once the script is resumed; ending the play session would
    // take the zone away under the waiting script and leave the party nowhere. Any other
    // movie ends the play session.
    if (!inZone || !m_szNextMovie2[0]) GetGameObject().EndSession(false, true);
    // The session's end has renewed the zone pools; the movie player comes up fresh.
    CMovieManager& movies = GetMovieManager();
    movies.Init();
    // The unlock comes before the checks below, so a named movie counts as unlocked even when
    // showMovies is 0 or the open fails.
    if (name && name[0]) GetReviewPaths().UnlockByName(1, name);
    int32_t showMovies = 1;
    GetConfigSystem().GetInt("MAP", "showMovies", showMovies, 1);
    if (showMovies == 0 || (m_uMovieFlags & 1u) || !name || !name[0]) return false;
    // The display keeps no movie mode of its own: the open is tried with mode 0, then 1.
    int32_t handle = movies.OpenMovie(name, 0, openFlag);
    // Handle 0 is valid; only a negative one means the open failed. That is why m_iMovie rests at
    // -1 and is tested with >= 0.
    if (handle < 0) handle = movies.OpenMovie(name, 1, openFlag);
    if (handle < 0) return false;
    SetMenuScene("", 14);
    CreateModel(m_pMovieModel, GetMoviePolicy());
    if (m_pMovieModel)
    {
        IModelComponent* part = m_pMovieModel->GetMovie();
        // The kind check is what makes the static_cast below valid. Without a movie part the movie
        // still plays, but the model gets no handle.
        if (part && part->GetKind() == kCompMovie)
        {
            static_cast<CModelMovie*>(part)->SetMovieHandle(handle);
        }
    }
    m_iMovie = handle;
    // The position may have been set before this model existed, so the stored one is applied
    // again, before the model is attached.
    SetMoviePosition(m_afMoviePosition);
    if (m_pMovieModel) AttachModel(m_pMovieModel, 0);
    (void)startFlag;
    movies.PlayMovie(handle);
    m_uMovieFlags |= 1u;
    // Reached only after a successful start; the failing returns above leave the next name in
    // place. If the caller passed the pointer from GetNextMovie, this also empties name, so every
    // use of name has to stay above this line.
    SetNextMovie("");
    SetClientHoldFlag(true);
    return true;
}

// Closes the handle, then detaches and releases the model, then drops the playing bit (1) and the
// paused bit (2). A paused movie has flags 3, which become 2 and then 0. Calling it with no movie
// running is allowed: only the manager's shutdown remains, and the result is true either way.
bool CMenuMgr::StopMovie()
{
    CMovieManager& movies = GetMovieManager();
    if (m_uMovieFlags & 1u)
    {
        if (m_iMovie >= 0) movies.CloseMovie(m_iMovie);
        m_iMovie = -1;
        if (m_pMovieModel)
        {
            DetachModel(m_pMovieModel, 0);
            ReleaseModel(m_pMovieModel);
        }
        m_uMovieFlags &= uint8_t(~1u);
        SetClientHoldFlag(false);
        m_uMovieFlags &= uint8_t(~2u);
    }
    movies.Shutdown();
    return true;
}

// Bit 2 is set only on top of bit 1, so flags go from 1 to 3. A second pause, or one with no
// movie, does nothing and still returns true.
bool CMenuMgr::PauseMovie()
{
    if ((m_uMovieFlags & 1u) && !(m_uMovieFlags & 2u) && m_iMovie >= 0)
    {
        m_uMovieFlags |= 2u;
        GetMovieManager().PauseMovie(m_iMovie);
    }
    return true;
}

bool CMenuMgr::ResumeMovie()
{
    if ((m_uMovieFlags & 1u) && (m_uMovieFlags & 2u) && m_iMovie >= 0)
    {
        m_uMovieFlags &= uint8_t(~2u);
        GetMovieManager().ResumeMovie(m_iMovie);
    }
    return true;
}

bool CMenuMgr::IsMoviePaused() const
{
    return (m_uMovieFlags & 2u) != 0;
}
// False once StopMovie has reset the handle to -1. A movie that ran to its end still has its
// playing bit until StopMovie is called, so IsMoviePlaying can be true at the same time.
bool CMenuMgr::IsMovieFinished() const
{
    return m_iMovie >= 0 && GetMovieManager().IsFinished(m_iMovie);
}
bool CMenuMgr::IsMoviePlaying() const
{
    return (m_uMovieFlags & 1u) != 0;
}
// The position is kept even without a model, and PlayMovie applies it later. position must hold
// three floats; null changes nothing. Applying it also sets the model's angles to 0 and its scale
// to 1.
void CMenuMgr::SetMoviePosition(const float* position)
{
    if (!position) return;
    for (int32_t i = 0; i < 3; ++i)
        m_afMoviePosition[i] = position[i];
    IModelTransform* transform = m_pMovieModel ? m_pMovieModel->GetTransform() : nullptr;
    if (transform)
        transform->SetPositionAnglesScale({m_afMoviePosition[0], m_afMoviePosition[1], m_afMoviePosition[2]},
                                          {0.0f, 0.0f, 0.0f}, 1.0f);
}

// Copies the history records and their count around KillMenus, so the menus close but the way back
// through them survives. The movie does not start here; its name is only left in m_szPendingMovie,
// a different field from the one SetNextMovie fills.
void CMenuMgr::PlayMovieKeepHistory(const char* name)
{
    SMenuHistoryRecord saved[kHistorySize];
    for (int32_t i = 0; i < kHistorySize; ++i)
        saved[i] = m_aHistory[i];
    const int32_t count = m_iHistory;
    KillMenus(false);
    for (int32_t i = 0; i < kHistorySize; ++i)
        m_aHistory[i] = saved[i];
    m_iHistory = count;
    SetReturnToGameFlag(false);
    Copy(m_szPendingMovie, name, kNameSize);
}

float CMenuMgr::GetMovieTime() const
{
    return m_iMovie >= 0 ? GetMovieManager().GetTime(m_iMovie) : 0.0f;
}
const char* CMenuMgr::GetNextMovie() const
{
    return m_szNextMovie;
}
void CMenuMgr::SetNextMovie(const char* name)
{
    Copy(m_szNextMovie, name, kNameSize);
}
const char* CMenuMgr::GetNextMovie2() const
{
    return m_szNextMovie2;
}
// While this name is not empty, PlayMovie keeps the session of an active zone. PlayMovie clears
// only the other name, so this one stays until it is set again.
void CMenuMgr::SetNextMovie2(const char* name)
{
    Copy(m_szNextMovie2, name, kNameSize);
}

// ---------------------------------------------------------------------------------------
// Loading texts and the view image

const char* CMenuMgr::GetLoadingTitle() const
{
    return m_szLoadingTitle;
}
void CMenuMgr::SetLoadingTitle(const char* text)
{
    Copy(m_szLoadingTitle, text, kNameSize);
}
const char* CMenuMgr::GetLoadingText() const
{
    return m_szLoadingText;
}
void CMenuMgr::SetLoadingText(const char* text)
{
    // sizeof gives the buffer's size only while the member is an array; turned into a pointer, it
    // would give the pointer's size.
    Copy(m_szLoadingText, text, int32_t(sizeof(m_szLoadingText)));
}
const char* CMenuMgr::GetLoadingImage() const
{
    return m_szLoadingImage;
}
void CMenuMgr::SetLoadingImage(const char* name)
{
    Copy(m_szLoadingImage, name, kNameSize);
}
uint8_t CMenuMgr::GetLoadingFlag() const
{
    return m_uLoadingFlag;
}
void CMenuMgr::SetLoadingFlag(uint8_t value)
{
    m_uLoadingFlag = value;
}
const char* CMenuMgr::GetViewImage() const
{
    return m_szViewImage;
}
void CMenuMgr::SetViewImage(const char* name, const char* caption, const float* rect)
{
    Copy(m_szViewImage, name, kNameSize);
    m_szViewCaption[0] = 0;
    // The rectangle is taken only together with a caption. With a null caption the stored caption
    // is empty and the earlier rectangle stays.
    if (!caption) return;
    Copy(m_szViewCaption, caption, int32_t(sizeof(m_szViewCaption)));
    if (rect)
        for (int32_t i = 0; i < 4; ++i)
            m_afViewRect[i] = rect[i];
}
const char* CMenuMgr::GetViewImageCaption(float* outRect) const
{
    if (outRect)
        for (int32_t i = 0; i < 4; ++i)
            outRect[i] = m_afViewRect[i];
    return m_szViewCaption;
}
int32_t CMenuMgr::GetViewImageFlags() const
{
    return m_iViewImageFlags;
}
void CMenuMgr::SetViewImageFlags(int32_t flags)
{
    m_iViewImageFlags = flags;
}

// ---------------------------------------------------------------------------------------
// Text entry

const char* CMenuMgr::GetPlayerName(int32_t player) const
{
    if (player < 0 || player > 3) return "";
    // The roster entry's character name of the player's hero, or while a zone is loaded
    // the name in the record of the actor the player controls.
    const char* result = "";
    const handle_str<0> character = GetGameObject().GetPlayerCharacter(player);
    if (character.value())
    {
        const CCharacters& characters = GetCharacters();
        const int16_t index = characters.FindCharacter(character.c_str(), -1);
        // Indices 0 and 1 give no name, just like the -1 of a failed search.
        if (index > 1)
            if (const handle_str<0>* name = characters.GetEntryCharacterName(index); name && name->value())
                result = name->c_str();
    }
    // The record's name wins over the roster's. If the zone has no such actor, or the actor no
    // record, the roster name found above is returned.
    if (GetMap().IsZoneActive())
        if (const CActor* actor = GetActor(GetPlayerActor(player)))
            if (const SCharacterRecord* record = actor->GetStatRecord()) return record->m_name.c_str();
    return result;
}
bool CMenuMgr::IsTextEntryDone() const
{
    return m_uEntryActive != 0;
}
void CMenuMgr::SetTextEntryMaxLength(int32_t n)
{
    m_iEntryMaxLength = n;
}
int32_t CMenuMgr::GetTextEntryMaxLength() const
{
    return m_iEntryMaxLength;
}
void CMenuMgr::SetTextEntryResult(const char* text)
{
    Copy(m_szEntryResult, text, int32_t(sizeof(m_szEntryResult)));
}
const char* CMenuMgr::GetTextEntryResult() const
{
    return m_szEntryResult;
}
void CMenuMgr::SetTextEntryTitle(const char* text)
{
    Copy(m_szEntryTitle, text, int32_t(sizeof(m_szEntryTitle)));
}
const char* CMenuMgr::GetTextEntryTitle() const
{
    return m_szEntryTitle;
}
// Drops the previous result but leaves title, prompt, kind and maximum length alone, so those can
// be set beforehand.
void CMenuMgr::BeginTextEntry(const char* initialText)
{
    Copy(m_szEntryInitial, initialText, int32_t(sizeof(m_szEntryInitial)));
    m_szEntryResult[0] = 0;
    m_uEntryActive = 1;
}
// Puts the kind back to 7 and empties result, title and prompt. The initial text and the maximum
// length survive, and the initial text is returned.
const char* CMenuMgr::ResetTextEntry()
{
    m_uEntryActive = 0;
    m_iEntryMode = 7;
    m_szEntryResult[0] = 0;
    m_szEntryTitle[0] = 0;
    m_szEntryPrompt[0] = 0;
    return m_szEntryInitial;
}
void CMenuMgr::SetTextEntryKind(int32_t mode)
{
    m_iEntryMode = mode;
}
int32_t CMenuMgr::GetTextEntryKind() const
{
    return m_iEntryMode;
}
void CMenuMgr::SetTextEntryPrompt(const char* text)
{
    Copy(m_szEntryPrompt, text, int32_t(sizeof(m_szEntryPrompt)));
}
const char* CMenuMgr::GetTextEntryPrompt() const
{
    return m_szEntryPrompt;
}

// ---------------------------------------------------------------------------------------
// Escaping and cutting

int32_t CMenuMgr::EscapeMenuText(const char* source, char* destination, int32_t size, int32_t maxVisible)
{
    if (!source || !destination || size <= 0) return 0;
    int32_t written = 0;
    for (const char* c = source; *c && written < size - 1; ++c)
    {
        // Where char is signed, a byte such as 0xE9 would be negative; the cast makes it 233, as
        // the range test and the font index below need.
        const uint8_t byte = uint8_t(*c);
        char pair[2] = {0, 0};
        if (byte == '#' || byte == '$' || byte == '~' || byte == '|')
            pair[0] = '|', pair[1] = char(byte);
        else if (byte == '^')
            pair[0] = '^', pair[1] = '^';
        if (pair[0])
        {
            // A pair is written whole or not at all. With size 4, "ab#" has 2 bytes written and
            // room for one more, so the result is "ab" rather than a lone '|'.
            if (written + 2 > size - 1) break;
            destination[written++] = pair[0];
            destination[written++] = pair[1];
            continue;
        }
        // The controller button glyphs cannot be typed into a text (0xC2 is a letter), and
        // neither can a byte that font 0 has no glyph for. A glyph without width that still
        // advances (a space, a tab) is kept; without a loaded font every other byte is kept.
        bool glyph = byte >= 0xA2 && byte <= 0xC7 && byte != 0xC2;
        if (const SFontGlyph* font = GetFontMgr().GetFontCount() > 0 ? GetFontMgr().GetFont(0) : nullptr;
            font && !glyph)
            glyph = font[byte].width < 1 && font[byte].horizAdvance < 1;
        // A replaced byte still takes one byte, so only escape pairs make the text longer: "a#b"
        // becomes "a|#b".
        destination[written++] = glyph ? char(0xC7) : char(byte);
    }
    destination[written] = 0;
    TruncateMenuText(destination, size, maxVisible);
    // Counts the bytes before the cut, so it can differ from the final length of destination.
    return written;
}

// Keeps maxVisible characters and puts the ellipsis after them, on top of that number. With
// maxVisible 2, "a|#b" stops at index 3, after 'a' and the pair, and 'b' is replaced. A text of
// exactly maxVisible characters reaches its terminator first and stays unchanged.
void CMenuMgr::TruncateMenuText(char* text, int32_t size, int32_t maxVisible)
{
    if (!text || size <= 0) return;
    int32_t visible = 0;
    int32_t at = 0;
    bool stopped = false;
    while (text[at])
    {
        if (visible >= maxVisible)
        {
            stopped = true;
            break;
        }
        // The test of the next byte keeps a lone '|' at the end from carrying the index past the
        // terminator.
        if (text[at] == '|' && text[at + 1]) ++at; // an escape pair counts once
        ++at;
        ++visible;
    }
    if (!stopped || !text[at]) return;
    const char* ellipsis = GetStrings().Get(10008);
    if (!ellipsis) ellipsis = "";
    const size_t length = std::strlen(ellipsis);
    // The ellipsis and its terminator must fit from the cut on, otherwise the text stays uncut.
    // With a cut at 3 and a 3-byte ellipsis, size must be at least 7.
    if (size_t(at) + length + 1 > size_t(size)) return;
    std::memcpy(text + at, ellipsis, length + 1);
}
