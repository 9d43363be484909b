// The sound system over the sound library's null backend and a temporary sound tree written
// with sndpack's writers: start-up and shut-down, volumes, the listener, the off path, banks
// from folder listings, sound ids with their zone prefixes and references, info files, plays
// and instances, and the start-up probe of the base sound file.
#include <gtest/gtest.h>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Engine/Sound/FModSoundSystem.h"
#include "core/Clock.h"
#include "core/Report.h"
#include "fmodex/Fmod.h"
#include "gap/Audio.h"
#include "sndpack/SoundPack.h"
#include "support/DataFolder.h"

namespace
{
// Makes a string of file bytes because Put takes its contents as one. The iterator constructor
// copies the full range, so zero bytes inside a file do not end it early.
std::string Bytes(const std::vector<uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// A sound of the sub-sounds, each lasting the seconds.
std::string Sound(int32_t subs, double seconds = 0.05)
{
    std::vector<sndpack::SSub> list;
    // The second argument grows by 100 with the index, so a sound of three gets 200, 300 and 400
    // and no two of its sub-sounds are made alike.
    for (int32_t i = 0; i < subs; ++i)
        list.push_back(sndpack::MakeSub("tone", 200.0 + 100 * i, seconds, 0.3, 8000, 1, 0.0, 0.0));
    return Bytes(sndpack::WriteSoundFile(list));
}

// Turns a text of one setting per line into the bytes of an info file. A description the writer
// refuses is recorded as a test failure with the writer's reason, and the function still returns
// what bytes there are.
std::string Info(const char* description)
{
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(sndpack::WriteInfoFile(description, bytes, error)) << error;
    return Bytes(bytes);
}

// The sound tree of the tests, written before the first one.
class CSoundTree : public CDataFolderEnvironment
{
  public:
    CSoundTree() : CDataFolderEnvironment("qzt-sound") {}
    void SetUp() override
    {
        CDataFolderEnvironment::SetUp();
        const std::string common = "sounds/eng/x/_/x_common.pak/";
        // hum is the sound the instance tests lean on: its "record 0 1" makes it loop, so it plays
        // on until something stops it. clang has no info file and ends after 0.05 s.
        Put(common + "hum.fsb", Sound(1, 1.0));
        Put(common + "hum.sis", Info("record 0 1\n"));
        Put(common + "clang.fsb", Sound(1));
        // Dots in a file name stand for the slashes of the sound name: this one is listed as
        // "material/footstep/fs_wood".
        Put(common + "material.footstep.fs_wood.fsb", Sound(1));
        // The mixed case matters: by plain character codes "Beta" would sort before "alpha", so
        // the order shows whether case is ignored.
        Put(common + "Beta.fsb", Sound(1));
        Put(common + "alpha.fsb", Sound(1));
        Put(common + "gamma.fsb", Sound(1));
        Put(common + "loud.FSB", Sound(1));
        Put(common + "folder.fsb/inner.fsb", Sound(1));
        // This sound and zone_shx_boom also exist in the z1 music bank with a "z1." prefix. The
        // zone tests tell by the opened path which of the two files was taken.
        Put(common + "death_style_hit.fsb", Sound(1));
        Put(common + "zone_shx_boom.fsb", Sound(1));
        Put(common + "sel0.fsb", Sound(3));
        Put(common + "sel0.sis", Info("count 3\nmode 0\nrecord 0 0\nrecord 0 0\nrecord 0 0\n"));
        Put(common + "sel1.fsb", Sound(3));
        Put(common + "sel1.sis", Info("count 3\nmode 1\nrecord 0 0\nrecord 0 0\nrecord 0 0\n"));
        Put(common + "sel2.fsb", Sound(3));
        Put(common + "sel2.sis", Info("count 3\nmode 2\nrecord 0 0\nrecord 0 0\nrecord 0 0\n"));
        // The info file claims 256 sub-sounds where the sound file holds 3, so the choice of a
        // sub-sound must not rely on the claimed count.
        Put(common + "sel256.fsb", Sound(3));
        Put(common + "sel256.sis", Info("count 256\nmode 1\nrecord 0 0\n"));
        Put(common + "layered.fsb", Sound(1, 1.0));
        Put(common + "layered.sis", Info("type 1\nrecord 0 1\n"));
        Put(common + "stream.fsb", Sound(1, 1.0));
        Put(common + "stream.sis", Info("3d 1\nrecord 1 1\n"));
        // Four bytes end before a header could, so loading this sound has to fail with a report.
        Put(common + "broken.fsb", "QFSB");
        Put("sounds/eng/x/_/x_voice.pak/voice.hello.fsb", Sound(1));
        Put("sounds/eng/z/1/z1_m.pak/z1.death_style_hit.fsb", Sound(1));
        Put("sounds/eng/z/1/z1_m.pak/z1.zone_shx_boom.fsb", Sound(1));
        Put("sounds/eng/z/1/z1_v.pak/greet.fsb", Sound(1));
        Put("sounds/eng/l/a/lab01_m.pak/tune.fsb", Sound(1));
        Put("sounds/eng/l/a/lab01_v.pak/line.fsb", Sound(1));
        Put("sounds/eng/l/a/lab01_v.fsb/line2.fsb", Sound(1));
        // More files than a bank lists, each its own sound.
        const std::string tiny = Sound(1, 0.001);
        // 520 files are 8 more than the 512 names a bank lists, and also more than the 350 sounds
        // the system holds, so this one folder serves both limit tests.
        for (int32_t i = 0; i < 520; ++i)
        {
            char name[64];
            std::snprintf(name, sizeof(name), "sounds/eng/m/a/many.pak/s%03d.fsb", i);
            Put(name, tiny);
        }
        // Damaged info files beside good sounds.
        struct SInfo
        {
            const char* m_pName;
            const char* m_pDescription;
        };
        const SInfo infos[] = {
            {"zero", "count 3\nmode 1\nrecord 0 1 0\nrecord 1 1\n"},
            {"past", "first 500\ncount 1\n"},
            {"forty", "count 40\nmode 1\n"},
            {"short", "type 1\n3d 1\nrecord 1 1\ntruncate 9\n"},
            {"magic", "magic XSIS\ntype 1\n3d 1\nrecord 1 1\n"},
        };
        for (const SInfo& info : infos)
        {
            Put(common + "info_" + info.m_pName + ".fsb", Sound(3));
            std::string text = info.m_pDescription;
            // The forty records are appended here and not spelled out in the table. With them the
            // record count matches the "count 40" of the description, while the sound file still
            // has 3 sub-sounds.
            if (std::string(info.m_pName) == "forty")
                for (int32_t i = 0; i < 40; ++i)
                    text += "record 1 1\n";
            Put(common + "info_" + info.m_pName + ".sis", Info(text.c_str()));
        }
        // The start-up probe asks only whether this file is there, so four bytes of content are
        // enough.
        Put("sounds/badaudio.wav", "RIFF");
    }
    // The assertion needs a function returning void, and on failure it leaves only Put, so SetUp
    // goes on with the next file. A fatal failure during the global set-up makes googletest skip
    // the tests themselves.
    void Put(const std::string& path, const std::string& bytes) { ASSERT_TRUE(m_scratch.Write(path, bytes)); }
};
// googletest owns the environment and deletes it, so this pointer must not be deleted. It is kept
// because the probe test removes a file through m_scratch. Registration happens during static
// initialisation, before the tests are run.
CSoundTree* const g_pTree = static_cast<CSoundTree*>(::testing::AddGlobalTestEnvironment(new CSoundTree));

// The time the channels see once Start has installed TestClock. It stands still until a test adds
// to it, so a sound ends exactly when a test decides, and it is never set back.
double g_dNow = 1000.0;
double TestClock()
{
    return g_dNow;
}

// Copies the layer's record of plays, reading from index 0 until GetPlay says there is no more.
// The tests take back() as the latest play.
std::vector<FMOD::Null::SPlay> Plays()
{
    std::vector<FMOD::Null::SPlay> out;
    FMOD::Null::SPlay play;
    for (int32_t i = 0; FMOD::Null::GetPlay(i, play); ++i)
        out.push_back(play);
    return out;
}

// Path of the newest file the layer was asked to open. The count goes on past the kCreates entries
// that are kept, so the index is capped: beyond that many creates the newest sits at kCreates - 1.
std::string LastCreatePath()
{
    FMOD::Null::SCreate create = {};
    FMOD::Null::GetCreate(std::min(FMOD::Null::CountCreates(), FMOD::Null::kCreates) - 1, create);
    return create.m_szPath;
}

// The size check has to come first: for a text shorter than the end, the unsigned subtraction
// would wrap round and compare would throw. Tests compare only the ends of opened paths, which
// leaves out whatever stands before "sounds/".
bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Each test gets its own CSoundSystem, but the null layer's counters and clock, and the count of
// limited instances, belong to the process. Tests therefore compare counters with a value taken
// earlier or clear the record first.
class SoundSystemTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        Gap::Audio::igAudioContext::setRefuseOpen(false);
        m_sound = std::make_unique<CSoundSystem>();
    }
    void TearDown() override
    {
        // The system goes first, then the layer gets its own clock back, so that the next test
        // does not begin on the standing test clock.
        m_sound.reset();
        FMOD::Null::SetClock(nullptr);
        Gap::Audio::igAudioContext::setRefuseOpen(false);
    }
    // Starts the system at full volumes on the test clock.
    void Start(float sfx = 1.0f, float music = 1.0f)
    {
        // The volumes are set before Init so that a test can start the system already muted.
        m_sound->SetSfxVolume(sfx);
        m_sound->SetMusicVolume(music);
        ASSERT_TRUE(m_sound->Init());
        // The clock and the empty play record come after Init, so anything played during start-up
        // is not counted by the tests.
        FMOD::Null::SetClock(TestClock);
        FMOD::Null::ClearPlays();
    }
    // Each successful call takes a counted reference on the sound, so asking twice for one name
    // gives the same id with two references.
    int32_t Id(const char* name) { return m_sound->GetSoundId(name, 0, 0); }
    // Returns an instance handle, not a sound id. Whether the instance really loops depends on the
    // sound's info file: hum goes on, clang ends by itself.
    int32_t Loop(int32_t id) { return m_sound->PlayAt(id, {0, 0, 0}, 1.0f, 0.0f, 1300.0f, 150.0f, false); }
    std::unique_ptr<CSoundSystem> m_sound;
};
} // namespace

