// Effect templates: effect files ("effects/NAME.xmlb", root "Effect") loaded once into
// templates of element records under generation-checked template ids, found again by name
// and precache group; element curves and vectors live in two shared tables.
#pragma once
#include <cstdint>

class CFileSetReadAhead;
class XmlbDocument;
class XmlbNode;

struct SFxRange
{
    float base, spread;
};

// (a·t + b)·t + c over the life fraction, clamped to [min, max]; da, db, dc their spread.
struct SFxQuad
{
    float a, b, c, max, min, da, db, dc;
};

struct SFxVectorRange
{
    float x, y, z, dx, dy, dz;
};

// The element types by their ids, as the element names of an effect file give them.
enum EFxElementType : uint32_t
{
    kFxEmpty = 1,
    kFxParticleCloud,
    kFxSprite,
    kFxWeatherEffect,
    kFxOrientedSprite,
    kFxSpark,
    kFxLine,
    kFxLightning,
    kFxCylinder,
    kFxModel,
    kFxLight,
    kFxScreenFlash,
    kFxCameraShake,
    kFxTrail,
    kFxBezierCurve,
};

// One primitive to spawn; curves and vectors are indexes into the shared tables.
struct SFxElement
{
    SFxElement* next;
    uint32_t type;
    SFxRange delay, count, life, drag, gravity;
    uint32_t primitiveFlags, primitiveFlags2, spawnFlags;
    uint32_t deathFx, intervalFx;
    float interval, viewoffset;
    SFxRange radius, radius2, height;
    uint32_t colors[6]; // start, mid, end of set 1, then of set 2
    uint32_t blend;
    SFxRange drag2, gravity2;
    float pLife;
    SFxRange ptravel, pspawn;
    float shakespeed, shakescale;
    int32_t shaketype;
    uint16_t origin, velocity, acceleration;
    uint16_t size, alpha, length, offset, rotation, rotationRadius;
    uint16_t rotationAxis, orientAxis;
    uint16_t chaos, attenuation, startarc, endarc, size2;
    uint16_t origin2, velocity2, acceleration2;
    uint16_t uvscroll, uvscale;
    int16_t numsegments;
    uint16_t transformRotation, startVec, endVec;
    bool shaderTexts; // its shader or a shader texture is set (CFxTemplateManager::GetShader)
    uint32_t shaderFlags;
    char texture[64]; // the texture, or a model's name
};

// An element's shader and its six shader textures, kept beside the element records in a
// table of their own: few elements name them, so most of the table is never touched.
struct SFxShaderTexts
{
    char shadertexture[6][64];
    char shader[64];
};

struct SFxTemplate
{
    SFxElement* elements;
    float LoopTime;
    float RandLoopTime;
    bool PersistLoop;
    uint32_t group;
};

