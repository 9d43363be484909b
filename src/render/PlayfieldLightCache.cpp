// The kind-independent parts of the playfields' light caches: their two attribute sets,
// the naming of a light's constants and the transposed layout of four lights' vectors.
#include "render/PlayfieldLightCache.h"

#include <cstdio>

#include "core/Memory.h"

namespace
{
// Builds and rewrites the shader constants behind four lights for the cache template in the
// header. The template's constructor calls MakeSets first, fetches each set's attribute through
// ParametersOf, then calls MakeLight per light and appends the constants to those attributes.
// Transpose works later, on constants that already exist. Nothing is kept here between calls;
// results go into the caller's smart pointers.
constexpr uint32_t kCachePool = 3;
}

namespace light_cache
{
bool MakeSets(Gap::igSmartPointer<Gap::Sg::igAttrSet>& vectorSet, Gap::igSmartPointer<Gap::Sg::igAttrSet>& flagSet,
              int32_t vectorBlock, int32_t flagBlock)
{
    using namespace Gap::Sg;
    const struct
    {
        Gap::igSmartPointer<igAttrSet>& set;
        int32_t block;
    } sets[] = {{vectorSet, vectorBlock}, {flagSet, flagBlock}};
    for (const auto& s : sets)
    {
        Gap::igSmartPointer<igShaderParametersAttr> attr;
        CreateInGamePool(attr, kCachePool);
        CreateInGamePool(s.set, kCachePool);
        // A failure can leave the first set built and the second not; the cache's constructor then
        // returns with a light count of 0.
        if (!attr || !s.set) return false;
        attr->setBlock(s.block);
        s.set->appendAttr(attr.get());
    }
    return true;
}

Gap::Sg::igShaderParametersAttr* ParametersOf(Gap::Sg::igAttrSet* set)
{
    Gap::Sg::igAttr* attr = set ? set->getAttr(0) : nullptr;
    return attr && attr->isOfType(&Gap::Sg::igShaderParametersAttr::s_meta)
               ? static_cast<Gap::Sg::igShaderParametersAttr*>(attr)
               : nullptr;
}

bool MakeLight(const char* prefix, int32_t index, const char* const* vectorNames, int32_t vectorCount,
               Gap::igSmartPointer<Gap::Sg::igShaderConstantBool>& enabled,
               Gap::igSmartPointer<Gap::Sg::igShaderConstantVector>* vectors)
{
    char name[128];
    std::snprintf(name, sizeof(name), "%s%d.enabled", prefix, int(index));
    CreateInGamePool(enabled, kCachePool);
    if (!enabled || !enabled->setName(name)) return false;
    enabled->setValue(false);
    for (int32_t v = 0; v < vectorCount; ++v)
    {
        std::snprintf(name, sizeof(name), "%s%d.%s", prefix, int(index), vectorNames[v]);
        CreateInGamePool(vectors[v], kCachePool);
        // A failure midway leaves the light partly filled; the constructor breaks before appending
        // or counting it.
        if (!vectors[v] || !vectors[v]->setName(name)) return false;
        const float zero[4] = {};
        vectors[v]->setValue(zero);
    }
    return true;
}

void Transpose(Gap::Sg::igShaderConstantVector* const (&vectors)[IPlayfieldLightCache::kLights], int32_t used)
{
    constexpr int32_t n = IPlayfieldLightCache::kLights;
    // All four are read before one is written, because the rewrite is in place. With `used` 2, row
    // 0 becomes (x0, x1, 0, 0), and vectors 2 and 3 still receive the z and w rows.
    float before[n][4] = {};
    for (int32_t i = 0; i < n && i < used; ++i)
        if (vectors[i])
            for (int32_t c = 0; c < 4; ++c)
                before[i][c] = vectors[i]->getValue()[c];
    for (int32_t row = 0; row < n; ++row)
    {
        const float value[4] = {before[0][row], before[1][row], before[2][row], before[3][row]};
        if (vectors[row]) vectors[row]->setValue(value);
    }
}
} // namespace light_cache
