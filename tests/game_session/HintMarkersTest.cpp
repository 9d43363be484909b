// Hint markers: one marker per entity and type, the pool's limit, the hidden objective
// type, expiry, entities that go away, and handles after a clear.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "game/session/GameObject.h"

namespace
{
// Entities 1..n, each enabled game entities unless the test says otherwise; models are
// numbered and their attachments and placements recorded.
class CFakeHintHost final : public IHintMarkerHost
{
  public:
    uint32_t CreateModel(const char*) override { return ++m_uModels; }
    void ReleaseModel(uint32_t model) override { m_released.push_back(model); }
    void AttachModel(uint32_t model) override { m_attached.push_back(model); }
    void PlaceModel(uint32_t model, const SVec3& position, const SVec3& angles, float) override
    {
        m_places[model] = {position, angles};
    }
    SVec3 GetCameraFocus() override { return {0.0f, 100.0f, 0.0f}; }
    bool GetEntity(uint32_t handle, SEntity& out) override
    {
        if (handle == 0 || m_gone.count(handle)) return false;
        out.m_bGameEntity = true;
        out.m_bEnabled = !m_disabled.count(handle);
        out.m_vOrigin = {0.0f, 0.0f, 0.0f};
        out.m_fTop = 40.0f;
        return true;
    }

    uint32_t m_uModels = 0;
    std::vector<uint32_t> m_released, m_attached;
    std::map<uint32_t, std::pair<SVec3, SVec3>> m_places;
    std::map<uint32_t, bool> m_gone, m_disabled;
};

class HintMarkers : public ::testing::Test
{
  protected:
    void SetUp() override { SetHintMarkerHost(&m_host); }
    void TearDown() override { SetHintMarkerHost(nullptr); }
    uint32_t Add(uint32_t entity, uint8_t type, float duration = -1.0f)
    {
        return m_game.AddHintMarker(entity, HintTypeModel(type) ? HintTypeModel(type) : "m", type, duration);
    }
    CFakeHintHost m_host;
    CGame m_game;
};
} // namespace

TEST_F(HintMarkers, OneMarkerPerEntityAndTypeWithinSixteen)
{
    EXPECT_EQ(HintTypeFromName("talk"), kHintTalk);
    EXPECT_EQ(HintTypeFromName("nonsense"), kHintUnknown);
    const uint32_t talk = Add(1, kHintTalk);
    ASSERT_NE(talk, 0u);
    EXPECT_EQ(Add(1, kHintTalk), talk);
    EXPECT_NE(Add(1, kHintUse), talk);
    EXPECT_EQ(m_game.AddHintMarker(2, nullptr, kHintUse, -1.0f), 0u);

    for (uint32_t entity = 3; m_game.GetHintMarkers().GetCount() < 16; ++entity)
        ASSERT_NE(Add(entity, kHintUse), 0u);
    EXPECT_EQ(Add(100, kHintUse), 0u);

    // Removing frees the first match only; a foreign handle is ignored.
    m_game.RemoveHintMarker(1, kHintTalk);
    EXPECT_EQ(m_game.GetHintMarkers().GetCount(), 15);
    m_game.ReleaseHintMarker(talk);
    m_game.ReleaseHintMarker(0x12345);
    EXPECT_EQ(m_game.GetHintMarkers().GetCount(), 15);
}

TEST_F(HintMarkers, FramePlacesAttachesAndDropsMarkers)
{
    const uint32_t use = Add(1, kHintUse);
    const uint32_t hidden = Add(2, kHintObjectiveHide, 2.0f);
    const uint32_t gone = Add(3, kHintTalk);
    const uint32_t disabled = Add(4, kHintPower);
    m_host.m_gone[3] = true;
    m_host.m_disabled[4] = true;

    m_game.SetGameTime(1.0f);
    m_game.UpdateHintMarkers();
    EXPECT_EQ(m_game.GetHintMarkers().Find(gone), nullptr);
    EXPECT_EQ(m_game.GetHintMarkers().Find(disabled), nullptr);
    const uint32_t useModel = m_game.GetHintMarkers().Find(use)->m_uModel;
    EXPECT_EQ(m_host.m_attached, std::vector<uint32_t>{useModel});
    const auto& place = m_host.m_places[useModel];
    EXPECT_FLOAT_EQ(place.first.z, 52.0f);          // 12 above the top of the bounds
    EXPECT_NEAR(place.second.z, 1.5707963f, 1e-5f); // turned toward the camera focus

    // The hidden objective type is kept but never attached, and expires like the rest.
    m_game.SetGameTime(1.99f);
    m_game.UpdateHintMarkers();
    ASSERT_NE(m_game.GetHintMarkers().Find(hidden), nullptr);
    EXPECT_EQ(m_host.m_attached.size(), 1u);
    m_game.SetGameTime(2.01f);
    m_game.UpdateHintMarkers();
    EXPECT_EQ(m_game.GetHintMarkers().Find(hidden), nullptr);
    EXPECT_NE(m_game.GetHintMarkers().Find(use), nullptr);
}

TEST_F(HintMarkers, ClearRejectsEveryOldHandle)
{
    std::vector<uint32_t> handles;
    for (uint32_t entity = 1; entity <= 5; ++entity)
        handles.push_back(Add(entity, kHintUse));
    m_game.ReleaseHintMarker(handles[0]);
    m_game.ClearHintMarkers();
    EXPECT_EQ(m_host.m_released.size(), 5u);
    EXPECT_EQ(m_game.GetHintMarkers().GetCount(), 0);

    // New markers reuse the records with new handles; the old ones stay refused.
    for (uint32_t entity = 1; entity <= 5; ++entity)
        EXPECT_EQ(std::count(handles.begin(), handles.end(), Add(entity, kHintUse)), 0);
    for (uint32_t handle : handles)
        m_game.ReleaseHintMarker(handle);
    EXPECT_EQ(m_game.GetHintMarkers().GetCount(), 5);
}
