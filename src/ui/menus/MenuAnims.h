// Menu animations: the program-wide table of animation records ("onfocus" elements of a
// menu or an item) fired by focus changes and the menu's open and close, the scene
// animation segments ("anim" elements) played on the menu's two channels, and the
// animated-text tracks that follow channel 0.
#pragma once
#include <cstdint>

#include "core/HandleStr.h"
#include "quib/map.h"

class CMenu;
class CMenuItem;
class XmlbNode;

// The trigger types of an animation record.
enum EMenuAnimType : uint32_t
{
    kAnimFocus = 0,
    kAnimNoFocus = 1,
    kAnimBoth = 2,
    kAnimListFocus = 3,
    kAnimListFocusAlt = 4,
    kAnimListUpArrow = 5,
    kAnimListDownArrow = 6,
    kAnimDummy = 7,
};

// A record's place in the table: the menu or item whose element held it, and its order.
struct CMenuFocusKey
{
    const void* m_pOwner = nullptr;
    int32_t m_iSequence = 0;
    bool operator<(const CMenuFocusKey& other) const
    {
        if (m_pOwner != other.m_pOwner) return m_pOwner < other.m_pOwner;
        return m_iSequence < other.m_iSequence;
    }
    bool operator==(const CMenuFocusKey& other) const
    {
        return m_pOwner == other.m_pOwner && m_iSequence == other.m_iSequence;
    }
};

struct CMenuFocus
{
    float m_fDelay = 0.0f;
    float m_fElapsed = 0.0f;
    handle_str<2> m_itemName;
    handle_str<2> m_modelName;
    CMenuItem* m_pItem = nullptr;
    uint32_t m_uType = kAnimFocus;
    float m_fLoopWaitMin = 0.0f, m_fLoopWaitMax = 0.0f;
    float m_fTweenTarget = -1.0f;
    float m_fTweenSpeed = 0.1f;
    uint32_t m_uFilter = 0;
    handle_str<2> m_sceneAnim;
    uint8_t m_uLoop = 0;
    uint8_t m_uStart = 0;
    uint8_t m_uFlags = 0; // bit 0 the loop follows the menu clock
    int32_t m_iPlays = 0; // how many times the record has played

    // Whether the record answers a trigger of the type with the filter bit.
    bool Matches(uint32_t type, uint32_t filter) const;
};

// A scene animation segment: the part start..end (fractions of the frame's animation) of
// a menu frame's animation, with the seconds it still plays.
struct SMenuSceneAnim
{
    int32_t m_iFrame = 0;
    handle_str<2> m_type;
    float m_fStart = 0.0f;
    float m_fEnd = 1.0f;
    float m_fRemaining = 0.0f;
};

// One key of an animated-text track: the opacity at a phase of channel 0's segment.
struct SMenuAnimTextKey
{
    handle_str<2> m_track;
    float m_fTime = 0.0f;
    float m_fAlpha = 1.0f;
};

using CMenuFocusTable = quib::map_os<CMenuFocusKey, CMenuFocus, 100>;
CMenuFocusTable& GetMenuFocusTable();

// One record per child of that name, owned by the owner; nothing once the table is full.
void ReadMenuAnims(const void* owner, const XmlbNode* element, const char* childName);
void RemoveMenuAnims(const void* owner);
CMenuFocus* FindMenuAnim(const void* owner, int32_t sequence);
// The records' item names resolved in the menu; every item found never takes focus.
void ResolveMenuAnimItems(CMenu* menu, const void* owner);
void TriggerMenuAnims(CMenu* menu, const void* owner, uint32_t type, bool start, uint32_t filter);
// Advances the owner's delayed records; a negative dt is the moment of the trigger.
void UpdateMenuAnims(CMenu* menu, const void* owner, uint32_t type, bool start, uint32_t filter, float dt);
void PlayMenuAnim(CMenu* menu, CMenuFocus& record, bool start);

// The segment's seconds and its phase (0..1) now.
float GetSceneAnimDuration(const CMenu* menu, const SMenuSceneAnim& segment);
float GetSceneAnimPhase(const CMenu* menu, const SMenuSceneAnim& segment);
// Advances the segment by one menu frame (remaining -1: from its own remaining time).
void StepSceneAnim(SMenuSceneAnim* segment, CMenu* menu, float remaining);
void FinishSceneAnim(SMenuSceneAnim* segment, CMenu* menu);
void ReverseSceneAnim(SMenuSceneAnim* segment, CMenu* menu);
bool IsMenuAnimDone(const SMenuSceneAnim* segment);
// The opacity of an animated-text track now: 1.0 without a channel-0 segment or track.
float GetAnimTextAlpha(const CMenu* menu, const char* track);
// Once a frame: a pressed button cuts the live menu's transition short, or a cancel press
// while it opens over a previous menu turns the opening into a closing; true while a
// closing runs or after that turn.
bool SkipMenuTransition(CMenu* menu);
// The animation length (seconds) of the menu's frame's scene; 0 when it has none.
float GetMenuFrameAnimLength(const CMenu* menu, int32_t frame);
