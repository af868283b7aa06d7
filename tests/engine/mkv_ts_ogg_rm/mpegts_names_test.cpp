// SPDX-License-Identifier: MIT
// Service names: SDT, NIT and SIT sections (with their CRC-32) built here and
// put into a real transport stream in place of its own tables; the names of
// Japanese networks decoded as ARIB text, every other network's by the DVB
// character tables.
#include <gtest/gtest.h>

#include "record.h"
#include "test_support.h"
#include "ts_builders.h"

using kvxtest::Bytes;
using kvxtest::TsPacketBytes;
using Data = std::vector<uint8_t>;
using Packets = std::vector<TsPacketBytes>;

namespace {

constexpr int ESC = 0x1B;

// Every set and shift a name uses: Kanji (ESC $ B), katakana through GR
// (LS3R), hiragana through GR (LS2R), full-width alphanumerics (LS1), a
// half-width digit (MSZ, NSZ), additional symbols by single shift (SS3) and
// locking shift (LS3), and Kanji again after LS0.
const Data kName = {ESC, 0x24, 0x42, 0x46, 0x7C, 0x4B, 0x5C, ESC, 0x7C, 0xC6, 0xEC, 0xD3, ESC, 0x7D, 0xA2, 0xB5,
                    0x0E, 0x4E, 0x48, 0x4B, 0x89, 0x32, 0x8A, ESC, 0x2B, 0x3B, 0x1D, 0x7A, 0x50, 0x41,
                    ESC, 0x6F, 0x7A, 0x58, 0x7A, 0x5D, 0x0F, 0x30, 0x21};
const char* const kNameText = "日本テレビあさＮＨＫ2[HV]Ａ[デ][SS]亜";

// The packets of the ffmpeg sample (program 1, PMT on 0x1000).
Packets SamplePackets() {
    const Data file = kvxtest::ReadFile(kvxtest::SamplePath("ts_h264_aac.ts"));
    Packets out;
    for (size_t at = 0; at + 188 <= file.size(); at += 188) out.emplace_back(file.begin() + at, file.begin() + at + 188);
    return out;
}

int PidOf(const TsPacketBytes& p) { return (p[1] & 0x1F) << 8 | p[2]; }

// The packets without those of `pid`; `with` takes the place of the first.
Packets Replace(const Packets& in, int pid, const Packets& with) {
    Packets out;
    bool placed = false;
    for (const TsPacketBytes& p : in) {
        if (PidOf(p) != pid) {
            out.push_back(p);
        } else if (!placed) {
            out.insert(out.end(), with.begin(), with.end());
            placed = true;
        }
    }
    return out;
}

Packets Insert(Packets in, size_t at, const Packets& more) {
    in.insert(in.begin() + static_cast<std::ptrdiff_t>(at), more.begin(), more.end());
    return in;
}

// An SDT of the services (service_id, descriptors) of a network: a Japanese
// terrestrial one unless told.
Packets Sdt(const std::vector<std::pair<int, Data>>& services, int original_network_id = 0x7FE0) {
    Bytes body;
    body.U16BE(static_cast<uint32_t>(original_network_id)).Raw({0xFF});
    for (const auto& [id, descriptor] : services)
        body.U16BE(static_cast<uint32_t>(id)).Raw({0xFC}).U16BE(0x8000u | static_cast<uint32_t>(descriptor.size())).Append(descriptor);
    return kvxtest::SectionPackets(0x11, kvxtest::Section(0x42, 1, body.data, true));
}

Packets Nit(const Data& ts_name) {
    const Data network = kvxtest::Descriptor(0x40, {'N', 'W'});
    const Data ts = kvxtest::TsInformationDescriptor(ts_name);
    Bytes body;
    body.U16BE(0xF000u | static_cast<uint32_t>(network.size())).Append(network);
    body.U16BE(0xF000u | static_cast<uint32_t>(6 + ts.size()));
    body.U16BE(1).U16BE(0x7FE0).U16BE(0xF000u | static_cast<uint32_t>(ts.size())).Append(ts);
    return kvxtest::SectionPackets(0x10, kvxtest::Section(0x40, 0x7FE0, body.data, true));
}

// A SIT as recorders write it: transmission information, then the service
// with a long descriptor ahead of its service descriptor, so that the
// section runs over two packets.
Packets Sit(const Data& ts_name, const Data& service_descriptor, int extension = 0xFFFF) {
    Bytes info;
    info.Append(kvxtest::Descriptor(0xC2, {0x7F, 0xE0, 0x00, 0x01, 0xFF, 0xFF, 0xFF}));
    info.Append(kvxtest::Descriptor(0x63, {0xC0, 0x00, 0x01, 0xC0, 0x00, 0x01, 0xC0, 0x00}));
    if (!ts_name.empty()) info.Append(kvxtest::TsInformationDescriptor(ts_name));
    const Data padding = kvxtest::Descriptor(0xC3, Data(150, 0x55));
    Bytes body;
    body.U16BE(0xF000u | static_cast<uint32_t>(info.size())).Append(info.data);
    body.U16BE(1).U16BE(0x8000u | static_cast<uint32_t>(padding.size() + service_descriptor.size()));
    body.Append(padding).Append(service_descriptor);
    return kvxtest::SectionPackets(0x1F, kvxtest::Section(0x7F, extension, body.data, true));
}

// A PAT that points program 0 at the SIT.
Packets RecorderPat() { return kvxtest::SectionPackets(0, kvxtest::PatSection({{0, 0x1F}, {1, 0x1000}})); }

std::string RecordingLine(const Packets& packets) {
    kvxtest::TempDir dir;
    kvxtest::WriteFile(dir.File("rec.ts"), kvxtest::TsFile(packets));
    FileInfo fi = kvxtest::Analyze(dir.File("rec.ts"));
    for (const std::string& e : kvxtest::Lines(fi.extra_line, fi.extra_count))
        if (e.rfind("PCRec/", 0) == 0 || e.rfind("BDRip/", 0) == 0) return e;
    return kvxtest::Report(fi);
}

}  // namespace