TEST_F(SoundSystemTest, VolumesAreClampedAndZeroVolumesOnlyMuteTheGroups)
{
    struct SCase
    {
        float m_fIn, m_fStored;
    };
    // Stored volumes stay within 0 to 1: 1.5 becomes 1 and -0.2 becomes 0. NAN needs its own case
    // because every ordered comparison with it is false, so a range check can let it through.
    const SCase cases[] = {{1.5f, 1.0f}, {-0.2f, 0.0f}, {NAN, 0.0f}, {0.4f, 0.4f}};
    for (const SCase& c : cases)
    {
        m_sound->SetSfxVolume(c.m_fIn);
        m_sound->SetMusicVolume(c.m_fIn);
        EXPECT_FLOAT_EQ(m_sound->GetSfxVolume(), c.m_fStored) << c.m_fIn;
        EXPECT_FLOAT_EQ(m_sound->GetMusicVolume(), c.m_fStored) << c.m_fIn;
    }
    // Both at 0 before the start: the system starts all the same, with muted groups.
    Start(0.0f, 0.0f);
    EXPECT_TRUE(m_sound->IsEnabled());
    float volume = -1.0f;
    const char* parent = nullptr;
    ASSERT_TRUE(FMOD::Null::GetGroup("sfx", volume, parent));
    EXPECT_FLOAT_EQ(volume, 0.0f);
    EXPECT_STREQ(parent, "master");
    ASSERT_TRUE(FMOD::Null::GetGroup("music", volume, parent));
    EXPECT_FLOAT_EQ(volume, 0.0f);
    ASSERT_TRUE(FMOD::Null::GetGroup("master", volume, parent));
    // The mute sits in the sfx and music groups alone; the master group keeps its 0.3.
    EXPECT_FLOAT_EQ(volume, 0.3f);
    const int32_t clang = Id("clang");
    // True means the play was skipped, and no play reaches the layer. False is the answer when it
    // was played, but an off system answers false too, so the result alone does not prove a sound.
    EXPECT_TRUE(m_sound->PlaySfx2D(clang)) << "skipped at volume 0";
    EXPECT_EQ(FMOD::Null::CountPlays(), 0);
    m_sound->SetSfxVolume(0.7f);
    ASSERT_TRUE(FMOD::Null::GetGroup("sfx", volume, parent));
    EXPECT_FLOAT_EQ(volume, 0.7f);
    EXPECT_FALSE(m_sound->PlaySfx2D(clang));
    EXPECT_EQ(FMOD::Null::CountPlays(), 1) << "a volume raised later is heard";

    // A second start changes nothing.
    const int32_t sets = FMOD::Null::GetListener().m_iSets;
    // Init answers false on a running system, and the unchanged listener count shows that the
    // start-up steps were not run again.
    EXPECT_FALSE(m_sound->Init());
    EXPECT_EQ(FMOD::Null::GetListener().m_iSets, sets);
    EXPECT_FLOAT_EQ(m_sound->GetSoundLevel(), 0.0f);
}

