// Tests of the archive: exact bytes of numbers, strings, counts and object tags, reading
// them back, and failure with CArchiveException (only) on every truncated or corrupt input.
#include "platform/archive/archive.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <functional>

namespace {

using Bytes = std::vector<std::uint8_t>;

// A serialisable point as geometry classes write one.
class TestPoint : public CObject {
    DECLARE_SERIAL(TestPoint)
public:
    double x = 0;
    double y = 0;
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            ar << x << y;
        } else {
            ar >> x >> y;
        }
    }
};
// Schema 1 and the nine-letter name are part of the stored bytes: the expected arrays below hold
// them as 01 00 and 09 00, so a change here breaks those tests.
IMPLEMENT_SERIAL(TestPoint, CObject, 1)

// A node that holds another object, to test nesting and back-references inside objects.
class TestNode : public CObject {
    DECLARE_SERIAL(TestNode)
public:
    std::wstring name;
    std::shared_ptr<CObject> child;
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            // The child goes out as a tagged object, so one already stored in this archive becomes
            // a two-byte reference and a null child the WORD 0. The load branch must take name and
            // child in this same order.
            ar << name << child.get();
        } else {
            ar >> name >> child;
        }
    }
};
IMPLEMENT_SERIAL(TestNode, CObject, 2)

// A class that accepts every stored schema and records the one it read.
class TestVersioned : public CObject {
    DECLARE_SERIAL(TestVersioned)
public:
    std::uint32_t schemaRead = 0;
    void Serialize(CArchive& ar) override
    {
        if (ar.IsLoading()) {
            // The schema is asked for only while loading, since it comes from the class header of
            // the object being read.
            schemaRead = ar.GetObjectSchema();
        }
    }
};
// The flag lets a stored schema other than 3 reach Serialize. TestPoint, declared without it,
// fails with badSchema when its header says 9.
IMPLEMENT_SERIAL(TestVersioned, CObject, VERSIONABLE_SCHEMA | 3)

Bytes store(const std::function<void(CArchive&)>& write)
{
    CMemFile file;
    CArchive ar(file, CArchive::store);
    write(ar);
    // The bytes are taken while ar is still open, so the helper counts on each write having
    // reached the file by then.
    return file.Bytes();
}