TEST(TsServiceNames, SdtServiceOfTheFirstProgram) {
    const Packets sample = SamplePackets();
    const Data other = kvxtest::ServiceDescriptor(1, {0x0E, 0x41}, {0x0E, 0x42});
    const Data ours = kvxtest::ServiceDescriptor(1, {0x0E, 0x50}, kName);
    EXPECT_EQ(RecordingLine(Replace(sample, 0x11, Sdt({{2, other}, {1, ours}}))),
              std::string("PCRec/") + kNameText + "(1)/PMT 0x1000//EIT(-)");
    // Without a service name the provider's; another service type's names
    // are taken as they are.
    EXPECT_EQ(RecordingLine(Replace(sample, 0x11, Sdt({{1, kvxtest::ServiceDescriptor(1, {0x0E, 0x50}, {})}}))),
              "PCRec/Ｐ(1)/PMT 0x1000//EIT(-)");
    EXPECT_EQ(RecordingLine(Replace(sample, 0x11, Sdt({{1, kvxtest::ServiceDescriptor(2, {}, {'R', 'a', 'd', 'i', 'o', ' ', '1'})}}))),
              "PCRec/Radio 1(1)/PMT 0x1000//EIT(-)");
    // A name broken off by a zero byte keeps what came before it.
    testing::internal::CaptureStderr();
    const std::string broken = RecordingLine(
        Replace(sample, 0x11, Sdt({{1, kvxtest::ServiceDescriptor(1, {}, {0xA2, 0xA4, 0x00, 0xA6})}})));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("文字処理中にエラー"), std::string::npos);
    EXPECT_EQ(broken, "PCRec/あい(1)/PMT 0x1000//EIT(-)");
}

