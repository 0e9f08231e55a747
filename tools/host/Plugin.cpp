// Loading a VST 2 plug-in with dlopen and answering its host callbacks.
#include "tools/host/Plugin.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <dlfcn.h>
#include <utility>

namespace vorn::host
{

namespace
{
// The plug-in being constructed on this thread: its callbacks arrive before the host knows its
// AEffect.
thread_local Plugin* loadingPlugin = nullptr;

// Takes a VST 2 plug-in from its entry point to its unloading and plays the host towards it. load
// and fromEntry obtain the entry and leave the rest to start, which calls it, checks the returned
// effect and opens it; the later requests go through dispatch or the effect's own function
// pointers. A callback finds its Plugin through the effect's resvd1 field, or through
// loadingPlugin while the entry is still running. answer logs each call under callsLock before
// replying, and calls, countCalls and clearCalls take the same lock, so the log can be read while
// another thread adds to it.
bool equalIgnoringCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](char x, char y)
                      {
                          return std::tolower(static_cast<unsigned char>(x)) ==
                                 std::tolower(static_cast<unsigned char>(y));
                      });
}

// Cuts the text at maxChars and puts the terminator after it, so the target needs room for
// maxChars + 1 bytes.
void copyHostText(void* ptr, const std::string& text, std::size_t maxChars)
{
    const std::size_t n = std::min(text.size(), maxChars);
    std::memcpy(ptr, text.data(), n);
    static_cast<char*>(ptr)[n] = '\0';
}
} // namespace

// Reads the id from the top byte down, so 0x41424344 gives "ABCD". Bytes that cannot be printed
// stay '?', which keeps the result at four characters.
std::string fourCharCode(VstInt32 id)
{
    std::string s(4, '?');
    for (int i = 0; i < 4; ++i)
    {
        const auto c =
            static_cast<unsigned char>((static_cast<std::uint32_t>(id) >> (24 - 8 * i)) & 0xff);
        if (std::isprint(c))
        {
            s[static_cast<std::size_t>(i)] = static_cast<char>(c);
        }
    }
    return s;
}

// On failure the result is null and the reason goes to *error, if given. The configuration is
// stored before the entry runs, because the plug-in may ask for it from inside the entry.
std::unique_ptr<Plugin> Plugin::load(const std::string& path, const HostConfig& config,
                                     std::string* error)
{
    auto fail = [&](const std::string& message) -> std::unique_ptr<Plugin>
    {
        if (error != nullptr)
        {
            *error = message;
        }
        return nullptr;
    };
    std::unique_ptr<Plugin> plugin(new Plugin());
    plugin->hostConfig = config;
    plugin->libraryPath = path;
    // These are the values the rate and block size callbacks answer with, so they must be set
    // before start.
    plugin->currentRate = config.sampleRate;
    plugin->currentBlock = config.blockSize;
    // RTLD_LOCAL keeps the symbols of one plug-in from being used to resolve those of another,
    // which matters when several export the same entry name.
    plugin->library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (plugin->library == nullptr)
    {
        const char* why = dlerror();
        return fail("cannot load " + path + ": " + (why != nullptr ? why : "unknown error"));
    }
    // VSTPluginMain is the current name, and main the one older plug-ins export.
    void* entry = dlsym(plugin->library, "VSTPluginMain");
    if (entry == nullptr)
    {
        entry = dlsym(plugin->library, "main");
    }
    if (entry == nullptr)
    {
        // Clearing the field after the unload keeps the destructor from closing the library a
        // second time.
        dlclose(plugin->library);
        plugin->library = nullptr;
        return fail(path + " exports neither VSTPluginMain nor main");
    }
    VstPluginEntryProc main = nullptr;
    // dlsym returns an object pointer, and C++ does not promise a cast from that to a function
    // pointer. Copying the bytes avoids the cast, provided that both have the same size.
    static_assert(sizeof(main) == sizeof(entry));
    std::memcpy(&main, &entry, sizeof(main));

    return start(std::move(plugin), main, error);
}

// For an entry compiled into the program. No library is opened here, so there is none to unload on
// failure.
std::unique_ptr<Plugin> Plugin::fromEntry(VstPluginEntryProc entry, const HostConfig& config,
                                          std::string* error)
{
    std::unique_ptr<Plugin> plugin(new Plugin());
    plugin->hostConfig = config;
    plugin->libraryPath = "(linked in)";
    plugin->currentRate = config.sampleRate;
    plugin->currentBlock = config.blockSize;
    return start(std::move(plugin), entry, error);
}

