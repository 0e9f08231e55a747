// Runs the vsthost program on the layer's test plug-in and checks its exit codes and reports.
#include <gtest/gtest.h>

#include <unistd.h>
#include <sndfile.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace
{

// Runs the built program through the shell as a user would and compares its exit code and printed
// text with a table of cases, then reads one processed file back and checks its samples. The run
// helper merges both output streams into one string, so reports and error messages are searched
// alike. The cases share temporary files and run in table order, since the chunk written by one is
// loaded by a later one.
struct RunResult
{
    int status = -1;
    std::string output;
};

// The single quotes keep a program path with spaces as one word; args must bring its own quotes.
// Without a pipe, status stays -1, which no case expects.
RunResult run(const std::string& args)
{
    RunResult r;
    const std::string command = std::string("'") + VSTHOST_PATH + "' " + args + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
    {
        return r;
    }
    char buffer[4096];
    std::size_t n = 0;
    // Reads to end of file before pclose, so a long report cannot fill the pipe and stall the
    // program.
    while ((n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0)
    {
        r.output.append(buffer, n);
    }
    const int raw = pclose(pipe);
    // The raw value is a wait status, not an exit code. A process that did not exit normally gives
    // -1.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return r;
}

std::string tempPath(const std::string& name)
{
    // The process id keeps concurrent runs (other build trees) apart.
    return (std::filesystem::temp_directory_path() /
            ("vsthost_test_" + std::to_string(::getpid()) + "_" + name))
        .string();
}

// Writes a mono 48 kHz float WAV; the float format stores the value without rounding to integer
// steps. Returns the path so that creating the file and naming it fit one expression.
std::string writeConstant(const std::string& path, float value, int frames)
{
    SF_INFO info{};
    info.samplerate = 48000;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    std::vector<float> data(static_cast<std::size_t>(frames), value);
    sf_writef_float(f, data.data(), frames);
    sf_close(f);
    return path;
}

// Quoted once here because each case pastes it into a shell command.
const std::string plugin = std::string("'") + TEST_GAIN_PATH + "'";

struct CliCase
{
    const char* what;
    std::string args;
    int status;
    const char* expected; // a line part the output must hold
};

TEST(Vsthost, CommandsAndErrors)
{
    const std::string in = writeConstant(tempPath("in.wav"), 0.4f, 1000);
    const std::string out = tempPath("out.wav");
    const std::string chunk = tempPath("bank.bin");
    // The two usage cases with files "a" and "b" need no such files, as parsing fails first. With
    // 1000 frames in blocks of 300, three full blocks and one of 100 give "blocks: 4".
    const CliCase cases[] = {
        {"info", "info " + plugin, 0, "effect name: Test Gain Effect With A Name Lon"},
        {"info lists parameters", "info " + plugin, 0, "param 1: Latency Switch"},
        {"parameter by name", "info " + plugin + " --param gain=0.25", 0,
         "set param 0 (Gain) = 0.25 -> 0.250"},
        {"unknown parameter", "info " + plugin + " --param nope=1", 1, "no parameter nope"},
        {"version-0 host", "info " + plugin + " --host-version 0", 1, "no effect"},
        {"missing library", "info /nonexistent/X.so", 1, "cannot load"},
        {"no command", "", 2, "usage:"},
        {"bad block", "process " + plugin + " a b --block 0", 2, "bad --block"},
        {"bad midi", "process " + plugin + " a b --midi 1:2:3:4:5", 2, "bad --midi"},
        {"missing input", "process " + plugin + " /nonexistent.wav '" + out + "'", 1,
         "cannot read"},
        {"process", "process " + plugin + " '" + in + "' '" + out + "' --param 0=0.25 --block 300",
         0, "blocks: 4 (block 300)"},
        {"latency reported", "process " + plugin + " '" + in + "' '" + out + "' --param 1=1", 0,
         "latency: 32"},
        {"chunk out", "chunk " + plugin + " '" + chunk + "'", 0, "chunk: 8 bytes"},
        {"chunk in", "info " + plugin + " --chunk-in '" + chunk + "'", 0,
         "chunk loaded: 8 of 8 bytes"},
        {"host calls", "info " + plugin + " --calls", 0, "host call: opcode 1 "},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const RunResult r = run(c.args);
        // The output is attached to both checks, so a failure shows what the program printed.
        EXPECT_EQ(r.status, c.status) << r.output;
        EXPECT_NE(r.output.find(c.expected), std::string::npos) << r.output;
    }

    // The mono input fed both inputs of the gain; the output is stereo at half level.
    ASSERT_EQ(run("process " + plugin + " '" + in + "' '" + out + "' --param 0=0.25").status, 0);
    // The run just above rewrote the output with only the gain set, replacing what the latency
    // case left there. info starts zeroed, as libsndfile expects when opening a WAV for reading.
    SF_INFO info{};
    SNDFILE* f = sf_open(out.c_str(), SFM_READ, &info);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.frames, 1000);
    // Samples are interleaved: 1000 frames of 2 channels make 2000 floats.
    std::vector<float> data(static_cast<std::size_t>(info.frames * info.channels));
    sf_readf_float(f, data.data(), info.frames);
    sf_close(f);
    for (float v : data)
    {
        // The gain setting 0.25 halves the signal, so 0.4 becomes 0.2 in both channels.
        ASSERT_FLOAT_EQ(v, 0.2f);
    }
    for (const auto& p : {in, out, chunk})
    {
        std::filesystem::remove(p);
    }
}

} // namespace
