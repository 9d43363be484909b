// Support of the game entity tests: a game that records hint icon calls, a powerup
// system over a small list of fake attached powerups, and a fixture that spawns game
// entities from definitions written as XML text.
#pragma once
#include <string>
#include <vector>

#include "ActionTestSupport.h"
#include "entities/GameEntity.h"
#include "render/Model.h"

class CHintGame final : public IGame
{
  public:
    struct SCall
    {
        bool m_bRegister;
        uint32_t m_uEntity;
        std::string m_model;
        uint8_t m_uType;
    };
    float GetGameTime() override { return m_fTime; }
    float GetFrameTime() override { return m_fFrameTime; }
    bool IsMapLoading() override { return false; }
    void RegisterHintIcon(uint32_t entity, const char* model, uint8_t type, float) override
    {
        m_calls.push_back({true, entity, model ? model : "(null)", type});
    }
    void WithdrawHintIcon(uint32_t entity, uint8_t type) override
    {
        m_calls.push_back({false, entity, "", type});
    }
    // The heroes of players 0 to 3 (0 for none).
    uint32_t GetPlayerHeroName(int32_t player) override
    {
        return player >= 0 && player < 4 ? m_auHeroes[player] : 0;
    }
    float m_fTime = 1.0f;
    std::vector<SCall> m_calls;
    uint32_t m_auHeroes[4] = {};
    float m_fFrameTime = 0.0f;
};

// Attached powerups are indices 1..N into m_powerups, pool 7; definitions are index + 100.
class CFakePowerups final : public IPowerupSystem
{
  public:
    struct SPowerup
    {
        std::string m_text;
        bool m_bLive = true;
        bool m_bFlag = false;
    };
    struct STrigger
    {
        uint32_t m_uAttached;
        int32_t m_iTrigger;
    };
    bool IsDefinitionValid(const SPowerupHandle& h) override { return h.m_uPool == 7 && h.m_uIndex > 100; }
    bool IsAttachedValid(const SPowerupHandle& h) override
    {
        return h.m_uPool == 7 && h.m_uIndex >= 1 && h.m_uIndex <= m_powerups.size() &&
               m_powerups[h.m_uIndex - 1].m_bLive;
    }
    SPowerupHandle GetFirstAttached(const SPowerupHandle& head) override { return head; }
    SPowerupHandle GetNextAttached(const SPowerupHandle& h) override { return {h.m_uIndex + 1, 7}; }
    SPowerupHandle GetDefinitionOf(const SPowerupHandle& h) override { return {h.m_uIndex + 100, 7}; }
    void OnTrigger(const SPowerupHandle&, const SPowerupHandle& attached, int32_t trigger, uint32_t, uint32_t,
                   uint32_t, uint32_t, const SPowerupTriggerArgs*) override
    {
        m_triggers.push_back({attached.m_uIndex, trigger});
    }
    bool GetDescription(const SPowerupHandle&, const SPowerupHandle& attached, char* out, int32_t size,
                        bool* outFlag) override
    {
        if (outFlag) *outFlag = m_powerups[attached.m_uIndex - 1].m_bFlag;
        const std::string& text = m_powerups[attached.m_uIndex - 1].m_text;
        if (text.empty()) return false;
        std::snprintf(out, static_cast<size_t>(size), "%s", text.c_str());
        return true;
    }
    void RemovePowerup(CGameEntity*, const SPowerupHandle& attached) override
    {
        m_removed.push_back(attached.m_uIndex);
    }
    void RemovePowerupsBulk(CGameEntity*, int32_t mode, bool) override { m_bulk.push_back(mode); }
    int32_t GetAffectValueRounded(const CGameEntity*, int32_t type) override
    {
        return type == 87 ? m_iTeamSwitch : 0;
    }

    std::vector<SPowerup> m_powerups;
    std::vector<STrigger> m_triggers;
    std::vector<uint32_t> m_removed;
    std::vector<int32_t> m_bulk;
    int32_t m_iTeamSwitch = 0;
};

class GameEntityFixture : public ActionFixture
{
  protected:
    void SetUp() override;
    void TearDown() override;
    // Game time, then one scheduler pass.
    void Run(float time);
    // Loads one definition "<name>" of class gameent with the keys and spawns it.
    CGameEntity* SpawnWith(const std::string& keys, SVec3 origin = {0.0f, 0.0f, 0.0f},
                           const char* cls = "gameent");
    // A scene with a box and, optionally, an animation.
    static void Scene(const char* name, SVec3 lo, SVec3 hi, float anim = 0.0f, bool loops = false);
    static SNullModelState ModelState(const CGameEntity* entity);

    CHintGame m_hints;
    CFakePowerups m_powerups;
    int m_iDefs = 0;
};
