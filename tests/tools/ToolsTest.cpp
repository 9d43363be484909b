// The data tools on small descriptions: igbc writes an actor file's body (boxes on bone-select
// nodes at their bones' places) and the bone swings of its motions, and refuses bad body
// lines with the line's number; texgen draws its lines into a PNG of the given size and
// refuses bad ones; sndpack makes a tune of its notes; fontgen's lower case letters keep
// every stroke of their capitals.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "gap/AnimationDatabase.h"
#include "gap/SceneData.h"
#include "gap/SceneFile.h"
#include "gap/SceneInfo.h"
#include "gap/Sg.h"
#include "gap/Texture.h"
#include "sndpack/SoundPack.h"

namespace
{
class ToolsTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/qzt_tools_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
        Gap::Sg::igRegisterSceneGraphFields();
    }
    void TearDown() override { std::system(("rm -rf '" + m_dir + "'").c_str()); }

    // Runs the tool on the text written as its description; the exit code, stderr in err.
    int Run(const char* tool, const std::string& text, const std::string& out, std::string& err)
    {
        const std::string in = m_dir + "/in.txt", log = m_dir + "/err.txt";
        std::ofstream(in) << text;
        const int status = std::system(("'" + std::string(tool) + "' '" + in + "' '" + m_dir + "/" + out +
                                        "' >/dev/null 2>'" + log + "'")
                                           .c_str());
        std::ifstream stream(log);
        err.assign(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string m_dir;
};

const char* const kActor = "skin skin_t\n"
                           "bone 0 0 0 Motion\n"
                           "bone 0 0 25 Bip01\n"
                           "bone 0 6 25 Bip01 L Thigh\n"
                           "part leg_l 204080 -3 3 0 3 9 25 Bip01 L Thigh\n"
                           "motion walk 1.0 loop speed 100 root 100 0 0\n"
                           "swing walk y 30 Bip01 L Thigh\n"
                           "swing walk y -30 Bip01 R Thigh\n";

template <class T> T* Find(const Gap::Core::igSceneFile& scene, int from = 0)
{
    for (int i = from; i < scene.getObjectCount(); ++i)
        if (scene.getMeta(i) == &T::s_meta) return static_cast<T*>(scene.getObject(i));
    return nullptr;
}
} // namespace

TEST_F(ToolsTest, IgbcWritesABodyOnItsBonesAndTheMotionsSwings)
{
    std::string err;
    ASSERT_EQ(Run(IGBC, kActor, "t.igb", err), 0) << err;
    Gap::Core::igSceneFile scene;
    ASSERT_TRUE(scene.readFromFile((m_dir + "/t.igb").c_str())) << scene.getError();
    // The box hangs below its bone's select node (the bone's index in the skeleton), which
    // hangs below a transform to the bone's place; its corners are about that place.
    auto* select = Find<Gap::Sg::igModelViewMatrixBoneSelect>(scene);
    ASSERT_NE(select, nullptr);
    EXPECT_EQ(select->getBoneIndex(), 2);
    EXPECT_STREQ(select->getName(), "Bip01 L Thigh");
    const auto* place = static_cast<const Gap::Sg::igTransform*>(select->getParent());
    ASSERT_NE(place, nullptr);
    EXPECT_EQ(place->getMatrix().m[3][1], 6.0f);
    EXPECT_EQ(place->getMatrix().m[3][2], 25.0f);
    ASSERT_EQ(select->getChildCount(), 1);
    const auto* box = static_cast<const Gap::Sg::igGeometry*>(select->getChild(0));
    EXPECT_STREQ(box->getName(), "leg_l");
    const auto* faces = Find<Gap::Sg::igGeometryAttr>(scene);
    ASSERT_NE(faces, nullptr);
    ASSERT_EQ(faces->getVertexCount(), 24) << "six faces of four corners";
    EXPECT_EQ(faces->getIndexCount(), 36);
    float low = 1e9f, high = -1e9f;
    for (int i = 0; i < faces->getVertexCount(); ++i)
    {
        low = std::min(low, faces->getVertex(i).position[2]);
        high = std::max(high, faces->getVertex(i).position[2]);
        EXPECT_EQ(faces->getVertex(i).color, 0xFF204080u);
    }
    EXPECT_EQ(low, -25.0f);
    EXPECT_EQ(high, 0.0f);
    // The walk's track of the thigh is keyed (out, back, the other way, back); the swing
    // of a bone the file does not place gets a track of its own.
    int keyed = 0;
    for (int i = 0; i < scene.getObjectCount(); ++i)
    {
        if (scene.getMeta(i) != &Gap::Sg::igAnimationTrack::s_meta) continue;
        const auto* track = static_cast<const Gap::Sg::igAnimationTrack*>(scene.getObject(i));
        if (!track->_source) continue;
        if (std::string(track->getName()) == "Motion") continue;
        ++keyed;
        ASSERT_EQ(track->_source->getKeyCount(), 5) << track->getName();
        EXPECT_NEAR(std::fabs(track->_source->getKey(1)->_angles.y), 30.0f * 3.14159265f / 180.0f, 1e-4f);
        EXPECT_EQ(track->_source->getKey(2)->_angles.y, 0.0f);
    }
    EXPECT_EQ(keyed, 2);
}

