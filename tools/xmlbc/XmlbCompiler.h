// Readable XML to binary XML and back, for the data compiler and for the tests and the
// benchmark that need the same files. Writing follows the format byte for byte (records
// in document order, attributes sorted the way lookups need, each distinct string stored
// once, the root's name first); reading goes through the game's checked loader.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <tinyxml2.h>

#include "core/data/XmlbDocument.h"

namespace xmlbc
{
struct SElement
{
    std::string m_name;
    std::vector<std::pair<std::string, std::string>> m_attributes;
    std::vector<SElement> m_children;
};

namespace detail
{
inline void PutWord(std::vector<char>& out, size_t at, uint32_t word)
{
    memcpy(out.data() + at, &word, sizeof(word));
}

// One record in document order, with the indices of its first child and next sibling.
struct SRecord
{
    const SElement* m_pElement;
    std::vector<std::pair<std::string, std::string>> m_sorted;
    int64_t m_iChild = -1;
    int64_t m_iNext = -1;
    int64_t m_iLastChild = -1;
    uint32_t m_uOffset = 0;
};
} // namespace detail

// Lays the tree out as a `.xmlb` file. False (with a reason) when two attributes of an
// element have names that lookups cannot tell apart, or the file would be too large.
inline bool WriteXmlb(const SElement& root, std::vector<char>& out, std::string& error)
{
    using detail::SRecord;
    // Records in document order: an element, then the subtrees of its children.
    std::vector<SRecord> records;
    std::vector<std::pair<const SElement*, int64_t>> pending{{&root, -1}};
    while (!pending.empty())
    {
        auto [element, parent] = pending.back();
        pending.pop_back();
        const int64_t index = int64_t(records.size());
        records.push_back(SRecord{element, element->m_attributes});
        if (parent >= 0)
        {
            SRecord& up = records[size_t(parent)];
            if (up.m_iLastChild < 0)
                up.m_iChild = index;
            else
                records[size_t(up.m_iLastChild)].m_iNext = index;
            up.m_iLastChild = index;
        }
        for (auto child = element->m_children.rbegin(); child != element->m_children.rend(); ++child)
            pending.emplace_back(&*child, index);
    }

    uint64_t tableEnd = xmlb::kHeaderSize;
    for (SRecord& record : records)
    {
        auto less = [](const auto& a, const auto& b)
        { return xmlb::CompareNames(a.first.c_str(), b.first.c_str()) < 0; };
        std::stable_sort(record.m_sorted.begin(), record.m_sorted.end(), less);
        for (size_t i = 1; i < record.m_sorted.size(); ++i)
            if (xmlb::CompareNames(record.m_sorted[i - 1].first.c_str(), record.m_sorted[i].first.c_str()) ==
                0)
            {
                error = "element <" + record.m_pElement->m_name + "> has two attributes named \"" +
                        record.m_sorted[i].first + "\" (names compare without regard to case)";
                return false;
            }
        record.m_uOffset = uint32_t(tableEnd);
        tableEnd += xmlb::kRecordSize + xmlb::kAttributeSize * record.m_sorted.size();
        if (tableEnd > INT32_MAX) break;
    }

    // The string area: the root's name first, then every distinct string once.
    std::unordered_map<std::string, uint32_t> offsets;
    std::string strings;
    auto intern = [&](const std::string& text)
    {
        auto [at, added] = offsets.emplace(text, uint32_t(tableEnd + strings.size()));
        if (added) strings.append(text.c_str(), text.size() + 1);
        return at->second;
    };
    intern(root.m_name);
    for (const SRecord& record : records)
    {
        intern(record.m_pElement->m_name);
        for (const auto& [name, value] : record.m_sorted)
        {
            intern(name);
            intern(value);
        }
    }
    if (tableEnd + strings.size() > INT32_MAX)
    {
        error = "the document is too large for binary XML";
        return false;
    }

    out.assign(tableEnd + strings.size(), 0);
    detail::PutWord(out, 0, xmlb::kMagic);
    detail::PutWord(out, 4, xmlb::kVersion);
    for (const SRecord& record : records)
    {
        size_t at = record.m_uOffset;
        detail::PutWord(out, at, offsets[record.m_pElement->m_name]);
        detail::PutWord(out, at + 4, record.m_iNext < 0 ? 0 : records[size_t(record.m_iNext)].m_uOffset);
        detail::PutWord(out, at + 8, record.m_iChild < 0 ? 0 : records[size_t(record.m_iChild)].m_uOffset);
        detail::PutWord(out, at + 12, uint32_t(record.m_sorted.size()));
        at += xmlb::kRecordSize;
        for (const auto& [name, value] : record.m_sorted)
        {
            detail::PutWord(out, at, offsets[name]);
            detail::PutWord(out, at + 4, offsets[value]);
            at += xmlb::kAttributeSize;
        }
    }
    memcpy(out.data() + tableEnd, strings.data(), strings.size());
    return true;
}

// Builds the tree of a parsed XML element; text content has no place in binary XML.
inline bool ReadElement(const tinyxml2::XMLElement* source, SElement& out, std::string& error)
{
    std::vector<std::pair<const tinyxml2::XMLElement*, SElement*>> pending{{source, &out}};
    while (!pending.empty())
    {
        auto [element, target] = pending.back();
        pending.pop_back();
        target->m_name = element->Name();
        for (const tinyxml2::XMLAttribute* a = element->FirstAttribute(); a; a = a->Next())
            target->m_attributes.emplace_back(a->Name(), a->Value());
        for (const tinyxml2::XMLNode* node = element->FirstChild(); node; node = node->NextSibling())
        {
            if (node->ToText())
            {
                error = "line " + std::to_string(node->GetLineNum()) + ": element <" + target->m_name +
                        "> holds text, which binary XML cannot keep (use an attribute)";
                return false;
            }
            if (node->ToElement()) target->m_children.emplace_back();
        }
        size_t k = 0;
        for (const tinyxml2::XMLElement* child = element->FirstChildElement(); child;
             child = child->NextSiblingElement())
            pending.emplace_back(child, &target->m_children[k++]);
    }
    return true;
}

// XML text to `.xmlb` bytes; false with a one-line reason.
inline bool CompileXml(const char* text, size_t length, std::vector<char>& out, std::string& error)
{
    tinyxml2::XMLDocument xml;
    if (xml.Parse(text, length) != tinyxml2::XML_SUCCESS)
    {
        error = "line " + std::to_string(xml.ErrorLineNum()) + ": " +
                (xml.ErrorStr() ? xml.ErrorStr() : "bad XML");
        return false;
    }
    const tinyxml2::XMLElement* root = xml.RootElement();
    if (!root)
    {
        error = "no root element";
        return false;
    }
    SElement tree;
    return ReadElement(root, tree, error) && WriteXmlb(tree, out, error);
}

// `.xmlb` bytes to indented XML text through the game's loader; false with its reason.
inline bool DecompileXmlb(const void* bytes, size_t size, std::string& xml, std::string& error)
{
    if (size > INT32_MAX)
    {
        error = "file too large";
        return false;
    }
    XmlbDocument document;
    if (!document.LoadFromMemory("xmlbc", bytes, int32_t(size)))
    {
        error = document.GetLoadError();
        return false;
    }
    tinyxml2::XMLPrinter printer;
    printer.PushHeader(false, true);
    // Depth-first with an explicit stack, so that a deep file cannot exhaust the call stack.
    std::vector<const XmlbNode*> open;
    const XmlbNode* node = document.GetRootNode();
    while (node || !open.empty())
    {
        if (node)
        {
            printer.OpenElement(node->GetName());
            const XmlbAttribute* attributes = node->GetAttributes();
            for (uint32_t i = 0; i < node->GetAttributeCount(); ++i)
                printer.PushAttribute(attributes[i].m_pszName, attributes[i].m_pszValue);
            open.push_back(node);
            node = node->GetFirstChild();
            continue;
        }
        printer.CloseElement();
        node = open.back()->GetNextSibling();
        open.pop_back();
        if (open.empty()) node = nullptr; // the root's siblings are not part of the document
    }
    xml.assign(printer.CStr(), size_t(printer.CStrSize() > 0 ? printer.CStrSize() - 1 : 0));
    return true;
}
} // namespace xmlbc
