// The state chunk byte for byte, hostile chunks, and undo/redo/A-B built on it.
#include "reverb/plugin/tests/TestProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <thread>

using halvane::test::CountingListener;
using halvane::test::ScratchEnvironment;
using halvane::test::TestEngine;
using halvane::test::TestProcessor;
using halvane::test::writePreset;

namespace
{
// Builds a chunk from little-endian fields.
class ChunkBuilder
{
public:
    // Each field method returns the builder, so a whole chunk can be written as one expression on
    // a temporary. The field order is the call order; nothing is checked, which lets tests build
    // broken chunks.
    ChunkBuilder& i32(std::int32_t v)
    {
        stream.writeInt(v);
        return *this;
    }
    ChunkBuilder& f32(float v)
    {
        stream.writeFloat(v);
        return *this;
    }
    ChunkBuilder& u64(std::uint64_t v)
    {
        // The cast keeps all 64 bits, so a marker with its top bit set is written unchanged,
        // lowest byte first.
        stream.writeInt64(static_cast<juce::int64>(v));
        return *this;
    }
    // With terminate set to false the name runs up to the end of the chunk without a zero byte.
    ChunkBuilder& text(const char* s, bool terminate = true)
    {
        stream.write(s, std::strlen(s));
        if (terminate)
            stream.writeByte(0);
        return *this;
    }
    // Writes 16 bytes: manufacturer, plug-in code, version 65539 (1.0.3) and record count. The
    // count is only a claim; the caller adds the records, and may add more or fewer.
    ChunkBuilder& header(int code = TestProcessor::code, int count = 2)
    {
        return i32(BasePlugInProcessor::manufacturerCode).i32(code).i32(65539).i32(count);
    }
    juce::MemoryBlock block()
    {
        stream.flush();
        return stream.getMemoryBlock();
    }

private:
    juce::MemoryOutputStream stream;
};

// Takes the block by value, so the caller's chunk keeps its size.
juce::MemoryBlock truncated(juce::MemoryBlock block, size_t size)
{
    block.setSize(size);
    return block;
}

class StateChunkTest : public ::testing::Test
{
protected:
    // Declared first, so it exists before the processor is built and is destroyed after it.
    ScratchEnvironment scratch;
    // Shared with the processor, so tests can set and read engine values directly without going
    // through the code under test.
    std::shared_ptr<TestEngine> engine = std::make_shared<TestEngine>();
    std::unique_ptr<TestProcessor> processor = std::make_unique<TestProcessor>(engine);

    // The way a host restores, which reports nothing back. Tests that need to know whether a chunk
    // was accepted use read instead.
    void restore(const juce::MemoryBlock& chunk)
    {
        processor->setStateInformation(chunk.getData(), static_cast<int>(chunk.getSize()));
    }
    bool read(const juce::MemoryBlock& chunk)
    {
        // With false the stream refers to the chunk's memory instead of copying it, so the chunk
        // must outlive the stream.
        juce::MemoryInputStream stream(chunk, false);
        return processor->readState(stream);
    }
};
} // namespace

TEST_F(StateChunkTest, LayoutByteForByte)
{
    engine->ranges[2].value = 2.5f;
    engine->ranges[3].value = 1.0f;
    processor->setCurrentPresetName("Hall");
    juce::MemoryBlock chunk;
    processor->getStateInformation(chunk);

    // The size is 16 bytes of header, 2 * 8 of records, 8 of marker and 5 of name with its zero,
    // 45 in all. Numbers are stored lowest byte first: 2.5f is 0x40200000 and so appears as 00 00
    // 20 40.
    const unsigned char expected[] = {
        'N',  'R',  'O',  'V',  // VORN, first character in the most significant byte
        'T',  'S',  'E',  'T',  // TEST
        0x03, 0x00, 0x01, 0x00, // 1.0.3 = 65539
        0x02, 0x00, 0x00, 0x00, // two records
        0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x20, 0x40, // engine parameter 2 = 2.5f
        0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3f, // engine parameter 3 = 1.0f
        0x3e, 0x47, 0x43, 0x09, 0x4a, 0xaf, 0x04, 0x87, // marker
        'H',  'a',  'l',  'l',  0x00};
    // The size is asserted first so that memcmp cannot read beyond a shorter chunk.
    ASSERT_EQ(chunk.getSize(), sizeof(expected));
    EXPECT_EQ(std::memcmp(chunk.getData(), expected, sizeof(expected)), 0);
}