// Exceptions from read pass through to the caller; the truncation and corruption tests depend on
// that.
void load(const Bytes& bytes, const std::function<void(CArchive&)>& read)
{
    CMemFile file(bytes);
    CArchive ar(file, CArchive::load);
    read(ar);
}

Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts) {
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

// The bare letters, with neither length nor terminator: callers put the WORD length in front
// themselves.
Bytes nameBytes(const std::string& name) { return Bytes(name.begin(), name.end()); }

TEST(Archive, NumbersAreLittleEndian)
{
    const Bytes bytes = store([](CArchive& ar) {
        ar << std::uint8_t{0xAB} << std::uint16_t{0x1234} << std::int16_t{-2} << std::uint32_t{0x01020304}
           << std::int32_t{-1} << std::uint64_t{0x0102030405060708ull} << 1.0f << 1.0 << true << false;
    });
    // Low byte first: -2 is FFFE and gives FE FF, 1.0f is 3F800000 and gives 00 00 80 3F, and a
    // bool takes one byte. With no type marks between them, the values add up to 35 bytes.
    const Bytes expected = {0xAB, 0x34, 0x12, 0xFE, 0xFF, 0x04, 0x03, 0x02, 0x01, 0xFF, 0xFF, 0xFF, 0xFF,
                            0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01, 0x00, 0x00, 0x80, 0x3F,
                            0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F, 0x01, 0x00};
    EXPECT_EQ(bytes, expected);

    // The stream does not say what it holds, so the variables must have the types of the writes,
    // in the same order. A wrong width would shift the later values and leave Remaining other than
    // zero.
    load(bytes, [](CArchive& ar) {
        std::uint8_t b;
        std::uint16_t w;
        std::int16_t s;
        std::uint32_t dw;
        std::int32_t l;
        std::uint64_t q;
        float f;
        double d;
        bool t, u;
        ar >> b >> w >> s >> dw >> l >> q >> f >> d >> t >> u;
        EXPECT_EQ(b, 0xAB);
        EXPECT_EQ(w, 0x1234);
        EXPECT_EQ(s, -2);
        EXPECT_EQ(dw, 0x01020304u);
        EXPECT_EQ(l, -1);
        EXPECT_EQ(q, 0x0102030405060708ull);
        EXPECT_EQ(f, 1.0f);
        EXPECT_EQ(d, 1.0);
        EXPECT_TRUE(t);
        EXPECT_FALSE(u);
        EXPECT_EQ(ar.Remaining(), 0u);
    });
}

TEST(Archive, WideStringOfOneCharacter)
{
    // The wide form is the marker FF FE FF, the length 1, then the UTF-16 unit 73 00; the narrow
    // form is just the length and the byte.
    EXPECT_EQ(store([](CArchive& ar) { ar << std::wstring(L"s"); }), (Bytes{0xFF, 0xFE, 0xFF, 0x01, 0x73, 0x00}));
    EXPECT_EQ(store([](CArchive& ar) { ar << std::string("s"); }), (Bytes{0x01, 0x73}));
}

// Length prefixes: below 255 one byte; below 65534 FF + WORD; else FF FFFF + DWORD.
// 65534 itself cannot take the WORD form, which would read as the UTF-16 marker.
struct LengthCase {
    std::size_t length;
    Bytes prefix;
};

// The lengths sit on both sides of each change of form. For example 70000 is 0x00011170, stored
// after FF FF FF as 70 11 01 00.
const LengthCase kLengthCases[] = {
    {0, {0x00}},
    {254, {0xFE}},
    {255, {0xFF, 0xFF, 0x00}},
    {65533, {0xFF, 0xFD, 0xFF}},
    {65534, {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
    {65535, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},
    {70000, {0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}},
};

class StringLength : public testing::TestWithParam<LengthCase> {};

TEST_P(StringLength, NarrowPrefixAndRoundTrip)
{
    const std::string text(GetParam().length, 'a');
    const Bytes bytes = store([&](CArchive& ar) { ar << text; });
    // An ASSERT, because the next line builds a range as long as the prefix and a shorter result
    // would send it past the end.
    ASSERT_EQ(bytes.size(), GetParam().prefix.size() + text.size());
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + GetParam().prefix.size()), GetParam().prefix);
    load(bytes, [&](CArchive& ar) {
        std::string back;
        ar >> back;
        EXPECT_EQ(back, text);
    });
}

TEST_P(StringLength, WidePrefixAndRoundTrip)
{
    const std::wstring text(GetParam().length, L'\u00E9');
    const Bytes bytes = store([&](CArchive& ar) { ar << text; });
    // A wide string repeats the narrow length prefix after its marker. The length counts UTF-16
    // units, not bytes: 254 characters still take the one-byte FE, though 508 bytes follow.
    const Bytes prefix = concat({{0xFF, 0xFE, 0xFF}, GetParam().prefix});
    ASSERT_EQ(bytes.size(), prefix.size() + 2 * text.size());
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + prefix.size()), prefix);
    load(bytes, [&](CArchive& ar) {
        std::wstring back;
        ar >> back;
        EXPECT_EQ(back, text);
    });
}

// The suffix turns each case into a name such as Length65534; the names must differ from one
// another, so a length may appear only once in the table.
INSTANTIATE_TEST_SUITE_P(Archive, StringLength, testing::ValuesIn(kLengthCases),
                         [](const auto& info) { return "Length" + std::to_string(info.param.length); });

TEST(Archive, StringsConvertBetweenForms)
{
    // "été €" in Windows-1252 reads as the wide text and back.
    const Bytes narrow = store([](CArchive& ar) { ar << std::string("\xE9t\xE9 \x80"); });
    // Byte 80 is the telling one: Windows-1252 gives the euro sign there, U+20AC, while a plain
    // widening of the byte would give U+0080.
    load(narrow, [](CArchive& ar) {
        std::wstring wide;
        ar >> wide;
        EXPECT_EQ(wide, L"\u00E9t\u00E9 \u20AC");
    });
    const Bytes wide = store([](CArchive& ar) { ar << std::wstring(L"\u00E9\u20AC\U0001F600"); });
    EXPECT_EQ(wide.size(), 3u + 1u + 2u * 4u);  // the emoji takes two UTF-16 units
    load(wide, [](CArchive& ar) {
        std::string text;
        ar >> text;
        // The emoji has no Windows-1252 form. Its two surrogate units give a single question mark,
        // not two.
        EXPECT_EQ(text, "\xE9\x80?");
    });
}