TEST_F(ToolsTest, IgbcRefusesBadBodyLinesWithTheirLineNumber)
{
    const std::string head = "skin skin_t\nbone 0 0 25 Bip01\nmotion idle 1.0 loop\n";
    const struct
    {
        const char* line;
        const char* message;
    } cases[] = {
        {"part leg 2040 0 0 0 1 1 1 Bip01", "six hex digits"},
        {"part leg 204080 0 0 0 1 1 1 Bip01 Pelvis", "no bone 'Bip01 Pelvis'"},
        {"part leg 204080 1 0 0 0 1 1 Bip01", "lower corner"},
        {"part Leg 204080 0 0 0 1 1 1 Bip01", "lower-case"},
        {"part leg 204080 0 0 0 1 1 x Bip01", "not a number"},
        {"swing walk y 30 Bip01", "no motion 'walk'"},
        {"swing idle w 30 Bip01", "axis is x, y or z"},
        {"swing idle y 200 Bip01", "at most 180"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.line);
        std::string err;
        EXPECT_EQ(Run(IGBC, head + c.line + "\n", "t.igb", err), 1);
        EXPECT_NE(err.find(":4: "), std::string::npos) << err;
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
    }
    std::string err;
    EXPECT_EQ(Run(IGBC, head + "part leg 204080 0 0 0 1 1 1 Bip01\npart leg 204080 0 0 0 1 1 1 Bip01\n",
                  "t.igb", err),
              1);
    EXPECT_NE(err.find("given twice"), std::string::npos) << err;
}

TEST_F(ToolsTest, TexgenDrawsItsLinesIntoAPngOfItsSize)
{
    std::string err;
    ASSERT_EQ(Run(TEXGEN,
                  "size 32 16\nfill 808080\nnoise 0.2 8 1\ntiles 2 1 2 102030\nrect 20 10 22 12 ff0000\n",
                  "t.png", err),
              0)
        << err;
    std::ifstream file(m_dir + "/t.png", std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                     std::istreambuf_iterator<char>());
    Gap::Gfx::igImage image;
    char error[128] = {};
    ASSERT_TRUE(image.loadPng(bytes.data(), bytes.size(), error, sizeof(error))) << error;
    ASSERT_EQ(image.getWidth(), 32u);
    ASSERT_EQ(image.getHeight(), 16u);
    const auto pixel = [&](int x, int y) { return image.getPixels() + (y * 32 + x) * 4; };
    // The tile edges at each tile's top left, the rectangle over them, noise elsewhere.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{17, 5}, std::pair{5, 1}})
    {
        SCOPED_TRACE(x * 100 + y);
        EXPECT_EQ(pixel(x, y)[0], 0x10);
        EXPECT_EQ(pixel(x, y)[2], 0x30);
    }
    EXPECT_EQ(pixel(21, 11)[0], 0xff);
    EXPECT_EQ(pixel(21, 11)[1], 0x00);
    const uint8_t* plain = pixel(8, 8);
    EXPECT_NEAR(plain[0], 0x80, 0x80 * 0.21);
    EXPECT_EQ(plain[0], plain[1]) << "noise keeps a grey grey";

    const char* const bad[] = {"fill 808080\n", "size 30 16\n", "size 16 16\nnoise 2 8 1\n",
                               "size 16 16\ntiles 0 1 1 000000\n", "size 16 16\nsparkle 1\n"};
    for (const char* text : bad)
    {
        SCOPED_TRACE(text);
        EXPECT_EQ(Run(TEXGEN, text, "bad.png", err), 1);
        EXPECT_NE(err.find("texgen: "), std::string::npos) << err;
    }
}

