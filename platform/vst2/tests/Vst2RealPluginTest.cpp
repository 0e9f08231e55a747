// Loads a VST 2 plug-in nobody here wrote (Debian's lsp-plugins-vst) through the host harness.
#include "tools/host/Plugin.h"
#include "tools/host/ProcessBlock.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{

using vorn::host::Plugin;

// A VST 2 plug-in nobody here wrote, from Debian's lsp-plugins-vst: checks the ABI header and
// opcode numbers against a real binary.
TEST(Vst2RealPlugin, DebianLimiterLoadsAndProcesses)
{
    const std::string path = LSP_LIMITER_PATH;
    if (path.empty() || !std::filesystem::exists(path))
    {
        GTEST_SKIP() << "lsp-plugins-vst is not installed";
    }
    std::string error;
    auto p = Plugin::load(path, {}, &error);
    ASSERT_TRUE(p) << error;
    AEffect* e = p->effect();
    EXPECT_EQ(e->magic, kEffectMagic);
    EXPECT_EQ(e->numInputs, 2);
    EXPECT_EQ(e->numOutputs, 2);
    EXPECT_NE(e->flags & effFlagsCanReplacing, 0);
    EXPECT_GT(e->numParams, 0);
    EXPECT_FALSE(p->effectName().empty());
    EXPECT_FALSE(p->vendorString().empty());
    EXPECT_FALSE(p->productString().empty());
    EXPECT_GT(p->vendorVersion(), 0);
    EXPECT_EQ(p->category(), kPlugCategMastering);
    const VstInt32 threshold = p->findParameter("th");
    ASSERT_GE(threshold, 0);
    EXPECT_FALSE(p->paramLabel(threshold).empty());
    p->setParameter(threshold, 0.5f);
    EXPECT_FLOAT_EQ(p->getParameter(threshold), 0.5f);
    // Its state goes through effGetChunk / effSetChunk (it sets effFlagsProgramChunks).
    const auto bank = p->getChunk(false);
    EXPECT_FALSE(bank.empty());
    EXPECT_NE(p->setChunk(bank, false), 0);
    EXPECT_FLOAT_EQ(p->getParameter(threshold), 0.5f);

    p->resume();

    constexpr int frames = 512;
    std::vector<float> inL(frames), inR(frames), outL(frames, NAN), outR(frames, NAN);
    for (int i = 0; i < frames; ++i)
    {
        inL[static_cast<std::size_t>(i)] = 0.9f * std::sin(0.05f * static_cast<float>(i));
        inR[static_cast<std::size_t>(i)] = -inL[static_cast<std::size_t>(i)];
    }
    float* ins[] = {inL.data(), inR.data()};
    float* outs[] = {outL.data(), outR.data()};
    for (int k = 0; k < 4; ++k)
    {
        vorn::host::processBlock(e, ins, outs, frames);
    }
    for (int i = 0; i < frames; ++i)
    {
        ASSERT_TRUE(std::isfinite(outL[static_cast<std::size_t>(i)])) << i;
        ASSERT_TRUE(std::isfinite(outR[static_cast<std::size_t>(i)])) << i;
    }
    // Its look-ahead, set up on the first blocks, is reported as latency through IOChanged.
    EXPECT_GT(p->latency(), 0);
    EXPECT_GE(p->countCalls(audioMasterIOChanged), 1u);
    EXPECT_GE(p->countCalls(audioMasterGetTime), 1u);
    p->suspend();
}