// The NIT's TS name wins over the SDT's service name, whichever comes first;
// EIT and TOT packets give the EIT position.
TEST(TsServiceNames, NitNameAndEitPosition) {
    const Data ts_name = {0x0E, 0x42, 0x53, ESC, 0x7C, 0xC6, 0xEC, 0xD3};  // "ＢＳテレビ"
    Packets tables = Sdt({{1, kvxtest::ServiceDescriptor(1, {}, kName)}});
    const Packets eit =
        kvxtest::SectionPackets(0x12, kvxtest::Section(0x4E, 1, Bytes().U16BE(1).U16BE(0x7FE0).Raw({0, 0x4E}).data, true));
    tables.insert(tables.end(), eit.begin(), eit.end());
    tables.push_back(kvxtest::TsPacket(0x14, true, {0, 0x73, 0x70, 0x07, 0xE0, 0x12, 0x00, 0x00, 0x00, 0xF0, 0x00}));
    const Packets base = Replace(SamplePackets(), 0x11, {});  // PAT, PMT, streams

    // NIT, PAT, PMT, SDT, EIT, TOT ...
    EXPECT_EQ(RecordingLine(Insert(Insert(base, 0, Nit(ts_name)), 3, tables)), "PCRec/ＢＳテレビ(1)/PMT 0x1000//EIT(0x2F0)");
    // SDT, EIT, TOT, PAT, PMT, NIT ...
    EXPECT_EQ(RecordingLine(Insert(Insert(base, 2, Nit(ts_name)), 0, tables)), "PCRec/ＢＳテレビ(1)/PMT 0x1000//EIT(0xBC)");
}

// A recorder's stream: program 0 of the PAT points at the SIT, whose section
// runs over two packets.
TEST(TsServiceNames, RecorderSit) {
    const Packets base = Replace(Replace(SamplePackets(), 0x11, {}), 0, RecorderPat());  // PAT, PMT, streams
    const Data ts_name = {0x0E, 0x42, 0x53};                                           // "ＢＳ"
    const Data service = kvxtest::ServiceDescriptor(1, {0x0E, 0x50}, kName);
    ASSERT_EQ(Sit(ts_name, service).size(), 2u);
    EXPECT_EQ(RecordingLine(Insert(base, 1, Sit(ts_name, service))),
              std::string("BDRip/") + kNameText + "(1)/PMT 0x1000//SIT(0xBC)");
    // Without a service descriptor, the TS name.
    EXPECT_EQ(RecordingLine(Insert(base, 2, Sit(ts_name, {}))), "BDRip/ＢＳ(1)/PMT 0x1000//SIT(0x178)");
    // A SIT whose table_id_extension is not FFFF names nothing.
    EXPECT_EQ(RecordingLine(Insert(base, 1, Sit(ts_name, service, 0x0001))), "BDRip/(1)/PMT 0x1000//SIT(0xBC)");
    // No SIT packet in the head.
    EXPECT_EQ(RecordingLine(base), "BDRip/(1)/PMT 0x1000//SIT(-)");
}

