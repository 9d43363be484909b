// The menus' model, frame and texture factories: every screen names its assets as a name
// plus a package pool, turned into the cache key "%i:%s".
#include <cstdio>
#include <cstring>

#include "core/Text.h"
#include "core/data/CacheHandles.h"
#include "characters/CharacterRecord.h"
#include "characters/Characters.h"
#include "game/session/GameObject.h"
#include "render/ActorMotion.h"
#include "render/Model.h"
#include "render/ModelComponents.h"
#include "render/ModelIGB.h"
#include "render/ResourceCaches.h"
#include "render/TextureCache.h"
#include "ui/menus/MenuMgr.h"

namespace
{
// These numbers become the prefix of a cache key, so a menu asset "ui/x" in pool 14 is keyed
// "14:ui/x". The same name under another pool is a different key.
constexpr uint32_t kMenuPool = 14;
constexpr uint32_t kHeroPool = 12;
constexpr uint32_t kPermanentPool = 3;
} // namespace

// Handles both kinds of model: one with a scene component loads the key as an IGB, and one with an
// actor takes it as a skin. A null model, a null or empty name, or a model with neither part gives
// false.
bool LoadUIModel(IModel* model, const char* name, uint32_t pool, const char* animationSet, uint8_t flag)
{
    (void)flag;
    if (!model || !name || !name[0]) return false;
    char key[kPoolKeyBufferSize];
    FormatPoolKey(pool, name, key);
    if (model->HasSceneComponent())
    {
        // The invisible placeholder holds no geometry and loads nothing.
        if (std::strcmp(name, "ui/models/m_invis.igb") == 0) return true;
        return model->GetIGB()->Load(key, 0, true);
    }
    CModelActor* actor = model->GetActor();
    if (!actor) return false;
    const bool ok = model->ApplySkinKey(key);
    // Motion sets are attached only once the skin has been applied. The result reports the skin
    // alone, as nothing is checked after SetMotionSet.
    if (ok && animationSet && animationSet[0])
    {
        // The character's own motions in set 3, the shared ones of the permanent package in
        // set 6.
        char set[kPoolKeyBufferSize];
        FormatPoolKey(pool, animationSet, set);
        actor->SetMotionSet(3, set);
        FormatPoolKey(kPermanentPool, "common", set);
        actor->SetMotionSet(6, set);
    }
    return ok;
}

// The pool is used as given, without the -1 default of LoadAnimatedModel. A false result can still
// leave a created model in out, because a failed load doesn't release it here.
bool CMenuMgr::LoadModel(CSafePtr<IModel>& out, const char* name, int32_t pool, int32_t flag)
{
    CreateModel(out, GetRigidModelPolicy());
    if (!out) return false;
    return LoadUIModel(out, name, uint32_t(pool), nullptr, uint8_t(flag));
}

// Uses the actor policy so that the motion sets have an actor to go to. A pool of -1 means the
// menu pool, 14; the skin and animationSet share whichever pool is chosen.
bool CMenuMgr::LoadAnimatedModel(CSafePtr<IModel>& out, const char* name, const char* animationSet,
                                 int32_t pool)
{
    CreateModel(out, GetActorModelPolicy());
    if (!out) return false;
    return LoadUIModel(out, name, pool == -1 ? kMenuPool : uint32_t(pool), animationSet, 0);
}

void CMenuMgr::ReleaseObject(CSafePtr<IModel>& reference)
{
    if (reference) ReleaseModel(reference);
}

// The name goes to Load as it stands, so the caller supplies any pool prefix. When the name is
// empty or no model can be created, out is left untouched.
bool CMenuMgr::CreateModelInstance(CSafePtr<IModel>& out, const char* name, int32_t loadWhenMissing)
{
    if (!name || !name[0] || !CanCreateModel(GetRigidModelPolicy())) return false;
    CreateModel(out, GetRigidModelPolicy());
    if (!out) return false;
    if (out->HasSceneComponent() && out->GetIGB()->Load(name, 0, loadWhenMissing != 0)) return true;
    // Unlike LoadModel, a failed load gives the new model back at once.
    ReleaseModel(out);
    return false;
}

bool CMenuMgr::LoadHeroHeadModel(CSafePtr<IModel>& out, const char* hero, bool classify, uint8_t spare)
{
    CreateModel(out, GetRigidModelPolicy());
    if (!out) return false;
    return LoadHeroHeadModelFile(out, hero, classify, spare);
}

