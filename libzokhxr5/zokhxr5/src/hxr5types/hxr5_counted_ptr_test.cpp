/*
 * Checks that copies of a counted pointer share one count and that the object is deleted exactly
 * once, both on one thread and with many threads copying and releasing.
 */
#include "hxr5_counted_ptr.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

struct Counted {
    // Keeps a reference, so the counter must outlive the object; the tests declare it outside the
    // scope that holds the pointers.
    explicit Counted(int& deletions) : deletions(deletions) {}
    ~Counted() { ++deletions; }
    int& deletions;
};

}  // namespace

TEST(HXR5CountedPtr, SharesOneBlockAndDeletesOnTheLastRelease) {
    int deletions = 0;
    {
        HXR5CountedPtr<Counted> empty;
        EXPECT_FALSE(empty.holdsObject());
        // A holder without an object still counts itself, so the count is 1, not 0.
        EXPECT_EQ(empty.useCount(), 1u);
    }
    {
        HXR5CountedPtr<Counted> first(new Counted(deletions));
        {
            HXR5CountedPtr<Counted> second = first;
            EXPECT_EQ(first.useCount(), 2u);
            EXPECT_EQ(second.get(), first.get());
        }
        EXPECT_EQ(deletions, 0);
        EXPECT_EQ(first.useCount(), 1u);

        // Assigning a holder of the same object changes nothing; another object
        // releases the old one.
        HXR5CountedPtr<Counted> same = first;
        first = same;
        EXPECT_EQ(first.useCount(), 2u);
        HXR5CountedPtr<Counted> other(new Counted(deletions));
        same = other;
        EXPECT_EQ(first.useCount(), 1u);
        EXPECT_EQ(other.useCount(), 2u);
        // By now same has moved to the second object, so first is the last holder of the original
        // and replacing it triggers the deletion.
        first = HXR5CountedPtr<Counted>();
        EXPECT_EQ(deletions, 1);
    }
    EXPECT_EQ(deletions, 2);
}

TEST(HXR5CountedPtr, ReleasesOnManyThreadsDeleteOnce) {
    int deletions = 0;
    {
        HXR5CountedPtr<Counted> origin(new Counted(deletions));
        // Eight copies plus origin. Each thread touches its own element, so only the count is
        // contended.
        std::vector<HXR5CountedPtr<Counted>> shares(8, origin);
        std::vector<std::thread> threads;
        for (auto& share : shares)
            threads.emplace_back([&share] {
                for (int i = 0; i < 1000; ++i) {
                    HXR5CountedPtr<Counted> copy = share;
                }
                share = HXR5CountedPtr<Counted>();
            });
        for (auto& t : threads)
            t.join();
        EXPECT_EQ(origin.useCount(), 1u);
        EXPECT_EQ(deletions, 0);
    }
    EXPECT_EQ(deletions, 1);
}
