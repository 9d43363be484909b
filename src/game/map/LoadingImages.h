// What the loading-screen image choice asks of the character table, the options, the
// online session, the simulator and the files. The game installs a source over the
// running systems; tests install a table of their own.
#pragma once
#include <cstdint>

class ILoadingImageSource
{
  public:
    virtual ~ILoadingImageSource() = default;
    // Entries of the character table (index 0 is no character).
    virtual int32_t GetCharacterCount() = 0;
    // The entry's flag 6: the character is playable.
    virtual bool IsPlayable(int32_t index) = 0;
    // The record's texture icon number and whether its stat data has flag 4; false when
    // the character has no record.
    virtual bool GetRecord(int32_t index, int32_t& textureIcon, bool& statFlag4) = 0;
    virtual bool IsSelected(int32_t index) = 0;
    virtual bool IsUnlocked(int32_t index) = 0;
    virtual bool IsOnlineSession() = 0;
    virtual bool IsCourseActive() = 0;
    // The featured character of the running comic mission, null when none.
    virtual const char* GetComicCharacterName() = 0;
    // The table index of player 0..3's character, 0 when none.
    virtual int32_t GetPlayerCharacter(int32_t player) = 0;
    virtual bool FileExists(const char* name) = 0;
};

ILoadingImageSource& GetLoadingImageSource();
// Installs a source (null restores the running game's).
void SetLoadingImageSource(ILoadingImageSource* source);
