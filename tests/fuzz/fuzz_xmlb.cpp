// Fuzz target of the binary-XML loader: any bytes either load into a document that can be
// walked and read through every lookup and getter, or are refused; never a crash or a hang.
// Read in place, the same bytes are refused for the same reason or give the same tree.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "core/data/XmlbDocument.h"

namespace
{
// Reads every attribute through the lookups and the getters a reader would use.
void ReadElement(const XmlbNode* node)
{
    XmlbIterator it;
    it.InitChild(node, "");
    const XmlbAttribute* attributes = node->GetAttributes();
    for (uint32_t i = 0; i < node->GetAttributeCount(); ++i)
    {
        const char* name = attributes[i].m_pszName;
        node->FindAttribute(name);
        it.GetString(name, "");
        it.GetInt(name, 0);
        it.GetFloat(name, 0.0f);
        it.GetBool(name, false);
        float vector[4];
        it.GetVec4(name, vector, nullptr);
    }
    node->FindAttribute("id");
    if (const XmlbNode* child = node->GetFirstChild())
    {
        node->FindChild(child->GetName());
        XmlbIterator children;
        children.InitChild(node, child->GetName());
        for (int steps = 0; children.IsValid() && steps < 64; ++steps)
            children.Next();
    }
}
} // namespace

namespace
{
// Walks the records of the in-place form beside the expanded elements; any difference in
// names, pairs, links or lookups aborts (a finding).
void CompareInPlace(const XmlbDocument& expanded, const XmlbDocument& inPlace)
{
    const XmlbNode* root = expanded.GetRootNode();
    if (!root != !inPlace.GetRootRecord()) abort();
    if (!root) return;
    std::vector<std::pair<const XmlbNode*, XmlbRecord>> stack = {{root, inPlace.GetRootRecord()}};
    while (!stack.empty())
    {
        auto [node, record] = stack.back();
        stack.pop_back();
        if (!node != !record) abort();
        if (!node) continue;
        if (strcmp(node->GetName(), record.GetName()) != 0) abort();
        if (node->GetAttributeCount() != record.GetAttributeCount()) abort();
        for (uint32_t i = 0; i < node->GetAttributeCount(); ++i)
        {
            const XmlbAttribute& pair = node->GetAttributes()[i];
            if (strcmp(pair.m_pszName, record.GetAttributeName(i)) != 0 ||
                strcmp(pair.m_pszValue, record.GetAttributeValue(i)) != 0)
                abort();
            if (!node->FindAttribute(pair.m_pszName) != !record.FindAttribute(pair.m_pszName)) abort();
        }
        stack.push_back({node->GetNextSibling(), record.GetNextSibling()});
        stack.push_back({node->GetFirstChild(), record.GetFirstChild()});
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20) return 0;
    XmlbDocument document;
    XmlbDocument inPlace;
    const bool loaded = document.LoadFromMemory("fuzz", data, int32_t(size));
    if (inPlace.LoadFromMemory("fuzz", data, int32_t(size), EXmlbForm::kInPlace) != loaded) abort();
    if (strcmp(document.GetLoadError(), inPlace.GetLoadError()) != 0) abort();
    if (!loaded) return 0;
    CompareInPlace(document, inPlace);
    const XmlbNode* root = document.GetRootNode();
    if (!root) return 0;
    document.GetRoot(root->GetName());
    // Depth first over the whole tree with a bounded stack; the loader guarantees a tree,
    // so the walk ends.
    const XmlbNode* stack[256];
    int depth = 0;
    for (const XmlbNode* node = root; node;)
    {
        ReadElement(node);
        if (node->GetFirstChild() && depth < 256)
        {
            stack[depth++] = node;
            node = node->GetFirstChild();
            continue;
        }
        while (node && !node->GetNextSibling() && depth > 0)
            node = stack[--depth];
        node = node == root ? nullptr : node->GetNextSibling();
    }
    return 0;
}
