// Tiles: the name format, the model a name selects, path blocking and the removal
// cascade; remembered entities.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "KindsTestSupport.h"
#include "entities/kinds/RememberEnt.h"
#include "entities/kinds/TileEnt.h"
#include "script/Interpreter.h"
#include "script/ScriptSystem.h"

// The fixture loads definitions that differ in one point each: "tile_wall" names what to spawn
// when it breaks and "tile_folder" takes its models from a subfolder. It also registers the scenes
// that the placed tiles and their pieces need. Tests place tiles by name, since the name carries
// the tile's attributes.
class Tile : public KindsFixture
{
  protected:
    void SetUp() override
    {
        KindsFixture::SetUp();
        LoadDefinitionsXml(R"X(
            <entity name="tile_def" classname="tileent" health="10"/>
            <entity name="tile_piece" classname="tileent" health="10"/>
            <entity name="tile_wall" classname="tileent" health="10" deathspawn="tile_piece other"/>
            <entity name="tile_folder" classname="tileent" health="10" tilemodelfolder="walls/"/>
            <entity name="tile_crate" classname="physent" health="50" healthmax="50" nogravity="true"/>)X");
        // The tile scenes the tests place and break into pieces.
        for (const char* scene :
             {"stone_AAC_W_A2", "stone_AAC_F_A2", "stone_ACC_F_A2", "stone_ACC_F_B2", "stone_ABC_W_A0",
              "stone_ABC_W_B0", "stone_ABC_W_C0", "stone_ABC_F_A0", "models/walls/stone_AAC_W_A2"})
            ASSERT_TRUE(DescribeNullScene(scene, SNullSceneDesc{}));
    }

    // The yaw goes in as the third angle, in radians. The cast gives null when what was spawned is
    // not a tile, so callers check the result.
    CTileEntity* Place(const char* def, const std::string& name, SVec3 origin = {0, 0, 0}, float yaw = 0.0f)
    {
        return ToTileEntity(SpawnEntity(def, name.c_str(), origin, {0, 0, yaw}, 0));
    }
    // Looks the entity up by handle, so it can be asked after the entity has been freed.
    static bool Exists(uint32_t handle) { return GetEntity(handle) != nullptr; }
};

TEST_F(Tile, NamesAsATable)
{
    struct SCase
    {
        const char* m_pszName;
        const char* m_pszBase;
        STileAttributes m_a;
    };
    // After the base name come group, kind and shape, then W for a wall, then tier and variant.
    // Letters count from A = 1, and in the kind digits carry on after Z, so 0 is 27 and 9 is 36.
    // "B0O_F_C9" is thus group 2, kind 27, shape 15, not a wall, tier 3, variant 9.
    const SCase cases[] = {
        {"tile_stone_AAC_W_A2", "stone", {1, 1, 3, true, 1, 2}},
        {"x_brick_B0O_F_C9", "brick", {2, 27, 15, false, 3, 9}},
        {"x_brick_T9A_W_A0", "brick", {20, 36, 1, true, 1, 0}},
        // A name that stops early reads the missing characters as 0, wrapping in 8 bits.
        {"tile_stone_A", "stone", {1, 0, uint8_t(0 - 64), false, uint8_t(0 - 64), uint8_t(0 - 48)}},
        {"tile_stone",
         "stone",
         {uint8_t(0 - 64), 0, uint8_t(0 - 64), false, uint8_t(0 - 64), uint8_t(0 - 48)}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_pszName);
        char base[CTileEntity::kNameBuffer];
        STileAttributes a;
        ASSERT_TRUE(CTileEntity::ParseTileName(c.m_pszName, base, a));
        EXPECT_STREQ(base, c.m_pszBase);
        EXPECT_EQ(a.m_uGroup, c.m_a.m_uGroup);
        EXPECT_EQ(a.m_uKind, c.m_a.m_uKind);
        EXPECT_EQ(a.m_uShape, c.m_a.m_uShape);
        EXPECT_EQ(a.m_bWall, c.m_a.m_bWall);
        EXPECT_EQ(a.m_uTier, c.m_a.m_uTier);
        EXPECT_EQ(a.m_uVariant, c.m_a.m_uVariant);
        char back[CTileEntity::kNameBuffer];
        ASSERT_TRUE(CTileEntity::FormatTileName(base, a, back));
        // The round trip holds for groups 1 to 20 and kinds 1 to 36. Outside these the formatter
        // still returns true but leaves the text empty, as for "tile_stone_A" with kind 0. The
        // expected text starts after the first underscore because the prefix is not kept.
        const bool valid = a.m_uGroup >= 1 && a.m_uGroup <= 20 && a.m_uKind >= 1 && a.m_uKind <= 36;
        EXPECT_STREQ(back, valid ? std::strchr(c.m_pszName, '_') + 1 : "");
    }
    char base[CTileEntity::kNameBuffer];
    STileAttributes a;
    // Parsing fails when there is no underscore or nothing after it.
    EXPECT_FALSE(CTileEntity::ParseTileName("", base, a));
    EXPECT_FALSE(CTileEntity::ParseTileName("tileonly", base, a));
    EXPECT_FALSE(CTileEntity::ParseTileName("tile_", base, a));
    // A 300-character name is read within its buffer: the text past 255 reads as 0.
    const std::string longName = "t_" + std::string(298, 'q');
    ASSERT_TRUE(CTileEntity::ParseTileName(longName.c_str(), base, a));
    // 255 characters are readable and the prefix "t_" takes two of them, which leaves 253 for the
    // base. The group is then missing and wraps to 192.
    EXPECT_EQ(std::strlen(base), 253u);
    EXPECT_EQ(a.m_uGroup, uint8_t(0 - 64));
}

