#pragma once
// An ordered list of elements in which each element keeps its slot while it is there, so that an
// index may name elements by slot. Appending takes a new slot; deleting frees the slot without
// moving the others. A count tree over the slots (a Fenwick tree) turns a position into its slot
// and back in logarithmic time, so that neither a deletion nor a read by position walks the
// list. Once freed slots outnumber the elements the list is packed again; the caller renumbers
// its index by what the packing returns.

#include "vardex/support/sheap.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

template <class T> class SSlotList
{
public:
    using Slot = std::size_t;

    std::size_t size() const { return m_live; }
    bool empty() const { return m_live == 0; }

    // Appends the element; returns its slot.
    Slot push_back(T value)
    {
        const Slot slot = m_slots.size();
        m_slots.push_back(std::move(value));
        m_used.push_back(1);
        // The new node counts its own slot and the slots below it that it covers.
        const std::size_t node = slot + 1;
        const std::size_t low = node - (node & (~node + 1));
        m_tree.push_back(std::uint32_t(1 + Prefix(node - 1) - Prefix(low)));
        ++m_live;
        return slot;
    }

    // The element at a position (from 0, below size()).
    T& operator[](std::size_t position) { return m_slots[SlotAt(position)]; }
    const T& operator[](std::size_t position) const { return m_slots[SlotAt(position)]; }
    T& AtSlot(Slot slot) { return m_slots[slot]; }

    // The position of the element in a used slot.
    std::size_t PositionOf(Slot slot) const { return Prefix(slot + 1) - 1; }

    // The slot of a position (from 0, below size()).
    Slot SlotAt(std::size_t position) const
    {
        // Walks down the tree: the largest node whose prefix stays at or below the position.
        std::size_t node = 0;
        std::size_t left = position + 1;
        for (std::size_t step = std::bit_floor(m_tree.size()); step; step >>= 1) {
            const std::size_t next = node + step;
            if (next <= m_tree.size() && m_tree[next - 1] < left) {
                node = next;
                left -= m_tree[next - 1];
            }
        }
        return node;
    }

    // Deletes the element of a used slot; the elements after it move down by one position.
    // True when the list should be packed now (see Pack).
    bool EraseSlot(Slot slot)
    {
        m_slots[slot] = T();
        m_used[slot] = 0;
        for (std::size_t node = slot + 1; node <= m_tree.size(); node += node & (~node + 1))
            --m_tree[node - 1];
        --m_live;
        return m_slots.size() - m_live > m_live && m_slots.size() > kPackFloor;
    }

    // Moves the elements to the first slots, in their order. Returns each old slot's new slot
    // (freed slots: kNoSlot).
    static constexpr Slot kNoSlot = Slot(-1);
    std::vector<Slot> Pack()
    {
        std::vector<Slot> renumbered(m_slots.size(), kNoSlot);
        Slot next = 0;
        for (Slot slot = 0; slot < m_slots.size(); ++slot)
            if (m_used[slot]) {
                renumbered[slot] = next;
                if (next != slot)
                    m_slots[next] = std::move(m_slots[slot]);
                ++next;
            }
        m_slots.resize(next);
        m_used.assign(next, 1);
        // Every slot used: each node counts the slots it covers.
        m_tree.resize(next);
        for (std::size_t node = 1; node <= next; ++node)
            m_tree[node - 1] = std::uint32_t(node & (~node + 1));
        return renumbered;
    }

    // Calls f(position, element) for each element, in order.
    template <class F> void ForEach(F f) const
    {
        std::size_t position = 0;
        for (Slot slot = 0; slot < m_slots.size(); ++slot)
            if (m_used[slot])
                f(position++, m_slots[slot]);
    }

private:
    // Small lists are never packed: their freed slots cost nothing.
    static constexpr std::size_t kPackFloor = 64;

    // The number of elements in the first `count` slots.
    std::size_t Prefix(std::size_t count) const
    {
        std::size_t sum = 0;
        for (std::size_t node = count; node; node -= node & (~node + 1))
            sum += m_tree[node - 1];
        return sum;
    }

    std::vector<T, SHeapAllocator<T>> m_slots;
    std::vector<std::uint8_t, SHeapAllocator<std::uint8_t>> m_used;
    std::vector<std::uint32_t, SHeapAllocator<std::uint32_t>> m_tree;
    std::size_t m_live = 0;
};