// Networks that are not Japanese name their services in the DVB tables,
// whatever the service type; a Japanese network is told by its id or by
// descriptors only ARIB defines (unless a private data specifier claims them).
TEST(TsServiceNames, DvbNetworks) {
    const Packets sample = SamplePackets();
    auto name = [](const std::string& utf8_or_bytes) { return Data(utf8_or_bytes.begin(), utf8_or_bytes.end()); };
    const Data utf8 = Bytes().Raw({0x15}).Text("Радио 1").data;
    const Data copy_control = kvxtest::Descriptor(0xC1, {0x60, 0x00});
    const Data private_data = kvxtest::Descriptor(0x5F, {0, 0, 0x00, 0x28});
    auto join = [](const Data& a, const Data& b) { return Bytes().Append(a).Append(b).data; };
    struct Case {
        Packets sdt;
        std::string line;
    } cases[] = {
        {Sdt({{1, kvxtest::ServiceDescriptor(1, name("FFmpeg"), name("Service01"))}}, 0xFF01),
         "PCRec/Service01(1)/PMT 0x1000//EIT(-)"},
        {Sdt({{1, kvxtest::ServiceDescriptor(2, {}, utf8)}}, 0x0001), "PCRec/Радио 1(1)/PMT 0x1000//EIT(-)"},
        {Sdt({{1, kvxtest::ServiceDescriptor(25, name("Pro"), {})}}, 0x2114), "PCRec/Pro(1)/PMT 0x1000//EIT(-)"},
        {Sdt({{1, kvxtest::ServiceDescriptor(1, {}, name("T\xC2" "el\xC2" "e Sud"))}}, 0x20FA),
         "PCRec/T?l? Sud(1)/PMT 0x1000//EIT(-)"},
        // The same bytes in a Japanese network are broadcast text.
        {Sdt({{1, kvxtest::ServiceDescriptor(1, {}, name("Service01"))}}, 0x7FE8), "PCRec/嚆鴟蜒絨(1)/PMT 0x1000//EIT(-)"},
        {Sdt({{1, join(copy_control, kvxtest::ServiceDescriptor(1, {}, name("Service01")))}}, 0xFF01),
         "PCRec/嚆鴟蜒絨(1)/PMT 0x1000//EIT(-)"},
        {Sdt({{2, copy_control}, {1, kvxtest::ServiceDescriptor(1, {}, {0xA2, 0xA4})}}, 0xFF01),
         "PCRec/あい(1)/PMT 0x1000//EIT(-)"},
        {Sdt({{1, join(join(private_data, copy_control), kvxtest::ServiceDescriptor(1, {}, name("Service01")))}}, 0xFF01),
         "PCRec/Service01(1)/PMT 0x1000//EIT(-)"},
        // Japanese satellite networks (BS 4, CS 6, 7 and 10) share their ids
        // with DVB operators: the name's bytes decide.  Full-width letters
        // and space of the default Kanji set, or ARIB's codes, read as ARIB.
        {Sdt({{1, kvxtest::ServiceDescriptor(1, {}, name("#N#H#K!!#B#S#1"))}}, 4), "PCRec/ＮＨＫ　ＢＳ１(1)/PMT 0x1000//EIT(-)"},
        {Sdt({{1, kvxtest::ServiceDescriptor(1, name("#W#O#W#O#W"), {})}}, 4), "PCRec/ＷＯＷＯＷ(1)/PMT 0x1000//EIT(-)"},
        {Sdt({{1, kvxtest::ServiceDescriptor(1, {}, kName)}}, 7), std::string("PCRec/") + kNameText + "(1)/PMT 0x1000//EIT(-)"},
        {Sdt({{1, kvxtest::ServiceDescriptor(1, {}, {0x0E, 0x42, 0x53, 0x31})}}, 10), "PCRec/ＢＳ１(1)/PMT 0x1000//EIT(-)"},
        // Latin text and a table selector stay DVB text there.
        {Sdt({{1, kvxtest::ServiceDescriptor(1, {}, name("Das Erste"))}}, 4), "PCRec/Das Erste(1)/PMT 0x1000//EIT(-)"},
        {Sdt({{1, kvxtest::ServiceDescriptor(1, {}, name("SAT1"))}}, 6), "PCRec/SAT1(1)/PMT 0x1000//EIT(-)"},
        {Sdt({{1, kvxtest::ServiceDescriptor(1, {}, utf8)}}, 7), "PCRec/Радио 1(1)/PMT 0x1000//EIT(-)"},
    };
    for (const Case& c : cases) EXPECT_EQ(RecordingLine(Replace(sample, 0x11, c.sdt)), c.line);

    // A PMT with ARIB's digital copy control makes the network Japanese.
    const Packets pmt = kvxtest::SectionPackets(
        0x1000, kvxtest::PmtSection(1, 0x100, {{0x1B, 0x100, {}}, {0x0F, 0x101, {}}}, copy_control));
    EXPECT_EQ(RecordingLine(Replace(Replace(sample, 0x1000, pmt), 0x11,
                                    Sdt({{1, kvxtest::ServiceDescriptor(1, {}, name("Service01"))}}, 0xFF01))),
              "PCRec/嚆鴟蜒絨(1)/PMT 0x1000//EIT(-)");

    // A NIT whose TS loop carries a private 0xCD names nothing outside Japan.
    const Data ts_name = kvxtest::TsInformationDescriptor({0x0E, 0x42, 0x53});
    Bytes body;
    body.U16BE(0xF000);
    body.U16BE(0xF000u | static_cast<uint32_t>(6 + private_data.size() + ts_name.size()));
    body.U16BE(1).U16BE(0xFF01).U16BE(0xF000u | static_cast<uint32_t>(private_data.size() + ts_name.size()));
    body.Append(private_data).Append(ts_name);
    const Packets nit = kvxtest::SectionPackets(0x10, kvxtest::Section(0x40, 0x3001, body.data, true));
    EXPECT_EQ(RecordingLine(Insert(Replace(sample, 0x11, Sdt({{1, kvxtest::ServiceDescriptor(1, {}, name("Eins"))}}, 0xFF01)),
                                   0, nit)),
              "PCRec/Eins(1)/PMT 0x1000//EIT(-)");
}
