// igbc's scene graph lines and the writing of scene graphs, scene information and packages.
#include "SceneDesc.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "gap/Sg.h"
#include "gap/Texture.h"
#include "gap/Window.h"

namespace igbc
{
namespace
{
// This limit covers node, scene, image, texture, light and pump names through Name, and the keys
// of user-info entries through ParseUserInfo.
constexpr size_t kMaxName = 63;
constexpr float kDegrees = 3.14159265f / 180.0f;
// The field of view a camera path key gives when it names none.
constexpr float kDefaultFov = 45.0f;

// Parses the whole word or fails: strtof leaves end at the first character it could not use, so
// "12x" stops at x and is refused. An empty word converts nothing yet leaves end on the
// terminator, which is why it has its own test. out is written even when the result is false, so
// callers must not use it then.
bool Number(const std::string& word, float& out, std::string& error)
{
    char* end = nullptr;
    out = std::strtof(word.c_str(), &end);
    if (word.empty() || !end || *end)
    {
        error = "not a number: '" + word + "'";
        return false;
    }
    return true;
}

// Accepts 1 to 63 characters and does not look at which characters they are. It sets error only on
// failure, and ParseSceneLine relies on that when it decides whether to add its own usage text.
bool Name(const std::string& name, std::string& error)
{
    if (name.empty() || name.size() > kMaxName)
    {
        error = "name longer than 63 characters: '" + name + "'";
        return false;
    }
    return true;
}

// The triangles one geometry node draws: one drawable a triangle in the node's attribute
// room beside its geometry (and its texture), all from one vertex array.
size_t NodeTriangles(bool textured)
{
    // One attribute place goes to the geometry and, on a textured node, one more to the texture;
    // what is left bounds the triangle count. The vertex array sets the second bound, at three
    // vertices a triangle, since WriteGeometry shares no corners between triangles.
    const size_t room = size_t(Gap::Sg::igAttrSet::kMaxAttrs) - (textured ? 2 : 1);
    return std::min(room, size_t(Gap::Display::igVertexArray::kMaxVertices / 3));
}

// Searches one scene only, so two scenes of a package may use the same node name. The pointer
// leads into m_nodes and is good only until the next node is pushed there. A null result means no
// such node.
SNode* FindNode(SScene& scene, const std::string& name)
{
    for (SNode& node : scene.m_nodes)
        if (node.m_name == name) return &node;
    return nullptr;
}

// "x y z [yaw]" from words[at] on into the matrix.
bool Placement(const std::vector<std::string>& words, size_t at, Gap::Math::igMatrix44f& out,
               std::string& error)
{
    // A yaw left out stays at the 0 set here. With at = 3, "node A root 1 2 3 90" has seven words,
    // at + 4, so v becomes 1, 2, 3, 90 and the yaw is turned into about 1.5708 radians below.
    float v[4] = {0, 0, 0, 0};
    if (words.size() < at + 3 || words.size() > at + 4)
    {
        error = "'" + words[0] + "' takes three numbers and maybe a yaw";
        return false;
    }
    for (size_t i = at; i < words.size(); ++i)
        if (!Number(words[i], v[i - at], error)) return false;
    out.makeEulerRotation(0.0f, 0.0f, v[3] * kDegrees);
    out.setTranslation({v[0], v[1], v[2]});
    return true;
}

// The last step of each line that makes a node. It adds to the latest scene, so m_scenes must hold
// at least one. The parent has to be there already, which leaves m_nodes with parents before
// children; WriteContent depends on that order to resolve parents in a single pass. Nothing is
// added on failure.
bool AddNode(SSceneDesc& desc, SNode node, std::string& error)
{
    SScene& scene = desc.m_scenes.back();
    if (!Name(node.m_name, error)) return false;
    if (FindNode(scene, node.m_name))
    {
        error = "node '" + node.m_name + "' named twice";
        return false;
    }
    if (!node.m_parent.empty() && node.m_parent != "root")
    {
        const SNode* parent = FindNode(scene, node.m_parent);
        // These four kinds are leaves. Transforms, animated transforms, user-info groups, light
        // sets and light states may all have children.
        if (!parent || parent->m_eKind == SNode::kGeometry || parent->m_eKind == SNode::kCamera ||
            parent->m_eKind == SNode::kMorph)
        {
            error = "no group node '" + node.m_parent + "' before this line";
            return false;
        }
    }
    // An empty parent and the word "root" mean the same thing, and only the empty form is stored,
    // so WriteContent has one case to test for the scene's root group.
    if (node.m_parent == "root") node.m_parent.clear();
    scene.m_nodes.push_back(node);
    return true;
}

// Takes the elements row by row and writes each float's bits lowest byte first, whatever the byte
// order of the machine. The array reference in the signature makes the compiler insist on room for
// exactly sixteen floats.
void PutMatrix(const Gap::Math::igMatrix44f& m, uint8_t (&out)[64])
{
    for (int i = 0; i < 16; ++i)
    {
        uint32_t word = 0;
        std::memcpy(&word, &m.m[i / 4][i % 4], sizeof(word));
        for (int b = 0; b < 4; ++b)
            out[4 * i + b] = static_cast<uint8_t>(word >> (8 * b));
    }
}

// Appends to out rather than replacing it, so callers that reuse a buffer clear it between fields.
// The bits go out lowest byte first: 1.0f, which is 0x3F800000, becomes 00 00 80 3F. The memcpy
// reads those bits without breaking the aliasing rules.
void PutFloats(std::vector<uint8_t>& out, const float* values, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        uint32_t word = 0;
        std::memcpy(&word, &values[i], sizeof(word));
        for (int b = 0; b < 4; ++b)
            out.push_back(static_cast<uint8_t>(word >> (8 * b)));
    }
}

// Gives the writer's index for a name, with the first match winning. A name that is not found
// gives 0, the value the callers also pass to addRef where there is nothing to refer to.
uint32_t Find(const std::vector<std::pair<std::string, uint32_t>>& table, const std::string& name)
{
    for (const auto& entry : table)
        if (entry.first == name) return entry.second;
    return 0;
}

// box holds six floats, the lower corner and then the upper one, and each corner is written as 12
// bytes. Callers write the box before they begin the object that refers to it, because the index
// to refer to comes from endObject.
uint32_t WriteBox(Gap::Core::igSceneWriter& writer, const float* box)
{
    std::vector<uint8_t> bytes;
    writer.beginObject("igAABox");
    PutFloats(bytes, box, 3);
    writer.addBytes("_min", bytes.data(), 12);
    bytes.clear();
    PutFloats(bytes, box + 3, 3);
    writer.addBytes("_max", bytes.data(), 12);
    return writer.endObject();
}

// The world units one repeat of a texture covers on zone geometry.
constexpr float kTextureRepeat = 128.0f;

// A geometry attribute of the positions as a triangle list with normals up (or none); a
// textured node's corners carry texture coordinates projected along the axis its triangle
// faces most (one repeat every kTextureRepeat units), so walls and floors tile alike.
uint32_t WriteGeometry(Gap::Core::igSceneWriter& writer, const SNode& node)
{
    const size_t count = node.m_positions.size() / 3;
    const bool textured = !node.m_texture.empty();
    std::vector<uint8_t> vertices;
    for (size_t i = 0; i < count; ++i)
    {
        float uv[2] = {0.0f, 0.0f};
        if (textured)
        {
            // i / 3 is the triangle this corner belongs to, and a triangle takes nine floats:
            // corner 4 is in triangle 1, whose floats start at 9. All three corners thus work from
            // the same two edges and get the same projection axis.
            const float* t = &node.m_positions[9 * (i / 3)];
            const float e[2][3] = {{t[3] - t[0], t[4] - t[1], t[5] - t[2]},
                                   {t[6] - t[0], t[7] - t[1], t[8] - t[2]}};
            // The absolute parts of the cross product of the two edges. Only their sizes matter
            // here, so the winding does not change the result and no normalising is needed.
            const float n[3] = {std::fabs(e[0][1] * e[1][2] - e[0][2] * e[1][1]),
                                std::fabs(e[0][2] * e[1][0] - e[0][0] * e[1][2]),
                                std::fabs(e[0][0] * e[1][1] - e[0][1] * e[1][0])};
            // Ties go to z first and then to y, so a triangle sloping equally between two axes
            // gets the same choice each time. A triangle without area has all three parts zero and
            // falls to z as well.
            const int axis = n[2] >= n[0] && n[2] >= n[1] ? 2 : n[1] >= n[0] ? 1 : 0;
            const float* p = &node.m_positions[3 * i];
            // The two axes other than the projection axis become u and v: y and z for x, x and z
            // for y, x and y for z. On a floor, the corner (256, 64, 0) gives u = 2 and v = 0.5.
            uv[0] = p[axis == 0 ? 1 : 0] / kTextureRepeat;
            uv[1] = p[axis == 2 ? 1 : 2] / kTextureRepeat;
        }
        // The layout is the same for each node whatever its format: position, normal, texture
        // coordinates and four zeros, twelve floats in all. With the four 0xFF bytes added after
        // them, a vertex takes 52 bytes. Without normals or texture the places are still there,
        // filled with zeros.
        const float v[12] = {node.m_positions[3 * i],
                             node.m_positions[3 * i + 1],
                             node.m_positions[3 * i + 2],
                             0.0f,
                             0.0f,
                             node.m_bNormals ? 1.0f : 0.0f,
                             uv[0],
                             uv[1],
                             0.0f,
                             0.0f,
                             0.0f,
                             0.0f};
        PutFloats(vertices, v, 12);
        for (int b = 0; b < 4; ++b)
            vertices.push_back(0xFF);
    }
    writer.beginObject("igGeometryAttr");
    // Normals add bit 1 to the base value 1, and a texture adds bit 16. A textured node with
    // normals therefore stores 0x10003, and a plain one without normals stores 1.
    writer.addInt("_format", (node.m_bNormals ? 3 : 1) | (textured ? 1 << 16 : 0));
    writer.addBytes("_vertices", vertices.data(), static_cast<uint32_t>(vertices.size()));
    writer.addInt("_primType", 3);
    writer.addInt("_numPrims", static_cast<int32_t>(count / 3));
    std::vector<uint8_t> indices;
    // The indices simply count up, two bytes each with the low byte first, so vertex 300 is stored
    // as 2C 01. For a node that is not indexed the loop does not run and the field is written with
    // length 0.
    for (size_t i = 0; node.m_bIndexed && i < count; ++i)
    {
        indices.push_back(static_cast<uint8_t>(i));
        indices.push_back(static_cast<uint8_t>(i >> 8));
    }
    writer.addBytes("_indices", indices.data(), static_cast<uint32_t>(indices.size()));
    return writer.endObject();
}
// "animated NAME PARENT [once|repeat|swing]": the play mode stored with the sequence.
bool ParseAnimated(const std::vector<std::string>& words, SSceneDesc& desc, std::string& error)
{
    // A word's place in this table is the number stored as the play mode: repeat 0, once 1, swing
    // 2. Reordering the table changes what is written.
    static const char* const kModes[] = {"repeat", "once", "swing"};
    int32_t mode = -1;
    for (int32_t i = 0; words.size() == 4 && i < 3; ++i)
        if (words[3] == kModes[i]) mode = i;
    // With three words the mode stays -1, meaning none was named, and WriteContent picks a
    // different sequence class for that. With four words a mode still at -1 is an unknown word.
    // Other word counts skip the loop and fail here too.
    if (words.size() != 3 && mode < 0)
    {
        error = "'animated' takes a name, a parent and maybe once, repeat or swing";
        return false;
    }
    SNode node;
    node.m_eKind = SNode::kAnimated;
    node.m_name = words[1];
    node.m_parent = words[2];
    node.m_iPlayMode = mode;
    return AddNode(desc, node, error);
}

// "morph NAME PARENT SECONDS...": a morph instance with the key times of its sequence (1 to
// 64 of them, from 0, none before the one before it).
bool ParseMorph(const std::vector<std::string>& words, SSceneDesc& desc, std::string& error)
{
    if (words.size() < 4 || words.size() > 3 + 64)
    {
        error = "'morph' takes a name, a parent and 1 to 64 key times";
        return false;
    }
    SNode node;
    node.m_eKind = SNode::kMorph;
    node.m_name = words[1];
    node.m_parent = words[2];
    for (size_t i = 3; i < words.size(); ++i)
    {
        char* end = nullptr;
        const float time = std::strtof(words[i].c_str(), &end);
        // The range test is written as a negated "inside" test so that a NaN, which strtof can
        // return, is refused as well. Equal neighbouring times pass; only a step backwards fails.
        if (!end || *end || !(time >= 0.0f && time <= 1.0e6f) || (!node.m_keys.empty() && time < node.m_keys.back()))
        {
            error = "morph key time '" + words[i] + "' is not a time from 0 after the one before";
            return false;
        }
        node.m_keys.push_back(time);
    }
    return AddNode(desc, node, error);
}

// "userinfo NAME PARENT [box X0 Y0 Z0 X1 Y1 Z1] KEY=TEXT|KEY#NUMBER...": a group with
// named entries (at most 16, keys of 1 to 63 characters, texts of at most 127).
bool ParseUserInfo(const std::vector<std::string>& words, SSceneDesc& desc, std::string& error)
{
    if (words.size() < 3)
    {
        error = "'userinfo' takes a name, a parent, maybe a box and entries KEY=TEXT or KEY#NUMBER";
        return false;
    }
    SNode node;
    node.m_eKind = SNode::kUserInfo;
    node.m_name = words[1];
    node.m_parent = words[2];
    size_t at = 3;
    // The bare word "box" cannot be mistaken for an entry, because an entry needs a '=' or '#'. It
    // is looked for only right after the parent, and the entries then start seven words later.
    if (at < words.size() && words[at] == "box")
    {
        if (words.size() < at + 7)
        {
            error = "'box' takes six numbers";
            return false;
        }
        for (int i = 0; i < 6; ++i)
            if (!Number(words[at + 1 + i], node.m_afBox[i], error)) return false;
        node.m_bBox = true;
        at += 7;
    }
    for (; at < words.size(); ++at)
    {
        const std::string& word = words[at];
        // The first of the two marks splits the word, and later ones belong to the text: "a=b#c"
        // is key "a" with text "b#c". Since mark is also the key's length, the test below checks
        // the key's 1 to 63 characters. "KEY=" is allowed and gives an empty text.
        const size_t mark = word.find_first_of("=#");
        SNode::SEntry entry;
        if (mark == std::string::npos || mark == 0 || mark > kMaxName)
        {
            error = "an entry is KEY=TEXT or KEY#NUMBER with a key of 1 to 63 characters: '" + word + "'";
            return false;
        }
        entry.m_key = word.substr(0, mark);
        entry.m_text = word.substr(mark + 1);
        if (word[mark] == '#')
        {
            float number = 0.0f;
            if (!Number(entry.m_text, number, error)) return false;
            entry.m_bNumber = true;
            // The number is read as a float and its fraction dropped, so "n#2.9" stores 2. The
            // text is cleared because WriteUserInfo goes by m_bNumber and writes just one of the
            // two.
            entry.m_iNumber = static_cast<int32_t>(number);
            entry.m_text.clear();
        }
        else if (entry.m_text.size() > 127)
        {
            error = "an entry's text holds at most 127 characters";
            return false;
        }
        if (node.m_entries.size() >= 16)
        {
            error = "at most 16 entries a user-info node";
            return false;
        }
        node.m_entries.push_back(entry);
    }
    return AddNode(desc, node, error);
}

// A user-info node: its keys and values, then the node naming them.
uint32_t WriteUserInfo(Gap::Core::igSceneWriter& writer, const SNode& node, uint32_t parent)
{
    // Two lists in step: the value at a place belongs to the key at the same place, since each
    // pass adds one of each. The branches below only begin the value object, and the endObject
    // after them closes whichever was begun.
    std::vector<uint32_t> keys, values;
    for (const SNode::SEntry& entry : node.m_entries)
    {
        writer.beginObject("igStringKey");
        writer.addBytes("_text", entry.m_key.data(), static_cast<uint32_t>(entry.m_key.size()));
        keys.push_back(writer.endObject());
        if (entry.m_bNumber)
        {
            writer.beginObject("igIntValue");
            writer.addInt("_value", entry.m_iNumber);
        }
        else
        {
            writer.beginObject("igStringValue");
            writer.addBytes("_text", entry.m_text.data(), static_cast<uint32_t>(entry.m_text.size()));
        }
        values.push_back(writer.endObject());
    }
    // The box has to be finished before igUserInfo begins, as its index is needed for _bound. A
    // node without a box stores 0 there.
    const uint32_t box = node.m_bBox ? WriteBox(writer, node.m_afBox) : 0;
    writer.beginObject("igUserInfo");
    writer.addBytes("_name", node.m_name.data(), static_cast<uint32_t>(node.m_name.size()));
    writer.addRef("_parent", parent);
    writer.addRef("_bound", box);
    writer.addRefArray("_keys", keys.data(), static_cast<uint32_t>(keys.size()));
    writer.addRefArray("_values", values.data(), static_cast<uint32_t>(values.size()));
    return writer.endObject();
}
} // namespace