TEST_F(Tile, ModelsOfNames)
{
    CTileEntity* tile = Place("tile_def", "tile_stone_AAC_W_A2");
    ASSERT_NE(tile, nullptr);
    EXPECT_TRUE(tile->TileHasModel());
    // The model path holds the base name without the attributes, although the registered scene has
    // the full name. With a folder key it becomes "models/", the folder and the base.
    EXPECT_STREQ(tile->GetModelPath(), "stone");
    EXPECT_STREQ(tile->GetBaseName().c_str(), "stone");
    EXPECT_EQ(tile->GetStructure(), 0);
    EXPECT_TRUE(tile->TestFlag(kFlagNoPush) && tile->TestFlag(kFlagNoPickup));
    CTileEntity* floor = Place("tile_def", "tile_stone_AAC_F_A2");
    // The name differs from the first tile's in W against F alone, and that changes the structure
    // from 0 to 2.
    EXPECT_EQ(floor->GetStructure(), 2);
    CTileEntity* folder = Place("tile_folder", "tile_stone_AAC_W_A2");
    EXPECT_STREQ(folder->GetModelPath(), "models/walls/stone");
    EXPECT_TRUE(folder->TileHasModel());

    // No model: the tile removes itself at once, without its removal event.
    LoadDefinitionsXml("<entity name=\"tile_long\" classname=\"tileent\" tilemodelfolder=\"" +
                       std::string(250, 'f') + "\"/>");
    // U is group 21, one past the last; # is neither letter nor digit; P is shape 16; "AA" stops
    // before the shape. The last name is good, but "models/" and the 250-character folder already
    // make 257 characters, more than the 255 a name buffer holds.
    const char* noModel[][2] = {{"tile_def", "tile_stone_UAC_W_A2"},
                                {"tile_def", "tile_stone_A#C_W_A2"},
                                {"tile_def", "tile_stone_AAP_W_A2"},
                                {"tile_def", "tile_stone_AA"},
                                {"tile_long", "tile_stone_AAC_W_A2"}};
    for (const auto& c : noModel)
    {
        SCOPED_TRACE(c[1]);
        CTileEntity* bad = Place(c[0], c[1]);
        // The spawn itself succeeds even without a model. The tile has no health left at once, but
        // it stays readable until the world steps, so the handle is taken before RunFor.
        ASSERT_NE(bad, nullptr);
        EXPECT_FALSE(bad->TileHasModel());
        EXPECT_LE(bad->GetHealth(), 0.0f);
        const uint32_t handle = bad->GetHandle();
        RunFor(0.05f);
        EXPECT_FALSE(Exists(handle));
    }
    // Without a definition a tile behaves as one without a model.
    CEntity* bare = CreateEntityByClassName("tileent", "tile_stone_AAC_W_A2", nullptr, {0, 0, 0}, {0, 0, 0});
    ASSERT_NE(bare, nullptr);
    const uint32_t handle = bare->GetHandle();
    RunFor(0.05f);
    EXPECT_FALSE(Exists(handle));
}

