// Attributes (shader binds), attribute sets with their scene-file fields, cameras, graph
// paths and the collecting behaviour of the frustum-culling traversal.
#include <cmath>
#include <cstring>

#include "gap/SceneFile.h"
#include "gap/Sg.h"
#include "gap/Window.h"

namespace Gap::Sg
{
// Implements the render-state attributes, the sets and lists that hold them, cameras,
// level-of-detail nodes and graph paths. An attribute stores a piece of state, and its apply
// passes that state to the visual context; drawables issue their geometry through draw instead.
// Attribute sets and lists take a reference on append and release it on removal. Field setters
// registered during static initialisation let a scene file fill shader binds and attribute sets.
// buildShaderSceneFile writes such a file, using the same type and field names, so the two ends
// must change together.
Core::igMetaObject igAttr::s_meta("igAttr", nullptr, sizeof(igAttr), nullptr);
// Passing null instead of a create function marks a type that serves only as a base; the vertex
// and pixel variants below supply their own.
Core::igMetaObject igShaderBindAttr::s_meta("igShaderBindAttr", &igAttr::s_meta, sizeof(igShaderBindAttr),
                                            nullptr);
Core::igMetaObject igVertexShaderBindAttr::s_meta("igVertexShaderBindAttr", &igShaderBindAttr::s_meta,
                                                  sizeof(igVertexShaderBindAttr),
                                                  Core::igCreateMetaInstance<igVertexShaderBindAttr>);
Core::igMetaObject igPixelShaderBindAttr::s_meta("igPixelShaderBindAttr", &igShaderBindAttr::s_meta,
                                                 sizeof(igPixelShaderBindAttr),
                                                 Core::igCreateMetaInstance<igPixelShaderBindAttr>);
// Registered as a kind of igGroup, so a type test for igGroup also accepts attribute sets,
// switches and igLod nodes. ResetLodsBelow depends on this to descend through them.
Core::igMetaObject igAttrSet::s_meta("igAttrSet", &igGroup::s_meta, sizeof(igAttrSet),
                                     Core::igCreateMetaInstance<igAttrSet>);
Core::igMetaObject igSwitch::s_meta("igSwitch", &igGroup::s_meta, sizeof(igSwitch),
                                    Core::igCreateMetaInstance<igSwitch>);
Core::igMetaObject igLod::s_meta("igLod", &igGroup::s_meta, sizeof(igLod), Core::igCreateMetaInstance<igLod>);
Core::igMetaObject igCamera::s_meta("igCamera", &igNode::s_meta, sizeof(igCamera),
                                    Core::igCreateMetaInstance<igCamera>);

Core::igMetaObject igLightingStateAttr::s_meta("igLightingStateAttr", &igAttr::s_meta,
                                               sizeof(igLightingStateAttr),
                                               Core::igCreateMetaInstance<igLightingStateAttr>);
Core::igMetaObject igTextureStateAttr::s_meta("igTextureStateAttr", &igAttr::s_meta,
                                              sizeof(igTextureStateAttr),
                                              Core::igCreateMetaInstance<igTextureStateAttr>);
Core::igMetaObject igDrawableAttr::s_meta("igDrawableAttr", &igAttr::s_meta, sizeof(igDrawableAttr),
                                          Core::igCreateMetaInstance<igDrawableAttr>);

// Shared parent of the on/off attributes that follow, with no create function of its own.
Core::igMetaObject igSwitchStateAttr::s_meta("igSwitchStateAttr", &igAttr::s_meta, sizeof(igSwitchStateAttr),
                                             nullptr);
Core::igMetaObject igAlphaStateAttr::s_meta("igAlphaStateAttr", &igSwitchStateAttr::s_meta,
                                            sizeof(igAlphaStateAttr),
                                            Core::igCreateMetaInstance<igAlphaStateAttr>);
Core::igMetaObject igBlendStateAttr::s_meta("igBlendStateAttr", &igSwitchStateAttr::s_meta,
                                            sizeof(igBlendStateAttr),
                                            Core::igCreateMetaInstance<igBlendStateAttr>);
Core::igMetaObject igGlobalColorStateAttr::s_meta("igGlobalColorStateAttr", &igSwitchStateAttr::s_meta,
                                                  sizeof(igGlobalColorStateAttr),
                                                  Core::igCreateMetaInstance<igGlobalColorStateAttr>);
Core::igMetaObject igVertexBlendStateAttr::s_meta("igVertexBlendStateAttr", &igSwitchStateAttr::s_meta,
                                                  sizeof(igVertexBlendStateAttr),
                                                  Core::igCreateMetaInstance<igVertexBlendStateAttr>);
Core::igMetaObject igBlendFunctionAttr::s_meta("igBlendFunctionAttr", &igAttr::s_meta,
                                               sizeof(igBlendFunctionAttr),
                                               Core::igCreateMetaInstance<igBlendFunctionAttr>);
Core::igMetaObject igMaterialModeAttr::s_meta("igMaterialModeAttr", &igAttr::s_meta,
                                              sizeof(igMaterialModeAttr),
                                              Core::igCreateMetaInstance<igMaterialModeAttr>);
Core::igMetaObject igDisplayListAttr::s_meta("igDisplayListAttr", &igAttr::s_meta, sizeof(igDisplayListAttr),
                                             Core::igCreateMetaInstance<igDisplayListAttr>);

Core::igMetaObject igTextureBindAttr::s_meta("igTextureBindAttr", &igAttr::s_meta, sizeof(igTextureBindAttr),
                                             Core::igCreateMetaInstance<igTextureBindAttr>);

Core::igMetaObject igAlphaFunctionAttr::s_meta("igAlphaFunctionAttr", &igAttr::s_meta,
                                               sizeof(igAlphaFunctionAttr),
                                               Core::igCreateMetaInstance<igAlphaFunctionAttr>);
Core::igMetaObject igMaterialAttr::s_meta("igMaterialAttr", &igAttr::s_meta, sizeof(igMaterialAttr),
                                          Core::igCreateMetaInstance<igMaterialAttr>);
Core::igMetaObject igTextureFunctionAttr::s_meta("igTextureFunctionAttr", &igAttr::s_meta,
                                                 sizeof(igTextureFunctionAttr),
                                                 Core::igCreateMetaInstance<igTextureFunctionAttr>);

// Does nothing by default, so an attribute without an override can be applied without changing the
// context.
void igAttr::apply(Display::igVisualContext*) const {}

igTextureBindAttr* igTextureBindAttr::instantiateFromPool(Core::igMemoryPool* pool)
{
    return Core::instantiateFromPool<igTextureBindAttr>(pool);
}

// As in the other overrides here, a null context makes the call do nothing.
void igTextureBindAttr::apply(Display::igVisualContext* context) const
{
    if (context) context->bindTexture(m_unit, m_texture);
}

namespace
{
// Shortens the pool factories below, which differ only in their type.
template <class T> T* Make(Core::igMemoryPool* pool)
{
    return Core::instantiateFromPool<T>(pool);
}
} // namespace
igAlphaStateAttr* igAlphaStateAttr::instantiateFromPool(Core::igMemoryPool* pool)
{
    return Make<igAlphaStateAttr>(pool);
}
igBlendStateAttr* igBlendStateAttr::instantiateFromPool(Core::igMemoryPool* pool)
{
    return Make<igBlendStateAttr>(pool);
}
igGlobalColorStateAttr* igGlobalColorStateAttr::instantiateFromPool(Core::igMemoryPool* pool)
{
    return Make<igGlobalColorStateAttr>(pool);
}
igVertexBlendStateAttr* igVertexBlendStateAttr::instantiateFromPool(Core::igMemoryPool* pool)
{
    return Make<igVertexBlendStateAttr>(pool);
}
igBlendFunctionAttr* igBlendFunctionAttr::instantiateFromPool(Core::igMemoryPool* pool)
{
    return Make<igBlendFunctionAttr>(pool);
}
igMaterialModeAttr* igMaterialModeAttr::instantiateFromPool(Core::igMemoryPool* pool)
{
    return Make<igMaterialModeAttr>(pool);
}
igAlphaFunctionAttr* igAlphaFunctionAttr::instantiateFromPool(Core::igMemoryPool* pool)
{
    return Make<igAlphaFunctionAttr>(pool);
}
igMaterialAttr* igMaterialAttr::instantiateFromPool(Core::igMemoryPool* pool)
{
    return Make<igMaterialAttr>(pool);
}
igTextureFunctionAttr* igTextureFunctionAttr::instantiateFromPool(Core::igMemoryPool* pool)
{
    return Make<igTextureFunctionAttr>(pool);
}
igDisplayListAttr* igDisplayListAttr::instantiateFromPool(Core::igMemoryPool* pool)
{
    return Make<igDisplayListAttr>(pool);
}

void igAlphaStateAttr::apply(Display::igVisualContext* context) const
{
    if (context) context->setSwitch(Display::kSwitchAlphaTest, getEnabled());
}

void igBlendStateAttr::apply(Display::igVisualContext* context) const
{
    if (context) context->setSwitch(Display::kSwitchBlend, getEnabled());
}

void igBlendFunctionAttr::apply(Display::igVisualContext* context) const
{
    if (context) context->setBlendFunction(m_source, m_dest);
}

void igDisplayListAttr::setList(igAttrList* list)
{
    m_list = list;
}

// The cast is unchecked; it holds because setList accepts nothing but an igAttrList.
igAttrList* igDisplayListAttr::getList() const
{
    return static_cast<igAttrList*>(m_list.get());
}

igLightingStateAttr* igLightingStateAttr::instantiateFromPool(Core::igMemoryPool* pool)
{
    return Core::instantiateFromPool<igLightingStateAttr>(pool);
}

igTextureStateAttr* igTextureStateAttr::instantiateFromPool(Core::igMemoryPool* pool)
{
    return Core::instantiateFromPool<igTextureStateAttr>(pool);
}

void igTextureStateAttr::apply(Display::igVisualContext* context) const
{
    if (context) context->setTextureEnabled(m_unit, m_enabled);
}

igDrawableAttr* igDrawableAttr::instantiateFromPool(Core::igMemoryPool* pool)
{
    return Core::instantiateFromPool<igDrawableAttr>(pool);
}

// Only stores the range. Nothing is compared with the array's size here, so first and count must
// fit the array by the time draw runs.
void igDrawableAttr::setGeometry(Display::igVertexArray* array, int32_t primitive, int32_t first,
                                 int32_t count)
{
    m_array = array;
    m_primitive = primitive;
    m_first = first;
    m_count = count;
}

void igDrawableAttr::draw(Display::igVisualContext* context) const
{
    if (!context || !m_array) return;
    // The array has to be bound to slot 0 before the draw call that reads from it. Without an
    // array the method has already returned and nothing is drawn.
    context->setVertexArray(0, m_array.get());
    context->drawPrimitive(m_primitive, m_first, m_count);
}

// Copies the name, or returns false and leaves the previous program in place when the name is
// null, empty or too long.
bool igShaderBindAttr::setProgram(const char* name)
{
    // Looking one character past the limit is enough to tell a name that just fits from one that
    // is too long, without scanning the rest. A name of exactly kMaxProgram characters is
    // accepted, with its terminator in the last byte.
    const size_t n = name ? strnlen(name, kMaxProgram + 1) : 0;
    if (n == 0 || n > size_t(kMaxProgram)) return false;
    std::memcpy(m_program, name, n);
    m_program[n] = 0;
    return true;
}

igVertexShaderBindAttr* igVertexShaderBindAttr::instantiateFromPool(Core::igMemoryPool* pool)
{
    return Core::instantiateFromPool<igVertexShaderBindAttr>(pool);
}

void igVertexShaderBindAttr::apply(Display::igVisualContext* context) const
{
    if (context) context->setVertexShader(getProgram());
}

igPixelShaderBindAttr* igPixelShaderBindAttr::instantiateFromPool(Core::igMemoryPool* pool)
{
    return Core::instantiateFromPool<igPixelShaderBindAttr>(pool);
}

void igPixelShaderBindAttr::apply(Display::igVisualContext* context) const
{
    if (context) context->setPixelShader(getProgram());
}

igAttrSet* igAttrSet::instantiateFromPool(Core::igMemoryPool* pool)
{
    return Core::instantiateFromPool<igAttrSet>(pool);
}

// Gives back the references taken by appendAttr.
igAttrSet::~igAttrSet()
{
    for (int i = 0; i < m_attrCount; ++i)
        m_attrs[i]->release();
}

// Takes a reference on success. The same attribute may be added twice; it then fills two slots and
// holds two references. Returns false for null or a full set, with the set unchanged.
bool igAttrSet::appendAttr(igAttr* attr)
{
    if (!attr || m_attrCount >= kMaxAttrs) return false;
    attr->addRef();
    m_attrs[m_attrCount++] = attr;
    return true;
}

// The count drops to zero and each slot is emptied before its release, so code that runs when an
// attribute is destroyed finds no pointer to it in the set.
void igAttrSet::removeAllAttrs()
{
    const int count = m_attrCount;
    m_attrCount = 0;
    for (int i = 0; i < count; ++i)
    {
        igAttr* attr = m_attrs[i];
        m_attrs[i] = nullptr;
        attr->release();
    }
}

// Removes the first occurrence only and returns false if there is none or attr is null. The
// caller's pointer may be dangling afterwards, because the set's reference can be the last one.
bool igAttrSet::removeAttr(igAttr* attr)
{
    for (int i = 0; attr && i < m_attrCount; ++i)
    {
        if (m_attrs[i] != attr) continue;
        // Closes the gap and keeps the order. Removing index 1 of 4 moves two pointers down, and
        // the line below clears slot 3.
        std::memmove(m_attrs + i, m_attrs + i + 1, sizeof(m_attrs[0]) * size_t(m_attrCount - i - 1));
        m_attrs[--m_attrCount] = nullptr;
        attr->release();
        return true;
    }
    return false;
}

igSwitch* igSwitch::instantiateFromPool(Core::igMemoryPool* pool)
{
    return Core::instantiateFromPool<igSwitch>(pool);
}

igCamera* igCamera::instantiateFromPool(Core::igMemoryPool* pool)
{
    return Core::instantiateFromPool<igCamera>(pool);
}

igGraphPath* igGraphPath::instantiateFromPool(Core::igMemoryPool* pool)
{
    return Core::instantiateFromPool<igGraphPath>(pool);
}

igGraphPath::~igGraphPath()
{
    for (int i = 0; i < m_count; ++i)
        m_nodes[i]->release();
}

// Nodes are added from the root downwards, the order getWorldMatrix relies on. Each one is
// referenced until the path is destroyed.
bool igGraphPath::append(igNode* node)
{
    if (!node || m_count >= kMaxDepth) return false;
    node->addRef();
    m_nodes[m_count++] = node;
    return true;
}

// Multiplies from the last node back to the first, with the accumulated matrix as the left
// argument. For a path of root, arm and hand it starts with hand, then combines that with arm and
// the result with root. Nodes that are not transforms add nothing, and a path without transforms
// gives the identity.
void igGraphPath::getWorldMatrix(Math::igMatrix44f& out, int64_t) const
{
    out.makeIdentity();
    for (int i = m_count - 1; i >= 0; --i)
    {
        if (!m_nodes[i]->isOfType(&igTransform::s_meta)) continue;
        // The product needs its own matrix because out is an input to the same multiplication.
        Math::igMatrix44f product;
        Math::igMatrix44f::multiply(product, out, static_cast<const igTransform*>(m_nodes[i])->getMatrix());
        out = product;
    }
}

igGraphPathList* igGraphPathList::instantiateFromPool(Core::igMemoryPool* pool)
{
    return Core::instantiateFromPool<igGraphPathList>(pool);
}

// Returns false for null or a full list, and the list then stays as it was.
bool igGraphPathList::append(igGraphPath* path)
{
    if (!path || m_count >= kCapacity) return false;
    m_paths[m_count++] = path;
    return true;
}

// Shortens the list from the end. With five paths and a count of 2, slots 2 to 4 are emptied and
// two paths remain; a count at or above the current size changes nothing.
void igGraphPathList::truncate(int count)
{
    for (int i = count < 0 ? 0 : count; i < m_count; ++i)
        m_paths[i] = nullptr;
    if (count >= 0 && count < m_count) m_count = count;
}

igLod* igLod::instantiateFromPool(Core::igMemoryPool* pool)
{
    return Core::instantiateFromPool<igLod>(pool);
}

// Setting an index past the end extends the range count to include it. Any slots skipped on the
// way take part in select with the values they already hold, so fill the ranges from 0 upwards.
bool igLod::setRange(int index, float farDistance)
{
    if (index < 0 || index >= kMaxRanges) return false;
    m_ranges[index] = farDistance;
    if (index >= m_rangeCount) m_rangeCount = index + 1;
    return true;
}

// Picks the first range whose far distance reaches the given one and remembers it in m_current.
// Far distances must therefore rise with the index. With ranges 10 and 50, distance 10 selects 0,
// 30 selects 1 and 60 selects -1, meaning none.
int igLod::select(float distance)
{
    m_current = -1;
    for (int i = 0; i < m_rangeCount; ++i)
        if (distance <= m_ranges[i])
        {
            m_current = i;
            break;
        }
    return m_current;
}

namespace
{
// Visits the node and then its children, depth first. An igLod is itself a group, so after its
// reset the walk goes on into its children and reaches nested ones too.
void ResetLodsBelow(igNode* node, int depth)
{
    // Bounds the recursion: the root has depth 0, and nodes deeper than 64 are left as they are.
    if (!node || depth > 64) return;
    if (node->isOfType(&igLod::s_meta)) static_cast<igLod*>(node)->reset();
    if (!node->isOfType(&igGroup::s_meta)) return;
    for (igNode* child = static_cast<igGroup*>(node)->getFirstChild(); child; child = child->getNextSibling())
        ResetLodsBelow(child, depth + 1);
}
} // namespace

void ResetLodNodes(igNode* root)
{
    ResetLodsBelow(root, 0);
}

void igGraphPathList::clear()
{
    for (int i = 0; i < m_count; ++i)
        m_paths[i] = nullptr;
    m_count = 0;
}

igAttrList* igAttrList::instantiateFromPool(Core::igMemoryPool* pool)
{
    return Core::instantiateFromPool<igAttrList>(pool);
}

// Takes a reference only when the attribute is stored; false means it was null or the list was
// full.
bool igAttrList::append(igAttr* attr)
{
    if (!attr) return false;
    if (m_count >= kCapacity)
    {
        // Refused attributes are still counted, so m_count can pass kCapacity and must not be used
        // as a bound for m_items.
        ++m_count;
        return false;
    }
    attr->addRef();
    m_items[m_count++] = attr;
    return true;
}

// Releases the stored attributes and also forgets the refused ones that append counted. The loop
// asks getCount() for its bound because m_count may be larger than the array.
void igAttrList::clear()
{
    for (int i = 0; i < getCount(); ++i)
    {
        m_items[i]->release();
        m_items[i] = nullptr;
    }
    m_count = 0;
}

} // namespace Gap::Sg