TEST_F(StateChunkTest, VersionNumbers)
{
    struct Case
    {
        const char* version;
        int number;
    };
    // The parts go into bits 16, 8 and 0 upwards: 1.0.3 gives 65536 + 0 + 3 = 65539. Missing parts
    // count as 0, a part without digits as 0, and 7b as 7.
    for (const auto& c : {Case{"1.0.3", 65539}, Case{"2.1.0", 0x20100}, Case{"1.2", 0x10200},
                          Case{"3", 0x30000}, Case{"1.x.7b", 0x10007}, Case{"", 0}})
    {
        TestProcessor p(std::make_shared<TestEngine>(), c.version);
        EXPECT_EQ(p.getVersionNumber(), c.number) << c.version;
    }
}

TEST_F(StateChunkTest, RoundTripKeepsBoundValuesAndName)
{
    engine->ranges[2].value = 7.25f;
    processor->setCurrentPresetName(juce::String::fromUTF8("Kirche \xc3\xa4"));
    juce::MemoryBlock chunk;
    processor->getStateInformation(chunk);

    // Value and name are changed after the chunk was taken, so the checks pass only if the restore
    // brings both back.
    engine->ranges[2].value = 1.0f;
    processor->setCurrentPresetName("other");
    CountingListener listener;
    // Added after the changes above, so only the restore is counted. One call is expected although
    // both a value and the name change.
    processor->addListener(&listener);
    restore(chunk);
    EXPECT_FLOAT_EQ(engine->ranges[2].value, 7.25f);
    EXPECT_EQ(processor->getCurrentPresetName(), juce::String::fromUTF8("Kirche \xc3\xa4"));
    EXPECT_EQ(listener.calls, 1);
    processor->removeListener(&listener);
}