// Owns the plug-in while it starts: each failure return destroys it, and success hands it back
// opened but not yet resumed.
std::unique_ptr<Plugin> Plugin::start(std::unique_ptr<Plugin> plugin, VstPluginEntryProc main,
                                      std::string* error)
{
    auto fail = [&](const std::string& message) -> std::unique_ptr<Plugin>
    {
        if (error != nullptr)
        {
            *error = message;
        }
        return nullptr;
    };
    const std::string path = plugin->libraryPath;
    // Set just for the duration of the entry call. Clearing it right afterwards keeps later calls
    // without an effect from being credited to this plug-in. Being thread-local, it lets two
    // threads load plug-ins at the same time.
    loadingPlugin = plugin.get();
    AEffect* effect = main(&Plugin::hostCallback);
    loadingPlugin = nullptr;
    if (effect == nullptr)
    {
        if (plugin->library != nullptr)
        {
            dlclose(plugin->library);
            plugin->library = nullptr;
        }
        return fail(path + ": the entry returned no effect");
    }
    // Checked before any other field is used, since the function pointers of some other object
    // could not be called.
    if (effect->magic != kEffectMagic)
    {
        // Not an effect we can safely close; leave the library loaded rather than unload code
        // that may still run.
        plugin->library = nullptr;
        return fail(path + ": the entry returned an object without the effect magic");
    }
    plugin->aeffect = effect;
    // Must come before effOpen, as the plug-in may call back from there and loadingPlugin is
    // already cleared. The address stays right when the unique_ptr moves, because the object
    // itself does not.
    effect->resvd1 = reinterpret_cast<VstIntPtr>(plugin.get());
    plugin->dispatch(effOpen);
    plugin->dispatch(effSetSampleRate, 0, 0, nullptr, plugin->hostConfig.sampleRate);
    plugin->dispatch(effSetBlockSize, 0, plugin->hostConfig.blockSize);
    return plugin;
}

// The order matters: stopping and closing both run code inside the library, so dlclose comes last.
// After a failed start aeffect has not been set, and the first part is skipped.
Plugin::~Plugin()
{
    if (aeffect != nullptr)
    {
        if (isResumed)
        {
            suspend();
        }
        aeffect->dispatcher(aeffect, effClose, 0, 0, nullptr, 0.0f);
        aeffect = nullptr;
    }
    if (library != nullptr)
    {
        dlclose(library);
    }
}

// The plug-in knows just this plain function, so the instance has to be found again on each call.
// A half-built effect whose resvd1 is still 0 is treated like a missing one and leads to
// loadingPlugin.
VstIntPtr Plugin::hostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                               void* ptr, float opt)
{
    Plugin* self = nullptr;
    if (effect != nullptr && effect->resvd1 != 0)
    {
        self = reinterpret_cast<Plugin*>(effect->resvd1);
    }
    else
    {
        self = loadingPlugin;
    }
    if (self == nullptr)
    {
        // A call we cannot place: answer only the version, as hosts do.
        return opcode == audioMasterVersion ? 2400 : 0;
    }
    return self->answer(opcode, index, value, ptr, opt);
}

// Logs the call first, so opcodes answered with 0 are recorded too.
VstIntPtr Plugin::answer(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    HostCall call;
    call.opcode = opcode;
    call.index = index;
    call.value = value;
    call.opt = opt;
    // The meaning of ptr depends on the opcode, so it is read as text for this one alone. The
    // limit of 256 bounds the read if the terminator is missing.
    if (opcode == audioMasterCanDo && ptr != nullptr)
    {
        call.text.assign(static_cast<const char*>(ptr),
                         strnlen(static_cast<const char*>(ptr), 256));
    }
    {
        // The lock covers the log alone and is released before the answer is worked out.
        std::lock_guard<std::mutex> lock(callsLock);
        recorded.push_back(call);
    }

    switch (opcode)
    {
    case audioMasterVersion:
        return hostConfig.version;
    case audioMasterGetSampleRate:
        // The reply is an integer, so a fraction of a hertz is cut off.
        return static_cast<VstIntPtr>(currentRate);
    case audioMasterGetBlockSize:
        return currentBlock;
    case audioMasterGetVendorString:
        if (ptr == nullptr)
        {
            return 0;
        }
        copyHostText(ptr, hostConfig.vendor, kVstMaxVendorStrLen);
        return 1;
    case audioMasterGetProductString:
        if (ptr == nullptr)
        {
            return 0;
        }
        copyHostText(ptr, hostConfig.product, kVstMaxProductStrLen);
        return 1;
    case audioMasterGetVendorVersion:
        return hostConfig.vendorVersion;
    case audioMasterCanDo:
        // With a null ptr the text is empty and matches none of the names, which gives 0.
        return (call.text == "sendVstEvents" || call.text == "sendVstMidiEvent" ||
                call.text == "sizeWindow")
                   ? 1
                   : 0;
    case audioMasterGetLanguage:
        return 1; // English
    case audioMasterGetAutomationState:
        return 1; // off
    // Acknowledged with 1 but not acted on: a size request, for one, resizes nothing. The log is
    // the trace they leave.
    case audioMasterAutomate:
    case audioMasterWantMidi:
    case audioMasterIOChanged:
    case audioMasterSizeWindow:
    case audioMasterUpdateDisplay:
    case audioMasterBeginEdit:
    case audioMasterEndEdit:
        return 1;
    default:
        return 0;
    }
}

