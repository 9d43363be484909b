// What the playfields' culls wrote of procedural geometry in the latest drawn frame: one
// record per procedural node the cull reached, with its playfield, its generators, its
// texture and the strips it drew. The draw log and the tests read it.
#pragma once
#include <cstdint>

namespace Gap::Sg
{
class igNode;
}
class IProcGeometryGenerator;

struct SCulledProcGeometry
{
    const Gap::Sg::igNode* m_pNode;
    // The scene playfield whose graph holds the node (-1 none).
    int32_t m_iPlayfield;
    // The first generator's name and how many generators the node ran.
    const char* m_pszGenerator;
    int32_t m_iGenerators;
    // The texture bound at stage 0 above the node (0 none).
    uint32_t m_uTexture;
    bool m_bLit;
    int32_t m_iStrips;
    int32_t m_iVertices;
};

constexpr int32_t kMaxCulledProcGeometry = 512;

// The scene playfield whose graph holds the node, under any of its groups; -1 when none.
int32_t FindPlayfieldOfNode(const Gap::Sg::igNode* node);
// Forgets the previous frame's records (once per drawn frame, with the builders' stores).
void StartCulledProcGeometryFrame();
// Notes a node the cull has just filled; past the table's room nothing is noted.
void NoteCulledProcGeometry(const Gap::Sg::igNode* node, IProcGeometryGenerator* first, int32_t generators,
                            bool lit, int32_t strips, int32_t vertices);
int32_t GetCulledProcGeometryCount();
// Null for an index outside the latest frame's records.
const SCulledProcGeometry* GetCulledProcGeometry(int32_t index);
// The latest frame's record of a node; null when the cull did not reach it.
const SCulledProcGeometry* FindCulledProcGeometry(const Gap::Sg::igNode* node);

// The actors' bodies the culls drew in the latest drawn frame: one record per actor node,
// with its playfield, its skin's name and the strip's vertices (the first one's place).
struct SDrawnBody
{
    const Gap::Sg::igNode* m_pNode;
    int32_t m_iPlayfield;
    char m_szSkin[32];
    int32_t m_iVertices;
    float m_afFirst[3];
};
constexpr int32_t kMaxDrawnBodies = 128;
void NoteDrawnBody(const Gap::Sg::igNode* node, const char* skin, int32_t vertices, const float* first);
int32_t GetDrawnBodyCount();
const SDrawnBody* GetDrawnBody(int32_t index);
