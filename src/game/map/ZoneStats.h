// What each player and each character did in the current zone since it was entered:
// damage, defeats, team combinations, secrets, pickups, destroyed objects and finishing
// moves. Kept in memory only, for the results screen.
#pragma once
#include <cstdint>

class IZoneStats
{
  public:
    virtual ~IZoneStats() = default;
    virtual void Start(uint8_t zone) = 0;
    virtual void Reset() = 0;
    virtual bool IsActive() const = 0;
    virtual float GetPlayerStat(int32_t stat, int32_t controller) const = 0;
    virtual float GetCharacterStat(int32_t stat, int32_t character) const = 0;
    virtual void AddDamageDealt(int32_t character, int32_t controller, float amount) = 0;
    virtual void AddDamageTaken(int32_t character, int32_t controller, float amount) = 0;
    virtual void AddDefeat(int32_t character, int32_t controller, int32_t kind) = 0;
    virtual void AddTeamCombo(int32_t character1, int32_t controller1, int32_t character2,
                              int32_t controller2) = 0;
    virtual void AddSecret(int32_t character, int32_t controller) = 0;
    virtual void AddHeroHit(int32_t character, int32_t controller) = 0;
    virtual void AddItemPickup(int32_t character, int32_t controller) = 0;
    virtual void AddOrbPickup(int32_t character, int32_t controller) = 0;
    virtual void AddObjectDestroyed(int32_t character, int32_t controller) = 0;
    virtual void AddFinishingMove(int32_t character, int32_t controller) = 0;
};

class CZoneStats : public IZoneStats
{
  public:
    static constexpr int kPlayers = 4;
    static constexpr int kCharacters = 37;

    CZoneStats() { Reset(); }
    // Clears every counter and counts for the zone-table index from the game time now.
    void Start(uint8_t zone) override;
    void Reset() override;
    bool IsActive() const override { return m_uActiveZone != 0; }
    // Stats 0..13 of a controller's player; 0 for anything out of range.
    float GetPlayerStat(int32_t stat, int32_t controller) const override;
    float GetCharacterStat(int32_t stat, int32_t character) const override;
    void AddDamageDealt(int32_t character, int32_t controller, float amount) override;
    void AddDamageTaken(int32_t character, int32_t controller, float amount) override;
    // The character is the character index of the defeated entity's stat record (-1 when
    // it has none); kind 1 and 2 are also counted apart per player.
    void AddDefeat(int32_t character, int32_t controller, int32_t kind) override;
    // Counted even while inactive.
    void AddTeamCombo(int32_t character1, int32_t controller1, int32_t character2,
                      int32_t controller2) override;
    void AddSecret(int32_t character, int32_t controller) override;
    void AddHeroHit(int32_t character, int32_t controller) override;
    void AddItemPickup(int32_t character, int32_t controller) override;
    void AddOrbPickup(int32_t character, int32_t controller) override;
    void AddObjectDestroyed(int32_t character, int32_t controller) override;
    void AddFinishingMove(int32_t character, int32_t controller) override;

  private:
    struct SPlayer
    {
        float m_fLastHit;
        float m_fDamageDealt;
        float m_fDamageTaken;
        uint16_t m_uDefeats;
        uint16_t m_uTeamCombos;
        uint16_t m_uSecrets;
        uint16_t m_uItems;
        uint16_t m_uOrbs;
        uint16_t m_uDefeatsKind1;
        uint16_t m_uDefeatsKind2;
        uint16_t m_uObjects;
        uint16_t m_uFinishingMoves;
        uint16_t m_uHeroHits;
    };
    struct SCharacter
    {
        float m_fLargestHit;
        float m_fDamageDealt;
        float m_fDamageTaken;
        uint16_t m_uDefeats;
        uint16_t m_uTeamCombos;
    };

    void Clear();
    SPlayer* PlayerOf(int32_t controller);
    float PerSecond(float damage) const;
    float SharedStat(int32_t stat, uint16_t defeats, float dealt, float taken, uint16_t combos) const;
    // A player counter: the character below 37 and counting.
    void AddPlayerCounter(int32_t character, int32_t controller, uint16_t SPlayer::*counter);

    SPlayer m_aPlayers[kPlayers];
    SCharacter m_aCharacters[kCharacters];
    float m_fStartTime = 0.0f;
    uint8_t m_uActiveZone = 0;
};