// Lights and pumps do not count as content here. A package does count even when its scenes hold no
// nodes, because its named scenes are still to be written.
bool SSceneDesc::Empty() const
{
    for (const SScene& scene : m_scenes)
        if (!scene.m_nodes.empty()) return false;
    return m_images.empty() && m_textures.empty() && m_libObjects.empty() && !m_bPackage;
}

namespace
{
// "boxgeometry NAME PARENT TEXTURE|- MINX MINY MINZ MAXX MAXY MAXZ FACES": the faces of an
// axis-aligned box that FACES names (t top, b bottom, n +y, s -y, e +x, w -x), each as two
// triangles wound counter-clockwise as seen from outside, as one geometry node.
bool BoxGeometry(const std::vector<std::string>& words, SSceneDesc& desc, std::string& error)
{
    if (words.size() != 11)
    {
        error = "'boxgeometry' takes a name, a parent, a texture or '-', two corners and faces";
        return false;
    }
    float box[6] = {};
    for (int i = 0; i < 6; ++i)
        if (!Number(words[4 + i], box[i], error)) return false;
    const std::string& faces = words[10];
    // Each lower coordinate must be strictly below its upper one, which refuses flat boxes and,
    // through the negation, NaN corners.
    if (!(box[0] < box[3] && box[1] < box[4] && box[2] < box[5]) || faces.empty() || faces.size() > 6 ||
        faces.find_first_not_of("tbnsew") != std::string::npos)
    {
        error = "a box runs from its lower corner to its upper one, with faces of the letters t b n s e w";
        return false;
    }
    // The box is rewritten as the words of a "geometry" line, and the name, parent, texture and
    // triangle checks are left to that branch. Each face adds 18 numbers, two triangles of three
    // corners.
    std::vector<std::string> line = {"geometry", words[1], words[2], words[3]};
    for (const char face : faces)
    {
        // The face's fixed axis and side, and its two other axes in the order that winds it
        // counter-clockwise as seen from outside the box.
        const int axis = face == 'e' || face == 'w' ? 0 : face == 'n' || face == 's' ? 1 : 2;
        const bool upper = face == 'e' || face == 'n' || face == 't';
        // Taking the next two axes in cyclic order makes u cross v point along the positive axis,
        // which is outward for an upper face. A lower face looks the other way, so swapping u and
        // v reverses its winding. For 't' u is x and v is y; for 'b' u is y and v is x.
        int u = (axis + 1) % 3, v = (axis + 2) % 3;
        if (!upper) std::swap(u, v);
        const auto corner = [&](int du, int dv)
        {
            float p[3];
            p[axis] = box[upper ? 3 + axis : axis];
            p[u] = box[du ? 3 + u : u];
            p[v] = box[dv ? 3 + v : v];
            for (const float value : p)
            {
                char number[32];
                // Nine significant digits are enough for a float to come back unchanged when
                // Number reads the text again, so corners shared by several faces stay exactly
                // equal.
                std::snprintf(number, sizeof(number), "%.9g", value);
                line.push_back(number);
            }
        };
        // Both triangles run along the same diagonal from (0, 0) to (1, 1) and wind the same way,
        // so together they cover the face with no gap.
        corner(0, 0), corner(1, 0), corner(1, 1);
        corner(0, 0), corner(1, 1), corner(0, 1);
    }
    // The outer call has already set the caller's handled to true, so the flag of this inner call
    // can be dropped.
    bool handled = false;
    return ParseSceneLine(line, desc, handled, error);
}
} // namespace