// A MIDI-driven plug-in of the same package answers effCanDo and takes effProcessEvents.
TEST(Vst2RealPlugin, DebianSamplerTakesMidi)
{
    const std::string path = LSP_SAMPLER_PATH;
    if (path.empty() || !std::filesystem::exists(path))
    {
        GTEST_SKIP() << "lsp-plugins-vst is not installed";
    }
    std::string error;
    auto p = Plugin::load(path, {}, &error);
    ASSERT_TRUE(p) << error;
    EXPECT_EQ(p->dispatch(effGetVstVersion), 2400);
    EXPECT_EQ(p->canDo("receiveVstMidiEvent"), 1);
    EXPECT_EQ(p->canDo("receiveVstTimeInfo"), 0);
    p->resume();
    std::vector<VstMidiEvent> events(1);
    events[0].midiData[0] = static_cast<char>(0x90);
    events[0].midiData[1] = 60;
    events[0].midiData[2] = 100;
    EXPECT_EQ(p->sendMidi(events), 1);
    constexpr int frames = 256;
    std::vector<float> silence(frames, 0.0f), outL(frames, NAN), outR(frames, NAN);
    float* ins[] = {silence.data(), silence.data()};
    float* outs[] = {outL.data(), outR.data()};
    vorn::host::processBlock(p->effect(), ins, outs, frames);
    for (int i = 0; i < frames; ++i)
    {
        ASSERT_TRUE(std::isfinite(outL[static_cast<std::size_t>(i)])) << i;
    }
    p->suspend();
}

// A private X server for the test's lifetime; display() is empty when none could start.
class VirtualDisplay
{
public:
    VirtualDisplay()
    {
        int fds[2];
        if (pipe(fds) != 0)
        {
            return;
        }
        pid = fork();
        if (pid == 0)
        {
            close(fds[0]);
            const int quiet = open("/dev/null", O_WRONLY);
            if (quiet >= 0)
            {
                dup2(quiet, STDOUT_FILENO);
                dup2(quiet, STDERR_FILENO);
            }
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24",
                   "-nolisten", "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        if (pid < 0)
        {
            close(fds[0]);
            return;
        }
        // Xvfb writes the display number it chose once it accepts clients.
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        char c = 0;
        while (poll(&p, 1, 10000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n')
        {
            number.push_back(c);
        }
        close(fds[0]);
        if (!number.empty())
        {
            name = ":" + number;
        }
    }
    ~VirtualDisplay()
    {
        if (pid > 0)
        {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
    const std::string& display() const { return name; }

private:
    pid_t pid = -1;
    std::string name;
};

// The editor opcodes and the ERect field order, against the same package's editor: the host
// gives an X11 parent window, the plug-in reports its size and asks the host to fit it.
TEST(Vst2RealPlugin, DebianLimiterEditorReportsItsRectangle)
{
    const std::string path = LSP_LIMITER_PATH;
    if (path.empty() || !std::filesystem::exists(path))
    {
        GTEST_SKIP() << "lsp-plugins-vst is not installed";
    }
    VirtualDisplay server;
    if (server.display().empty())
    {
        GTEST_SKIP() << "no Xvfb to open an editor on";
    }
    setenv("DISPLAY", server.display().c_str(), 1);
    Display* display = XOpenDisplay(server.display().c_str());
    ASSERT_NE(display, nullptr);
    const Window parent =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 800, 600, 0, 0, 0);
    XMapWindow(display, parent);
    XFlush(display);
    {
        std::string error;
        auto p = Plugin::load(path, {}, &error);
        ASSERT_TRUE(p) << error;
        ASSERT_NE(p->effect()->flags & effFlagsHasEditor, 0);
        EXPECT_EQ(p->dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(parent)), 1);
        p->dispatch(effEditIdle);
        ERect* rect = nullptr;
        ASSERT_EQ(p->dispatch(effEditGetRect, 0, 0, &rect), 1);
        ASSERT_NE(rect, nullptr);
        EXPECT_EQ(rect->top, 0);
        EXPECT_EQ(rect->left, 0);
        EXPECT_GT(rect->right, rect->bottom); // the limiter's editor is wider than tall
        EXPECT_GT(rect->bottom, 100);
        // audioMasterSizeWindow carries width in index and height in value.
        bool sized = false;
        for (const auto& call : p->calls())
        {
            if (call.opcode == audioMasterSizeWindow)
            {
                sized = true;
                EXPECT_EQ(call.index, rect->right - rect->left);
                EXPECT_EQ(call.value, rect->bottom - rect->top);
            }
        }
        EXPECT_TRUE(sized);
        p->dispatch(effEditClose);
    }
    XDestroyWindow(display, parent);
    XCloseDisplay(display);
}

} // namespace