TEST_F(Tile, BlocksPathCellsAsATable)
{
    struct SCase
    {
        const char* m_pszName;
        float m_fYaw;
        SVec3 m_vPoint;
        bool m_bBlocks;
    };
    // A quarter and a half turn in radians, as floats, so they are rounded values and not exact
    // angles.
    const float q = 1.5707964f, pi = 3.1415927f;
    const SCase cases[] = {
        // Shape 3: its row at yaw 0, its column turned a quarter.
        {"t_s_AAC_W_A0", 0.0f, {80, 0, 0}, true},
        {"t_s_AAC_W_A0", 0.0f, {0, 80, 0}, false},
        {"t_s_AAC_W_A0", q, {80, 0, 0}, false},
        {"t_s_AAC_W_A0", q, {0, 80, 0}, true},
        {"t_s_AAC_W_A0", pi, {80, 0, 0}, true},
        {"t_s_AAC_W_A0", -pi, {80, 0, 0}, true},
        {"t_s_AAC_W_A0", -pi, {0, 80, 0}, false},
        // Shapes 6 and 9: row and column, not the diagonal.
        {"t_s_AAF_W_A0", 0.0f, {80, 0, 0}, true},
        {"t_s_AAF_W_A0", 0.0f, {0, -80, 0}, true},
        {"t_s_AAF_W_A0", 0.0f, {80, 80, 0}, false},
        {"t_s_AAI_W_A0", pi, {80, 80, 0}, false},
        {"t_s_AAI_W_A0", -pi, {0, 80, 0}, true},
        // Shape 1 at yaw 0: dx <= 0 and dy >= 0.
        {"t_s_AAA_W_A0", 0.0f, {-80, 80, 0}, true},
        {"t_s_AAA_W_A0", 0.0f, {80, 80, 0}, false},
        // Tiers above 2 never block.
        {"t_s_AAB_W_C0", 0.0f, {0, 0, 0}, false},
        {"t_s_AAB_W_B0", 0.0f, {0, 0, 0}, true},
        // Kinds C, D, E and shape G leave their own area free; a shape without a rule blocks all.
        {"t_s_ACB_W_A0", 0.0f, {10, 10, 0}, false},
        {"t_s_ADB_W_A0", 0.0f, {10, 10, 0}, false},
        {"t_s_AEB_W_A0", 0.0f, {10, 10, 0}, false},
        {"t_s_ABB_W_A0", 0.0f, {10, 10, 0}, false},
        {"t_s_AAG_W_A0", 0.0f, {10, 10, 0}, false},
        {"t_s_ACB_W_A0", 0.0f, {80, 80, 0}, true},
        {"t_s_AAB_W_A0", 0.0f, {10, 10, 0}, true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.m_pszName) + " yaw " + std::to_string(c.m_fYaw) + " at " +
                     std::to_string(c.m_vPoint.x) + "," + std::to_string(c.m_vPoint.y));
        CTileEntity* tile = Place("tile_def", c.m_pszName, {0, 0, 0}, c.m_fYaw);
        ASSERT_NE(tile, nullptr);
        EXPECT_EQ(tile->BlocksPathCell(c.m_vPoint), c.m_bBlocks);
        // The tile is taken out of the world directly, with no step between cases, so the next one
        // stands alone at the origin.
        GetWorld()->RemoveEntity(tile->GetHandle());
    }
}

TEST_F(Tile, RemovalSpawnsTheBrokenPieces)
{
    struct SCase
    {
        const char* m_pszName;
        std::vector<std::string> m_pieces;
    };
    // A wall of kind A breaks into three kind B walls, one for each of the tiers A, B and C. A
    // floor of kind C gives one kind B floor from tier A and nothing from tier B. Pieces keep the
    // base name and the wall or floor letter, and have variant 0.
    const SCase cases[] = {
        {"tile_stone_AAC_W_A2", {"T_stone_ABC_W_A0", "T_stone_ABC_W_B0", "T_stone_ABC_W_C0"}},
        {"tile_stone_ACC_F_A2", {"T_stone_ABC_F_A0"}},
        {"tile_stone_ACC_F_B2", {}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_pszName);
        // The pointer difference is the index of the case, which puts the tiles at x = 0, 1000 and
        // 2000, out of each other's way.
        CTileEntity* tile = Place("tile_wall", c.m_pszName, {1000.0f * float(&c - cases), 0, 0});
        ASSERT_NE(tile, nullptr);
        const uint32_t handle = tile->GetHandle();
        tile->Remove(nullptr, 0.0f, false);
        RunFor(0.05f);
        EXPECT_FALSE(Exists(handle));
        int pieces = 0;
        // All four possible names are looked up in every case, so a piece that should not be there
        // fails by name, and a missing one shows in the count.
        for (const char* name :
             {"T_stone_ABC_W_A0", "T_stone_ABC_W_B0", "T_stone_ABC_W_C0", "T_stone_ABC_F_A0"})
            if (CEntity* piece = GetWorld()->FindEntityByName(name))
            {
                ++pieces;
                EXPECT_NE(std::find(c.m_pieces.begin(), c.m_pieces.end(), name), c.m_pieces.end()) << name;
                EXPECT_NE(ToTileEntity(piece), nullptr);
                // The cases share piece names, so a piece left behind would be found again by the
                // next case.
                GetWorld()->RemoveEntity(piece->GetHandle());
            }
        EXPECT_EQ(pieces, int(c.m_pieces.size()));
        // The removal must not leave its script owner or activator set, or a later script would
        // run under them.
        EXPECT_EQ(m_script.m_uOwner, 0u);
        EXPECT_EQ(m_script.m_uActivator, 0u);
    }
}

