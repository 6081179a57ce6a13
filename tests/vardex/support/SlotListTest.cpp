// The slot list under the diagnostics library's collections: appends and deletions interleaved at
// random, packings included, against a plain vector of the same elements.

#include "vardex/support/sslotlist.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

namespace {

// Each element is its own name; the caller's index maps a name to its slot, renumbered at each
// packing. After every step each position holds the model's element, and each name's slot gives
// back its position.
TEST(SlotList, PositionsFollowTheOrderOfAdditionThroughDeletionsAndPackings)
{
    std::mt19937 random(3);
    SSlotList<int> list;
    std::vector<int> model;
    std::map<int, std::size_t> index;
    int next = 0;
    int packings = 0;
    for (int step = 0; step < 20000; ++step) {
        // Phases that grow and shrink the list, so that it packs at many sizes.
        const bool grow = (step / 2500) % 2 == 0 ? random() % 4 != 0 : random() % 4 == 0;
        if (grow || model.empty()) {
            index[next] = list.push_back(next);
            model.push_back(next++);
        } else {
            const std::size_t position = random() % model.size();
            const int name = model[position];
            model.erase(model.begin() + long(position));
            const std::size_t slot = index.at(name);
            index.erase(name);
            ASSERT_EQ(list.PositionOf(slot), position);
            if (list.EraseSlot(slot)) {
                ++packings;
                const std::vector<std::size_t> renumbered = list.Pack();
                for (auto& [key, at] : index)
                    at = renumbered.at(at);
            }
        }
        ASSERT_EQ(list.size(), model.size());
        if (step % 97 == 0 || model.size() < 70) {
            for (std::size_t position = 0; position < model.size(); ++position) {
                ASSERT_EQ(list[position], model[position]) << "step " << step;
                ASSERT_EQ(list.PositionOf(index.at(model[position])), position);
            }
            std::vector<int> seen;
            list.ForEach([&](std::size_t position, int value) {
                EXPECT_EQ(position, seen.size());
                seen.push_back(value);
            });
            ASSERT_EQ(seen, model);
        }
    }
    EXPECT_GT(packings, 3);
}

} // namespace
