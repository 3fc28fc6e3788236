// Helpers of the transport tests (interrupts, DMA and mapping, AutoCirculate,
// stream ownership, register messages): a card fixture that catches the
// driver interface's reports, the report prefixes of both classes, and the
// check of a request in the driver's trace against its expected record.
// Tests only; one thread.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "chxr5_card_test_support.h"
#include "zok_report_catcher_test_support.h"

// "0x<address, 16 lower-case hex digits>::", the transport's report prefix.
inline std::string HXR5TransportPrefix(const void* object) { return ReportAddress(object) + "::"; }

// The driver's control codes: 0x221800 + 4 x the record kind, and driver messages.
constexpr uint32_t kRegisterCode = 0x221800;       // kind 0, register reads and writes
constexpr uint32_t kInterruptCode = 0x22180C;      // kind 3
constexpr uint32_t kDmaCode = 0x221814;            // kind 5
constexpr uint32_t kAutoCirculateCode = 0x221818;  // kind 6, AutoCirculate records
constexpr uint32_t kEventCode = 0x22182C;          // kind 11
constexpr uint32_t kSegmentCode = 0x221834;        // kind 13
constexpr uint32_t kP2PCode = 0x22184C;            // kind 19
constexpr uint32_t kMessageCode = 0x221850;        // driver messages

// A u32 field of a record and the value it must have.
struct HXR5RecordField {
    uint32_t offset;
    uint32_t value;
};

// One request as the driver must see it: control code, sizes, fields.
struct HXR5ExpectedRequest {
    uint32_t code;
    uint32_t inSize;
    uint32_t outSize;
    std::vector<HXR5RecordField> fields;
};

// Checks a traced request against what was expected (GUID included for records).
inline void HXR5ExpectRequest(const HXR5SimTraceEntry& sent, const HXR5ExpectedRequest& expected) {
    EXPECT_EQ(sent.controlCode, expected.code) << std::hex << sent.controlCode;
    EXPECT_EQ(sent.inSize, expected.inSize);
    EXPECT_EQ(sent.outSize, expected.outSize);
    if (expected.code != 0x221850) {
        EXPECT_EQ(std::memcmp(sent.request, HXR5_DRIVER_INTERFACE_GUID.bytes, 16), 0) << "the interface GUID";
    }
    for (const HXR5RecordField& f : expected.fields)
        EXPECT_EQ(HXR5SimTraceWord(sent, f.offset), f.value) << "at +" << f.offset;
}

// The card fixture with the driver interface's reports caught.
class CHXR5TransportFixture : public CHXR5CardFixture {
public:
    void SetUp() override {
        catcher.Enable(ZOK_DebugUnit_DriverInterface);
        CHXR5CardFixture::SetUp();
    }
    // A report of the driver interface's unit, whole text.
    bool HasReport(uint32_t severity, const std::string& text) const {
        for (const ZOKReportCatcher::Report& r : catcher.Reports())
            if (r.unit == ZOK_DebugUnit_DriverInterface && r.severity == severity && r.text == text)
                return true;
        return false;
    }
    // An error report of the kernel-driver transport: prefix, "CHXR5WinDriverInterface::", method, ": ", text.
    bool HasError(const std::string& method, const std::string& text) const {
        return HasReport(ZOK_DebugSeverity_Error,
                         HXR5TransportPrefix(card.get()) + "CHXR5WinDriverInterface::" + method + ": " + text);
    }
    // An interrupt of an enabled kind on the simulated card.
    void Fire(HXR5InterruptKind kind) {
        bool delivered = false;
        ASSERT_EQ(sim->FireInterrupt(kind, delivered), 0u);
        ASSERT_TRUE(delivered);
    }
    // The requests the card made while `call` ran.
    template <typename Call>
    std::vector<HXR5SimTraceEntry> Traced(Call call) {
        const uint64_t mark = TraceMark();
        call();
        return TraceSince(mark);
    }

    ZOKReportCatcher catcher;
};

inline double HXR5ElapsedMs(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}