TEST_F(Tile, RemovalCrushesWhatRestsOnIt)
{
    CTileEntity* tile = Place("tile_def", "tile_stone_AAC_W_A2");
    CGameEntity* crate = ToGameEntity(SpawnEntity("tile_crate", "", {0, 0, 10}, {0, 0, 0}, 0));
    // The box is set by hand so that the crate rests over the tile with its underside at z = 10.
    // UpdateBounds must follow, since the bounds do not take in the new local box until then.
    crate->SetLocalBox({-5, -5, 0}, {5, 5, 10});
    crate->UpdateBounds();
    CActor* actor = SpawnActor({5, 0, 10});
    ASSERT_TRUE(tile && crate && actor);
    // The actor stands over the same tile as the crate, and his health is kept to show that the
    // crushing passes him by.
    const float actorHealth = actor->GetHealth();
    const uint32_t crateHandle = crate->GetHandle();
    tile->Remove(nullptr, 0.0f, false);
    RunFor(0.05f);
    // Health 1, then the 9999 direct attack: the crate dies (and a dead crate is removed).
    CPhysicalEntity* crushed = GetPhysicalEntity(crateHandle);
    EXPECT_TRUE(!crushed || crushed->GetHealth() <= 0.0f);
    EXPECT_EQ(actor->GetHealth(), actorHealth);
}

TEST_F(Tile, AFloorTileOfKindAStaysAndLeavesNoScriptOwner)
{
    CTileEntity* tile = Place("tile_def", "tile_stone_AAC_F_A2");
    const uint32_t handle = tile->GetHandle();
    // A real entity asks for the removal, so there is someone who could be left behind as script
    // owner or activator. The floor tile ignores the request and both must still be 0.
    CGameEntity* remover = SpawnWith("");
    tile->Remove(remover, 0.0f, false);
    RunFor(0.05f);
    EXPECT_TRUE(Exists(handle));
    EXPECT_EQ(m_script.m_uOwner, 0u);
    EXPECT_EQ(m_script.m_uActivator, 0u);
}

class Remember : public KindsFixture
{
  protected:
    void SetUp() override
    {
        KindsFixture::SetUp();
        // The remembered bits live in a game variable outside the entities, so each test begins
        // with it at 0.
        GetScriptSystem()->SetGameVar("remembered", 0);
    }
};

TEST_F(Remember, RestoresWhatItRemembered)
{
    struct SCase
    {
        const char* m_pszKeys;
        bool m_bRemoved;
        bool m_bDisabled;
    };
    // Acting sets bit "idnum" of the named variable, and an entity spawned later with the same
    // keys finds it and repeats the outcome. With neither count given, as in the first row, that
    // outcome is removal.
    const SCase cases[] = {
        {"variablename=\"remembered\" idnum=\"5\"", true, false},
        {"variablename=\"remembered\" idnum=\"5\" actcountdisable=\"1\"", false, true},
        // Both counts above 0: "actcountremove", read second, wins.
        {"variablename=\"remembered\" idnum=\"5\" actcountdisable=\"1\" actcountremove=\"1\"", true, false},
        // Without "idnum" nothing is ever restored.
        {"variablename=\"remembered\"", false, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_pszKeys);
        // Cases share the variable, so without this reset the second would spawn with bit 5
        // already set by the first.
        GetScriptSystem()->SetGameVar("remembered", 0);
        CRememberEntity* first = Spawn<CRememberEntity>("rememberent", c.m_pszKeys);
        ASSERT_NE(first, nullptr);
        // Read before Act, which may itself disable the entity; it is the state expected later
        // from a copy that is not to be disabled.
        const bool wasEnabled = first->IsEnabled();
        EXPECT_TRUE(first->Act(nullptr, false, nullptr));
        // The row without "idnum" must leave bit 5 clear, so the expected value depends on the
        // number the entity really holds.
        EXPECT_EQ(GetPythonGameInterface().TestVariableBit("remembered", 5), first->GetIdNum() == 5 ? 1 : 0);
        RunFor(0.05f);
        // The next build of the zone meets the bit set.
        CRememberEntity* again = Spawn<CRememberEntity>("rememberent", c.m_pszKeys);
        ASSERT_NE(again, nullptr);
        const uint32_t handle = again->GetHandle();
        // Disabling shows right after the spawn, while removal needs a world step. That is why the
        // enabled state is read before RunFor, and the existence checked after it through the
        // handle.
        EXPECT_EQ(again->IsEnabled(), c.m_bDisabled ? false : wasEnabled);
        RunFor(0.05f);
        EXPECT_EQ(GetEntity(handle) == nullptr, c.m_bRemoved);
    }
}