// sndpack's tune: one sub-sound of its notes in order, a rest silent, each note fading in
// and out; a bad note or a tune without notes is refused with its line.
TEST(SndpackTune, ATuneIsOneSubSoundOfItsNotesAndBadNotesAreRefused)
{
    std::vector<sndpack::SSub> subs;
    std::string error;
    ASSERT_TRUE(sndpack::ParseSoundDescription("rate 8000\nchannels 2\nsub tune 0.25 0.5 440 0 220\n", "",
                                               subs, error))
        << error;
    ASSERT_EQ(subs.size(), 1u);
    const sndpack::SSub& tune = subs[0];
    ASSERT_EQ(tune.m_samples.size(), size_t(3 * 2000 * 2));
    const auto peak = [&](size_t from, size_t to)
    {
        int m = 0;
        for (size_t f = from; f < to; ++f)
            m = std::max(m, std::abs(int(tune.m_samples[2 * f])));
        return m;
    };
    EXPECT_GT(peak(0, 2000), 15000) << "the first note sounds";
    EXPECT_EQ(peak(2000, 4000), 0) << "the rest is silent";
    EXPECT_GT(peak(4000, 6000), 15000) << "the third note sounds";
    EXPECT_LT(std::abs(int(tune.m_samples[0])), 100) << "each note fades in";
    EXPECT_LT(std::abs(int(tune.m_samples[2 * 1999])), 1000) << "and out";

    for (const char* bad : {"sub tune 0.25 0.5\n", "sub tune 0.25 0.5 440 -3\n", "sub tune 0.25 0.5 440 la\n",
                            "sub tune 0 0.5 440\n", "\nsub tune 0.25\n"})
    {
        subs.clear();
        EXPECT_FALSE(sndpack::ParseSoundDescription(bad, "", subs, error)) << bad;
        EXPECT_EQ(error.rfind("line ", 0), 0u) << error;
    }
}

// Each lower case letter is its capital one design row shorter: its top and bottom rows are
// the capital's (a lower case letter that lost its top stroke reads as another letter).
TEST_F(ToolsTest, FontgenLowerCaseLettersKeepTheirCapitalsStrokes)
{
    const std::string png = m_dir + "/f.png", xml = m_dir + "/f.xml";
    ASSERT_EQ(std::system(("'" FONTGEN "' 16 14 '" + png + "' '" + xml + "' 2>/dev/null").c_str()), 0);
    std::ifstream file(png, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                     std::istreambuf_iterator<char>());
    Gap::Gfx::igImage image;
    char error[128] = {};
    ASSERT_TRUE(image.loadPng(bytes.data(), bytes.size(), error, sizeof(error))) << error;
    // The design rows of a glyph (a design pixel is two texels of a 16-texel cell, its
    // design starting a pixel in from the cell's left and top), the empty ones left out.
    const auto inkRows = [&](int code)
    {
        std::vector<int> rows;
        const int cx = (code % 16) * 16, cy = (code / 16) * 16;
        for (int r = 0; r < 7; ++r)
        {
            int bits = 0;
            for (int c = 0; c < 5; ++c)
                if (image.getPixels()[((cy + 2 + r * 2) * image.getWidth() + cx + 1 + c * 2) * 4 + 3] > 128)
                    bits |= 0x10 >> c;
            if (bits) rows.push_back(bits);
        }
        return rows;
    };
    for (int letter = 'A'; letter <= 'Z'; ++letter)
    {
        SCOPED_TRACE(std::string(1, char(letter)));
        const std::vector<int> capital = inkRows(letter), lower = inkRows(letter + 32);
        ASSERT_FALSE(capital.empty());
        ASSERT_FALSE(lower.empty());
        EXPECT_EQ(lower.front(), capital.front()) << "the top stroke stays";
        EXPECT_EQ(lower.back(), capital.back()) << "the bottom stroke stays";
        EXPECT_EQ(lower.size() + 1, capital.size());
    }
}
