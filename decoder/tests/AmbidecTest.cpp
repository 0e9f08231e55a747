// The filter object on its own: registry settings, the settings interface, type checks,
// registration of the module and creation through CoCreateInstance.
#include "decoder/Ambidec.h"
#include "decoder/AmbidecSettings.h"
#include "platform/com/ComRuntime.h"
#include "platform/dshow/MediaSample.h"
#include "platform/dshow/Registration.h"
#include "platform/registry/tests/ScopedStore.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Makes a filter object in this process; releases it (and so writes its settings) at scope end.
class FilterObject
{
public:
    // Ends holding exactly one reference, on the non-delegating unknown. The settings and filter
    // pointers are borrowed: they stay valid as long as this object lives, and a test must not
    // release them.
    FilterObject()
    {
        // Starts as a failure code, so the S_OK check passes only if CreateInstance writes the
        // result itself.
        HRESULT hr = E_FAIL;
        unknown = CAmbidec::CreateInstance(nullptr, &hr);
        EXPECT_EQ(hr, S_OK);
        // A new CUnknown object starts with a count of zero. Without this reference the Release
        // below would take the count from one back to zero and destroy the filter inside the
        // constructor.
        unknown->NonDelegatingAddRef();
        unknown->NonDelegatingQueryInterface(IID_IAmbidec, reinterpret_cast<void**>(&settings));
        // A static_cast moves the pointer from the IAmbidec base to the start of the whole object.
        // A reinterpret_cast would keep the address of the base part and could point into the
        // middle of the filter.
        filter = static_cast<CAmbidec*>(settings);
        settings->Release();
    }
    // This destroys the filter only if a test has released each interface pointer it asked for
    // itself. One left over would keep the object alive past the scope, and its settings would not
    // be written at this point.
    ~FilterObject() { unknown->NonDelegatingRelease(); }
    FilterObject(const FilterObject&) = delete;
    FilterObject& operator=(const FilterObject&) = delete;

    CUnknown* unknown = nullptr;
    IAmbidec* settings = nullptr;
    CAmbidec* filter = nullptr;
};

// Type and length are passed through unchecked, so a test can plant a value of the wrong kind or
// size. The ASSERT needs a void function and on failure leaves only this helper, not the calling
// test.
void storeValue(const char* name, DWORD type, const std::vector<BYTE>& data)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kAmbidecSettingsKey, 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(key, name, 0, type, data.data(), static_cast<DWORD>(data.size()));
    RegCloseKey(key);
}

// Lays the value out low byte first, as a REG_DWORD is stored. Going through unsigned keeps the
// bit pattern of negative numbers: -7 is 0xFFFFFFF9 and becomes F9 FF FF FF.
std::vector<BYTE> dword(std::int32_t v)
{
    const auto u = static_cast<std::uint32_t>(v);
    return {BYTE(u), BYTE(u >> 8), BYTE(u >> 16), BYTE(u >> 24)};
}

// The default handed to the reader is -12345, a number no test here stores, so getting it back
// means that the value is absent or unreadable.
int storedDword(const char* name)
{
    int v = -12345;
    ReadSettingDword(HKEY_CURRENT_USER, kAmbidecSettingsKey, name, &v, -12345);
    return v;
}

CMediaType typeOf(const GUID& major, const GUID& sub)
{
    CMediaType mt(&major);
    mt.SetSubtype(&sub);
    return mt;
}

// With formatBytes of 0 the type names the wave format but carries no block. A smaller size than
// WAVEFORMATEX cuts the block short: 16 bytes still include wBitsPerSample and lose only cbSize,
// while 15 bytes cut wBitsPerSample in half.
CMediaType outputType(int formatBytes, int bits)
{
    CMediaType mt(&MEDIATYPE_Audio);
    mt.SetSubtype(&MEDIASUBTYPE_PCM);
    mt.SetFormatType(&FORMAT_WaveFormatEx);
    if (formatBytes > 0)
    {
        // Only the bit depth varies. Block size and byte rate stay those of 16-bit stereo (4 and
        // 48000 * 4 = 192000), so a refusal of 24 bits comes from the depth field and not from a
        // second change in the block.
        WAVEFORMATEX wf{WAVE_FORMAT_PCM, 2, 48000, 192000, 4, static_cast<WORD>(bits), 0};
        BYTE* p = mt.AllocFormatBuffer(static_cast<ULONG>(formatBytes));
        std::memcpy(p, &wf,
                    std::min<std::size_t>(sizeof wf, static_cast<std::size_t>(formatBytes)));
    }
    return mt;
}
} // namespace

