// Doubly linked lists of the online code. Every list node of every list comes from one
// process-wide pool of 650 nodes with a first-in-first-out ring of free indices; a node
// points at its element and does not own it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <new>

class CLinkedNodeBase
{
  public:
    CLinkedNodeBase() = default;
    CLinkedNodeBase(const CLinkedNodeBase&) = delete;
    CLinkedNodeBase& operator=(const CLinkedNodeBase&) = delete;
    virtual ~CLinkedNodeBase() = default;

    uint32_t m_uKey = 0; // a priority, a sequence number or an id, by list
    CLinkedNodeBase* m_pNext = nullptr;
    CLinkedNodeBase* m_pPrev = nullptr;
    void* m_pElement = nullptr;
};

template <typename T> class CLinkedNode final : public CLinkedNodeBase
{
  public:
    ~CLinkedNode() override = default;
    T* Get() const { return static_cast<T*>(m_pElement); }
    CLinkedNode* Next() const { return static_cast<CLinkedNode*>(m_pNext); }
};

namespace linked
{
constexpr uint32_t kPoolNodes = 650;
constexpr uint32_t kSkipKey = 0xFFFFFFFFu;
constexpr size_t kSlotSize = sizeof(CLinkedNode<void>);

// The pool's raw slots: the storage of one node, or null when all 650 are in use; a
// freed slot goes to the ring's tail.
void* AllocateSlot();
void FreeSlot(void* slot);
uint32_t NodesInUse();

// Allocate (type): a node of that type with key 0 and no links, or null.
template <typename T> CLinkedNode<T>* Allocate()
{
    static_assert(sizeof(CLinkedNode<T>) <= kSlotSize);
    void* slot = AllocateSlot();
    return slot ? new (slot) CLinkedNode<T>() : nullptr;
}
// Free (node): runs the node's destructor and returns its slot.
void FreeNode(CLinkedNodeBase* node);

// The untyped list head and its operations; CLinkedList wraps them per element type.
struct SListHead
{
    CLinkedNodeBase* m_pFirst = nullptr;
    CLinkedNodeBase* m_pLast = nullptr;
    CLinkedNodeBase* m_pCursor = nullptr;
    uint32_t m_uCount = 0;
};
// Link a fresh node (its key set) into the list.
void LinkTail(SListHead& list, CLinkedNodeBase* node);
void LinkAscending(SListHead& list, CLinkedNodeBase* node);
void LinkDescending(SListHead& list, CLinkedNodeBase* node);
// The node before which a unique ascending insert of the key goes (null: the tail), or
// false when the key is met on the way.
bool FindUniqueAscending(const SListHead& list, uint32_t key, CLinkedNodeBase*& before);
void LinkBefore(SListHead& list, CLinkedNodeBase* before, CLinkedNodeBase* node);
bool Remove(SListHead& list, CLinkedNodeBase* node);
CLinkedNodeBase* FindElement(const SListHead& list, const void* element);
CLinkedNodeBase* FindKey(const SListHead& list, uint32_t key);
void Clear(SListHead& list);
CLinkedNodeBase* First(SListHead& list);
CLinkedNodeBase* Next(SListHead& list);
} // namespace linked

template <typename T> class CLinkedList
{
  public:
    using Node = CLinkedNode<T>;

    CLinkedList() = default;
    CLinkedList(const CLinkedList&) = delete;
    CLinkedList& operator=(const CLinkedList&) = delete;
    ~CLinkedList() { Clear(); }

    // Each insert returns the new node, or null when the pool is full (or, for the unique
    // insert, when the key is already there).
    Node* Append(T* element, uint32_t key = 0) { return Link(element, key, linked::LinkTail); }
    Node* InsertAscending(T* element, uint32_t key) { return Link(element, key, linked::LinkAscending); }
    Node* InsertDescending(T* element, uint32_t key) { return Link(element, key, linked::LinkDescending); }
    Node* InsertUniqueAscending(T* element, uint32_t key)
    {
        CLinkedNodeBase* before = nullptr;
        if (!linked::FindUniqueAscending(m_head, key, before)) return nullptr;
        Node* node = Make(element, key);
        if (node) linked::LinkBefore(m_head, before, node);
        return node;
    }
    // Links before the given node (null: at the tail).
    Node* InsertBefore(Node* before, T* element, uint32_t key)
    {
        Node* node = Make(element, key);
        if (node) linked::LinkBefore(m_head, before, node);
        return node;
    }
    bool Remove(Node* node) { return linked::Remove(m_head, node); }
    bool RemoveElement(const T* element) { return Remove(FindElement(element)); }
    Node* FindElement(const T* element) const { return Cast(linked::FindElement(m_head, element)); }
    Node* FindKey(uint32_t key) const { return Cast(linked::FindKey(m_head, key)); }
    void Clear() { linked::Clear(m_head); }
    // The cursor walk: the current node may be removed during it.
    Node* First() { return Cast(linked::First(m_head)); }
    Node* Next() { return Cast(linked::Next(m_head)); }
    T* FirstElement() { return Elem(First()); }
    T* NextElement() { return Elem(Next()); }
    Node* Head() const { return Cast(m_head.m_pFirst); }
    Node* Tail() const { return Cast(m_head.m_pLast); }
    uint32_t Count() const { return m_head.m_uCount; }
    bool Empty() const { return m_head.m_uCount == 0; }

  private:
    static Node* Make(T* element, uint32_t key)
    {
        Node* node = linked::Allocate<T>();
        if (!node) return nullptr;
        node->m_pElement = const_cast<void*>(static_cast<const void*>(element));
        node->m_uKey = key;
        return node;
    }
    Node* Link(T* element, uint32_t key, void (*link)(linked::SListHead&, CLinkedNodeBase*))
    {
        Node* node = Make(element, key);
        if (node) link(m_head, node);
        return node;
    }
    static Node* Cast(CLinkedNodeBase* node) { return static_cast<Node*>(node); }
    static T* Elem(Node* node) { return node ? node->Get() : nullptr; }
    linked::SListHead m_head;
};