// Only the first shut-down of a process releases the channel groups.
TEST_F(SoundSystemTest, TheSecondShutdownReleasesNoGroupAgain)
{
    Start();
    // The counter covers the whole process, so the two releases are measured from here and not
    // from zero.
    const int32_t released = FMOD::Null::CountGroupReleases();
    m_sound->Shutdown();
    EXPECT_EQ(FMOD::Null::CountGroupReleases(), released + 2);
    EXPECT_FALSE(m_sound->IsInitialised());
    // Shutting down twice in a row is allowed, and Init then succeeds again. That differs from
    // Init on a running system and from a system that found no audio context.
    m_sound->Shutdown();
    ASSERT_TRUE(m_sound->Init());
    EXPECT_GE(Id("clang"), 1) << "started again";
    m_sound->Shutdown();
    EXPECT_EQ(FMOD::Null::CountGroupReleases(), released + 2);
}

TEST_F(SoundSystemTest, StartUpLoadsTheCommonBanksAndFacesTheListenerAlongX)
{
    Start();
    // FindBankId takes a full bank path as well as a bare name such as "x_common.pak" or "many".
    // Ids of loaded banks start at 1, and -1 means not loaded.
    EXPECT_GE(m_sound->FindBankId(CSoundSystem::BuildBankPath("x_common.pak")), 1);
    EXPECT_GE(m_sound->FindBankId(CSoundSystem::BuildBankPath("x_voice.pak")), 1);
    // The first two characters of the bank name become folders: "x_common.pak" goes under x/_/, as
    // "many" goes under m/a/ and "z1_m" under z/1/.
    EXPECT_STREQ(CSoundSystem::BuildBankPath("x_common.pak"), "sounds/eng/x/_/x_common.pak");
    // Slashes in a sound name become dots in the file name, so "a/b" is the file a.b.fsb and needs
    // no folder of its own.
    EXPECT_STREQ(CSoundSystem::BuildSoundPath("x_common", "a/b", "fsb"),
                 "sounds/eng/x/_/x_common.pak/a.b.fsb");
    EXPECT_EQ(FMOD::Null::GetStreamBufferSize(), 0x80000u);
    EXPECT_EQ(FMOD::Null::GetDebugLevel(), 0u);
    const FMOD::Null::SListener listener = FMOD::Null::GetListener();
    EXPECT_FLOAT_EQ(listener.m_vPosition.x, 0.0f);
    EXPECT_FLOAT_EQ(listener.m_vForward.x, 1.0f);
    EXPECT_FLOAT_EQ(listener.m_vUp.z, 1.0f) << "forward (1, 0, 0) gives up (0, 0, 1)";
    // Along (0, 1, 0) there is no right vector: up is (0, 0, 1), never undefined.
    m_sound->SetListener({5, 6, 7}, {0, 1, 0});
    const FMOD::Null::SListener along = FMOD::Null::GetListener();
    EXPECT_TRUE(std::isfinite(along.m_vUp.x) && std::isfinite(along.m_vUp.y) && std::isfinite(along.m_vUp.z));
    EXPECT_FLOAT_EQ(along.m_vUp.z, 1.0f);
    // A forward vector of length zero gives no direction to work from; up still comes out as (0,
    // 0, 1).
    m_sound->SetListener({5, 6, 7}, {0, 0, 0});
    EXPECT_FLOAT_EQ(FMOD::Null::GetListener().m_vUp.z, 1.0f);
    // SetDebugLevel takes 0 to 4, the index into this table: 2 has to give 0x1401, and both 0 and
    // 4 give 0.
    static constexpr uint32_t kLevels[] = {0, 0xFFFF, 0x1401, 0x1402, 0};
    for (int32_t level = 0; level < 5; ++level)
    {
        m_sound->SetDebugLevel(level);
        EXPECT_EQ(FMOD::Null::GetDebugLevel(), kLevels[level]);
    }
}

