// Scene file names, the animation range of a subtree and user-info look-ups.
#include "render/SceneUtilities.h"

#include <cstring>

#include "core/Memory.h"
#include "gap/SceneInfo.h"

namespace
{
constexpr uint32_t kKeyPool = 16;
// Bounds the recursion of Scan: the root is at depth 0 and a node at depth 65 is no longer looked
// at.
constexpr int kMaxDepth = 64;

struct SRange
{
    // The range starts inverted, so the first Take replaces both ends without a special case.
    // Until then the two values mean nothing, and "any" tells the cases apart.
    int64_t start = INT64_MAX;
    int64_t end = INT64_MIN;
    bool flag = false;
    bool any = false;
    void Take(int64_t first, int64_t last, int32_t playMode)
    {
        // Widens the range to cover both: 0 to 100 followed by 50 to 300 gives 0 to 300. The flag
        // only ever goes from false to true.
        start = first < start ? first : start;
        end = last > end ? last : end;
        flag = flag || playMode != Gap::Sg::kPlayOnce;
        any = true;
    }
};

void Scan(const Gap::Sg::igNode* node, SRange& range, int depth)
{
    using namespace Gap::Sg;
    if (!node || depth > kMaxDepth) return;
    // A node of several kinds counts in each way.
    if (node->isOfType(&igAnimatedTransform::s_meta))
        if (const igTransformSequence1_5* sequence = static_cast<const igAnimatedTransform*>(node)->getSource())
            range.Take(sequence->getStartTime(), sequence->getDuration(), sequence->getPlayMode());
    if (node->isOfType(&igMorphInstance::s_meta))
        if (const igMorphSequence* morph = static_cast<const igMorphInstance*>(node)->getMorphSequence())
            range.Take(morph->getStartTime(), morph->getEndTime(), morph->getPlayMode());
    if (node->isOfType(&igGroup::s_meta))
        for (const igNode* child : static_cast<const igGroup*>(node)->getChildren())
            Scan(child, range, depth + 1);
}
} // namespace

void AddIGBExtension(const char* name, char (&out)[256])
{
    if (!name) return;
    const size_t length = strnlen(name, sizeof(out) - 1);
    std::memcpy(out, name, length);
    out[length] = 0;
    // A '.' anywhere in the name, even in a folder part, counts as an extension. The five bytes
    // copied include the terminator: a name of 251 characters still fits and fills the buffer to
    // its last byte, one of 252 stays without the extension.
    if (!std::memchr(out, '.', length) && length + 4 < sizeof(out)) std::memcpy(out + length, ".igb", 5);
}

void GetSubtreeAnimationRange(const Gap::Sg::igNode* node, int64_t& start, int64_t& end, bool& flag)
{
    SRange range;
    Scan(node, range, 0);
    // Without a sequence the inverted start values must not reach the caller, so both ends become
    // 0.
    start = range.any ? range.start : 0;
    end = range.any ? range.end : 0;
    flag = range.flag;
}

const Gap::Sg::igUserInfo::Entry* FindUserInfoEntry(const Gap::Sg::igUserInfo* node, const char* name)
{
    if (!node || !name) return nullptr;
    Gap::igSmartPointer<Gap::Sg::igStringKey> key;
    CreateInGamePool(key, kKeyPool);
    // A key that could not be made or could not take the text gives null, the same answer as a
    // missing entry. The smart pointer drops the temporary key on return.
    return key && key->setText(name) ? node->getEntry(key.get()) : nullptr;
}

const Gap::Sg::igStringValue* GetStringEntryValue(const Gap::Sg::igUserInfo::Entry* entry)
{
    const Gap::Sg::igUserInfoValue* value = entry ? entry->value.get() : nullptr;
    // The kind is checked before the cast because an entry can hold values of other kinds.
    return value && value->isOfType(&Gap::Sg::igStringValue::s_meta)
               ? static_cast<const Gap::Sg::igStringValue*>(value)
               : nullptr;
}
