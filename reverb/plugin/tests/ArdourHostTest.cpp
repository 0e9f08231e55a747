// The Halvane VST 2 in a real host: Ardour's plug-in scanner and a headless Ardour session
// (Debian's ardour package, on Ardour's dummy audio backend).
#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sndfile.h>
#include <unistd.h>

namespace
{
// The scanner and the session both run against this directory: run puts it on LD_LIBRARY_PATH so
// that they find Ardour's own libraries.
const juce::File ardourLibraries("/usr/lib/ardour7");
const juce::File scanner = ardourLibraries.getChildFile("ardour-vst-scanner");
const juce::File plugin(HALVANE_VST2_PATH);
#if defined(__SANITIZE_ADDRESS__)
// GCC announces AddressSanitizer with a macro and Clang through __has_feature, so each is asked in
// its own way.
constexpr bool instrumented = true;
#elif defined(__has_feature)
constexpr bool instrumented = __has_feature(address_sanitizer);
#else
constexpr bool instrumented = false;
#endif

// A scratch home for Ardour's caches and configuration, removed afterwards.
class ArdourHostTest : public ::testing::Test
{
protected:
    // A skip or a failed assertion here keeps the test body from running, but GoogleTest still
    // calls TearDown, which then finds no home folder to delete.
    void SetUp() override
    {
        if (instrumented)
            GTEST_SKIP() << "the module is built with AddressSanitizer, which a host process "
                            "without its runtime cannot load";
        ASSERT_TRUE(scanner.existsAsFile()) << "Ardour is missing (Debian package ardour)";
        ASSERT_TRUE(home.createDirectory());
    }
    void TearDown() override { home.deleteRecursively(); }

    // Runs a shell command with Ardour's environment; its exit status and output.
    int run(const juce::String& command, juce::String& output)
    {
        // The trailing 2>&1 folds error messages into the text that the assertions print, and
        // timeout ends a hung host after 120 seconds with a non-zero status.
        const juce::String line = "env HOME=" + quoted(home) +
                                  " XDG_CONFIG_HOME=" + quoted(home.getChildFile(".config")) +
                                  " XDG_CACHE_HOME=" + quoted(home.getChildFile(".cache")) +
                                  " LXVST_PATH=" + quoted(plugin.getParentDirectory()) +
                                  " LD_LIBRARY_PATH=" + quoted(ardourLibraries) + " timeout 120 " +
                                  command + " 2>&1";
        FILE* pipe = popen(line.toRawUTF8(), "r");
        if (pipe == nullptr)
            return -1;
        char buffer[4096];
        juce::MemoryOutputStream text;
        size_t n = 0;
        // Reading on to end of file lets the child finish writing before pclose waits for it.
        while ((n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0)
            text.write(buffer, n);
        output = text.toString();
        // This is a wait status, not the bare exit code: an exit with 3 arrives as 768. Callers
        // therefore compare it with 0 only.
        return pclose(pipe);
    }

    static juce::String quoted(const juce::File& f) { return f.getFullPathName().quoted('\''); }

    // What the scanner stored for the plug-in in its cache.
    std::unique_ptr<juce::XmlElement> scan()
    {
        // The method returns a value, so it cannot use ASSERT macros: a failed scan is recorded
        // here, and callers must check the result for nullptr.
        juce::String output;
        EXPECT_EQ(run(quoted(scanner) + " -f " + quoted(plugin), output), 0) << output;
        const auto caches = home.getChildFile(".cache/ardour7/vst")
                                .findChildFiles(juce::File::findFiles, false, "*.v2i");
        // The home folder starts empty and one plug-in is scanned, so any other count means the
        // scan did not work.
        if (caches.size() != 1)
            return nullptr;
        auto cache = juce::XmlDocument::parse(caches[0]);
        if (cache == nullptr || cache->getChildByName("VST2Info") == nullptr)
            return nullptr;
        // The element belongs to the parsed cache, which is destroyed on return, hence the copy.
        return std::make_unique<juce::XmlElement>(*cache->getChildByName("VST2Info"));
    }

    // Each test has its own fixture object and so its own home: a cache written by one test is not
    // there for the next.
    const juce::File home =
        juce::File::getSpecialLocation(juce::File::tempDirectory)
            .getNonexistentChildFile("halvane-ardour-" + juce::String(getpid()), "", false);
};

struct Recording
{
    // These defaults stand for a file that could not be opened; its length of 0 seconds fails the
    // caller's check.
    double seconds = 0.0;
    double rms = 0.0;
    bool finite = true;
};

Recording readRecording(const juce::File& file)
{
    Recording r;
    SF_INFO info{};
    SNDFILE* sound = sf_open(file.getFullPathName().toRawUTF8(), SFM_READ, &info);
    if (sound == nullptr)
        return r;
    std::vector<float> samples(static_cast<size_t>(info.frames * info.channels));
    // libsndfile counts frames here, one sample per channel, while the vector is sized in single
    // samples.
    const auto frames = sf_readf_float(sound, samples.data(), info.frames);
    sf_close(sound);
    double sum = 0.0;
    for (float v : samples)
    {
        r.finite = r.finite && std::isfinite(v);
        sum += static_cast<double>(v) * v;
    }
    r.seconds = static_cast<double>(frames) / info.samplerate;
    // The mean runs over the samples of all channels together: 0.5 and -0.5 sum to 0.5 in squares,
    // average 0.25 and give 0.5.
    r.rms = samples.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(samples.size()));
    return r;
}
} // namespace