// With the audio context refused, every operation gives its off answer.
TEST_F(SoundSystemTest, WithoutAnAudioContextSoundIsOff)
{
    // The refusal has to be set before Init, which is where the context is opened.
    Gap::Audio::igAudioContext::setRefuseOpen(true);
    m_sound->SetSfxVolume(1.0f);
    m_sound->SetMusicVolume(1.0f);
    // The first Init answers true although no sound system was made, and the second answers false.
    // Callers learn whether there is sound from IsEnabled, not from this result.
    EXPECT_TRUE(m_sound->Init());
    EXPECT_FALSE(FMOD::Null::IsSystemMade());
    const SVec3 at = {1, 2, 3};
    EXPECT_FALSE(m_sound->Init());
    EXPECT_FALSE(m_sound->IsEnabled());
    EXPECT_EQ(Id("clang"), -1);
    EXPECT_FALSE(m_sound->HasSound("clang"));
    EXPECT_EQ(m_sound->Play(1), -1);
    EXPECT_EQ(m_sound->PlayAt(1, at, 1.0f, 0.0f, 1300.0f, 150.0f, false), -1);
    EXPECT_EQ(m_sound->PlayAtLimited(1, at, 1.0f, 0.0f, 1300.0f, 150.0f, false), -1);
    EXPECT_EQ(m_sound->SetMusicState(1, true), -1);
    EXPECT_FALSE(m_sound->PlaySfx2D(1));
    EXPECT_FALSE(m_sound->PlayMusic2D(1));
    // Music by name, single banks and the extra banks report success while sound is off, so
    // callers do not treat silence as a failed load. Ids and handles are -1, and LoadZoneBank
    // answers false.
    EXPECT_TRUE(m_sound->PlayMusicByName("clang"));
    EXPECT_TRUE(m_sound->LoadBank("many"));
    EXPECT_TRUE(m_sound->UnloadBank("many"));
    EXPECT_TRUE(m_sound->LoadExtraBanks());
    EXPECT_FALSE(m_sound->LoadZoneBank("lab01"));
    EXPECT_EQ(m_sound->GetInstanceCount(), 0);
    EXPECT_EQ(m_sound->FindBankId("many"), -1) << "nothing was loaded";
    m_sound->Shutdown();
    // Shutdown does not clear the off state, even though the context is asked for again only by a
    // new system.
    EXPECT_FALSE(m_sound->Init()) << "an off system stays off";
}

TEST_F(SoundSystemTest, BanksListTheirSoundFilesSortedWithoutCase)
{
    Start();
    const int32_t common = m_sound->FindBankId("x_common.pak");
    ASSERT_GE(common, 1);
    std::vector<std::string> names;
    for (int32_t i = 0; i < m_sound->CountBankNames(common); ++i)
        names.push_back(m_sound->GetBankSoundName(common, i));
    EXPECT_NE(std::find(names.begin(), names.end(), "material/footstep/fs_wood"), names.end());
    EXPECT_EQ(std::find(names.begin(), names.end(), "loud"), names.end())
        << "the extension matches with case";
    EXPECT_EQ(std::find(names.begin(), names.end(), "folder"), names.end()) << "folders are not listed";
    // A name that is not listed gets the size of the list, a place behind every listed one. The
    // two order checks together therefore also fail if alpha or Beta is missing.
    const auto at = [&](const char* name)
    { return std::find(names.begin(), names.end(), name) - names.begin(); };
    EXPECT_LT(at("alpha"), at("Beta"));
    EXPECT_LT(at("Beta"), at("gamma"));
    // A second load keeps the first id; a bank holds at most 512 names.
    ASSERT_TRUE(m_sound->LoadBank("many"));
    const int32_t many = m_sound->FindBankId("many");
    ASSERT_TRUE(m_sound->LoadBank("many"));
    EXPECT_EQ(m_sound->FindBankId("many"), many);
    EXPECT_EQ(m_sound->CountBankNames(many), 512);
    // A bank name has to be a plain name: one with a slash is refused, and so a load cannot leave
    // the sound tree.
    EXPECT_FALSE(m_sound->LoadBank("../outside"));
    EXPECT_FALSE(m_sound->LoadBank("a/b"));
    EXPECT_TRUE(m_sound->LoadBank("nothing_here")) << "a missing folder is a bank without names";
    EXPECT_EQ(m_sound->CountBankNames(m_sound->FindBankId("nothing_here")), 0);
    EXPECT_TRUE(m_sound->UnloadBank("nothing_here"));
    // The first unload removed the bank, so a second one finds nothing and says so.
    EXPECT_FALSE(m_sound->UnloadBank("nothing_here"));
}

TEST_F(SoundSystemTest, ZoneBanksTakeTheirSlots)
{
    Start();
    struct SCase
    {
        const char* m_pZone;
        bool m_bResult;
        const char* m_pMusic;
        const char* m_pVoice;
    };
    const std::string longName(65, 'z');
    // The rows run in order on one system, each replacing the zone before it. "lab01" fills both
    // slots, "lab01_v" names a voice bank and empties the music slot, and the 65-character name
    // leaves both slots and the zone name empty. z1 must stay last because the checks after the
    // loop use its banks.
    const SCase cases[] = {
        {"lab01", true, "lab01_m", "lab01_v"},
        {"lab01_v", true, "", "lab01_v"},
        {longName.c_str(), false, "", ""},
        {"z1", true, "z1_m", "z1_v"},
    };
    for (const SCase& c : cases)
    {
        EXPECT_EQ(m_sound->LoadZoneBank(c.m_pZone), c.m_bResult) << c.m_pZone;
        EXPECT_STREQ(m_sound->GetZoneBankName(0), c.m_pMusic) << c.m_pZone;
        EXPECT_STREQ(m_sound->GetZoneBankName(1), c.m_pVoice) << c.m_pZone;
        EXPECT_STREQ(m_sound->GetZoneName(), c.m_bResult ? c.m_pZone : "") << c.m_pZone;
    }
    EXPECT_EQ(m_sound->FindBankId("lab01_m"), -1) << "the last zone's banks were unloaded";
    EXPECT_TRUE(m_sound->HasSound("z1/greet")) << "a zone name before the slash looks in the zone banks";
    // The part before the slash picks the zone's banks and is not part of the file name here:
    // "z1/greet" opens greet.fsb in z1_v.pak.
    EXPECT_GE(Id("z1/greet"), 1);
    EXPECT_TRUE(EndsWith(LastCreatePath(), "sounds/eng/z/1/z1_v.pak/greet.fsb"));
}

