// A child's side of the link: the internal option taken out of its command
// line, and the keys that end a running test once a stop is requested.
#include "shelf/child_link.h"

#include <deque>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ui/keys.h"

namespace {

using shelf::TakeChildLink;

// The argument list is a named local, so the words behind Values() stay alive until TakeChildLink
// has returned.
shelf::ChildLinkParse Take(std::vector<std::string> words)
{
    const shelf::ArgumentList list(std::move(words));
    return TakeChildLink(list.Count(), list.Values());
}

TEST(ChildLink, TakesTheFeedOptionBeforeTheHdvxPartOnly)
{
    // Eight words go in and six come out: the option leaves together with its value 3. The second
    // --screen-feed stands after "--", so it stays in place and is not faulted for having no
    // value.
    const shelf::ChildLinkParse parse =
        Take({"hdvx-sim", "--machine", "clean", "--screen-feed", "3", "--", "S", "--screen-feed"});
    EXPECT_EQ(parse.error, "");
    EXPECT_EQ(parse.feedFd, 3);
    EXPECT_EQ(parse.arguments,
              (std::vector<std::string>{"hdvx-sim", "--machine", "clean", "--", "S", "--screen-feed"}));

    EXPECT_EQ(Take({"hdvx-sim", "--", "S"}).feedFd, std::nullopt);
    // A missing value, one that is no number and a negative one must each give an error. The first
    // list spells out its type because the bare braces after it give the loop nothing to deduce
    // from.
    for (const std::vector<std::string>& bad : {std::vector<std::string>{"hdvx-sim", "--screen-feed"},
                                                {"hdvx-sim", "--screen-feed", "x3"},
                                                {"hdvx-sim", "--screen-feed", "-1"}}) {
        EXPECT_NE(Take(bad).error, "") << bad.back();
    }
}

class StopKeys : public ::testing::Test {
protected:
    // The stop request is set through a free function and outlives the fixture, so it must be
    // cleared or the next test would start with a stop pending.
    void TearDown() override { shelf::SetStopRequested(false); }

    // The callables are peek, take and await, in that order. They hold this, so the feed must not
    // outlive the fixture. Await answers false: no further key will come from here.
    consoles::KeyFeed Inner()
    {
        return {
            [this]() -> std::optional<uint16_t> {
                if (m_keys.empty()) {
                    return std::nullopt;
                }
                return m_keys.front();
            },
            [this] { m_keys.pop_front(); },
            [] { return false; },
        };
    }

    std::deque<uint16_t> m_keys{keys::kWordSpace};
};

TEST_F(StopKeys, TheFeedIsItsOwnUntilAStopThenF10AndEnterInTurn)
{
    consoles::KeyFeed keys = shelf::WithStopKeys(Inner());
    EXPECT_EQ(keys.peek(), keys::kWordSpace);
    keys.take();
    EXPECT_EQ(keys.peek(), std::nullopt);
    EXPECT_FALSE(keys.await());

    shelf::SetStopRequested(true);
    // The inner feed still has no key and still answers false, so this true comes from the
    // wrapper. A take handed on from here would pop an empty deque.
    EXPECT_TRUE(keys.await());
    const std::vector<uint16_t> expected = {keys::kWordF10, keys::kWordEnter, keys::kWordF10,
                                            keys::kWordEnter};
    for (const uint16_t key : expected) {
        EXPECT_EQ(keys.peek(), key);
        EXPECT_EQ(keys.peek(), key) << "a look does not take the key";
        keys.take();
    }
}

}  // namespace