namespace
{
using namespace Gap;

// An empty name leaves the set unnamed.
bool SetNameField(Core::igObject* o, const uint8_t* bytes, uint32_t size)
{
    if (size == 0) return true;
    if (size > uint32_t(Core::igNamedObject::kMaxName)) return false;
    char name[Core::igNamedObject::kMaxName + 1];
    std::memcpy(name, bytes, size);
    name[size] = 0;
    // A zero byte inside the field would end the text early, so such a name is refused: "ab", 0,
    // "c" has size 4 but a string length of 2.
    if (std::strlen(name) != size) return false;
    static_cast<Sg::igAttrSet*>(o)->setName(name);
    return true;
}

// Serves both shader bind types through their common base. Unlike a set's name, an empty program
// is refused, as is one that is too long or contains a zero byte.
bool SetProgramField(Core::igObject* o, const uint8_t* bytes, uint32_t size)
{
    if (size == 0 || size > uint32_t(Sg::igShaderBindAttr::kMaxProgram)) return false;
    char name[Sg::igShaderBindAttr::kMaxProgram + 1];
    std::memcpy(name, bytes, size);
    name[size] = 0;
    return std::strlen(name) == size && static_cast<Sg::igShaderBindAttr*>(o)->setProgram(name);
}

// Registered after the meta objects of this file, so that it runs later.
struct SAttrFields
{
    SAttrFields()
    {
        Core::igMetaField f = {};
        f.m_kind = Core::kFieldBytes;
        f.m_name = "_program";
        f.m_setBytes = SetProgramField;
        Sg::igVertexShaderBindAttr::s_meta.addField(f);
        Sg::igPixelShaderBindAttr::s_meta.addField(f);

        f.m_name = "_name";
        f.m_setBytes = SetNameField;
        Sg::igAttrSet::s_meta.addField(f);
        // The digit does not choose a slot. Each reference goes through appendAttr, which adds at
        // the end and skips null, so a file that sets only "_attr2" puts that attribute at index
        // 0.
        static const char* const kAttrFields[] = {"_attr0", "_attr1", "_attr2", "_attr3"};
        Core::igMetaField ref = {};
        ref.m_kind = Core::kFieldObjectRef;
        ref.m_refMeta = &Sg::igAttr::s_meta;
        ref.m_setRef = [](Core::igObject* o, Core::igObject* target)
        { static_cast<Sg::igAttrSet*>(o)->appendAttr(static_cast<Sg::igAttr*>(target)); };
        for (const char* name : kAttrFields)
        {
            ref.m_name = name;
            Sg::igAttrSet::s_meta.addField(ref);
        }
    }
} g_attrFields;
} // namespace