TEST(Archive, CountsUseWordThenDword)
{
    const Bytes bytes = store([](CArchive& ar) {
        ar.WriteCount(3);
        ar.WriteCount(0xFFFF);
    });
    // 3 fits a WORD. FFFF is itself the mark that a DWORD follows, so that count takes the long
    // form: FF FF, then FF FF 00 00.
    EXPECT_EQ(bytes, (Bytes{0x03, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}));
}

TEST(Archive, StringArray)
{
    std::vector<std::wstring> strings = {L"a", L"", L"bc"};
    // The same function stores and loads, led by the direction of the archive; that is why strings
    // is not const.
    const Bytes bytes = store([&](CArchive& ar) { SerializeStringArray(ar, strings); });
    const Bytes expected = {0x03, 0x00, 0xFF, 0xFE, 0xFF, 0x01, 'a', 0x00, 0xFF, 0xFE, 0xFF, 0x00,
                            0xFF, 0xFE, 0xFF, 0x02, 'b', 0x00, 'c', 0x00};
    EXPECT_EQ(bytes, expected);
    std::vector<std::wstring> back;
    load(bytes, [&](CArchive& ar) { SerializeStringArray(ar, back); });
    EXPECT_EQ(back, strings);
}

std::shared_ptr<TestPoint> point(double x, double y)
{
    auto p = std::make_shared<TestPoint>();
    p->x = x;
    p->y = y;
    return p;
}

Bytes doubleBytes(double d)
{
    // Goes through the archive itself, so the arrays built from it check the layout around the
    // numbers; NumbersAreLittleEndian checks the bytes of a double.
    return store([&](CArchive& ar) { ar << d; });
}

TEST(Archive, ObjectArrayWritesClassOnceThenBackReference)
{
    std::vector<std::shared_ptr<CObject>> objects = {point(1, 2), point(3, 4)};
    const Bytes bytes = store([&](CArchive& ar) { SerializeObjectArray(ar, objects); });
    // Count 2, then FF FF for a class not met before, schema 1, name length 9 and the name. The
    // class takes index 1 and the first point index 2. The second point's tag is the class index
    // with the top bit set, 8001, stored as 01 80.
    const Bytes expected = concat({{0x02, 0x00, 0xFF, 0xFF, 0x01, 0x00, 0x09, 0x00},
                                   nameBytes("TestPoint"),
                                   doubleBytes(1), doubleBytes(2),
                                   {0x01, 0x80},  // class index 1
                                   doubleBytes(3), doubleBytes(4)});
    EXPECT_EQ(bytes, expected);

    std::vector<std::shared_ptr<CObject>> back;
    load(bytes, [&](CArchive& ar) { SerializeObjectArray(ar, back); });
    ASSERT_EQ(back.size(), 2u);
    const auto* second = dynamic_cast<TestPoint*>(back[1].get());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->x, 3);
    EXPECT_EQ(second->y, 4);
}

TEST(Archive, SameObjectAndNullAreReferences)
{
    auto p = point(5, 6);
    std::vector<std::shared_ptr<CObject>> objects = {p, nullptr, p};
    const Bytes bytes = store([&](CArchive& ar) { SerializeObjectArray(ar, objects); });
    // Map indices: 1 the class, 2 the object; so the repeat is WORD 2 and null WORD 0.
    const Bytes tail = {0x00, 0x00, 0x02, 0x00};
    EXPECT_EQ(Bytes(bytes.end() - 4, bytes.end()), tail);

    std::vector<std::shared_ptr<CObject>> back;
    load(bytes, [&](CArchive& ar) { SerializeObjectArray(ar, back); });
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[1], nullptr);
    // Compares the pointers, not the coordinates: the repeat must load as the same object, not as
    // an equal copy.
    EXPECT_EQ(back[0], back[2]);
}

TEST(Archive, RequestedClassMustMatch)
{
    auto p = point(1, 1);
    const Bytes bytes = store([&](CArchive& ar) { ar << p.get(); });
    load(bytes, [](CArchive& ar) {
        try {
            // The tag and the class name are valid here; only the class asked for differs, so the
            // cause must be badClass and not an error of the data.
            ar.ReadObject(&RUNTIME_CLASS(TestNode));
            FAIL() << "a point was accepted as a node";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, CArchiveException::badClass);
        }
    });
}

