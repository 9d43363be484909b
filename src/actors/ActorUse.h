// The use prompt's text and its four rows, one per player slot; the search and the use
// are operations of CActor (ActorUse.cpp).
#pragma once
#include <cstdint>

class CActor;
class CEntity;

// Localized texts of the prompt: using an actor and any other entity (each with one name),
// a door without a description, picking up an item (with its name).
inline constexpr uint16_t kUseActorText = 100;
inline constexpr uint16_t kUseDoorText = 101;
inline constexpr uint16_t kUseObjectText = 102;
inline constexpr uint16_t kPickUpText = 139;

// Copies the text with its one name placeholder ("%s") replaced by the name ("%%" stands
// for "%"); a text with any other placeholder, or a second one, is copied as it stands.
// At most size - 1 characters and a terminator; returns the length.
int32_t InsertPromptName(char* out, int32_t size, const char* text, const char* name);

// The prompt that names the target for the actor; the length (0 for none).
int32_t FormatUsePrompt(char* out, int32_t size, CActor* actor, CEntity* target);

struct SUsePromptRow
{
    int32_t m_iMessage = 0;
    uint32_t m_uTarget = 0;
};
inline constexpr int32_t kUsePromptRows = 4;
// The row of a player slot (0..3), or null.
const SUsePromptRow* GetUsePromptRow(int32_t row);