TEST_F(SoundSystemTest, SoundIdsAreCountedReferencesWithZonePrefixes)
{
    Start();
    const int32_t id = Id("clang");
    ASSERT_GE(id, 1);
    // Names match without regard to case, and this second request adds a reference. It then takes
    // two releases to drop the sound, and a third finds no such id.
    EXPECT_EQ(Id("CLANG"), id);
    EXPECT_EQ(m_sound->GetReferences(id), 2u);
    EXPECT_TRUE(m_sound->ReleaseSound(id));
    EXPECT_NE(m_sound->FindSound(id), nullptr);
    EXPECT_TRUE(m_sound->ReleaseSound(id));
    EXPECT_EQ(m_sound->FindSound(id), nullptr);
    EXPECT_FALSE(m_sound->ReleaseSound(id));
    const int32_t again = Id("clang");
    EXPECT_GT(again, id) << "ids are never reused";
    EXPECT_STREQ(m_sound->GetSoundName(again), "clang");
    EXPECT_EQ(Id(std::string(64, 'k').c_str()), -1) << "a key that would be cut is refused";
    EXPECT_EQ(Id("nowhere"), -1);

    // Under zone z1 the zone's own file wins; without one the plain sound stands in.
    ASSERT_TRUE(m_sound->LoadZoneBank("z1"));
    ASSERT_GE(Id("death_style_hit"), 1);
    EXPECT_TRUE(EndsWith(LastCreatePath(), "z1_m.pak/z1.death_style_hit.fsb")) << LastCreatePath();
    ASSERT_GE(Id("zone_shx_boom"), 1) << "\"zone_sh\" is enough for the prefix";
    EXPECT_TRUE(EndsWith(LastCreatePath(), "z1_m.pak/z1.zone_shx_boom.fsb")) << LastCreatePath();
    // No files exist for z2, but loading it still replaces z1, so its banks can no longer answer
    // for the sound.
    m_sound->LoadZoneBank("z2");
    const int32_t plain = Id("death_style_hit");
    ASSERT_GE(plain, 1);
    EXPECT_TRUE(EndsWith(LastCreatePath(), "x_common.pak/death_style_hit.fsb")) << LastCreatePath();
    // The sound is kept under its zone key although the file came from the common bank. That is
    // why it gets an entry apart from the one made under z1.
    EXPECT_STREQ(m_sound->GetSoundName(plain), "z2/death_style_hit");

    // At most 350 sounds: the 351st distinct name is refused.
    ASSERT_TRUE(m_sound->LoadBank("many"));
    // Drops the sounds loaded so far so that the 350 are counted from none. The banks stay loaded,
    // as the names read from "many" below show.
    m_sound->ResetAll(false);
    // Which 512 of the folder's files are listed depends on the listing's order.
    const int32_t many = m_sound->FindBankId("many");
    int32_t last = -1;
    for (int32_t i = 0; i < 350; ++i)
    {
        last = Id(m_sound->GetBankSoundName(many, i));
        ASSERT_GE(last, 1) << i;
    }
    EXPECT_EQ(Id(m_sound->GetBankSoundName(many, 350)), -1);
    // Ids were handed out without gaps: if the first of the 350 got id 10, the last got 359, and
    // 359 - 349 is 10 again. A full table refuses new names only.
    EXPECT_EQ(Id(m_sound->GetBankSoundName(many, 0)), last - 349) << "a known name still answers";
    // A damaged sound file is refused with its reason.
    std::string reported;
    // The sink is a lambda without captures, so it cannot reach the local string directly and goes
    // through this static pointer.
    static std::string* s_pReported = &reported;
    core::SetErrorSink([](const char* message) { *s_pReported += message; });
    // The table is full at this point. Without the reset, "broken" would be refused for lack of
    // room and never be opened.
    m_sound->ResetAll(false);
    EXPECT_EQ(Id("broken"), -1);
    // The sink is taken out before the checks, so nothing reported later writes into the local
    // string.
    core::SetErrorSink(nullptr);
    EXPECT_NE(reported.find("broken.fsb: the file is shorter than its header"), std::string::npos)
        << reported;
}

// Info files as the layer is asked to open them, and damaged ones read only within their bytes.
TEST_F(SoundSystemTest, InfoFilesSetTheModesAndDamagedOnesAreReadSafely)
{
    Start();
    struct SCase
    {
        const char* m_pName;
        uint32_t m_uMode;
        uint32_t m_uType, m_uSelection, m_uSubs;
        bool m_bMulti;
    };
    // The first number of a record asks for streaming and the second for looping: "record 1 1"
    // gives both flags, "record 0 1" only the loop. "3d 1" adds FMOD_3D and "type 1" adds
    // FMOD_SOFTWARE. info_short and info_magic end up like clang, which has no info file. The
    // sub-sound count is stored as the file states it, hence 40 and 256 for files holding 3.
    const SCase cases[] = {
        {"stream", FMOD_CREATESTREAM | FMOD_LOOP_NORMAL | FMOD_3D, 0, 0, 1, false},
        {"hum", FMOD_LOOP_NORMAL, 0, 0, 1, false},
        {"layered", FMOD_LOOP_NORMAL | FMOD_SOFTWARE, 1, 0, 1, false},
        {"sel0", 0, 0, 0, 3, true},
        {"sel1", 0, 0, 1, 3, true},
        {"sel2", 0, 0, 2, 3, true},
        {"clang", 0, 0, 0, 0, false},
        {"info_zero", FMOD_LOOP_NORMAL, 0, 1, 3, true}, // the walk stops at the record of size 0
        {"info_past", 0, 0, 0, 1, false},
        {"info_forty", FMOD_CREATESTREAM | FMOD_LOOP_NORMAL, 0, 1, 40, true},
        {"info_short", 0, 0, 0, 0, false},
        {"info_magic", 0, 0, 0, 0, false},
        {"sel256", 0, 0, 1, 256, true},
    };
    for (const SCase& c : cases)
    {
        // Each name is requested here for the first time, so the request opens its file and the
        // newest create record belongs to this row.
        const int32_t id = Id(c.m_pName);
        ASSERT_GE(id, 1) << c.m_pName;
        FMOD::Null::SCreate create = {};
        ASSERT_TRUE(
            FMOD::Null::GetCreate(std::min(FMOD::Null::CountCreates(), FMOD::Null::kCreates) - 1, create));
        EXPECT_EQ(create.m_uMode, c.m_uMode) << c.m_pName;
        const CSound* sound = m_sound->FindSound(id);
        EXPECT_EQ(sound->m_uType, c.m_uType) << c.m_pName;
        EXPECT_EQ(sound->m_uSelectionMode, c.m_uSelection) << c.m_pName;
        EXPECT_EQ(sound->m_uSubSounds, c.m_uSubs) << c.m_pName;
        EXPECT_EQ(sound->m_bMulti, c.m_bMulti) << c.m_pName;
    }
    EXPECT_TRUE(m_sound->IsStreamed(Id("stream")));
    EXPECT_FALSE(m_sound->IsStreamed(Id("hum")));

    // Every prefix of a good file, copied to its exact size, is read within its bytes.
    const std::string good = Info("count 3\n3d 1\nmode 2\nrecord 1 1\nrecord 0 0\nrecord 0 0\n");
    for (size_t size = 0; size <= good.size(); ++size)
    {
        // A copy of exactly this size puts the end of the data at the end of the allocation, where
        // a memory checker can notice a read beyond it. For size 0 the pointer may be null.
        std::vector<uint8_t> exact(good.begin(), good.begin() + long(size));
        CSound sound;
        const bool read = sound.ReadInfoBytes(exact.data(), exact.size());
        // 13 bytes are the least that is accepted; anything shorter has to leave the sound's
        // fields as they were.
        EXPECT_EQ(read, size >= 13) << size;
        if (!read)
        {
            EXPECT_FALSE(sound.m_b3D || sound.m_bMulti || sound.m_bStream) << "nothing changes";
        }
    }
    // One byte over the limit, with the opening bytes filled in, so that the size is the reason
    // for the refusal.
    std::vector<uint8_t> large(CSound::kMaxInfoSize + 1, 0);
    std::memcpy(large.data(), "0SIS", 4);
    CSound big;
    EXPECT_FALSE(big.ReadInfoBytes(large.data(), large.size())) << "an info file of more than a few KiB";
}

