// Hit reactions, death and the corpse limit in the running game on the demo zone: the
// zone's gate lets out seven grunts whose bodies stay, and the demo hero punches them one
// after the other; each blow that does
// not kill plays the pain node, the killing one knocks the body back into its death node,
// the body fades to 0.6, the hero's kill count rises per kill, the grunts' own pain and
// death sounds are heard, and after the seventh kill five bodies are left.
#include <cstring>
#include <string>
#include <vector>

#include "game/ActorModelRoom.h"
#include "Engine/Sound/SoundSystem.h"
#include "GameFixture.h"
#include "actors/Actor.h"
#include "app/engine/InputContext.h"
#include "fmodex/Fmod.h"
#include "collision/Query.h"
#include "collision/SortedResults.h"
#include "combat/nodes/CombatNode.h"
#include "entities/World.h"
#include "game/session/GameObject.h"
#include "online/ProfileInfo.h"
#include "ui/menus/MenuMgr.h"

namespace
{
constexpr int32_t kSignalA = 5;
constexpr int32_t kKills = 9;

// Whether the sound library's null backend played the named sound since the last clear:
// its file in a bank folder holds the name with dots for slashes.
bool Played(const char* name)
{
    std::string file = std::string("/") + name + ".fsb";
    for (char& c : file)
        if (c == '/' && &c != &file[0]) c = '.';
    for (int32_t i = 0; i < FMOD::Null::kPlays; ++i)
    {
        FMOD::Null::SPlay play;
        if (!FMOD::Null::GetPlay(i, play)) break;
        const std::string sound = play.m_szSound;
        if (sound.size() >= file.size() && sound.compare(sound.size() - file.size(), file.size(), file) == 0)
            return true;
    }
    return false;
}

// The grunts the gate let out, by handle.
std::vector<uint32_t> Husks()
{
    std::vector<uint32_t> out;
    CStaticQuery* query = CreateQueryOfType(&CActor::s_factory, 0);
    const CSortOrder inSlotOrder;
    CStaticOrder* order = query ? CreateOrder(*query, inSlotOrder) : nullptr;
    for (int32_t i = 0; order && i < order->GetCount(); ++i)
        if (CEntity* e = order->GetEntity(i); e && std::strcmp(e->GetName().c_str(), "ash_husk_foe") == 0)
            out.push_back(e->GetHandle());
    ReleaseOrder(order);
    ReleaseQuery(query);
    return out;
}

const char* NodeName(const CActor* actor)
{
    return actor && actor->GetCurrentNode() ? actor->GetCurrentNode()->GetName()->c_str() : "";
}
} // namespace

class ActorDeathGameTest : public GameTest
{
  protected:
    void Wait(float seconds) { ASSERT_TRUE(RunUntil(GameSeconds() + seconds)); }
    void Punch()
    {
        Gap::Display::igInputDevice* pad = Gap::Display::igGetNullInputBackend().getPad(0);
        pad->setSignal(kSignalA, 1.0f);
        Wait(0.12f);
        pad->setSignal(kSignalA, 0.0f);
        Wait(0.45f);
    }
};

TEST_F(ActorDeathGameTest, PunchedGruntsReactDieAndTheCorpseLimitKeepsFive)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    ASSERT_TRUE(Frame());
    CGame& game = GetGameObject();
    game.ClearControlLocks();
    GetMenuMgr().CloseAllMenus();
    game.ChangeActivatingHero(0, handle_str<0>("tavi"));
    CActor* hero = game.CreateHero("tavi", 0);
    ASSERT_TRUE(hero);
    hero->TeleportTo({0.0f, -460.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    Wait(0.6f);
    // The seven husks want seven actor models; the pack grub, which walks up to the hero's
    // spot and would be punched too, goes with the others.
    ASSERT_TRUE(RemoveZoneActors(*this, {"demo_gunner", "grub_sentry_1", "grub_brawler_1", "mire_mortar_1",
                                         "grub_pack_1"}));
    CEntity* gate = GetWorld()->FindEntityByName("husk_gate");
    ASSERT_TRUE(gate);
    gate->OnActivate(nullptr, false, nullptr);
    ASSERT_TRUE(Frame());
    const std::vector<uint32_t> husks = Husks();
    ASSERT_EQ(husks.size(), 7u);
    CProfileInfo& profile = GetProfileInfo();
    const float killsBefore = profile.GetPlayerFloat(0, kKills);
    FMOD::Null::ClearPlays();

    int32_t kills = 0;
    bool sawFrontPain = false, sawBackPain = false, sawKnock = false, sawDeathNode = false, sawFade = false;
    for (int32_t n = 1; n <= 7; ++n)
    {
        SCOPED_TRACE(n);
        CActor* husk = GetActor(husks[size_t(n - 1)]);
        ASSERT_TRUE(husk);
        husk->SetAiControlled(false);
        husk->SetBounds({-16.0f, -16.0f, 0.0f}, {16.0f, 16.0f, 72.0f});
        husk->SetHealth(12.0f);
        for (int32_t blow = 0; blow < 16 && husk->IsAlive(); ++blow)
        {
            hero->SetVelocity({0.0f, 0.0f, 0.0f});
            hero->TeleportTo({0.0f, -460.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
            husk->SetVelocity({0.0f, 0.0f, 0.0f});
            // 36 units ahead, clear of the hero's box. Odd grunts face the hero, even ones
            // turn their back to it.
            const bool behind = n % 2 == 0;
            husk->TeleportTo({36.0f, -460.0f, 0.0f}, {0.0f, 0.0f, behind ? 0.0f : 3.1415927f});
            ASSERT_TRUE(Frame());
            const float before = husk->GetHealth();
            Punch();
            if (husk->IsAlive() && husk->GetHealth() < before && std::strcmp(NodeName(husk), "pain") == 0)
            {
                // The blow's hit zone picks the animation: 30 from behind, high or low (28,
                // 29) from the front.
                const int32_t anim = husk->GetLastAnimEnum();
                if (behind)
                    sawBackPain = sawBackPain || anim == 30;
                else
                    sawFrontPain = sawFrontPain || anim == 28 || anim == 29;
            }
        }
        ASSERT_TRUE(husk->IsDead());
        ++kills;
        EXPECT_FLOAT_EQ(profile.GetPlayerFloat(0, kKills), killsBefore + float(kills));
        sawKnock = sawKnock || husk->GetKnockRecord().hAttacker == hero->GetHandle();
        sawDeathNode = sawDeathNode || std::strcmp(NodeName(husk), "death_crumple") == 0;
        // Move the body out of the way and let its death node (2 s) end.
        husk->TeleportTo({-600.0f + 40.0f * float(n), 600.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
        Wait(2.3f);
        sawFade = sawFade || (husk->GetBaseAlpha() > 0.59f && husk->GetBaseAlpha() < 0.61f);
    }
    EXPECT_TRUE(sawFrontPain);
    EXPECT_TRUE(sawBackPain);
    EXPECT_TRUE(sawKnock);
    EXPECT_TRUE(sawDeathNode);
    EXPECT_TRUE(sawFade);
    Wait(0.2f);
    int32_t left = 0;
    for (uint32_t handle : husks)
        left += GetActor(handle) ? 1 : 0;
    EXPECT_EQ(left, 5);
    EXPECT_TRUE(Played("char/ash_m/pain"));
    EXPECT_TRUE(Played("char/ash_m/death"));
}
