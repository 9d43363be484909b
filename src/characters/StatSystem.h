// The statistic counters: the one entry through which gameplay reports damage, defeats,
// knock-outs, secrets, pickups, destroyed objects, finishing moves and combined hero
// attacks. Reports go to the running simulator course or to the zone statistics; defeats
// and finishing moves also count in the players' profiles for achievements, and each
// hero's defeats unlock its alternative skins.
#pragma once
#include <cstdint>

class CActor;

class IStatSystem
{
  public:
    virtual ~IStatSystem() = default;
    virtual void ResetStoredValue() = 0;
    virtual void ReportDamageDealt(int32_t character, int32_t player, float amount) = 0;
    virtual void ReportDamageTaken(int32_t character, int32_t player, float amount) = 0;
    // kind 1 a defeat by a grab, 3 by a super drop, 0 or 2 otherwise.
    virtual void OnEnemyDefeated(CActor* actor, int32_t player, int32_t kind) = 0;
    virtual void ReportHeroDefeated(int32_t character, int32_t player) = 0;
    virtual void ReportHeroPair(int32_t characterA, int32_t playerA, int32_t characterB, int32_t playerB) = 0;
    virtual void ReportSecretFound(int32_t character, int32_t player) = 0;
    virtual void ReportItemCollected(int32_t character, int32_t player) = 0;
    virtual void ReportOrbCollected(int32_t character, int32_t player) = 0;
    virtual void ReportObjectDestroyed(int32_t character, int32_t player, uint32_t entity) = 0;
    virtual void OnFinishingMove(CActor* actor, int32_t player) = 0;
    virtual void SetStoredValue(int32_t value) = 0;
    virtual int32_t GetStoredValue() const = 0;
};

class CStatSystem final : public IStatSystem
{
  public:
    // Profile floats used as counters.
    static constexpr int32_t kProfileDefeats = 6;
    static constexpr int32_t kProfileSuperDrops = 7;
    static constexpr int32_t kProfileFinishingMoves = 8;
    static constexpr int32_t kCounterLimit = 32767;
    static constexpr uint16_t kSkinUnlockedText = 228;

    void ResetStoredValue() override { m_iStoredValue = 0; }
    void ReportDamageDealt(int32_t character, int32_t player, float amount) override;
    void ReportDamageTaken(int32_t character, int32_t player, float amount) override;
    void OnEnemyDefeated(CActor* actor, int32_t player, int32_t kind) override;
    void ReportHeroDefeated(int32_t character, int32_t player) override;
    void ReportHeroPair(int32_t characterA, int32_t playerA, int32_t characterB, int32_t playerB) override;
    // A team combo of two heroes: the zone counts it for both characters and both players
    // (a player of -1 is not counted).
    void CountTeamCombo(int32_t characterA, int32_t playerA, int32_t characterB, int32_t playerB)
    {
        ReportHeroPair(characterA, playerA, characterB, playerB);
    }
    void ReportSecretFound(int32_t character, int32_t player) override;
    void ReportItemCollected(int32_t character, int32_t player) override;
    void ReportOrbCollected(int32_t character, int32_t player) override;
    void ReportObjectDestroyed(int32_t character, int32_t player, uint32_t entity) override;
    void OnFinishingMove(CActor* actor, int32_t player) override;
    void SetStoredValue(int32_t value) override { m_iStoredValue = value; }
    int32_t GetStoredValue() const override { return m_iStoredValue; }

  private:
    void UnlockSkins(CActor* actor, int32_t player);

    int32_t m_iStoredValue = 0;
};

CStatSystem& GetStatSystem();
