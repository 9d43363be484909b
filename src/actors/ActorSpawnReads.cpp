// An actor's reads known from its definition: the character it names (as ReadDefinition
// finds it), the weapon it is given (as ReadWeapon loads it) and the sound set of its
// character (as the construction acquires it).
#include "actors/ActorSpawnReads.h"

#include <strings.h>

#include "actors/Actor.h"
#include "actors/ActorSounds.h"
#include "characters/CharacterRecord.h"
#include "characters/Characters.h"
#include "characters/weapons/Weapons.h"
#include "entities/EntityDefinitions.h"
#include "render/Model.h"

namespace
{
// More models than one entity makes (its own, its bolt-ons, its weapon's).
constexpr int32_t kModelsPerEntity = 8;
} // namespace

void QueueActorSpawnReadAhead(CFileSetReadAhead& set, IEntityDef* def, int32_t entitiesBefore,
                              int32_t actorsBefore)
{
    if (!def) return;
    // The spawn is refused, and the construction gives up, only with little model room
    // (9 or less): with room to spare even after what the entities before it take, the
    // actor is made.
    if (GetModelRoom(GetActorModelPolicy()) - actorsBefore <= CActor::kRefreshModelRoom ||
        GetModelRoom(GetRigidModelPolicy()) - kModelsPerEntity * entitiesBefore <= CActor::kRefreshModelRoom)
        return;
    const char* character = def->GetString("character", nullptr);
    if (!character) character = def->GetString("name", nullptr);
    const SCharacterRecord* record = GetCharacters().GetRecordByName(character ? character : "default", -1);
    if (const char* weapon = def->GetString("weapon", nullptr);
        weapon && strcasecmp(weapon, "none") != 0 &&
        (!record || !GetCharacters().IsHeroEntry(int16_t(record->m_uTableIndex))))
        QueueWeaponLoadReadAhead(set, handle_str<3>(weapon));
    QueueActorSoundSetReadAhead(set, record);
}
