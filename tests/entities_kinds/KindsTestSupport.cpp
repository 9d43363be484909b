// The entity kind fixture.
#include "KindsTestSupport.h"

#include "entities/EntityDefinitions.h"
#include "game/session/GameObject.h"

void KindsFixture::SetUp()
{
    // The game object publishes itself when first built: build it before the fake game is
    // published, so that kinds reaching the game object leave the fake in place.
    GetGameObject();
    GameEntityFixture::SetUp();
    m_fNow = 1.0f;
    Run(m_fNow);
}

CEntity* KindsFixture::SpawnKind(const char* cls, const std::string& keys, SVec3 origin, SVec3 angles,
                                 SVec3 lo, SVec3 hi)
{
    const std::string name = "kind" + std::to_string(m_iDefs++);
    LoadDefinitionsXml("<entity name=\"" + name + "\" classname=\"" + cls + "\" " + keys + "/>");
    CEntity* entity = SpawnEntity(name.c_str(), name.c_str(), origin, angles, 0);
    if (CGameEntity* game = ToGameEntity(entity))
    {
        game->SetLocalBox(lo, hi);
        game->UpdateBounds();
    }
    return entity;
}

CActor* KindsFixture::SpawnActor(SVec3 origin)
{
    CActor* actor = AsActor(CreateEntityByClassName("actor", ("a" + std::to_string(m_iDefs++)).c_str(),
                                                    nullptr, origin, {0, 0, 0}));
    if (!actor) return nullptr;
    actor->Enable(true);
    // These worlds have no floor: the actors hang where they are placed.
    actor->SetNoGravity(true);
    return actor;
}

CActor* KindsFixture::SpawnHero(int32_t player, SVec3 origin, bool ai)
{
    CActor* actor = SpawnActor(origin);
    if (!actor) return nullptr;
    actor->SetPlayerIndex(player);
    actor->SetAiControlled(ai);
    SEntityFlags flags = actor->GetFlags();
    flags.Set(kFlagTeamHero);
    actor->SetFlagWords(flags);
    m_hints.m_auHeroes[player] = actor->GetHandle();
    return actor;
}

void KindsFixture::RunFor(float seconds)
{
    const float end = m_fNow + seconds;
    while (m_fNow < end - 1e-6f)
    {
        m_fNow += 0.01f;
        Run(m_fNow);
    }
}