// One stored value and the two settings expected after loading it. A row plants a single value, so
// the other setting shows its default: speaker mode 1 or gain 12.
struct StoredSettingsCase
{
    const char* name;
    DWORD type;
    std::vector<BYTE> data;
    int speakerMode;
    int gain;
};

TEST(AmbidecTest, SettingsAreReadAsFourByteDwordsWithTheGainClamped)
{
    // The last two rows pin the size at exactly four bytes. {4, 0} would read as 4 and the
    // eight-byte value as 1 if short or long data were accepted, yet both settings come back as
    // their defaults.
    const std::vector<StoredSettingsCase> cases = {
        {"dbGain", REG_DWORD, dword(99), 1, 20},
        {"dbGain", REG_DWORD, dword(-99), 1, -20},
        {"dbGain", REG_DWORD, dword(-7), 1, -7},
        {"SpeakerMode", REG_DWORD, dword(9), 9, 12}, // kept as stored
        {"SpeakerMode", REG_DWORD, dword(4), 4, 12},
        {"SpeakerMode", REG_SZ, {'4', 0, 0, 0}, 1, 12}, // not a DWORD: default
        {"SpeakerMode", REG_BINARY, dword(4), 1, 12},
        {"SpeakerMode", REG_DWORD, {4, 0}, 1, 12}, // a short DWORD: default
        {"dbGain", REG_DWORD, {1, 0, 0, 0, 0, 0, 0, 0}, 1, 12},
    };
    for (const auto& c : cases)
    {
        // Declared before the filter, so it is destroyed after it: the filter writes its settings
        // on destruction while the store is still in place. A new pair for each row keeps one
        // row's values out of the next.
        ScopedStore store;
        storeValue(c.name, c.type, c.data);
        FilterObject f;
        // No row expects -1, so a getter that returned S_OK without writing would be caught.
        int mode = -1, gain = -1;
        EXPECT_EQ(f.settings->GetSpeakerMode(&mode), S_OK);
        EXPECT_EQ(f.settings->GetGain(&gain), S_OK);
        EXPECT_EQ(mode, c.speakerMode) << c.name << " type " << c.type;
        EXPECT_EQ(gain, c.gain) << c.name << " type " << c.type;
    }
}

// Two filters live one after the other over the same store, so the second one can get its values
// only from what the first one wrote on destruction.
TEST(AmbidecTest, SettingsAreWrittenWhenTheObjectGoes)
{
    ScopedStore store;
    {
        FilterObject f;
        EXPECT_EQ(storedDword("dbGain"), -12345); // nothing written while it lives
        f.settings->SetGain(7);
        f.settings->SetSpeakerMode(3);
    }
    EXPECT_EQ(storedDword("dbGain"), 7);
    EXPECT_EQ(storedDword("SpeakerMode"), 3);
    // This setting was not touched through the interface, so the object writes out its whole set
    // of settings and not only the changed ones.
    EXPECT_EQ(storedDword("VoiceExpand"), 0);
    {
        FilterObject f; // reads what the first one wrote
        int gain = 0, mode = 0;
        f.settings->GetGain(&gain);
        f.settings->GetSpeakerMode(&mode);
        EXPECT_EQ(gain, 7);
        EXPECT_EQ(mode, 3);
    }
}