// words must hold at least one word, and error must come in empty, since several branches add
// their usage text only when it still is. A known kind sets handled to true even if the line then
// fails; an unknown one returns true with handled false, leaving the line to the caller. Each
// branch makes its checks before it changes desc, so a refused line leaves desc as it was.
bool ParseSceneLine(const std::vector<std::string>& words, SSceneDesc& desc, bool& handled,
                    std::string& error)
{
    handled = true;
    const std::string& kind = words[0];
    if (kind == "scene")
    {
        if (words.size() != 2 || !Name(words[1], error))
        {
            if (error.empty()) error = "'scene' takes a name";
            return false;
        }
        // The first "scene" line names the scene that desc already holds instead of adding one.
        // Nodes given before it would end up in that named scene without being asked for, so they
        // are refused.
        if (!desc.m_bPackage && !desc.m_scenes.back().m_nodes.empty())
        {
            error = "nodes before the first 'scene' line";
            return false;
        }
        for (const SScene& scene : desc.m_scenes)
            if (scene.m_name == words[1])
            {
                error = "scene '" + words[1] + "' named twice";
                return false;
            }
        // Order matters here: m_bPackage is still false on the first "scene" line, so no scene is
        // added then. From the second one on a new scene is appended, and the name goes to the
        // last scene in both cases.
        if (desc.m_bPackage) desc.m_scenes.emplace_back();
        desc.m_bPackage = true;
        desc.m_scenes.back().m_name = words[1];
        return true;
    }
    if (kind == "libobject")
    {
        // WriteLibObjects passes these names on as class names and picks the stored fields by
        // comparing them. A class added here with fields to store needs its branch there too; the
        // two attribute pools get no fields.
        static const char* const kClasses[] = {
            "igFakePointLightPool", "igColorAttrPool",       "igMaterialAttrPool",
            "igProcGeometry",       "tolanFakePointLighter", "tolanMovieNode",
            "tolanSorterSwitcher",  "tolanShaderFx",         "tolanZipFile"};
        bool known = false;
        for (const char* name : kClasses)
            known = known || (words.size() == 2 && words[1] == name);
        if (!known)
        {
            error = "'libobject' takes one scene-library class name";
            return false;
        }
        desc.m_libObjects.push_back(words[1]);
        return true;
    }
    if (kind == "marker" || kind == "node")
    {
        // "marker NAME x y z [yaw]" hangs under the root; "node NAME PARENT x y z [yaw]".
        const bool marker = kind == "marker";
        // This only makes sure that words[1] and, for a node, words[2] can be read. Placement then
        // checks how many numbers follow.
        if (words.size() < (marker ? 2u : 3u))
        {
            error = "'" + kind + "' takes a name" + (marker ? "" : ", a parent") + " and a place";
            return false;
        }
        SNode node;
        node.m_name = words[1];
        node.m_parent = marker ? "" : words[2];
        if (!Placement(words, marker ? 2 : 3, node.m_transform, error)) return false;
        return AddNode(desc, node, error);
    }
    if (kind == "animated") return ParseAnimated(words, desc, error);
    if (kind == "userinfo") return ParseUserInfo(words, desc, error);
    if (kind == "morph") return ParseMorph(words, desc, error);
    if (kind == "key")
    {
        // "key NODE SECONDS x y z [yaw [fov]]", in time order.
        if (words.size() < 6 || words.size() > 8)
        {
            error = "'key' takes a node, seconds, three numbers and maybe a yaw and a field of view";
            return false;
        }
        SNode* node = FindNode(desc.m_scenes.back(), words[1]);
        if (!node || node->m_eKind != SNode::kAnimated)
        {
            error = "no animated node '" + words[1] + "' before this line";
            return false;
        }
        // The places are the time, x, y, z, the yaw in degrees and the field of view. Words left
        // out keep the values set here, so a key without a field of view gets 45.
        float v[6] = {0, 0, 0, 0, 0, kDefaultFov};
        for (size_t i = 2; i < words.size(); ++i)
            if (!Number(words[i], v[i - 2], error)) return false;
        // Keys lie flat in m_keys with seven floats each and the time first, so the last key's
        // time is seven from the end. The limit of 64 * 7 below counts floats in the same way.
        const float last = node->m_keys.empty() ? 0.0f : node->m_keys[node->m_keys.size() - 7];
        if (v[0] < 0.0f || v[0] > 1.0e6f || (!node->m_keys.empty() && v[0] < last) ||
            node->m_keys.size() >= 64 * 7)
        {
            error = "key times run from 0 in order, at most 64 keys";
            return false;
        }
        // Written as a negation so that a NaN fails too. The default of 45 passes, so this can
        // only refuse a field of view given on the line.
        if (!(v[5] >= 1.0f && v[5] <= 170.0f))
        {
            error = "a field of view runs from 1 to 170 degrees";
            return false;
        }
        // The stored form of a key is its time, its place and three angles, of which only the last
        // is set, in radians. "key cam 2 10 0 5 90" becomes 2, 10, 0, 5, 0, 0 and about 1.5708.
        const float key[7] = {v[0], v[1], v[2], v[3], 0.0f, 0.0f, v[4] * kDegrees};
        node->m_keys.insert(node->m_keys.end(), key, key + 7);
        // One entry is added for each key, the default included, so m_fovs stays in step with the
        // groups of seven in m_keys. A single key that names its field of view switches the whole
        // node to the sequence class that stores one for all its keys.
        node->m_fovs.push_back(v[5]);
        if (words.size() == 8) node->m_bFov = true;
        return true;
    }
    if (kind == "image")
    {
        // "image NAME SOURCE BYTES [palette]"
        float bytes = 0.0f;
        // The word count is tested first, which keeps the reads of words[1] to words[3] within
        // bounds. Name and Number leave their own message when they fail, and the usage text
        // covers the remaining cases.
        if (words.size() < 4 || words.size() > 5 || !Name(words[1], error) || words[2].size() > 255 ||
            !Number(words[3], bytes, error) || bytes < 0.0f || (words.size() == 5 && words[4] != "palette"))
        {
            if (error.empty())
                error = "'image' takes a name, a source name, a byte count and maybe 'palette'";
            return false;
        }
        desc.m_images.push_back(
            {words[1], words[2], static_cast<int32_t>(bytes), words.size() == 5 ? 100 : 0});
        return true;
    }
    if (kind == "texture" || kind == "cubetexture")
    {
        const size_t images = kind == "texture" ? 1 : 6;
        if (words.size() != 2 + images || !Name(words[1], error))
        {
            if (error.empty())
                error = "'" + kind + "' takes a name and " + (images == 1 ? "an image" : "six images");
            return false;
        }
        // The texture keeps image names, not indices, because indices exist only once WriteContent
        // has written the images. Checking here that each image was described earlier is what
        // makes the later lookup succeed.
        STexture texture;
        texture.m_name = words[1];
        for (size_t i = 0; i < images; ++i)
        {
            bool found = false;
            for (const SImage& image : desc.m_images)
                found = found || image.m_name == words[2 + i];
            if (!found)
            {
                error = "no image '" + words[2 + i] + "' before this line";
                return false;
            }
            texture.m_images.push_back(words[2 + i]);
        }
        desc.m_textures.push_back(texture);
        return true;
    }
    // Only the forms with more than two words belong here. The plain "light NAME" falls through to
    // the branch it shares with "pump".
    if (kind == "light" && words.size() > 2)
    {
        // "light NAME point X Y Z R G B [QUADRATIC]", "light NAME directional DX DY DZ R G B"
        // or "light NAME ambient R G B".
        const std::string& form = words[2];
        const size_t numbers = words.size() - 3;
        const bool fits = (form == "point" && (numbers == 6 || numbers == 7)) ||
                          (form == "directional" && numbers == 6) || (form == "ambient" && numbers == 3);
        if (!Name(words[1], error) || !fits)
        {
            if (error.empty())
                error = "'light' takes a name and point X Y Z R G B [QUADRATIC], directional DX DY DZ R G B "
                        "or ambient R G B";
            return false;
        }
        float v[7] = {};
        for (size_t i = 0; i < numbers; ++i)
            if (!Number(words[3 + i], v[i], error)) return false;
        SLightAttrs light;
        if (form == "ambient")
        {
            // An ambient light has the same type number as a directional one. What sets it apart
            // is its colours: the ambient one comes from the line, while red, green and blue of
            // the diffuse and specular ones are cleared.
            light.m_iType = 0;
            for (int k = 0; k < 3; ++k)
                light.m_afAmbient[k] = v[k];
            for (float* colour : {light.m_afDiffuse, light.m_afSpecular})
                colour[0] = colour[1] = colour[2] = 0.0f;
        }
        else
        {
            light.m_iType = form == "point" ? 1 : 0;
            for (int k = 0; k < 3; ++k)
            {
                (form == "point" ? light.m_afPosition : light.m_afDirection)[k] = v[k];
                light.m_afDiffuse[k] = v[3 + k];
            }
            // Only a point light can have seven numbers, so the third attenuation value is left at
            // its default for the others. In "light lamp point 0 0 50 1 1 1 0.01" the 0.01 is
            // v[6].
            if (numbers == 7) light.m_afAttenuation[2] = v[6];
        }
        desc.m_lights.push_back(words[1]);
        desc.m_lightAttrs.push_back(light);
        return true;
    }
    if (kind == "light" || kind == "pump")
    {
        // "light NAME": a light the light sets name; "pump NAME": a data pump of the scene.
        if (words.size() != 2 || !Name(words[1], error))
        {
            if (error.empty()) error = "'" + kind + "' takes a name";
            return false;
        }
        // Lights belong to the whole description and can be used by the light sets of any scene,
        // while pumps belong to the latest scene. The limit of four matches the four pump fields
        // WriteContent fills, and its fixed array relies on it.
        std::vector<std::string>& names = kind == "light" ? desc.m_lights : desc.m_scenes.back().m_pumps;
        if (kind == "pump" && names.size() >= 4)
        {
            error = "at most four pumps a scene";
            return false;
        }
        names.push_back(words[1]);
        // m_lights and m_lightAttrs are matched by position, so a light given by name alone still
        // needs an entry of defaults.
        if (kind == "light") desc.m_lightAttrs.push_back(SLightAttrs());
        return true;
    }
    if (kind == "lightset" || kind == "lightstate")
    {
        // "lightset NAME PARENT on|off LIGHT..." and "lightstate NAME PARENT LIGHT...", at
        // most four lights.
        const bool set = kind == "lightset";
        // The index of the first light word. At most four may follow, as many as the node has
        // light fields; none at all is also accepted.
        const size_t first = set ? 4 : 3;
        if (words.size() < first || words.size() > first + 4 ||
            (set && words[3] != "on" && words[3] != "off"))
        {
            error = "'" + kind + "' takes a name, a parent" + (set ? ", on or off" : "") +
                    " and up to four lights";
            return false;
        }
        SNode node;
        node.m_eKind = set ? SNode::kLightSet : SNode::kLightState;
        node.m_name = words[1];
        node.m_parent = words[2];
        node.m_bOn = !set || words[3] == "on";
        for (size_t i = first; i < words.size(); ++i)
        {
            bool found = false;
            for (const std::string& light : desc.m_lights)
                found = found || light == words[i];
            if (!found)
            {
                error = "no light '" + words[i] + "' before this line";
                return false;
            }
            node.m_lights.push_back(words[i]);
        }
        return AddNode(desc, node, error);
    }
    if (kind == "camera")
    {
        // "camera NAME PARENT FOV [NEAR FAR]": a camera of the scene.
        if (words.size() != 4 && words.size() != 6)
        {
            error = "'camera' takes a name, a parent, a field of view and maybe near and far";
            return false;
        }
        SNode node;
        node.m_eKind = SNode::kCamera;
        node.m_name = words[1];
        node.m_parent = words[2];
        for (size_t i = 3; i < words.size(); ++i)
            if (!Number(words[i], node.m_afCamera[i - 3], error)) return false;
        // Without NEAR and FAR the node's own defaults are still in place and go through the same
        // test. The negated comparisons also refuse NaN values.
        if (!(node.m_afCamera[0] > 0.0f && node.m_afCamera[0] < 180.0f) || !(node.m_afCamera[1] > 0.0f) ||
            !(node.m_afCamera[2] > node.m_afCamera[1]))
        {
            error = "a camera's field of view runs from 0 to 180 and its far distance beyond its near one";
            return false;
        }
        return AddNode(desc, node, error);
    }
    if (kind == "geometry")
    {
        // "geometry NAME PARENT TEXTURE|- [nonormals] [indexed] x y z ..." (whole triangles).
        if (words.size() < 4)
        {
            error = "'geometry' takes a name, a parent, a texture or '-' and triangles";
            return false;
        }
        SNode node;
        node.m_eKind = SNode::kGeometry;
        node.m_name = words[1];
        node.m_parent = words[2];
        node.m_texture = words[3] == "-" ? "" : words[3];
        bool found = node.m_texture.empty();
        for (const STexture& texture : desc.m_textures)
            found = found || texture.m_name == node.m_texture;
        if (!found)
        {
            error = "no texture '" + node.m_texture + "' before this line";
            return false;
        }
        size_t at = 4;
        // The two flags may come in either order but must stand before the numbers. One comparison
        // serves as both switch and value: "nonormals" sets m_bNormals to false, and "indexed"
        // sets m_bIndexed to true.
        for (; at < words.size() && (words[at] == "nonormals" || words[at] == "indexed"); ++at)
            (words[at] == "nonormals" ? node.m_bNormals : node.m_bIndexed) = words[at] == "indexed";
        const size_t numbers = words.size() - at;
        const size_t most = NodeTriangles(!node.m_texture.empty());
        // A triangle takes nine numbers, so 18 numbers make two triangles. The limit is one lower
        // for a textured node if the attribute room is what bounds it.
        if (numbers == 0 || numbers % 9 != 0 || numbers / 9 > most)
        {
            error = "'geometry' takes whole triangles of three corners, at most " + std::to_string(most) +
                    " (what one geometry node draws)";
            return false;
        }
        for (; at < words.size(); ++at)
        {
            float v = 0.0f;
            if (!Number(words[at], v, error)) return false;
            node.m_positions.push_back(v);
        }
        return AddNode(desc, node, error);
    }
    if (kind == "boxgeometry") return BoxGeometry(words, desc, error);
    handled = false;
    return true;
}

