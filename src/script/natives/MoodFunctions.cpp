// Script functions of a scene's mood: sounds at entities or without position, the music
// override, the boss's timed sound, the party, boss and ambient lights and their fades,
// gamepad rumble and the game's speed.
#include <algorithm>
#include <strings.h>

#include "Engine/Sound/GameSound.h"
#include "Engine/Sound/SoundSystem.h"
#include "actors/Actor.h"
#include "ai/IAI.h"
#include "game/session/GameObject.h"
#include "input/Input.h"
#include "script/natives/NativeConventions.h"
#include "script/natives/NativeTables.h"

namespace
{
const char* Text(const SScriptArgs* args, int32_t i)
{
    return GetScriptArgText(args, i);
}

// Reads the sound name from argument 1 and an optional entity from argument 2. The row declares
// four arguments, but 0 and 3 are not used here.
CVariable* SoundFn(SScriptArgs* args)
{
    ISoundSystem* sound = GetSoundSystem();
    if (!sound) return nullptr;
    // An id of -1 means there is no sound to play, so the call ends silently.
    const int32_t id = sound->GetSoundId(Text(args, 1), 0, 0);
    if (id == -1) return nullptr;
    // An entity that can't be found doesn't silence the sound: it plays without a position
    // instead.
    if (CEntity* e = ScriptEntityArg(args, 2))
        sound->Play3D(id, e->GetOrigin(), 1.0f, 0.0f, 1300.0f, 150.0f);
    else
        sound->PlaySfx2D(id);
    return nullptr;
}
CVariable* SetMusicOverrideFn(SScriptArgs* args)
{
    const char* cue = Text(args, 0);
    GetGameSound().SetMusic(strcasecmp(cue, "") == 0 ? nullptr : cue, GetScriptArgFloat(args, 1));
    return nullptr;
}
CVariable* PlayBossSoundFn(SScriptArgs* args)
{
    GetAi().PlayBossSound(Text(args, 0), GetScriptArgInt(args, 1), GetScriptArgFloat(args, 2));
    return nullptr;
}
// Shared by both party light colour functions. The seconds arrive as text, as their rows declare,
// so they are parsed here instead of being read as a float argument.
void PartyLightColour(const char* colour, const char* seconds)
{
    const SVec3 c = ReadScriptColour(colour);
    GetGameObject().SetPartyLightColor(c.x, c.y, c.z, ReadScriptNumber(seconds, 0.0f));
}
CVariable* SetPartyLightColorFn(SScriptArgs* args)
{
    PartyLightColour(Text(args, 0), Text(args, 1));
    return nullptr;
}
// Takes two colour and seconds pairs and applies the second: of (a, b, c, d), c is the colour and
// d the seconds.
CVariable* SetPartyLightColorNgFn(SScriptArgs* args)
{
    PartyLightColour(Text(args, 2), Text(args, 3));
    return nullptr;
}
CVariable* SetPartyLightRadiusScaleFn(SScriptArgs* args)
{
    GetGameObject().SetPartyLightRadiusScale(ReadScriptNumber(Text(args, 0), 1.0f),
                                             GetScriptArgFloat(args, 1));
    return nullptr;
}
// As with the colour variant, arguments 2 and 3 are applied and the first pair is ignored.
CVariable* SetPartyLightRadiusScaleNgFn(SScriptArgs* args)
{
    GetGameObject().SetPartyLightRadiusScale(ReadScriptNumber(Text(args, 2), 1.0f),
                                             GetScriptArgFloat(args, 3));
    return nullptr;
}
CVariable* SetBossPartyLightColorFn(SScriptArgs* args)
{
    const SVec3 c = ReadScriptColour(Text(args, 0));
    GetGameObject().SetBossPartyLightColor(c.x, c.y, c.z);
    return nullptr;
}
// This light takes no seconds, so the second colour is argument 1 here, not 2.
CVariable* SetBossPartyLightColorNgFn(SScriptArgs* args)
{
    const SVec3 c = ReadScriptColour(Text(args, 1));
    GetGameObject().SetBossPartyLightColor(c.x, c.y, c.z);
    return nullptr;
}
CVariable* SetBossPartyLightEntityFn(SScriptArgs* args)
{
    CEntity* actor = ScriptEntityArg(args, 0, EScriptKind::Actor);
    // The light gets a handle, not a pointer; 0 is passed when no actor is found.
    GetGameObject().SetBossPartyLightEntity(actor ? actor->GetHandle() : 0u);
    return nullptr;
}
CVariable* SetAmbientLightColorFn(SScriptArgs* args)
{
    const SVec3 c = ReadScriptColour(Text(args, 0));
    GetGameObject().SetAmbientLightColor(c.x, c.y, c.z, GetScriptArgFloat(args, 1));
    return nullptr;
}
// The ambient colour and the party light's radius follow the sound level (0 to 1).
CVariable* FadeLightsWithSoundsFn(SScriptArgs* args)
{
    const SVec3 c = ReadScriptColour(Text(args, 0));
    const float seconds = GetScriptArgFloat(args, 1);
    ISoundSystem* sound = GetSoundSystem();
    // The level is read once per call, so a script must call again to keep tracking the sound.
    // Without a sound system it is 0, which gives a black ambient colour and a radius scale of 0.
    const float level = std::clamp(sound ? sound->GetSoundLevel() : 0.0f, 0.0f, 1.0f);
    CGame& game = GetGameObject();
    // At level 0.5, a colour of (0.8, 0.4, 0.2) becomes (0.4, 0.2, 0.1) and the radius scale
    // becomes 0.5, both over the same seconds.
    game.SetAmbientLightColor(c.x * level, c.y * level, c.z * level, seconds);
    game.SetPartyLightRadiusScale(level, seconds);
    return nullptr;
}
// Accepts null, so callers can pass lookup results unchecked. The player index selects the
// gamepad, so actors run by the AI or without a player are skipped.
void RumbleHero(CActor* actor, int32_t motor, float strength, float seconds)
{
    if (!actor || actor->IsAiControlled() || actor->GetPlayerIndex() < 0) return;
    GetInput().Rumble(actor->GetPlayerIndex(), motor, strength, seconds);
}
CVariable* VibrateFn(SScriptArgs* args)
{
    // The comparison ignores case; any other text selects motor 1.
    const int32_t motor = strcasecmp(Text(args, 1), "VIBRATE") == 0 ? 0 : 1;
    const float strength = GetScriptArgFloat(args, 2), seconds = GetScriptArgFloat(args, 3);
    // A found entity is the sole target, even if RumbleHero then skips it. The heroes all rumble
    // only when no entity is found.
    if (CEntity* e = ScriptEntityArg(args, 0))
    {
        RumbleHero(AsActor(e), motor, strength, seconds);
        return nullptr;
    }
    uint32_t heroes[CGame::kPlayers] = {};
    const int32_t count = GetGameObject().GetHeroes(heroes, -1);
    for (int32_t i = 0; i < count; ++i)
        RumbleHero(GetActor(heroes[i]), motor, strength, seconds);
    return nullptr;
}
CVariable* SetGameSpeedFn(SScriptArgs* args)
{
    // Scripts choose just the speed, given as text; the second value is fixed at 1.
    GetGameObject().SetGameSpeed(ReadScriptNumber(Text(args, 0), 1.0f), 1.0f);
    return nullptr;
}

// Each row holds the handler, its script name, the result code and one letter per argument.
// Handlers read arguments by position, so a change to a row's letters must be matched by the
// indices in its handler.
const TFunctionLookup kRows[] = {
    {SoundFn, "sound", "n", "ssas"},
    {SetMusicOverrideFn, "setMusicOverride", "n", "sf"},
    {PlayBossSoundFn, "playBossSound", "n", "sif"},
    {SetPartyLightColorFn, "setPartyLightColor", "n", "ss"},
    {SetPartyLightColorNgFn, "setPartyLightColorNG", "n", "ssss"},
    {SetPartyLightRadiusScaleFn, "setPartyLightRadiusScale", "n", "sf"},
    {SetPartyLightRadiusScaleNgFn, "setPartyLightRadiusScaleNG", "n", "ffff"},
    {SetBossPartyLightColorFn, "setBossPartyLightColor", "n", "s"},
    {SetBossPartyLightColorNgFn, "setBossPartyLightColorNG", "n", "ss"},
    {SetBossPartyLightEntityFn, "setBossPartyLightEntity", "n", "a"},
    {SetAmbientLightColorFn, "setAmbientLightColor", "n", "sf"},
    {FadeLightsWithSoundsFn, "fadeLightsWithSounds", "n", "sf"},
    {VibrateFn, "vibrate", "n", "asff"},
    {SetGameSpeedFn, "setGameSpeed", "n", "s"},
};
} // namespace

SNativeTable GetMoodNatives()
{
    // The count comes from the array's size, so a new row needs no other change here.
    return {kRows, int32_t(sizeof(kRows) / sizeof(kRows[0]))};
}