// The limits themselves, 20 and -20, must pass unchanged, while 30 and -25 are pulled to the
// nearer limit.
TEST(AmbidecTest, GainIsClampedAndPointersChecked)
{
    ScopedStore store;
    FilterObject f;
    for (const auto& [set, expected] : std::vector<std::pair<int, int>>{
             {30, 20}, {-25, -20}, {7, 7}, {20, 20}, {-20, -20}, {0, 0}})
    {
        f.settings->SetGain(set);
        // Preset to 99, which lies outside the permitted range and so cannot match a row if
        // GetGain fails to write.
        int gain = 99;
        f.settings->GetGain(&gain);
        EXPECT_EQ(gain, expected) << set;
    }
    EXPECT_EQ(f.settings->GetGain(nullptr), E_POINTER);
    EXPECT_EQ(f.settings->GetSpeakerMode(nullptr), E_POINTER);
    // Unlike the gain, the speaker mode is kept as given, even out of range. Whoever uses the
    // value has to cope with it; the AC-3 cases with modes 9 and -1 show the source falling back
    // to stereo.
    f.settings->SetSpeakerMode(42);
    int mode = 0;
    f.settings->GetSpeakerMode(&mode);
    EXPECT_EQ(mode, 42);
}

TEST(AmbidecTest, NamesOnePropertyPage)
{
    ScopedStore store;
    FilterObject f;
    ISpecifyPropertyPages* pages = nullptr;
    ASSERT_EQ(
        f.settings->QueryInterface(IID_ISpecifyPropertyPages, reinterpret_cast<void**>(&pages)),
        S_OK);
    EXPECT_EQ(pages->GetPages(nullptr), E_POINTER);
    // Filled with a wrong count and a null array, so GetPages has to write both fields.
    CAUUID list{99, nullptr};
    ASSERT_EQ(pages->GetPages(&list), S_OK);
    ASSERT_EQ(list.cElems, 1u);
    EXPECT_EQ(list.pElems[0], CLSID_DTSProperties);
    // The array comes from the COM task allocator and belongs to the caller once GetPages
    // succeeds.
    CoTaskMemFree(list.pElems);

    // every interface leads back to the same object
    IBaseFilter* base = nullptr;
    // COM promises one fixed IUnknown pointer per object, whichever interface is asked. The check
    // compares these two because pointers to other interfaces of the same object may differ.
    IUnknown* a = nullptr;
    IUnknown* b = nullptr;
    ASSERT_EQ(pages->QueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(&base)), S_OK);
    base->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&a));
    f.settings->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&b));
    EXPECT_EQ(a, b);
    // Starts non-null, so the null check shows that a refused QueryInterface clears the caller's
    // pointer.
    void* none = reinterpret_cast<void*>(1);
    EXPECT_EQ(base->QueryInterface(IID_IClassFactory, &none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
    // Each successful QueryInterface above added a reference. They have to be given back before f
    // goes out of scope, or its last release would not destroy the filter while the store still
    // exists.
    a->Release();
    b->Release();
    base->Release();
    pages->Release();
}

// Tries all 25 pairs of five major types and five subtypes, so the refusals are checked as well as
// the acceptances.
TEST(AmbidecTest, AcceptsExactlyTheTenInputTypes)
{
    ScopedStore store;
    FilterObject f;
    const GUID* majors[] = {&MEDIATYPE_DVD_ENCRYPTED_PACK, &MEDIATYPE_MPEG2_PACK,
                            &MEDIATYPE_MPEG2_PES, &MEDIATYPE_Audio, &MEDIATYPE_Stream};
    const GUID* subs[] = {&MEDIASUBTYPE_DOLBY_AC3, &MEDIASUBTYPE_DTS, &MEDIASUBTYPE_WAVE_AC3,
                          &MEDIASUBTYPE_WAVE_DTS, &MEDIASUBTYPE_PCM};
    int accepted = 0;
    for (const GUID* major : majors)
        for (const GUID* sub : subs)
        {
            const CMediaType mt = typeOf(*major, *sub);
            const bool wave = *sub == MEDIASUBTYPE_WAVE_AC3 || *sub == MEDIASUBTYPE_WAVE_DTS;
            // Three pack and PES majors take plain AC-3 and DTS, which makes 6 pairs. Audio takes
            // those two and both WAVE forms, which makes 4 more. Stream as a major type and PCM as
            // a subtype are refused throughout.
            const bool expected = *major != MEDIATYPE_Stream && *sub != MEDIASUBTYPE_PCM &&
                                  (!wave || *major == MEDIATYPE_Audio);
            EXPECT_EQ(f.filter->CheckInputType(&mt), expected ? S_OK : VFW_E_TYPE_NOT_ACCEPTED)
                << GuidToString(*major) << " " << GuidToString(*sub);
            accepted += expected;
        }
    // The count adds up the expected flags and guards the rule written above: a slip in that
    // expression would change the total even if the filter had the same slip.
    EXPECT_EQ(accepted, 10);
}

TEST(AmbidecTest, OutputTypesNeedSixteenBitsWhereTheBlockSaysSo)
{
    ScopedStore store;
    FilterObject f;
    const CMediaType in = typeOf(MEDIATYPE_Audio, MEDIASUBTYPE_DOLBY_AC3);
    struct Case
    {
        int formatBytes;
        int bits;
        HRESULT expected;
    };
    // No format block is fine, and so is one of 16 bytes, because it reaches to the end of
    // wBitsPerSample. Blocks of 15 or 2 bytes do not hold the whole field and are refused, as is a
    // full block that says 24 bits.
    for (const Case& c :
         {Case{0, 0, S_OK}, Case{18, 16, S_OK}, Case{16, 16, S_OK},
          Case{18, 24, VFW_E_TYPE_NOT_ACCEPTED}, Case{15, 16, VFW_E_TYPE_NOT_ACCEPTED},
          Case{2, 16, VFW_E_TYPE_NOT_ACCEPTED}})
    {
        const CMediaType out = outputType(c.formatBytes, c.bits);
        EXPECT_EQ(f.filter->CheckTransform(&in, &out), c.expected) << c.formatBytes;
    }
    // The block is a good one and only its format type is wrong, so the refusal shows that the
    // block is not taken for a WAVEFORMATEX by its length alone.
    CMediaType noWave = outputType(18, 16);
    noWave.SetFormatType(&FORMAT_None);
    EXPECT_EQ(f.filter->CheckTransform(&in, &noWave), VFW_E_TYPE_NOT_ACCEPTED);
    // The output type is acceptable here, so the refusal has to come from the input side of
    // CheckTransform.
    const CMediaType badIn = typeOf(MEDIATYPE_Audio, MEDIASUBTYPE_PCM);
    const CMediaType out = outputType(18, 16);
    EXPECT_EQ(f.filter->CheckTransform(&badIn, &out), VFW_E_TYPE_NOT_ACCEPTED);
}

TEST(AmbidecTest, OffersNothingBeforeAnInputTypeAndSizesNoBuffersUnconnected)
{
    ScopedStore store;
    FilterObject f;
    CMediaType mt;
    EXPECT_EQ(f.filter->GetMediaType(0, &mt), VFW_S_NO_MORE_ITEMS);
    // An empty type is refused, and the refusal must leave no half-set state: the next
    // GetMediaType still has nothing to offer.
    EXPECT_EQ(f.filter->SetMediaType(PINDIR_INPUT, &mt), E_FAIL);
    EXPECT_EQ(f.filter->GetMediaType(0, &mt), VFW_S_NO_MORE_ITEMS);
    IMemAllocator* allocator = nullptr;
    ASSERT_EQ(CMemAllocator::Create(&allocator), S_OK);
    ALLOCATOR_PROPERTIES props{1, 1, 1, 0};
    EXPECT_EQ(f.filter->DecideBufferSize(allocator, &props), E_UNEXPECTED);
    allocator->Release();

    // a sample reaching Transform with no audio source behind it is dropped, not dereferenced
    {
        IMemAllocator* pool = nullptr;
        ASSERT_EQ(CMemAllocator::Create(&pool), S_OK);
        // The order matters: an allocator gets its properties first, then Commit makes the
        // buffers, and only after that can GetBuffer hand out a sample.
        ALLOCATOR_PROPERTIES want{1, 64, 1, 0}, got{};
        ASSERT_EQ(pool->SetProperties(&want, &got), S_OK);
        ASSERT_EQ(pool->Commit(), S_OK);
        IMediaSample* sample = nullptr;
        ASSERT_EQ(pool->GetBuffer(&sample, nullptr, nullptr, 0), S_OK);
        BYTE* p = nullptr;
        sample->GetPointer(&p);
        std::memset(p, 0x0B, 64);
        sample->SetActualDataLength(64);
        // The output sample is null, so this also shows that the input is dropped before an output
        // sample is needed.
        EXPECT_EQ(f.filter->Transform(sample, nullptr), S_FALSE);
        CMediaType video(&MEDIATYPE_Stream);
        // A type attached to a sample announces a format change in mid-stream. A major type the
        // filter does not accept makes Transform fail instead of dropping the sample with S_FALSE
        // as before.
        sample->SetMediaType(&video);
        EXPECT_EQ(f.filter->Transform(sample, nullptr), VFW_E_INVALIDMEDIATYPE);
        // The sample goes back first, since an allocator can free its buffers only when none is
        // still held outside.
        sample->Release();
        pool->Decommit();
        pool->Release();
    }

    // input format blocks shorter than WAVEFORMATEX are read only as far as they go
    for (ULONG bytes : {0u, 4u, 16u, 17u, 18u, 40u})
    {
        CMediaType in = typeOf(MEDIATYPE_Audio, MEDIASUBTYPE_WAVE_AC3);
        in.SetFormatType(&FORMAT_WaveFormatEx);
        // The full structure has 40 bytes, so even the longest length in the loop copies from
        // inside wf. The lengths 17 and 18 lie on either side of the end of WAVEFORMATEX.
        WAVEFORMATEXTENSIBLE wf{};
        // The last field, cbSize, promises 22 further bytes, which only the 40-byte block really
        // has. For the 18-byte block the filter must go by the block's length and not by this
        // field.
        wf.Format = {WAVE_FORMAT_AC3, 6, 44100, 0, 0, 16, 22};
        in.SetFormat(reinterpret_cast<const BYTE*>(&wf), bytes);
        EXPECT_EQ(f.filter->SetMediaType(PINDIR_INPUT, &in), S_OK) << bytes;
    }
}

// The steps build on each other: creation fails, registration fills the store, the keys are read
// back, creation succeeds, and after unregistering both keys and creation are gone again.
TEST(AmbidecTest, RegistersCreatesAndUnregistersThroughTheStore)
{
    ScopedStore store;
    void* module = ::dlopen(AMBIDEC_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << ::dlerror();
    auto reg = reinterpret_cast<HRESULT (*)()>(::dlsym(module, "DllRegisterServer"));
    auto unreg = reinterpret_cast<HRESULT (*)()>(::dlsym(module, "DllUnregisterServer"));
    ASSERT_TRUE(reg && unreg);

    // Preset to a non-null value, so the check below shows that a failed CoCreateInstance sets the
    // pointer to null.
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(CoCreateInstance(CLSID_Ambidec, nullptr, CLSCTX_INPROC_SERVER,
                               IID_ISpecifyPropertyPages, &out),
              REGDB_E_CLASSNOTREG);
    EXPECT_EQ(out, nullptr);

    ASSERT_EQ(reg(), S_OK);
    const std::string clsid = GuidToString(CLSID_Ambidec);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, ("CLSID\\" + clsid + "\\InprocServer32").c_str(), 0,
                            KEY_READ, &key),
              ERROR_SUCCESS);
    char path[4096] = {};
    DWORD size = sizeof path;
    EXPECT_EQ(
        RegQueryValueExA(key, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(path), &size),
        ERROR_SUCCESS);
    RegCloseKey(key);
    char resolved[4096];
    // The registered path is compared with the resolved one, so a relative path or a symbolic link
    // in AMBIDEC_MODULE_PATH does not upset the comparison.
    ASSERT_NE(::realpath(AMBIDEC_MODULE_PATH, resolved), nullptr);
    EXPECT_STREQ(path, resolved);

    const std::string filterKey =
        "CLSID\\" + GuidToString(CLSID_LegacyAmFilterCategory) + "\\Instance\\" + clsid;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, filterKey.c_str(), 0, KEY_READ, &key),
              ERROR_SUCCESS);
    DWORD merit = 0;
    // The size goes in as the room available and comes back as the bytes stored, so it has to be
    // set again before each query that uses it.
    size = sizeof merit;
    RegQueryValueExA(key, "Merit", nullptr, nullptr, reinterpret_cast<BYTE*>(&merit), &size);
    EXPECT_EQ(merit, 0x40000001u);
    char name[256] = {};
    size = sizeof name;
    RegQueryValueExA(key, "FriendlyName", nullptr, nullptr, reinterpret_cast<BYTE*>(name), &size);
    EXPECT_STREQ(name, "Varnok's SurroundFilter");
    RegCloseKey(key);
    // What one pin's key should hold. The last subtype is looked up by number, so it also confirms
    // the count: ten types end at SubType9 and a single one at SubType0.
    struct PinCase
    {
        const char* pin;
        const char* name;
        DWORD output;
        DWORD types;
        const char* lastSubtype;
    };
    for (const PinCase& p :
         {PinCase{"0", "Input", 0, 10, "{00002001-0000-0010-8000-00AA00389B71}"},
          PinCase{"1", "Output", 1, 1, "{00000001-0000-0010-8000-00AA00389B71}"}})
    {
        ASSERT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, (filterKey + "\\Pins\\" + p.pin).c_str(), 0,
                                KEY_READ, &key),
                  ERROR_SUCCESS);
        DWORD v = 0;
        size = 4;
        RegQueryValueExA(key, "Output", nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &size);
        EXPECT_EQ(v, p.output);
        size = 4;
        RegQueryValueExA(key, "Types", nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &size);
        EXPECT_EQ(v, p.types);
        char text[64] = {};
        size = sizeof text;
        RegQueryValueExA(key, "Name", nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size);
        EXPECT_STREQ(text, p.name);
        // After reading "Input" the size would stand at 6, far too little for the 39 bytes of a
        // GUID string with its terminator, and the query would fail.
        size = sizeof text;
        RegQueryValueExA(key, ("SubType" + std::to_string(p.types - 1)).c_str(), nullptr, nullptr,
                         reinterpret_cast<BYTE*>(text), &size);
        EXPECT_STREQ(text, p.lastSubtype);
        RegCloseKey(key);
    }

    // created by its CLSID, the object answers the settings program's interface
    ISpecifyPropertyPages* pages = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_Ambidec, nullptr, CLSCTX_INPROC_SERVER,
                               IID_ISpecifyPropertyPages, reinterpret_cast<void**>(&pages)),
              S_OK);
    CAUUID list{};
    EXPECT_EQ(pages->GetPages(&list), S_OK);
    EXPECT_EQ(list.cElems, 1u);
    CoTaskMemFree(list.pElems);
    auto canUnload = reinterpret_cast<HRESULT (*)()>(::dlsym(module, "DllCanUnloadNow"));
    // A live object keeps the module in use. Releasing pages drops the last reference to the
    // filter, and the same call must then answer S_OK, which a leaked reference would prevent.
    EXPECT_EQ(canUnload(), S_FALSE);
    pages->Release();
    EXPECT_EQ(canUnload(), S_OK);

    ASSERT_EQ(unreg(), S_OK);
    for (const std::string& gone : {"CLSID\\" + clsid, filterKey})
        EXPECT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, gone.c_str(), 0, KEY_READ, &key),
                  ERROR_FILE_NOT_FOUND)
            << gone;
    // The module is still loaded at this point, so the refusal comes from the missing registration
    // and not from missing code.
    out = reinterpret_cast<void*>(1);
    EXPECT_EQ(CoCreateInstance(CLSID_Ambidec, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, &out),
              REGDB_E_CLASSNOTREG);
    EXPECT_EQ(out, nullptr);
}