namespace
{
// The images, textures and each scene's graph with its scene information; infos receives
// the scene information objects' indices.
// The scene-library objects with their stored fields at their defaults; a fake point
// lighter refers to the latest fake point light pool before it.
void WriteLibObjects(const SSceneDesc& desc, Gap::Core::igSceneWriter& writer)
{
    using namespace Gap::Core;
    uint32_t lightPool = 0;
    for (const std::string& name : desc.m_libObjects)
    {
        writer.beginObject(name.c_str());
        if (name == "igFakePointLightPool")
        {
            writer.addRef("_mLightPool", 0);
            writer.addRef("_mLightAttrPool", 0);
            writer.addInt("_mFreeIdx", 0);
        }
        else if (name == "igProcGeometry")
        {
            writer.addRef("_mPGGs", 0);
            writer.addWord("_mIsLit", kFieldBool, 0);
            writer.addWord("_autoStitch", kFieldBool, 0);
        }
        else if (name == "tolanFakePointLighter")
        {
            writer.addRef("_mRealPointLights", 0);
            writer.addRef("_mFakePointLightPool", lightPool);
            writer.addRef("_mPushedLightStateAttrs", 0);
        }
        else if (name == "tolanMovieNode")
            writer.addInt("_mMovieHandle", -1);
        else if (name == "tolanSorterSwitcher")
            writer.addRef("_mSorter", 0);
        else if (name == "tolanShaderFx")
        {
            const float white[4] = {1, 1, 1, 1}, none[4] = {0, 0, 0, 0};
            writer.addInt("_mShaderFxBits", 0);
            writer.addVec4("_mRGBA", white);
            writer.addVec4("_mSpecular", none);
            writer.addFloat("_mShininess", 0.0f);
        }
        else if (name == "tolanZipFile")
        {
            writer.addWord("_bIsOpen", kFieldBool, 0);
            writer.addWord("_buffer", kFieldRawRef, 0);
            writer.addInt("_iBufferSize", 0);
            writer.addInt("_iSeekPosition", 0);
        }
        // The index is known only once the object has ended, so the pool is remembered here. A
        // lighter listed before any pool refers to 0, and one listed after several refers to the
        // nearest pool before it.
        const uint32_t index = writer.endObject();
        if (name == "igFakePointLightPool") lightPool = index;
    }
}

// Objects go out before those that refer to them: lights, images and textures first, then each
// scene. infos gains one entry a scene, in scene order; pumpInfos gains one only for a scene with
// pumps, paired with the scene's place. Both are appended to. WriteScenes runs this twice for a
// package and needs the same objects in the same order both times, so the output must depend on
// nothing but desc and bounds.
void WriteContent(const SSceneDesc& desc, Gap::Core::igSceneWriter& writer, const float* bounds,
                  std::vector<uint32_t>& infos, std::vector<std::pair<size_t, uint32_t>>& pumpInfos)
{
    std::vector<std::pair<std::string, uint32_t>> images, textures, lights;
    for (size_t i = 0; i < desc.m_lights.size(); ++i)
    {
        const std::string& light = desc.m_lights[i];
        const SLightAttrs attrs = i < desc.m_lightAttrs.size() ? desc.m_lightAttrs[i] : SLightAttrs();
        writer.beginObject("igLight");
        writer.addBytes("_name", light.data(), static_cast<uint32_t>(light.size()));
        writer.addInt("_lightType", attrs.m_iType);
        std::vector<uint8_t> bytes;
        const std::pair<const char*, std::pair<const float*, size_t>> fields[] = {
            {"_position", {attrs.m_afPosition, 3}}, {"_direction", {attrs.m_afDirection, 3}},
            {"_ambient", {attrs.m_afAmbient, 4}},   {"_diffuse", {attrs.m_afDiffuse, 4}},
            {"_specular", {attrs.m_afSpecular, 4}}, {"_attenuation", {attrs.m_afAttenuation, 3}}};
        for (const auto& [name, values] : fields)
        {
            bytes.clear();
            PutFloats(bytes, values.first, values.second);
            writer.addBytes(name, bytes.data(), static_cast<uint32_t>(bytes.size()));
        }
        lights.push_back({light, writer.endObject()});
    }
    for (const SImage& image : desc.m_images)
    {
        // A described image: its source, no pixels.
        writer.beginObject("igImage");
        writer.addInt("_width", 0);
        writer.addInt("_height", 0);
        writer.addBytes("_pixels", "", 0);
        writer.addBytes("_name", image.m_source.data(), static_cast<uint32_t>(image.m_source.size()));
        writer.addInt("_imageSize", image.m_iBytes);
        writer.addInt("_format", image.m_iFormat);
        // A palette image has a nonzero format, and that is what turns the sixth entry from 0 to
        // 8.
        const uint8_t bits[7] = {8, 8, 8, 8, 0, image.m_iFormat ? uint8_t(8) : uint8_t(0), 0};
        writer.addBytes("_bits", bits, sizeof(bits));
        images.push_back({image.m_name, writer.endObject()});
    }
    for (const STexture& texture : desc.m_textures)
    {
        // The count of images tells the two kinds apart, as the parser stores either one or six.
        // Filters and wrapping are written only for the single-image kind.
        const bool cube = texture.m_images.size() == 6;
        writer.beginObject(cube ? "igTextureCubeAttr" : "igTextureAttr");
        static const char* const kFields[] = {"_image0", "_image1", "_image2",
                                              "_image3", "_image4", "_image5"};
        if (cube)
            for (size_t i = 0; i < texture.m_images.size(); ++i)
                writer.addRef(kFields[i], Find(images, texture.m_images[i]));
        else
        {
            writer.addRef("_image", texture.m_images.empty() ? 0 : Find(images, texture.m_images[0]));
            writer.addInt("_magFilter", IG_GFX_TEXTURE_FILTER_LINEAR);
            writer.addInt("_minFilter", IG_GFX_TEXTURE_FILTER_LINEAR);
            writer.addInt("_wrapS", IG_GFX_TEXTURE_WRAP_REPEAT);
            writer.addInt("_wrapT", IG_GFX_TEXTURE_WRAP_REPEAT);
        }
        textures.push_back({texture.m_name, writer.endObject()});
    }
    for (size_t s = 0; s < desc.m_scenes.size(); ++s)
    {
        const SScene& scene = desc.m_scenes[s];
        // The bounds apply to the first scene only. The box is written ahead of the root group
        // because the group's _bound needs its index.
        const uint32_t box = bounds && s == 0 ? WriteBox(writer, bounds) : 0;
        writer.beginObject("igGroup");
        const std::string rootName = scene.m_name.empty() ? "root" : scene.m_name;
        writer.addBytes("_name", rootName.data(), static_cast<uint32_t>(rootName.size()));
        writer.addRef("_parent", 0);
        writer.addRef("_bound", box);
        const uint32_t root = writer.endObject();
        std::vector<std::pair<std::string, uint32_t>> nodes;
        for (const SNode& node : scene.m_nodes)
        {
            // AddNode made sure a named parent comes earlier in the same scene, so it is already
            // in nodes. For this to hold, each branch below has to add its node to that table
            // before it moves on.
            const uint32_t parent = node.m_parent.empty() ? root : Find(nodes, node.m_parent);
            if (node.m_eKind == SNode::kGeometry)
            {
                const uint32_t geometry = WriteGeometry(writer, node);
                writer.beginObject("igGeometry");
                writer.addBytes("_name", node.m_name.data(), static_cast<uint32_t>(node.m_name.size()));
                writer.addRef("_parent", parent);
                writer.addRef("_attr0", node.m_texture.empty() ? 0 : Find(textures, node.m_texture));
                writer.addRef("_attr1", geometry);
                writer.addRef("_attr2", 0);
                writer.addRef("_attr3", 0);
                nodes.push_back({node.m_name, writer.endObject()});
                continue;
            }
            if (node.m_eKind == SNode::kMorph)
            {
                std::vector<uint8_t> times;
                PutFloats(times, node.m_keys.data(), node.m_keys.size());
                writer.beginObject("igMorphSequence");
                writer.addBytes("_keyTimes", times.data(), static_cast<uint32_t>(times.size()));
                const uint32_t sequence = writer.endObject();
                writer.beginObject("igMorphInstance");
                writer.addBytes("_name", node.m_name.data(), static_cast<uint32_t>(node.m_name.size()));
                writer.addRef("_parent", parent);
                writer.addRef("_bound", 0);
                writer.addRef("_morphSequence", sequence);
                nodes.push_back({node.m_name, writer.endObject()});
                continue;
            }
            if (node.m_eKind == SNode::kUserInfo)
            {
                nodes.push_back({node.m_name, WriteUserInfo(writer, node, parent)});
                continue;
            }
            if (node.m_eKind == SNode::kCamera)
            {
                writer.beginObject("igCamera");
                writer.addBytes("_name", node.m_name.data(), static_cast<uint32_t>(node.m_name.size()));
                writer.addRef("_parent", parent);
                writer.addRef("_bound", 0);
                writer.addFloat("_fieldOfView", node.m_afCamera[0]);
                writer.addFloat("_nearPlane", node.m_afCamera[1]);
                writer.addFloat("_farPlane", node.m_afCamera[2]);
                nodes.push_back({node.m_name, writer.endObject()});
                continue;
            }
            if (node.m_eKind == SNode::kLightSet || node.m_eKind == SNode::kLightState)
            {
                writer.beginObject(node.m_eKind == SNode::kLightSet ? "igLightSet" : "igLightStateSet");
                writer.addBytes("_name", node.m_name.data(), static_cast<uint32_t>(node.m_name.size()));
                writer.addRef("_parent", parent);
                writer.addRef("_bound", 0);
                writer.addInt("_flags", node.m_bOn ? 1 : 0);
                static const char* const kLights[] = {"_light0", "_light1", "_light2", "_light3"};
                // All four fields are written, with 0 for places that have no light.
                for (size_t i = 0; i < 4; ++i)
                    writer.addRef(kLights[i], i < node.m_lights.size() ? Find(lights, node.m_lights[i]) : 0);
                nodes.push_back({node.m_name, writer.endObject()});
                continue;
            }
            uint32_t sequence = 0;
            if (node.m_eKind == SNode::kAnimated)
            {
                std::vector<uint8_t> keys;
                PutFloats(keys, node.m_keys.data(), node.m_keys.size());
                // The field of view decides first, then the play mode. "animated path root once"
                // gives igTransformSequence with _playMode 1, the same line without a mode gives
                // igTransformSequence1_5, and a key with a field of view turns either into the
                // compressed class, which gets no _playMode.
                const bool mode = node.m_iPlayMode >= 0 && !node.m_bFov;
                writer.beginObject(node.m_bFov ? "igCompressedAnimationSequenceQS"
                                   : mode      ? "igTransformSequence"
                                               : "igTransformSequence1_5");
                writer.addBytes("_keys", keys.data(), static_cast<uint32_t>(keys.size()));
                writer.addInt("_hasTranslation", 1);
                if (mode) writer.addInt("_playMode", node.m_iPlayMode);
                if (node.m_bFov)
                {
                    // The field of view rides in the first row's length, against the
                    // camera's default view.
                    std::vector<float> rows;
                    // Each key yields a row of three scales. A field of view of 90 gives 2, 1, 1
                    // and the default of 45 gives 1, 1, 1.
                    for (float fov : node.m_fovs)
                        rows.insert(rows.end(), {fov / kDefaultFov, 1.0f, 1.0f});
                    std::vector<uint8_t> scales;
                    PutFloats(scales, rows.data(), rows.size());
                    writer.addBytes("_scaleKeys", scales.data(), static_cast<uint32_t>(scales.size()));
                }
                sequence = writer.endObject();
            }
            writer.beginObject(node.m_eKind == SNode::kAnimated ? "igAnimatedTransform" : "igTransform");
            writer.addBytes("_name", node.m_name.data(), static_cast<uint32_t>(node.m_name.size()));
            writer.addRef("_parent", parent);
            writer.addRef("_bound", 0);
            uint8_t matrix[64];
            PutMatrix(node.m_transform, matrix);
            writer.addBytes("_matrix", matrix, sizeof(matrix));
            if (node.m_eKind == SNode::kAnimated) writer.addRef("_source", sequence);
            nodes.push_back({node.m_name, writer.endObject()});
        }
        writer.beginObject("igSceneInfo");
        writer.addRef("_sceneGraph", root);
        infos.push_back(writer.endObject());
        // This must stay after the push to infos: WriteScenes reads infos[s] for each scene, with
        // or without pumps.
        if (scene.m_pumps.empty()) continue;
        uint32_t pumps[4] = {};
        for (size_t i = 0; i < scene.m_pumps.size(); ++i)
        {
            writer.beginObject("igDataPump");
            writer.addBytes("_name", scene.m_pumps[i].data(), static_cast<uint32_t>(scene.m_pumps[i].size()));
            pumps[i] = writer.endObject();
        }
        writer.beginObject("igDataPumpInfo");
        static const char* const kPumps[] = {"_pump0", "_pump1", "_pump2", "_pump3"};
        for (int i = 0; i < 4; ++i)
            writer.addRef(kPumps[i], pumps[i]);
        pumpInfos.push_back({s, writer.endObject()});
    }
    WriteLibObjects(desc, writer);
}
} // namespace