TEST_F(ArdourHostTest, ScannerRecordsTheStereoPins)
{
    const auto info = scan();
    ASSERT_NE(info, nullptr);
    std::printf("ardour-vst-scanner: n_inputs=\"%s\" n_outputs=\"%s\"\n",
                info->getStringAttribute("n_inputs").toRawUTF8(),
                info->getStringAttribute("n_outputs").toRawUTF8());
    EXPECT_EQ(info->getStringAttribute("name"), "Vorn Digital HALVANE");
    // A missing attribute reads as 0, so it fails these checks just as a wrong count does.
    EXPECT_EQ(info->getIntAttribute("n_inputs"), 2);
    EXPECT_EQ(info->getIntAttribute("n_outputs"), 2);
    EXPECT_EQ(info->getIntAttribute("can_process_replace"), 1);
}

TEST_F(ArdourHostTest, SoundsOnAStereoTrackOfAHeadlessSession)
{
    ASSERT_NE(scan(), nullptr) << "the session finds plug-ins in the scanner's cache";
    const auto session = home.getChildFile("session");
    juce::String output;
    const int status = run("ardour7-lua " + quoted(juce::File(HALVANE_ARDOUR_SCRIPT)) + " " +
                               quoted(session) + " 'Vorn Digital HALVANE' LXVST 3",
                           output);
    ASSERT_EQ(status, 0) << output;
    ASSERT_TRUE(output.contains("recorded")) << output;
    EXPECT_TRUE(output.contains("pins 2 2")) << output;

    const auto takes = session.getChildFile("interchange/session/audiofiles")
                           .findChildFiles(juce::File::findFiles, false, "*.wav");
    ASSERT_EQ(takes.size(), 2) << "one file per channel of the recording track";
    for (const auto& take : takes)
    {
        SCOPED_TRACE(take.getFileName());
        const auto r = readRecording(take);
        std::printf("Ardour session, %s: %.2f s, rms %.4f\n", take.getFileName().toRawUTF8(),
                    r.seconds, r.rms);
        EXPECT_GT(r.seconds, 2.0);
        EXPECT_TRUE(r.finite);
        // A sine peaking at -18 dBFS has an rms of about 0.089, so the limit of 0.01 leaves
        // roughly 19 dB for what the plug-in does to the level.
        EXPECT_GT(r.rms, 0.01) << "the track sounds (the dummy backend's sines peak at -18 dBFS)";
    }
}