// Needs a set aeffect, so it can be used from the point in start where the effect is accepted.
VstIntPtr Plugin::dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    return aeffect->dispatcher(aeffect, opcode, index, value, ptr, opt);
}

// Finds out how much the plug-in wrote, not just what the text says. The buffer is filled with a
// canary byte and compared with a copy taken before the call. If "Gain" and its terminator are
// written over an empty initial text, text is "Gain" and extent is 5. A byte overwritten with the
// value it already had does not show.
TextReply Plugin::queryText(VstInt32 opcode, VstInt32 index, VstIntPtr value,
                            const std::string& initial)
{
    std::vector<char> buffer(TextReply::kTextBuffer, TextReply::kCanary);
    // Leaves one byte for the terminator when the initial text is as long as the buffer.
    const std::size_t start = std::min(initial.size(), buffer.size() - 1);
    std::memcpy(buffer.data(), initial.data(), start);
    buffer[start] = '\0';
    const std::vector<char> before = buffer;

    TextReply reply;
    reply.result = dispatch(opcode, index, value, buffer.data());
    const auto end = std::find(buffer.begin(), buffer.end(), '\0');
    // Without any terminator the text becomes the whole buffer, and this flag tells the two cases
    // apart.
    reply.terminated = end != buffer.end();
    reply.text.assign(buffer.begin(), end);
    // Searching from the back makes the first difference found the last byte changed; its index
    // plus one is the extent.
    for (std::size_t i = buffer.size(); i > 0; --i)
    {
        if (buffer[i - 1] != before[i - 1])
        {
            reply.extent = i;
            break;
        }
    }
    return reply;
}

// Passes a writable copy, since the dispatcher takes a non-const pointer. The reply comes back as
// it is; by VST convention 1 means yes, -1 no and 0 unknown.
VstInt32 Plugin::canDo(const std::string& capability)
{
    std::vector<char> text(capability.begin(), capability.end());
    text.push_back('\0');
    return static_cast<VstInt32>(dispatch(effCanDo, 0, 0, text.data()));
}

void Plugin::setProgramName(const std::string& name)
{
    std::vector<char> text(name.begin(), name.end());
    text.push_back('\0');
    dispatch(effSetProgramName, 0, 0, text.data());
}

float Plugin::getParameter(VstInt32 index)
{
    return aeffect->getParameter(aeffect, index);
}

void Plugin::setParameter(VstInt32 index, float value)
{
    aeffect->setParameter(aeffect, index, value);
}

// Looks for an exact match among all parameters before ignoring case, so "gain" finds a parameter
// of that very name even if "Gain" has a lower index. Among equal names the lowest index wins; -1
// means none matched.
VstInt32 Plugin::findParameter(const std::string& name)
{
    for (VstInt32 i = 0; i < aeffect->numParams; ++i)
    {
        if (paramName(i) == name)
        {
            return i;
        }
    }
    for (VstInt32 i = 0; i < aeffect->numParams; ++i)
    {
        if (equalIgnoringCase(paramName(i), name))
        {
            return i;
        }
    }
    return -1;
}

bool Plugin::string2parameter(VstInt32 index, const std::string& text)
{
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    return dispatch(effString2Parameter, index, 0, buffer.data()) != 0;
}

void Plugin::setSampleRate(float rate)
{
    // Stored before the dispatch, so a plug-in that asks the host for the rate while handling the
    // change gets the new one.
    currentRate = rate;
    dispatch(effSetSampleRate, 0, 0, nullptr, rate);
}

void Plugin::setBlockSize(VstInt32 size)
{
    currentBlock = size;
    dispatch(effSetBlockSize, 0, size);
}

// Switches the plug-in on before processing starts; suspend undoes the two steps in reverse order.
// Neither checks the current state, so callers test resumed() first where it matters.
void Plugin::resume()
{
    dispatch(effMainsChanged, 0, 1);
    dispatch(effStartProcess);
    isResumed = true;
}

void Plugin::suspend()
{
    dispatch(effStopProcess);
    dispatch(effMainsChanged, 0, 0);
    isResumed = false;
}

// The plug-in keeps ownership of the memory it points to, so the bytes are copied before another
// call can change them. A size of zero or less, or a null pointer, gives an empty vector.
std::vector<std::uint8_t> Plugin::getChunk(bool preset)
{
    void* data = nullptr;
    const VstIntPtr size = dispatch(effGetChunk, preset ? 1 : 0, 0, &data);
    if (size <= 0 || data == nullptr)
    {
        return {};
    }
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    return std::vector<std::uint8_t>(bytes, bytes + size);
}