TEST(Archive, VersionableClassReadsAnyStoredSchema)
{
    Bytes bytes = store([](CArchive& ar) {
        TestVersioned v;
        ar << &v;
    });
    // A lone object has no count in front: bytes 0 and 1 are the new-class mark FF FF, and byte 2
    // is the low byte of the schema WORD.
    bytes[2] = 7;  // stored schema 7 instead of 3
    load(bytes, [](CArchive& ar) {
        auto object = std::dynamic_pointer_cast<TestVersioned>(ar.ReadObject(nullptr));
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->schemaRead, 7u);
    });
}

// Cuts and corruptions of this archive must all end in CArchiveException.
Bytes sampleArchive()
{
    // The point is stored first by itself and then as the child of node, so the child becomes a
    // reference from inside another object. The second node is a reference too, and the
    // 300-character string needs the WORD form of the length.
    auto shared = point(1, 2);
    auto node = std::make_shared<TestNode>();
    node->name = L"n\u00E9ud";
    node->child = shared;
    std::vector<std::shared_ptr<CObject>> objects = {shared, node, nullptr, node, point(3, 4)};
    std::vector<std::wstring> strings = {L"x", std::wstring(300, L'y')};
    return store([&](CArchive& ar) {
        ar << std::int32_t{42} << std::string("ansi") << 2.5;
        SerializeStringArray(ar, strings);
        SerializeObjectArray(ar, objects);
    });
}

// Must read in the order sampleArchive writes. It checks no values, because it also runs on
// corrupted bytes, where a changed number can still load.
void readSample(CArchive& ar)
{
    std::int32_t n;
    std::string text;
    double d;
    std::vector<std::wstring> strings;
    std::vector<std::shared_ptr<CObject>> objects;
    ar >> n >> text >> d;
    SerializeStringArray(ar, strings);
    SerializeObjectArray(ar, objects);
}

TEST(Archive, SampleReadsBack)
{
    const Bytes bytes = sampleArchive();
    load(bytes, [](CArchive& ar) {
        readSample(ar);
        EXPECT_EQ(ar.Remaining(), 0u);
    });
}

TEST(Archive, EveryTruncationFailsWithArchiveError)
{
    const Bytes bytes = sampleArchive();
    // Stops short of the full size, which reads well. Even the longest cut must fail, as it lacks
    // the last byte of the final point's y.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        const Bytes prefix(bytes.begin(), bytes.begin() + cut);
        EXPECT_THROW(load(prefix, readSample), CArchiveException) << "cut at " << cut;
    }
}

TEST(Archive, CorruptBytesFailCleanlyOrRead)
{
    const Bytes bytes = sampleArchive();
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        for (std::uint8_t value : {std::uint8_t{0x00}, std::uint8_t{0x7F}, std::uint8_t{0x80}, std::uint8_t{0xFF}}) {
            // A changed byte inside a number or a text may still load, so success is accepted. An
            // exception of another type is not caught here and fails the test.
            Bytes corrupt = bytes;
            corrupt[at] = value;
            try {
                load(corrupt, readSample);
            } catch (const CArchiveException&) {
                // the one expected failure
            }
        }
    }
}

// The what text serves twice: in the failure messages and, reworked, as the name of the test.
struct CorruptCase {
    const char* what;
    Bytes bytes;
    CArchiveException::Cause cause;
};

// Lengths, counts and tags that point far beyond the data, and unknown classes.
const CorruptCase kCorruptObjects[] = {
    {"huge count", {0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0x7F}, CArchiveException::endOfFile},
    {"64-bit count", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 0, 0, 0, 0x10}, CArchiveException::endOfFile},
    {"object index past the table", {0x01, 0x00, 0x05, 0x00}, CArchiveException::badIndex},
    {"class index past the table", {0x01, 0x00, 0x03, 0x80}, CArchiveException::badIndex},
    {"class zero", {0x01, 0x00, 0x00, 0x80}, CArchiveException::badIndex},
    {"unknown class", concat({{0x01, 0x00, 0xFF, 0xFF, 0x01, 0x00, 0x04, 0x00}, nameBytes("Nope")}),
     CArchiveException::badClass},
    {"wrong schema", concat({{0x01, 0x00, 0xFF, 0xFF, 0x09, 0x00, 0x09, 0x00}, nameBytes("TestPoint")}),
     CArchiveException::badSchema},
    {"name too long", {0x01, 0x00, 0xFF, 0xFF, 0x01, 0x00, 0x40, 0x00}, CArchiveException::badClass},
    {"class used as object",
     concat({{0x02, 0x00, 0xFF, 0xFF, 0x01, 0x00, 0x09, 0x00}, nameBytes("TestPoint"), doubleBytes(0), doubleBytes(0),
             {0x01, 0x00}}),
     CArchiveException::badIndex},
    {"big tag cut short", {0x01, 0x00, 0xFF, 0x7F, 0x01}, CArchiveException::endOfFile},
};

