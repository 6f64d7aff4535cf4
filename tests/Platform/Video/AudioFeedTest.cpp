#include "Platform/Video/AudioFeed.h"

#include <gtest/gtest.h>

#include <vector>

using Platform::Video::AudioFeed;

namespace {

// Mono frames numbered by their place on the timeline (frame f holds the value f).
std::vector<float> Numbered(int64_t first, int count) {
    std::vector<float> samples;
    for (int i = 0; i < count; ++i)
        samples.push_back(float(first + i));
    return samples;
}

std::vector<float> Read(AudioFeed& feed, size_t count) {
    std::vector<float> out(count, -1.0f);
    feed.Read(out.data(), out.size());
    return out;
}

} // namespace

// The reader's place is the timeline: early samples wait behind silence, late ones are dropped,
// and an underrun costs silence, not a delay of everything after it.
TEST(AudioFeed, ReaderKeepsTheTimelineThroughGapsAndLateSamples) {
    AudioFeed feed(1000, 1);
    feed.Reset(100);
    auto early = Numbered(103, 4);
    feed.Push(103, early.data(), early.size());
    EXPECT_EQ(Read(feed, 5), (std::vector<float>{0, 0, 0, 103, 104}));
    EXPECT_EQ(feed.EndFrame(), 107);
    EXPECT_EQ(Read(feed, 4), (std::vector<float>{105, 106, 0, 0})); // underrun: reader at 109
    auto more = Numbered(107, 4);                                     // 107 and 108 came too late
    feed.Push(500, more.data(), more.size());                         // follows on, whatever its stamp
    EXPECT_EQ(Read(feed, 3), (std::vector<float>{109, 110, 0}));

    // A reset starts a new timeline, placed by the next stamp.
    feed.Reset(40);
    EXPECT_EQ(feed.EndFrame(), 40);
    auto before = Numbered(38, 4);
    feed.Push(38, before.data(), before.size());
    EXPECT_EQ(Read(feed, 3), (std::vector<float>{40, 41, 0}));
}

// A feed nobody reads keeps only its newest samples.
TEST(AudioFeed, UnreadFeedHoldsAtMostItsLimit) {
    AudioFeed feed(100, 1);
    feed.Reset(0);
    const int limit = AudioFeed::MaxHeldSeconds * 100;
    for (int block = 0; block < 3; ++block) {
        auto samples = Numbered(block * limit, limit);
        feed.Push(block * limit, samples.data(), samples.size());
    }
    EXPECT_EQ(feed.EndFrame(), 3 * limit);
    auto start = Read(feed, 4);
    EXPECT_EQ(start, (std::vector<float>{0, 0, 0, 0})); // the oldest were dropped
    (void)Read(feed, size_t(2 * limit - 4));
    EXPECT_EQ(Read(feed, 2), Numbered(2 * limit, 2)); // the newest limit's worth is there
}

TEST(AudioFeed, InterleavedFramesStayWhole) {
    AudioFeed feed(48000, 2);
    feed.Reset(0);
    std::vector<float> stereo = {1, -1, 2, -2, 3, -3};
    feed.Push(1, stereo.data(), 3);
    EXPECT_EQ(Read(feed, 6), (std::vector<float>{0, 0, 1, -1, 2, -2}));
    EXPECT_EQ(Read(feed, 4), (std::vector<float>{3, -3, 0, 0}));
}