namespace Gap::Sg
{
// Writes up to four shader binds, a set that refers to them and a scene info that refers to the
// set. Each object is finished before the one that names it, because endObject supplies the number
// addRef needs. A null programs array gives a set without shaders.
std::vector<uint8_t> buildShaderSceneFile(const char* setName, const char* const* programs, int count)
{
    Core::igSceneWriter writer;
    uint32_t attrs[4] = {};
    // The limit of 4 matches both the attrs array and the "_attr" fields of the set; further
    // programs are ignored.
    for (int i = 0; programs && i < count && i < 4; ++i)
    {
        const char* program = programs[i] ? programs[i] : "";
        const size_t length = std::strlen(program);
        // The ending decides the type: "skin.vs" becomes a vertex shader bind, and any other name
        // becomes a pixel shader bind. The length test keeps the comparison from starting before
        // the string.
        const bool vertex = length >= 3 && std::strcmp(program + length - 3, ".vs") == 0;
        writer.beginObject(vertex ? "igVertexShaderBindAttr" : "igPixelShaderBindAttr");
        writer.addBytes("_program", program, uint32_t(length));
        attrs[i] = writer.endObject();
    }
    writer.beginObject("igAttrSet");
    writer.addBytes("_name", setName ? setName : "", uint32_t(setName ? std::strlen(setName) : 0));
    static const char* const kAttrs[] = {"_attr0", "_attr1", "_attr2", "_attr3"};
    // All four references are written each time; places without a program carry the initial 0.
    for (int i = 0; i < 4; ++i)
        writer.addRef(kAttrs[i], attrs[i]);
    const uint32_t set = writer.endObject();
    writer.beginObject("igSceneInfo");
    writer.addRef("_sceneGraph", set);
    writer.endObject();
    return writer.finish();
}
} // namespace Gap::Sg