TEST_F(SoundSystemTest, InstancePlaysKeepHandlesWithinTheirLimits)
{
    Start();
    const int32_t hum = Id("hum");
    std::vector<int32_t> handles;
    // The 89 instances that fit get the handles 1 to 89 on this new system, and the 90th play is
    // refused. hum loops, so none of them ends in between.
    for (int32_t i = 0; i < 90; ++i)
        handles.push_back(Loop(hum));
    for (int32_t i = 0; i < 89; ++i)
        EXPECT_EQ(handles[size_t(i)], i + 1);
    EXPECT_EQ(handles[89], -1);
    EXPECT_EQ(m_sound->GetInstanceCount(), 89);
    m_sound->StopInstance(handles[0]);
    EXPECT_EQ(Loop(hum), 91) << "the refused play used up handle 90";
    m_sound->StopAll(false);
    EXPECT_EQ(m_sound->GetInstanceCount(), 0);

    // 25 limited instances at most; a stop makes room for one more.
    std::vector<int32_t> limited;
    for (int32_t i = 0; i < 25; ++i)
        limited.push_back(m_sound->PlayAtLimited(hum, {0, 0, 0}, 1.0f, 0.0f, 1300.0f, 150.0f, false));
    // CountLimited is static and shared by every system of the process, so the count has to return
    // to 0 before the test goes on.
    EXPECT_EQ(CSoundSystem::CountLimited(), 25);
    EXPECT_EQ(m_sound->PlayAtLimited(hum, {0, 0, 0}, 1.0f, 0.0f, 1300.0f, 150.0f, false), -1);
    m_sound->StopInstance(limited[3]);
    EXPECT_GE(m_sound->PlayAtLimited(hum, {0, 0, 0}, 1.0f, 0.0f, 1300.0f, 150.0f, false), 1);
    m_sound->StopAll(false);
    EXPECT_EQ(CSoundSystem::CountLimited(), 0);

    // Music started with the flag counts toward the 25.
    ASSERT_GE(m_sound->SetMusicState(hum, true), 1);
    EXPECT_EQ(CSoundSystem::CountLimited(), 1);
    // The flagged music already takes one of the 25 places, so 24 more plays fit and the next is
    // refused.
    for (int32_t i = 0; i < 24; ++i)
        EXPECT_GE(m_sound->PlayAtLimited(hum, {0, 0, 0}, 1.0f, 0.0f, 1300.0f, 150.0f, false), 1);
    EXPECT_EQ(m_sound->PlayAtLimited(hum, {0, 0, 0}, 1.0f, 0.0f, 1300.0f, 150.0f, false), -1);
    bool flag = false;
    // The result is the id of the sound, not the instance handle that SetMusicState returned; the
    // flag comes back through the argument.
    EXPECT_EQ(m_sound->GetMusicState(flag), hum);
    EXPECT_TRUE(flag);
    m_sound->StopAll(false);
    EXPECT_EQ(m_sound->GetMusicState(flag), -1);

    // Play needs an audible sfx group; PlayAt does not.
    m_sound->SetSfxVolume(0.0f);
    EXPECT_EQ(m_sound->Play(hum), -1);
    EXPECT_GE(Loop(hum), 1);
    m_sound->SetSfxVolume(1.0f);
    EXPECT_GE(m_sound->Play(hum), 1);
}