// A shared table of records: default slots (filled from a defaults file, searched by
// interning) and slots of their own for every other value.
template <class T, int32_t N, int32_t Defaults> class CFxValueTable
{
  public:
    // All zero bytes, so a table in static storage is ready without being written.
    constexpr CFxValueTable() = default;
    // The index of a record equal to a default slot, else of a slot of its own; 0 (the zero
    // value) when the table is full.
    uint16_t Intern(const T& record);
    // A slot not in use reads slot 0.
    const T& Get(uint16_t index) const;
    // Gives a slot of its own back; default slots stay.
    void Release(uint16_t index);
    // Fills the next default slot (slot 0 keeps the zero value); false when they are full.
    bool AddDefault(const T& record);
    int32_t CountUsed() const { return Defaults + m_iOwnUsed; }
    static constexpr int32_t kCapacity = N;
    static constexpr int32_t kDefaults = Defaults;

  private:
    // The zero value, slot 0's.
    static const T& Zero();
    // Only what is in use is ever written: the filled default slots and the slots of their
    // own taken so far with their flags; the counters lie before them.
    int32_t m_iDefaultsFilled = 0; // default slots past slot 0 holding a record
    int32_t m_iOwnUsed = 0;
    int32_t m_iOwnTaken = 0; // slots of their own from Defaults + this on were never taken
    int32_t m_iOwnFree = 0;  // every slot of its own below Defaults + this is in use
    bool m_abUsed[N] = {};
    T m_aSlots[N] = {};
};
using CFxQuadTable = CFxValueTable<SFxQuad, 1900, 151>;
using CFxVectorTable = CFxValueTable<SFxVectorRange, 1500, 86>;
CFxQuadTable& GetFxQuadTable();
CFxVectorTable& GetFxVectorTable();
// The colour curve of a channel (0 red, the low byte; 1 green; 2 blue, the high byte):
// through the start, mid and end colours at t = 0, 0.5 and 1, each blended from set 1
// towards set 2 by the factor; clamps ±10000, no spread.
SFxQuad BuildColourCurve(const SFxElement& element, int32_t channel, float blend);
// The set-1 curve of the channel, its spread the set-2 curve minus it: a draw r picks a
// blend between the two sets.
SFxQuad BuildColourCurvePair(const SFxElement& element, int32_t channel);
// Read "effects/defaultQuads.xmlb" (root "quads") and "effects/defaultVectors.xmlb" (root
// "vectors") into the default slots, once per run that finds them.
void LoadDefaultQuads();
void LoadDefaultVectors();
// Queues for reading ahead the defaults files that the next effect load reads.
void QueueFxDefaultsReadAhead(CFileSetReadAhead& set);
// The file path of an effect name: "effects/" in front unless the name holds it anywhere,
// ".xmlb" at the end unless the name holds it anywhere, backslashes as slashes, 255
// characters at most (MakeResourcePath's path for that prefix and suffix).
void MakeEffectFilePath(const char* name, char (&path)[256]);
// Queues for reading ahead the file that a load of the effect into the group reads,
// unless the effect manager holds the effect there already; false when nothing was queued.
bool QueueEffectReadAhead(CFileSetReadAhead& set, const char* name, uint32_t group);

class CFxTemplateManager
{
  public:
    static constexpr int32_t kTemplates = 220;
    static constexpr int32_t kElements = 1100;
    static constexpr int32_t kKeyLength = 63;
    // Files loading at once through effect references, the first included.
    static constexpr int32_t kMaxNesting = 8;
    // A name with or without "effects/" and ".xmlb"; a group is a precache group (3
    // permanent, found from every group). 0 when the file is missing, damaged, not an
    // "Effect" with elements, its record key ("group:path") is longer than kKeyLength, or
    // the store is full.
    uint32_t LoadFile(const char* name, uint32_t group);
    uint32_t FindOrLoad(const char* name, uint32_t group);
    // The template of an effect file already read, kept under the name's record (for
    // LoadFile, tools and tests); the same refusals as LoadFile.
    uint32_t LoadDocument(const char* name, uint32_t group, const XmlbDocument& document);
    bool IsLoaded(const char* name, uint32_t group);
    float GetLoopTime(uint32_t id, bool synchronised) const;
    bool IsPersistLoop(uint32_t id) const;
    void UnloadGroup(uint32_t group);
    void Clear();
    const SFxTemplate* GetTemplate(uint32_t id) const;
    // An element's shader texture (0 to 5) and shader; "" when unset or out of range.
    const char* GetShaderTexture(const SFxElement& element, int32_t index) const;
    const char* GetShader(const SFxElement& element) const;
    int32_t CountTemplates() const { return m_iRecords; }
    int32_t CountElements() const { return m_iElementsUsed; }