TEST_F(StateChunkTest, HostileChunks)
{
    struct Case
    {
        const char* what;
        juce::MemoryBlock chunk;
        // The result of readState. False does not mean that nothing was applied: records before an
        // index out of range stay in the engine.
        bool accepted;
        float decay;      // engine parameter 2 afterwards (starts at 2)
        bool notified;    // update + listeners
        const char* name; // preset name afterwards (starts "start")
    };
    // A count of 100 with ten bytes after the header applies no record, yet the marker is still
    // found right after the header. A count of 3 with 20 bytes applies the two whole records and
    // drops the last four bytes. A value that is not finite is passed over without rejecting the
    // chunk. A name is taken only behind the marker; otherwise the old one stays.
    const Case cases[] = {
        {"15 bytes", truncated(ChunkBuilder().header(TestProcessor::code, 0).block(), 15), false,
         2.0f, false, "start"},
        {"foreign manufacturer",
         ChunkBuilder()
             .i32(0x41424344)
             .i32(TestProcessor::code)
             .i32(1)
             .i32(1)
             .i32(2)
             .f32(9)
             .block(),
         false, 2.0f, false, "start"},
        {"foreign plug-in", ChunkBuilder().header(0x41424344, 1).i32(2).f32(9).block(), false, 2.0f,
         false, "start"},
        {"other version accepted",
         ChunkBuilder()
             .i32(BasePlugInProcessor::manufacturerCode)
             .i32(TestProcessor::code)
             .i32(0x20000)
             .i32(1)
             .i32(2)
             .f32(9)
             .block(),
         true, 9.0f, true, "start"},
        {"count beyond length, marker still read",
         ChunkBuilder()
             .header(TestProcessor::code, 100)
             .u64(BasePlugInProcessor::stateMarker)
             .text("X")
             .block(),
         true, 2.0f, true, "X"},
        {"huge count", ChunkBuilder().header(TestProcessor::code, 0x7fffffff).i32(2).f32(9).block(),
         true, 2.0f, true, "start"},
        {"negative count", ChunkBuilder().header(TestProcessor::code, -5).i32(2).f32(9).block(),
         true, 2.0f, true, "start"},
        {"record cut short applies only whole records",
         ChunkBuilder().header(TestProcessor::code, 3).i32(2).f32(9).i32(3).f32(1).i32(2).block(),
         true, 9.0f, true, "start"},
        {"NaN value skipped",
         ChunkBuilder()
             .header(TestProcessor::code, 2)
             .i32(2)
             .f32(std::nanf(""))
             .i32(3)
             .f32(1)
             .block(),
         true, 2.0f, true, "start"},
        {"infinite value skipped",
         ChunkBuilder().header(TestProcessor::code, 1).i32(2).f32(INFINITY).block(), true, 2.0f,
         true, "start"},
        {"engine index out of range keeps earlier records, no notification",
         ChunkBuilder().header(TestProcessor::code, 2).i32(2).f32(5).i32(99).f32(1).block(), false,
         5.0f, false, "start"},
        {"ends right after records",
         ChunkBuilder().header(TestProcessor::code, 1).i32(2).f32(4).block(), true, 4.0f, true,
         "start"},
        {"marker alone",
         ChunkBuilder()
             .header(TestProcessor::code, 1)
             .i32(2)
             .f32(4)
             .u64(BasePlugInProcessor::stateMarker)
             .block(),
         true, 4.0f, true, "start"},
        {"not the marker",
         ChunkBuilder()
             .header(TestProcessor::code, 1)
             .i32(2)
             .f32(4)
             .u64(0x1122334455667788ULL)
             .text("Y")
             .block(),
         true, 4.0f, true, "start"},
        {"name without terminator",
         ChunkBuilder()
             .header(TestProcessor::code, 0)
             .u64(BasePlugInProcessor::stateMarker)
             .text("Open", false)
             .block(),
         true, 2.0f, true, "Open"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // All cases share one engine and one processor, so values and name are put back before
        // each; otherwise a case could pass on what the previous one left.
        engine->ranges[2].value = 2.0f;
        engine->ranges[3].value = 0.0f;
        processor->setCurrentPresetName("start");
        // The engine's counter runs on through all cases, so only its growth from here on says
        // anything about this chunk.
        const int updates = engine->updateCount;
        CountingListener listener;
        processor->addListener(&listener);
        EXPECT_EQ(read(c.chunk), c.accepted);
        // The listener lives for one pass of the loop while the processor lives on, so it has to
        // be removed before the pass ends.
        processor->removeListener(&listener);
        EXPECT_FLOAT_EQ(engine->ranges[2].value, c.decay);
        // Compares only whether there was an update, not how many. The listener check below works
        // the same way.
        EXPECT_EQ(engine->updateCount > updates, c.notified);
        EXPECT_EQ(listener.calls > 0, c.notified);
        EXPECT_EQ(processor->getCurrentPresetName(), c.name);
    }
}

TEST_F(StateChunkTest, NameThatIsNotUtf8IsReadAsUtf8AndWrittenBackAsRead)
{
    // A three-byte lead without its continuation bytes, a byte that never starts a sequence,
    // a cut four-byte sequence at the end.
    const char bad[] = {'a', '\xeb', '@', '\xc1', 'b', '\xf0', '\x9f', 0};
    const auto chunk = ChunkBuilder()
                           .header(TestProcessor::code, 0)
                           .u64(BasePlugInProcessor::stateMarker)
                           .text(bad)
                           .block();
    ASSERT_TRUE(read(chunk));
    const auto name = processor->getCurrentPresetName();
    // Each unusable byte becomes one replacement character, EF BF BD in UTF-8: one for the lone
    // lead, one for the byte that starts nothing and two for the cut sequence. The literal is
    // split before the b because a hex escape would otherwise take it as a further digit.
    EXPECT_EQ(name, juce::String::fromUTF8("a\xef\xbf\xbd@\xef\xbf\xbd"
                                           "b\xef\xbf\xbd\xef\xbf\xbd"));
    // Once read, the name is valid UTF-8, so writing, restoring and writing again must give the
    // same bytes.
    juce::MemoryBlock first, second;
    processor->getStateInformation(first);
    restore(first);
    processor->getStateInformation(second);
    EXPECT_EQ(first, second);
    // The name starts at 16 + 2 * 8 + 8 = 40, behind header, two records and marker. The string is
    // built up to the zero byte that ends the name.
    EXPECT_EQ(std::string(static_cast<const char*>(first.getData()) + 16 + 2 * 8 + 8),
              name.toStdString());
}

TEST_F(StateChunkTest, RandomChunksNeverCrash)
{
    // The fixed seed gives the same 2000 chunks on every run, so a failure can be repeated.
    juce::Random random(1234);
    for (int i = 0; i < 2000; ++i)
    {
        // The count runs from -2 to 5, so negative, zero and too large counts all occur.
        auto chunk = ChunkBuilder().header(TestProcessor::code, random.nextInt(8) - 2).block();
        // Adds 0 to 63 bytes. What is appended does not matter, as the next loop overwrites it.
        const int extra = random.nextInt(64);
        for (int b = 0; b < extra; ++b)
            chunk.append(&b, 1);
        // Starts behind the header, so that its codes stay valid and reading gets as far as the
        // random part.
        for (size_t b = 16; b < chunk.getSize(); ++b)
            static_cast<char*>(chunk.getData())[b] = static_cast<char>(random.nextInt(256));
        // The bound of nextInt is exclusive, so the + 1 lets the full size occur too. The cut may
        // also fall inside the header or leave nothing.
        chunk.setSize(static_cast<size_t>(random.nextInt(static_cast<int>(chunk.getSize()) + 1)));
        restore(chunk);
    }
    SUCCEED();
}

TEST_F(StateChunkTest, ProgramChangesRightAfterRestoreAreIgnored)
{
    writePreset(scratch.factory().getChildFile("A.xml"), {{"2", "11"}});
    // Uses the fixture's engine, so the engine values checked below are the ones this processor
    // changes. A.xml is its only program and sets parameter 2 to 11.
    TestProcessor p(engine);
    ASSERT_EQ(p.getNumPrograms(), 1);

    // Before any restore a program change is carried out at once.
    p.setCurrentProgram(0);
    EXPECT_FLOAT_EQ(engine->ranges[2].value, 11.0f);

    // Moves the value away from the preset's 11, so the chunk holds 2 and a program change that
    // gets through is visible.
    engine->ranges[2].value = 2.0f;
    juce::MemoryBlock chunk;
    p.getStateInformation(chunk);
    p.setStateInformation(chunk.getData(), static_cast<int>(chunk.getSize()));
    // Has to follow the restore within 200 ms to be ignored, so nothing slow belongs between the
    // two calls.
    p.setCurrentProgram(0);
    EXPECT_FLOAT_EQ(engine->ranges[2].value, 2.0f) << "within 200 ms of the restore";
    // Waits 50 ms longer than the period in which program changes are ignored.
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    p.setCurrentProgram(0);
    EXPECT_FLOAT_EQ(engine->ranges[2].value, 11.0f);
}

TEST_F(StateChunkTest, ShortBlockStillCountsAsRestore)
{
    writePreset(scratch.factory().getChildFile("A.xml"), {{"2", "11"}});
    TestProcessor p(engine);
    // One byte less than the header, so no value can be read from it. The program change that
    // follows is still ignored, and parameter 2 stays at its starting value of 2 instead of 11.
    const char data[15] = {};
    p.setStateInformation(data, sizeof(data));
    p.setCurrentProgram(0);
    EXPECT_FLOAT_EQ(engine->ranges[2].value, 2.0f);
}

// --- undo, redo, A/B ---------------------------------------------------------------------------

TEST_F(StateChunkTest, UndoRedoSequence)
{
    CountingListener listener;
    processor->addListener(&listener);
    // Both lists are empty here, so neither call may notify.
    processor->undo();
    processor->redo();
    EXPECT_EQ(listener.calls, 0) << "empty lists change nothing";

    engine->ranges[2].value = 3.0f;
    // Records 3. The undo below returns to it and moves the 8 that is live by then to the redo
    // list.
    processor->pushUndoState();
    engine->ranges[2].value = 8.0f;
    processor->undo();
    EXPECT_FLOAT_EQ(engine->ranges[2].value, 3.0f);
    EXPECT_EQ(processor->getNumRedoStates(), 1);
    // Redo is the mirror image: 8 becomes live and 3 goes back to the undo list, which is why that
    // list holds one state again and the next undo works.
    processor->redo();
    EXPECT_FLOAT_EQ(engine->ranges[2].value, 8.0f);
    EXPECT_EQ(processor->getNumUndoStates(), 1);
    processor->undo();
    EXPECT_FLOAT_EQ(engine->ranges[2].value, 3.0f);
    processor->pushUndoState();
    EXPECT_EQ(processor->getNumRedoStates(), 0) << "a push empties the redo list";
    processor->removeListener(&listener);
}

TEST_F(StateChunkTest, UndoCarriesPresetNameAndOnlyBoundParameters)
{
    processor->setCurrentPresetName("Before");
    // Parameter 4 is not part of the recorded state, so the undo must leave it at the later 5000
    // while name and parameter 2 go back.
    engine->ranges[4].value = 100.0f; // not bound to a host parameter
    processor->pushUndoState();
    processor->setCurrentPresetName("After");
    engine->ranges[2].value = 12.0f;
    engine->ranges[4].value = 5000.0f;
    processor->undo();
    EXPECT_EQ(processor->getCurrentPresetName(), "Before");
    EXPECT_FLOAT_EQ(engine->ranges[2].value, 2.0f);
    EXPECT_FLOAT_EQ(engine->ranges[4].value, 5000.0f);
}

TEST_F(StateChunkTest, ABComparison)
{
    engine->ranges[2].value = 4.0f;
    processor->swapABSettings(); // empty slot: nothing changes, the slot is filled
    EXPECT_FLOAT_EQ(engine->ranges[2].value, 4.0f);
    engine->ranges[2].value = 9.0f;
    // The slot holds 4 from the first swap. This swap makes 4 live and stores 9, and the next one
    // reverses that.
    processor->swapABSettings();
    EXPECT_FLOAT_EQ(engine->ranges[2].value, 4.0f);
    processor->swapABSettings();
    EXPECT_FLOAT_EQ(engine->ranges[2].value, 9.0f);

    // At this point 9 is live and the slot holds 4. The copy overwrites the slot with 9, so the
    // swap changes nothing; without the copy it would bring back 4.
    processor->copySettingsToOtherSlot();
    processor->swapABSettings();
    EXPECT_FLOAT_EQ(engine->ranges[2].value, 9.0f);
}