TEST_F(SoundSystemTest, SubSoundsAreChosenByTheSelectionMode)
{
    Start();
    // Plays one sound a number of times and returns the sub-sound chosen for each play, in order.
    // The record is cleared after the id is fetched, so it holds only these plays.
    const auto sequence = [&](const char* name, int32_t plays)
    {
        const int32_t id = Id(name);
        FMOD::Null::ClearPlays();
        for (int32_t i = 0; i < plays; ++i)
            m_sound->Play3D(id, {0, 0, 0}, 1.0f, 0.0f, 1300.0f, 150.0f);
        std::vector<int32_t> subs;
        for (const FMOD::Null::SPlay& play : Plays())
            subs.push_back(play.m_iSubSound);
        return subs;
    };
    // Mode 1 walks through the sub-sounds and starts over: after 0, 1 and 2 the fourth play is 0
    // again.
    EXPECT_EQ(sequence("sel1", 4), (std::vector<int32_t>{0, 1, 2, 0}));
    EXPECT_EQ(sequence("sel256", 4), (std::vector<int32_t>{0, 1, 2, 0})) << "a count of 256 is clamped";
    // Mode 2 never takes the same sub-sound twice in a row. A plain random choice among 3 would
    // pass all 59 pairs with a chance of (2/3)^59, about 4 in 100 billion, so 60 plays are a firm
    // check.
    const std::vector<int32_t> two = sequence("sel2", 60);
    ASSERT_EQ(two.size(), 60u);
    EXPECT_NE(two[0], 0) << "the first play of mode 2 is never sub-sound 0";
    for (size_t i = 1; i < two.size(); ++i)
        EXPECT_NE(two[i], two[i - 1]);
    // Mode 0 may repeat itself, so only the range is checked, and that more than one sub-sound
    // turns up.
    std::set<int32_t> seen;
    for (int32_t sub : sequence("sel0", 60))
    {
        EXPECT_TRUE(sub >= 0 && sub < 3) << sub;
        seen.insert(sub);
    }
    EXPECT_GT(seen.size(), 1u);
    EXPECT_EQ(sequence("clang", 1), (std::vector<int32_t>{0}));
}

TEST_F(SoundSystemTest, PlaysReachTheLayerWithTheirPlaceGroupAndDistances)
{
    // Music at 0.5 and effects at 1 make it visible below which of the two volumes went into a
    // product.
    Start(1.0f, 0.5f);
    const int32_t clang = Id("clang");
    m_sound->Play3D(clang, {1, 2, 3}, 0.5f, 7.0f, 1300.0f, 150.0f);
    m_sound->Play3D(clang, {1, 2, 3}, 0.5f, -40.0f, 1300.0f, 150.0f);
    // The last two arguments are the maximum and the minimum distance. A negative minimum, or a
    // maximum of 1 below a minimum of 150, is not handed on, and the play still goes ahead.
    m_sound->Play3D(clang, {1, 2, 3}, 0.5f, 0.0f, 1300.0f, -1.0f);
    m_sound->Play3D(clang, {1, 2, 3}, 0.5f, 0.0f, 1.0f, 150.0f);
    std::vector<FMOD::Null::SPlay> plays = Plays();
    ASSERT_EQ(plays.size(), 4u);
    for (size_t i = 0; i < 2; ++i)
    {
        EXPECT_FLOAT_EQ(plays[i].m_vPosition.z, 3.0f);
        EXPECT_FLOAT_EQ(plays[i].m_fVolume, 0.5f);
        EXPECT_FLOAT_EQ(plays[i].m_fMinDistance, 150.0f);
        EXPECT_FLOAT_EQ(plays[i].m_fMaxDistance, 1300.0f);
        EXPECT_FALSE(plays[i].m_bMusic);
    }
    for (size_t i = 2; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ(plays[i].m_fMinDistance, 1.0f) << "the layer's default distances stay";
        EXPECT_FLOAT_EQ(plays[i].m_fMaxDistance, 10000.0f);
    }
    FMOD::Null::ClearPlays();
    EXPECT_FALSE(m_sound->PlayMusic2D(clang));
    ASSERT_EQ(Plays().size(), 1u);
    EXPECT_TRUE(Plays()[0].m_bMusic);
    EXPECT_FLOAT_EQ(Plays()[0].m_fVolume, 1.0f) << "the music group carries the volume";

    // A layered instance mixes its two stereo pairs; b = -1 takes the last levels again.
    FMOD::Null::ClearPlays();
    const int32_t layered = Loop(Id("layered"));
    EXPECT_TRUE(m_sound->IsChannelMix(layered));
    // With b at -1 the 0.8 is not used. The levels from before any call are 1.0, and 1.0 times the
    // music volume 0.5 gives the 0.5 checked below.
    m_sound->AdjustInstance(layered, 0.8f, -1.0f);
    FMOD::Null::SPlay play = Plays().back();
    EXPECT_EQ(play.m_iMixes, 1);
    EXPECT_FLOAT_EQ(play.m_afMix[0], 0.5f) << "1.0 before any call, times the music volume";
    EXPECT_FLOAT_EQ(play.m_afMix[3], 0.5f);
    // Now both levels count: 0.2 * 0.5 = 0.1 for the first pair and 0.6 * 0.5 = 0.3 for the
    // second.
    m_sound->AdjustInstance(layered, 0.2f, 0.6f);
    play = Plays().back();
    EXPECT_FLOAT_EQ(play.m_afMix[0], 0.1f);
    EXPECT_FLOAT_EQ(play.m_afMix[2], 0.3f);
    const int32_t plain = Loop(Id("hum"));
    EXPECT_FALSE(m_sound->IsChannelMix(plain));
    // An instance without a channel mix takes the first level as its volume, also scaled by the
    // music volume: 0.4 * 0.5 = 0.2.
    m_sound->AdjustInstance(plain, 0.4f, 0.0f);
    EXPECT_FLOAT_EQ(Plays().back().m_fVolume, 0.2f);

    // A moved instance's sound follows it.
    EXPECT_TRUE(m_sound->SetInstancePosition(plain, {9, 8, 7}));
    EXPECT_FLOAT_EQ(Plays().back().m_vPosition.x, 9.0f);
    EXPECT_FALSE(m_sound->SetInstancePosition(-1, {9, 8, 7}));
}

