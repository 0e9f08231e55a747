// Named objects and the pointer lists.
#include "pitch/framework/TnObject.h"
#include "pitch/framework/TnIntArray.h"
#include "pitch/framework/TnOwningList.h"
#include "pitch/framework/TnString.h"
#include "pitch/framework/TnUtilities.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Exercises named objects, the untyped pointer list, the list that owns its items, and the int
// array and string containers. Probes report their destruction through a counter that belongs to
// the test, which lets the owning list be checked for deleting each item once. OffsetProbe adds
// the case where an object's address differs from that of its TnRoot part.
class Probe : public TnObject
{
public:
    explicit Probe(const char* text, int* counter = nullptr) : deaths(counter) { setName(text); }
    ~Probe() override
    {
        // The counter is not owned and must outlive the probe; null means that nobody is counting.
        if (deaths)
            ++*deaths;
    }
    const char* getClassName() const override { return "Probe"; }

private:
    int* deaths;
};

// A second base ahead of TnObject moves the TnRoot part away from the object's address.
struct Padding
{
    virtual ~Padding() = default;
    double pad[3] = {};
};
class OffsetProbe : public Padding, public Probe
{
public:
    OffsetProbe(const char* text, int* counter) : Probe(text, counter) {}
};
} // namespace

TEST(TnObjectTest, NamesAreCutAt35AndComparedCaseSensitively)
{
    const std::string forty(40, 'x');
    Probe p(forty.c_str());
    EXPECT_EQ(std::string(p.getName()), std::string(35, 'x'));
    EXPECT_TRUE(p.nameIs(forty.c_str())); // the first 35 characters decide
    EXPECT_TRUE(p.nameIs(std::string(35, 'x').c_str()));
    // A name that is merely a prefix does not match: 34 characters against the stored 35.
    EXPECT_FALSE(p.nameIs(std::string(34, 'x').c_str()));
    EXPECT_FALSE(p.nameIs(nullptr));

    Probe q("Gain");
    EXPECT_TRUE(q.nameIs("Gain"));
    EXPECT_FALSE(q.nameIs("gain"));
    EXPECT_TRUE(q.classIs("Probe"));
    EXPECT_FALSE(q.classIs("probe"));
    EXPECT_TRUE(q.is("Gain", "Probe"));
    EXPECT_FALSE(q.is("Gain", "Other"));
    // A null name clears the old one instead of leaving "Gain" in place.
    q.setName(nullptr);
    EXPECT_STREQ(q.getName(), "");
}

TEST(TnObjectTest, ListGrowsByItsStepAndResizesExactly)
{
    // The step is 4, so the fifth add takes the capacity from 4 to 8. The resize to 11 below is
    // not rounded up to 12.
    TnList list(4);
    int a = 1, b = 2;
    // Even positions hold &b and odd ones &a, which makes a shifted or lost entry visible.
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(list.add(i % 2 ? &a : &b));
    EXPECT_EQ(list.count(), 5);
    EXPECT_EQ(list.capacity(), 8);
    EXPECT_EQ(list.get(1), &a);
    EXPECT_EQ(list.get(4), &b);

    ASSERT_TRUE(list.resize(11));
    EXPECT_EQ(list.capacity(), 11);
    EXPECT_EQ(list.get(4), &b); // old entries kept
    EXPECT_EQ(list.get(10), nullptr);

    // fill also sets the count, here down from at least 5 to 3.
    ASSERT_TRUE(list.fill(3, &a));
    EXPECT_EQ(list.count(), 3);
    EXPECT_EQ(list.get(2), &a);

    TnList copy(2);
    ASSERT_TRUE(copy.copyFrom(list));
    EXPECT_EQ(copy.count(), 3);
    TnList assigned = list;
    EXPECT_EQ(assigned.get(0), &a);
    // Clearing the source must leave the copy alone, so the copy needs its own array even though
    // it holds the same pointers.
    list.clear();
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(copy.count(), 3);
}

TEST(TnObjectTest, OwningListDeletesItemsThroughTheirDestructor)
{
    int deaths = 0;
    {
        // clear accounts for the first two deaths. The third item is still in the list when the
        // block ends, so its death comes from the list's destructor.
        TnOwningList list(2);
        list.add(new Probe("a", &deaths));
        // The list has to keep the TnRoot address of this object; deleting or searching through
        // its unadjusted address would use the wrong part of it.
        list.add(new OffsetProbe("b", &deaths));
        // A null entry must be passed over by the name searches and by clear, and adds nothing to
        // the deaths.
        list.add(static_cast<TnRoot*>(nullptr));
        EXPECT_EQ(findNamedObject(&list, "b"), list.object(1));
        EXPECT_EQ(findNamedObject(&list, "B"), nullptr);
        EXPECT_EQ(findNamedObject(nullptr, "a"), nullptr);
        EXPECT_EQ(findNamedObject(&list, nullptr), nullptr);
        list.clear();
        EXPECT_EQ(deaths, 2);
        EXPECT_EQ(list.count(), 0);
        list.add(new Probe("c", &deaths));
    }
    EXPECT_EQ(deaths, 3);
}

TEST(TnObjectTest, IntArrayAndStringKeepTheirContents)
{
    TnIntArray values;
    ASSERT_TRUE(values.resize(3));
    values.set(2, 7);
    // Growing must carry the old entries over and set the new ones to 0.
    ASSERT_TRUE(values.resize(40));
    EXPECT_EQ(values.get(2), 7);
    EXPECT_EQ(values.get(39), 0);

    TnString text("Arial");
    EXPECT_EQ(text.length(), 5u);
    text.assign("Helvetica Neue");
    EXPECT_STREQ(text.c_str(), "Helvetica Neue");
    TnString copy = text;
    // Emptying the source after the copy was made shows that the two strings do not share their
    // text.
    text.assign(nullptr);
    EXPECT_STREQ(text.c_str(), "");
    EXPECT_STREQ(copy.c_str(), "Helvetica Neue");
}