// Looks for a head file the cache knows before loading anything, so a miss on every candidate
// returns false without calling Load.
bool LoadHeroHeadModelFile(IModel* model, const char* hero, bool classify, uint8_t)
{
    if (!model || !hero) return false;
    const uint32_t pool = classify ? uint32_t(GetGameObject().ClassifyName(hero)) : kHeroPool;
    // Up to three skin names: the live record's skin, its first skin and skin 1, or the
    // roster entry's skin when the hero has no live record. A name equal to the one
    // before asks the cache nothing more.
    CCharacters& characters = GetCharacters();
    const int16_t index = characters.FindCharacter(hero, -1);
    const SCharacterRecord* record =
        characters.HasRecord(index) ? characters.GetRecordByName(hero, -1) : nullptr;
    char previous[64] = {};
    char skin[64] = {};
    char path[256];
    char key[kPoolKeyBufferSize];
    bool found = false;
    // With a record, the attempts pass (-1, false), (-1, true) and (1, false) to FormatSkinName.
    // Without one, each attempt yields the same roster skin, so only the first can reach the
    // cache.
    for (int32_t attempt = 0; attempt < 3 && !found; ++attempt)
    {
        if (!model->HasSceneComponent()) return false;
        skin[0] = 0;
        if (record)
            record->FormatSkinName(skin, int32_t(sizeof(skin)), attempt == 2 ? 1 : -1, attempt == 1);
        else if (const handle_str<0>* entrySkin = characters.GetEntrySkin(index))
            strcpy_Safe(skin, entrySkin->c_str(), int32_t(sizeof(skin)));
        std::snprintf(path, sizeof(path), "hud/hud_head_%s", skin);
        // Since previous starts empty, an empty skin name counts as a repeat and is never looked
        // up.
        if (StrNCmpNoCase(skin, previous, 64) != 0)
        {
            FormatPoolKey(pool, path, key);
            found = GetIGBInfoCache().FindFiled(path, pool) != nullptr;
        }
        strcpy_Safe(previous, skin, int32_t(sizeof(previous)));
    }
    // The loop stops on the first hit, so key still belongs to the file that was found. Testing
    // found first keeps an unfilled key from being read.
    return found && model->HasSceneComponent() && model->GetIGB()->Load(key, 0, true);
}

// Overwrites out in every case; a handle of 0 means failure. A null or empty hero selects pool 12
// instead of classifying.
bool CMenuMgr::GetHeroTexture(uint32_t& out, const char* name, const char* hero)
{
    const uint32_t pool = hero && hero[0] ? uint32_t(GetGameObject().ClassifyName(hero)) : kHeroPool;
    ITexture* texture = nullptr;
    out = GetTextureCache().GetHandle(GetTextureCache().Load(texture, name ? name : "", pool, true, false));
    return out != 0;
}

bool NamedUIFramePath(const char* name, bool hudFolder, bool permanent, char (&out)[kPoolKeyBufferSize])
{
    if (!name) name = "";
    char path[256] = {};
    const char* folder = hudFolder ? "hud/" : "ui/";
    // The folder is added only when the name lacks it, ignoring case: "main" becomes "ui/main",
    // while "UI/main" stays unchanged.
    if (StrNCmpNoCase(name, folder, int32_t(std::strlen(folder))) != 0)
        strcpy_Safe(path, folder, int32_t(sizeof(path)));
    const size_t have = std::strlen(path);
    // The name is copied whole or not at all. After a 3-character "ui/", up to 252 characters fit,
    // leaving one byte for the terminator.
    if (have + std::strlen(name) < sizeof(path)) std::memcpy(path + have, name, std::strlen(name) + 1);
    return FormatPoolKey(permanent ? kPermanentPool : kMenuPool, path, out) > 0;
}

IUIFrame* CreateNamedUIFrame(const char* name, bool hudFolder, bool permanent)
{
    char key[kPoolKeyBufferSize];
    if (!NamedUIFramePath(name, hudFolder, permanent, key)) return nullptr;
    return CreateUIFrame(key);
}

void ReleaseMenuModel(CSafePtr<IModel>& model)
{
    if (!model) return;
    // Detaching comes first, while the reference still names the model to the menu manager.
    GetMenuMgr().DetachModel(model, 0);
    ReleaseModel(model);
}

// Depth is the middle component, so x 10, depth 5, y 20 gives position {10, 5, 20}. Each call also
// resets the angles to zero and the scale to 1, so set any rotation or scaling afterwards.
void PlaceMenuModel(IModel* model, float x, float depth, float y)
{
    if (!model) return;
    if (IModelTransform* transform = model->GetTransform())
        transform->SetPositionAnglesScale({x, depth, y}, {0.0f, 0.0f, 0.0f}, 1.0f);
}
