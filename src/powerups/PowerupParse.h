// Small parse helpers that the powerup classes share: keys are matched without regard to
// case, and a boolean is true only for the text "true" in any case.
#pragma once
#include <strings.h>

#include "core/KeyIndex.h"
#include "core/data/XmlbDocument.h"

namespace powerup_parse
{
inline bool IsTrue(const char* value)
{
    return value && EqualsNoCase(value, "true");
}
inline bool KeyIs(const char* key, const char* name)
{
    return key && EqualsNoCase(key, name);
}
// The key begins with the first n characters of the prefix (any case).
inline bool KeyStarts(const char* key, const char* prefix, size_t n)
{
    return key && strncasecmp(key, prefix, n) == 0;
}
// The value of the element's attribute by name (any case), or null.
inline const char* Attribute(const XmlbNode* element, const char* name)
{
    if (!element) return nullptr;
    const XmlbAttribute* attributes = element->GetAttributes();
    for (uint32_t i = 0; i < element->GetAttributeCount(); ++i)
        if (attributes[i].m_pszName && EqualsNoCase(attributes[i].m_pszName, name))
            return attributes[i].m_pszValue;
    return nullptr;
}
} // namespace powerup_parse