VstIntPtr Plugin::setChunk(const std::vector<std::uint8_t>& data, bool preset)
{
    // The copy lives until this method returns, so the plug-in has to take what it needs during
    // the call.
    std::vector<std::uint8_t> copy = data; // the plug-in gets a writable buffer, as from a host
    return dispatch(effSetChunk, preset ? 1 : 0, static_cast<VstIntPtr>(copy.size()),
                    copy.empty() ? nullptr : copy.data());
}

// Widths are limited to 0..8, the number of speaker entries filled here: a request for 12
// describes 8 channels with the types 1 to 8. The input layout travels in value and the output
// layout in ptr, and both exist just for the length of the call.
VstIntPtr Plugin::setSpeakerArrangement(VstInt32 inputs, VstInt32 outputs)
{
    auto make = [](VstInt32 channels)
    {
        VstSpeakerArrangement a{};
        a.numChannels = channels;
        a.type = channels == 1 ? kSpeakerArrMono : channels == 2 ? kSpeakerArrStereo : -2;
        VstSpeakerProperties* speakers = a.speakers;
        for (VstInt32 i = 0; i < std::min<VstInt32>(channels, 8); ++i)
        {
            speakers[i].type = i + 1;
        }
        return a;
    };
    VstSpeakerArrangement in = make(std::clamp<VstInt32>(inputs, 0, 8));
    VstSpeakerArrangement out = make(std::clamp<VstInt32>(outputs, 0, 8));
    return dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(&in), &out);
}

// The plug-in returns pointers to its own structures. The results are written only if it accepts
// the request and fills both pointers.
bool Plugin::getSpeakerArrangement(VstInt32* inputs, VstInt32* outputs)
{
    VstSpeakerArrangement* in = nullptr;
    VstSpeakerArrangement* out = nullptr;
    if (dispatch(effGetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(&in), &out) == 0 ||
        in == nullptr || out == nullptr)
    {
        return false;
    }
    *inputs = in->numChannels;
    *outputs = out->numChannels;
    return true;
}

VstIntPtr Plugin::sendMidi(const std::vector<VstMidiEvent>& events)
{
    // One block: the list header with room for every pointer, then the events themselves.
    const std::size_t header =
        offsetof(VstEvents, events) + std::max<std::size_t>(events.size(), 2) * sizeof(VstEvent*);
    // Rounds up to a multiple of 8, so that the events behind the pointer list are aligned: 44
    // becomes 48, and 48 stays 48.
    const std::size_t aligned = (header + 7) & ~static_cast<std::size_t>(7);
    // The block is a member, so the events outlive this call and stay valid until the next
    // sendMidi, for plug-ins that read them during processing. The pointers below are taken after
    // this line because assign may move the storage.
    eventStorage.assign(aligned + events.size() * sizeof(VstMidiEvent), 0);
    auto* list = reinterpret_cast<VstEvents*>(eventStorage.data());
    auto* stored = reinterpret_cast<VstMidiEvent*>(eventStorage.data() + aligned);
    list->numEvents = static_cast<VstInt32>(events.size());
    VstEvent** slots = list->events; // the list is allocated with room for every pointer
    for (std::size_t i = 0; i < events.size(); ++i)
    {
        stored[i] = events[i];
        // Type and size are filled in here, so callers such as processFile set just the offset and
        // the bytes.
        stored[i].type = kVstMidiType;
        stored[i].byteSize = sizeof(VstMidiEvent);
        slots[i] = reinterpret_cast<VstEvent*>(&stored[i]);
    }
    return dispatch(effProcessEvents, 0, 0, list);
}

bool Plugin::editorRect(ERect* rect)
{
    // The rectangle belongs to the plug-in, so the caller receives a copy, and *rect is left alone
    // on failure.
    ERect* given = nullptr;
    if (dispatch(effEditGetRect, 0, 0, &given) == 0 || given == nullptr)
    {
        return false;
    }
    *rect = *given;
    return true;
}

// Returns a copy made under the lock, so the caller can walk it while callbacks go on arriving.
std::vector<HostCall> Plugin::calls() const
{
    std::lock_guard<std::mutex> lock(callsLock);
    return recorded;
}

std::size_t Plugin::countCalls(VstInt32 opcode) const
{
    std::lock_guard<std::mutex> lock(callsLock);
    return static_cast<std::size_t>(std::count_if(recorded.begin(), recorded.end(),
                                                  [opcode](const HostCall& c)
                                                  { return c.opcode == opcode; }));
}

void Plugin::clearCalls()
{
    std::lock_guard<std::mutex> lock(callsLock);
    recorded.clear();
}

} // namespace vorn::host
