// A small roster built from stat files compiled into the scratch folder: four heroes (one
// spelled with capitals), the team character, and non-player characters for zone lists.
#pragma once
#include <gtest/gtest.h>

#include "characters/Characters.h"

class RosterTest : public ::testing::Test
{
  protected:
    void SetUp() override;
    void TearDown() override;

    static CCharacters& Roster() { return GetCharacters(); }
    static SCharacterRecord* Record(const char* name) { return GetCharacters().GetRecordByName(name, -1); }
    // Loads a zone character list written from the XML of its children.
    static bool LoadZoneList(const char* children);
};