  private:
    // A file's record, found by its key "group:path" (the group printed signed) ignoring
    // case; a path whose key does not fit has no record. Two keys are equal exactly when
    // their groups and paths are, so a record holds the group and the whole path.
    struct SRecord
    {
        char m_szPath[kKeyLength + 1];
        int32_t m_iLength; // of the path
        uint32_t m_uHash;  // of the path, letters folded
        uint32_t m_uGroup;
        uint32_t m_uId;
    };
    // The key of a path under a group, made once per search.
    struct SRecordKey
    {
        const char* m_pszPath;
        int32_t m_iLength; // of the path
        uint32_t m_uHash;
        uint32_t m_uGroup;
    };
    // A file being read, with the template it is read into.
    struct SLoading
    {
        char m_szPath[kKeyLength + 1];
        uint32_t m_uGroup;
        uint32_t m_uId;
    };
    void Prepare();
    // The key of the path (of pathLength characters) under the group; false when it does
    // not fit in kKeyLength characters.
    static bool MakeRecordKey(SRecordKey& key, uint32_t group, const char* path, int32_t pathLength);
    // The template of the path under the group, else under the permanent group; 0 also
    // when the key does not fit (fits tells which).
    uint32_t Find(const char* path, uint32_t group, SRecordKey& key, bool& fits) const;
    // The id of the key's record when its template is of the key's group, else 0.
    uint32_t FindRecord(const SRecordKey& key) const;
    static bool RecordMatches(const SRecord& record, const SRecordKey& key);
    // The record's id when its template is of the group, else 0.
    uint32_t TemplateOfRecord(const SRecord& record, uint32_t group) const;
    // The template of a document whose path has no record under the group yet; key is the
    // path's key under the group.
    uint32_t ReadDocument(const char* name, const char* path, uint32_t group, const XmlbDocument& document,
                          const SRecordKey& key);
    uint32_t HandleOf(int32_t slot) const;
    int32_t SlotOf(uint32_t id) const;
    void FreeTemplate(int32_t slot);
    SFxElement* AllocElement();
    // The shader texts of an element of the pool, null for any other.
    SFxShaderTexts* ShaderTextsOf(const SFxElement& element) const;
    void FreeElement(SFxElement* element);
    void ReadElement(SFxTemplate& effect, const XmlbNode& node, uint32_t group);
    // The template of an effect reference read under the group: a file on the loading
    // stack gives its own template, any other is loaded now while the stack has room.
    uint32_t LoadReference(const char* name, uint32_t group);

    bool IsElementUsed(int32_t index) const { return m_auElementUsed[index / 32] >> (index % 32) & 1u; }
    void SetElementUsed(int32_t index, bool used)
    {
        const uint32_t bit = 1u << (index % 32);
        m_auElementUsed[index / 32] =
            used ? m_auElementUsed[index / 32] | bit : m_auElementUsed[index / 32] & ~bit;
    }

    // The bookkeeping that every load reads and writes comes first, together with the flag
    // stored to before any of it is read (FindRecord; see TouchForWrite), then the records,
    // which a load writes from the front: a first zone's records share the page of the
    // bookkeeping. The templates follow, their first ones on one page of their own.
    mutable bool m_bStored = false;
    int32_t m_iRecords = 0;
    int32_t m_iElementsUsed = 0;
    int32_t m_iLoading = 0;                   // files on the loading stack
    int32_t m_iElementFree = 0;               // every element below this one is in use
    SFxElement* m_pElements = nullptr;        // the element pool, made on first use
    SFxShaderTexts* m_pShaderTexts = nullptr; // one per element, in the pool's block after them
    bool m_abUsed[kTemplates] = {};
    uint32_t m_auHandles[kTemplates] = {};                // 0 until the slot is first freed
    uint32_t m_auElementUsed[(kElements + 31) / 32] = {}; // a bit per element of the pool
    SRecord m_aRecords[kTemplates] = {};
    SFxTemplate m_aTemplates[kTemplates] = {};
    SLoading m_aLoading[kMaxNesting] = {};
    friend void ShutdownFxTemplates();
};

// Made on first use in memory pool 15 and given back there by a shut-down callback.
CFxTemplateManager& GetFxTemplateManager();