class CorruptObjects : public testing::TestWithParam<CorruptCase> {};

TEST_P(CorruptObjects, FailWithCause)
{
    try {
        // The streams open with the array's count. In "class used as object" the first point gives
        // its class index 1, and the second tag, 01 00, asks for object 1: the index exists but
        // holds a class, hence badIndex. In "big tag cut short" the tag 7FFF announces a DWORD
        // index and only one byte is left.
        load(GetParam().bytes, [](CArchive& ar) {
            std::vector<std::shared_ptr<CObject>> objects;
            SerializeObjectArray(ar, objects);
        });
        FAIL() << GetParam().what << " was read";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, GetParam().cause) << GetParam().what;
    }
}

INSTANTIATE_TEST_SUITE_P(Archive, CorruptObjects, testing::ValuesIn(kCorruptObjects), [](const auto& info) {
    std::string name = info.param.what;
    for (char& c : name) {
        // Test names may hold only letters, digits and underscores: "64-bit count" becomes
        // 64_bit_count. The cast is needed because isalnum is undefined for a negative char.
        c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    }
    return name;
});

TEST(Archive, HugeStringLengthFailsBeforeAllocating)
{
    // Seven FF bytes step through the byte, WORD and DWORD forms to an eight-byte length, here
    // 0x4000000000000000. The wide case stops at the DWORD form with 0x7FFFFFFE units.
    const Bytes hugeNarrow = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0x40};
    const Bytes hugeWide = {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0x7F};
    for (const Bytes& bytes : {hugeNarrow, hugeWide}) {
        // An allocation error such as std::bad_alloc would fail the test too: the length has to be
        // refused against the data that is left.
        EXPECT_THROW(load(bytes,
                          [](CArchive& ar) {
                              std::wstring s;
                              ar >> s;
                          }),
                     CArchiveException);
    }
}

TEST(Archive, DeepNestingFailsCleanly)
{
    // Each node opens another node: a stream of nothing but nested objects.
    Bytes bytes = concat({{0xFF, 0xFF, 0x02, 0x00, 0x08, 0x00}, nameBytes("TestNode"), {0x00}});
    // Three bytes make one more level: 01 80 is a new object of class 1, and 00 its empty name.
    // Its child is the next three bytes, so ReadObject and Serialize call each other ever deeper
    // and must give up with an exception before the stack runs out.
    for (int i = 0; i < 100000; ++i) {
        bytes.insert(bytes.end(), {0x01, 0x80, 0x00});
    }
    EXPECT_THROW(load(bytes, [](CArchive& ar) { ar.ReadObject(nullptr); }), CArchiveException);
}

TEST(Archive, WrongDirectionIsAnError)
{
    CMemFile file;
    CArchive loading(file, CArchive::load);
    EXPECT_THROW(loading << std::int32_t{1}, CArchiveException);
    CArchive storing(file, CArchive::store);
    std::int32_t n = 0;
    EXPECT_THROW(storing >> n, CArchiveException);
}

TEST(Archive, FileOnDiskRoundTrip)
{
    const std::filesystem::path path = "archive_round_trip.bin";
    const Bytes bytes = sampleArchive();
    {
        // The inner block ends the archive and then the file, so the file is closed before it is
        // opened again for reading.
        CFile file;
        ASSERT_TRUE(file.Open(path, CFile::modeCreate | CFile::modeWrite));
        CArchive ar(file, CArchive::store);
        // Write adds no length or tag, so the file holds exactly the sample, as the GetLength
        // check below confirms.
        ar.Write(bytes.data(), bytes.size());
    }
    CFile file;
    ASSERT_TRUE(file.Open(path, CFile::modeRead));
    EXPECT_EQ(file.GetLength(), bytes.size());
    CArchive ar(file, CArchive::load);
    readSample(ar);
    EXPECT_EQ(ar.Remaining(), 0u);
    // A path that cannot be opened is reported by the result of Open, not by an exception.
    EXPECT_FALSE(CFile().Open("no/such/folder/file.bin", CFile::modeRead));
}

}  // namespace