TEST_F(SoundSystemTest, EndedInstancesGoAtTheSweepOfEverySecondUpdate)
{
    Start();
    // A short probe tells which call sweeps: the call count is the process's.
    const int32_t probe = Loop(Id("clang"));
    g_dNow += 1.0;
    m_sound->UpdateInstances(0, 0.016f);
    // If the first call did not sweep, this one does; if it did, this one is left out. Either way
    // the last call made was a sweep, and the steps below rely on that.
    if (m_sound->IsPlaying(probe)) m_sound->UpdateInstances(0, 0.016f);
    ASSERT_FALSE(m_sound->IsPlaying(probe));
    // The last call swept; the next one does not.
    const int32_t handle = Loop(Id("clang"));
    ASSERT_GE(handle, 1);
    g_dNow += 1.0;
    m_sound->UpdateInstances(0, 0.016f); // the sound ends; no sweep on this call
    EXPECT_TRUE(m_sound->IsPlaying(handle)) << "counts as playing until the next sweep";
    EXPECT_EQ(m_sound->GetInstanceCount(), 1);
    m_sound->UpdateInstances(0, 0.016f);
    EXPECT_FALSE(m_sound->IsPlaying(handle));

    // A channel the layer refuses leaves no instance, and stopping its handle touches no
    // other play.
    const int32_t other = Loop(Id("hum"));
    FMOD::Null::RefuseNextPlays(1);
    EXPECT_EQ(Loop(Id("hum")), -1);
    const int32_t stops = FMOD::Null::CountStops();
    m_sound->StopInstance(other + 1);
    EXPECT_EQ(FMOD::Null::CountStops(), stops);
    EXPECT_TRUE(m_sound->IsPlaying(other));

    // A fade of 0 seconds stops everything at once and gives the volumes back.
    m_sound->SetSfxVolume(0.6f);
    m_sound->SetMusicVolume(0.4f);
    m_sound->FadeOutAll(0.0f);
    EXPECT_EQ(m_sound->GetInstanceCount(), 0);
    EXPECT_EQ(FMOD::Null::CountPlayingChannels(), 0);
    EXPECT_FLOAT_EQ(m_sound->GetSfxVolume(), 0.6f);
    EXPECT_FLOAT_EQ(m_sound->GetMusicVolume(), 0.4f);
    // A timed fade lowers the groups on the way and ends the same.
    Loop(Id("hum"));
    // The test clock stands still here, so the fade cannot measure its 0.3 s by it.
    m_sound->FadeOutAll(0.3f);
    EXPECT_EQ(m_sound->GetInstanceCount(), 0);
    EXPECT_FLOAT_EQ(m_sound->GetSfxVolume(), 0.6f);
}

TEST_F(SoundSystemTest, UnderAFixedStepTheFadeOutDoesNotWaitOnTheRealClock)
{
    Start();
    struct SCase
    {
        const char* m_szWhat;
        float m_fFixedRate; // 0: no fixed step
        float m_fSeconds;   // the fade's
        double m_dAtLeast, m_dBelow;
    };
    // The pump's 0.16 s of real time go only where the channels' clock is the real one; a
    // timed fade takes its seconds either way.
    const SCase cases[] = {
        {"real clock, no fade", 0.0f, 0.0f, 0.16, 10.0},
        {"fixed step, no fade", 120.0f, 0.0f, 0.0, 0.08},
        {"fixed step, timed fade", 120.0f, 0.2f, 0.2, 10.0},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_szWhat);
        if (c.m_fFixedRate > 0.0f) GetClock().SetFixedRate(c.m_fFixedRate);
        const int32_t loop = Loop(Id("hum"));
        ASSERT_GE(loop, 1);
        // Without a playing channel the fade would have nothing to end, and the checks after it
        // would prove nothing.
        ASSERT_GT(FMOD::Null::CountPlayingChannels(), 0);
        const int32_t stops = FMOD::Null::CountStops();
        const float before = GetClock().GetSeconds(false);
        m_sound->FadeOutAll(c.m_fSeconds);
        const double took = double(GetClock().GetSeconds(false) - before);
        // The clock is shared by the process, so the fixed rate is taken off before the next row,
        // whose time would otherwise be measured under it.
        GetClock().ClearFixedRate();
        EXPECT_GE(took, c.m_dAtLeast);
        EXPECT_LT(took, c.m_dBelow);
        // The fade still ends what played.
        EXPECT_FALSE(m_sound->IsPlaying(loop));
        EXPECT_EQ(FMOD::Null::CountPlayingChannels(), 0);
        // hum loops and the test clock does not move, so the sound cannot have run out by itself:
        // the layer must have been told to stop it.
        EXPECT_GT(FMOD::Null::CountStops(), stops);
        EXPECT_FLOAT_EQ(m_sound->GetSfxVolume(), 1.0f);
    }
}

// Needs no sound system, because the probe and the path helpers are free functions; only the tree
// on disk has to exist.
TEST(SoundProbe, AMissingBaseSoundFileIsReported)
{
    std::string reported;
    static std::string* s_pReported = &reported;
    core::SetErrorSink([](const char* message) { *s_pReported += message; });
    ProbeBaseAudioFile();
    EXPECT_EQ(reported, "") << "the file is there";
    // The file is not written again, so a test that runs after this one cannot count on it.
    g_pTree->m_scratch.Remove("sounds/badaudio.wav");
    ProbeBaseAudioFile();
    core::SetErrorSink(nullptr);
    // Comparing the full text also shows that the message was reported exactly once, since the
    // sink appends.
    EXPECT_EQ(reported, "File \"sounds/badaudio.wav\" is missing from build, this is needed!");
    EXPECT_NE(FindInSearchPaths("sounds/eng/x/_/x_common.pak/hum.fsb"), nullptr);
    EXPECT_EQ(FindInSearchPaths("sounds/none.wav"), nullptr);
    // Either kind of slash ends the folder part, and only the last extension is cut: "c.d.pak"
    // leaves "c.d".
    EXPECT_STREQ(GetPathBaseName("a/b\\c.d.pak"), "c.d");
    EXPECT_STREQ(GetPathBaseName("plain"), "plain");
    EXPECT_STREQ(ToBackslashes("a/b/c"), "a\\b\\c");
    // The count says how many leading characters of the file name become folders: 2 for "ab.pak"
    // gives a/b/ in front of the name, which itself stays whole.
    EXPECT_STREQ(AddLetterFolders("sounds/eng/ab.pak", 2), "sounds/eng/a/b/ab.pak");
}