// Without a "scene" line the contents go straight into writer, which may already hold other
// objects, since the indices come from the writer itself. A package works out its references
// beforehand, so it needs a writer with nothing in it yet.
bool WriteScenes(const SSceneDesc& desc, Gap::Core::igSceneWriter& writer, const float* bounds,
                 std::string& error)
{
    std::vector<uint32_t> infos;
    std::vector<std::pair<size_t, uint32_t>> pumpInfos;
    if (!desc.m_bPackage)
    {
        WriteContent(desc, writer, bounds, infos, pumpInfos);
        return true;
    }
    if (bounds)
    {
        error = "a package file holds scenes, not triangles";
        return false;
    }
    // A package begins with its named infos (the reader knows a package by its first
    // object), each naming its scene's information, written after them: a dry run gives
    // their places.
    Gap::Core::igSceneWriter dry;
    WriteContent(desc, dry, nullptr, infos, pumpInfos);
    // One named info is written for each scene, so each object of the dry run ends up this many
    // places later in the real file. With two scenes, an object at 7 in the dry run is referred to
    // as 9.
    const uint32_t named = static_cast<uint32_t>(desc.m_scenes.size());
    for (size_t s = 0; s < desc.m_scenes.size(); ++s)
    {
        writer.beginObject("igNamedObjectInfo");
        const std::string& name = desc.m_scenes[s].m_name;
        writer.addBytes("_name", name.data(), static_cast<uint32_t>(name.size()));
        writer.addRef("_object0", named + infos[s]);
        // Stays 0 for a scene without pumps, which then has no second object.
        uint32_t pumps = 0;
        for (const auto& entry : pumpInfos)
            if (entry.first == s) pumps = named + entry.second;
        writer.addRef("_object1", pumps);
        writer.addRef("_object2", 0);
        writer.addRef("_object3", 0);
        writer.endObject();
    }
    // WriteContent appends, so the places from the dry run are dropped before the real run fills
    // the lists again. The bounds are null in both runs; a box in only one of them would shift the
    // objects after it and make the references above point to the wrong places.
    infos.clear();
    pumpInfos.clear();
    WriteContent(desc, writer, nullptr, infos, pumpInfos);
    return true;
}
} // namespace igbc
