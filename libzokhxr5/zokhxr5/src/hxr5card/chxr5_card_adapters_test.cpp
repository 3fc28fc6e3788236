// The card's older operation forms on simulated cards: each must leave on
// the card what the operation it adapts leaves, with the arguments the
// adapter hands on, and give the same answer. One row per operation form.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "chxr5_card.h"
#include "chxr5_card_config_test_support.h"
#include "chxr5_card_test_support.h"

namespace {

using C = CHXR5Card;

// An operation's answer: its result and its out values.
struct Outcome {
    bool result;
    // Out values are widened to 64 bits so that bools, enums and register values fit one list; it
    // is empty for calls that have none.
    std::vector<uint64_t> outs;
    // Comparing both members means that an adapter with the right result but a different out value
    // still fails.
    bool operator==(const Outcome& other) const = default;
};

// Lets GoogleTest show a mismatch readably, for example as "true { 7 }".
std::ostream& operator<<(std::ostream& out, const Outcome& o) {
    out << (o.result ? "true" : "false") << " {";
    for (uint64_t v : o.outs)
        out << ' ' << v;
    return out << " }";
}

// Every request the driver was given since the mark: its control code, its
// detail (register number, message kind) and its error; register requests
// with their number, value, mask and shift.
std::vector<std::vector<uint32_t>> Effect(CHXR5SimulatedCard& card, uint64_t mark) {
    std::vector<std::vector<uint32_t>> effect;
    for (const HXR5SimTraceEntry& e : HXR5SimTraceSince(*card.sim, mark)) {
        std::vector<uint32_t> entry = {e.controlCode, e.detail, e.error};
        // The control code and register number alone would not reveal a wrong value. The four
        // words at offsets 24, 28, 32 and 36 add the number, value, mask and shift to the
        // comparison.
        if (e.controlCode == 0x221800)
            for (uint32_t at = 24; at < 40; at += 4)
                entry.push_back(HXR5SimTraceWord(e, at));
        effect.push_back(entry);
    }
    return effect;
}

// One comparison between an adapter and the operation it stands for. Each call runs on its own
// simulated card of the same device, with the same registers preset, and both the answers and the
// driver requests must be equal.
struct AdapterRow {
    const char* what;
    const char* device;
    // Registers preset on both cards before the calls; empty when the starting state does not
    // matter.
    std::vector<HXR5RegisterValue> before;
    std::function<Outcome(C&)> adapter;
    std::function<Outcome(C&)> target;  // what the adapter must come to
    // Set to false for calls that must be refused before any driver request. The loop checks it
    // because two empty traces would otherwise compare equal and hide an adapter that does
    // nothing.
    bool touchesTheCard = true;
};

// A refused call: false, and the card is not asked anything.
Outcome Refused(C&) { return {false, {}}; }

constexpr const char* kAncOffsetsDevice = "0x10767400";  // kFeature86
// Not zero, so an adapter that dropped the argument and fell back to system 0 could be told apart.
constexpr HXR5AudioSystem kAudioSystem2 = HXR5AudioSystem(1);

TEST(CardAdaptersTest, EachFormLeavesWhatItsOperationLeaves) {
    // Static storage gives both calls the same address, and lets the lambdas use the array without
    // capturing it.
    static uint8_t host[4096];
    const HXR5ChannelSet channels{HXR5_CHANNEL1, HXR5_CHANNEL2};
    const std::vector<AdapterRow> rows = {
        {"DMABufferLock (pointer)",
         kPlainDevice,
         {},
         [](C& c) {
             // The pointer and size must arrive as a buffer over the same memory, with both flags
             // in the same order; true and false differ so that a swap can show.
             return Outcome{c.DMABufferLock(host, sizeof host, true, false), {}};
         },
         [](C& c) {
             return Outcome{c.DMABufferLock(HXR5Buffer(host, sizeof host), true, false), {}};
         }},
        {"DMABufferUnlock (pointer)",
         kPlainDevice,
         {},
         [](C& c) {
             return Outcome{c.DMABufferUnlock(host, sizeof host), {}};
         },
         [](C& c) {
             return Outcome{c.DMABufferUnlock(HXR5Buffer(host, sizeof host)), {}};
         }},
        {"SetVANCEnable off",
         kPlainDevice,
         {{kRegGlobalControl, 5u << 3}},
         [channels](C& c) {
             // Disabling takes precedence: the last argument asks for taller, yet the result must
             // be HXR5_VANCMODE_OFF. The global control register starts at 5 << 3, or 0x28, rather
             // than untouched.
             return Outcome{c.SetVANCEnable(channels, false, true), {}};
         },
         [channels](C& c) {
             return Outcome{c.SetVANCMode(channels, HXR5_VANCMODE_OFF), {}};
         }},
        {"SetVANCEnable tall",
         kPlainDevice,
         {},
         [channels](C& c) {
             // Enabled without the taller flag comes to the tall mode; the next row sets the flag
             // and expects taller.
             return Outcome{c.SetVANCEnable(channels, true, false), {}};
         },
         [channels](C& c) {
             return Outcome{c.SetVANCMode(channels, HXR5_VANCMODE_TALL), {}};
         }},
        {"SetVANCEnable taller",
         kPlainDevice,
         {},
         [channels](C& c) {
             return Outcome{c.SetVANCEnable(channels, true, true), {}};
         },
         [channels](C& c) {
             return Outcome{c.SetVANCMode(channels, HXR5_VANCMODE_TALLER), {}};
         }},
        {"SetVANCModeLegacy",
         kPlainDevice,
         {},
         [](C& c) {
             // The 5 and 9 have no counterpart in the target call, so they must leave no mark on
             // the requests; just the mode and channel are handed on.
             return Outcome{c.SetVANCModeLegacy(HXR5_VANCMODE_TALLER, 5, 9, HXR5_CHANNEL2), {}};
         },
         [](C& c) {
             return Outcome{c.SetVANCMode(HXR5_VANCMODE_TALLER, HXR5_CHANNEL2), {}};
         }},
        {"GetVReg10270 (second)",
         kPlainDevice,
         {{kVRegEveryFrameTaskFilter, 2}},
         [](C& c) {
             // Starts at 9, unlike the preset register value 2, so a form that fails to deliver
             // what it read differs from one that does.
             uint32_t v = 9;
             return Outcome{c.GetVReg10270(&v), {v}};
         },
         [](C& c) {
             uint32_t v = 9;
             return Outcome{c.GetVReg10270(v), {v}};
         }},
        {"GetVReg10270 (second), null",
         kPlainDevice,
         {},
         [](C& c) {
             // A null out pointer must give false without asking the card.
             return Outcome{c.GetVReg10270(nullptr), {}};
         },
         Refused,
         false},
        {"SetVReg10270 (second)",
         kPlainDevice,
         {},
         [](C& c) {
             // The cast selects the signed overload, while 2u in the target selects the unsigned
             // one.
             return Outcome{c.SetVReg10270(int32_t(2)), {}};
         },
         [](C& c) {
             return Outcome{c.SetVReg10270(2u), {}};
         }},
        {"ReadAudioLastOut (second)",
         kPlainDevice,
         {},
         [](C& c) {
             // Both sides start from 7, so the answers stay comparable even if the read leaves the
             // variable alone.
             uint32_t a = 7;
             return Outcome{c.ReadAudioLastOut(&a, kAudioSystem2), {a}};
         },
         [](C& c) {
             uint32_t a = 7;
             return Outcome{c.ReadAudioLastOut(a, kAudioSystem2), {a}};
         }},
        {"ReadAudioLastIn (second)",
         kPlainDevice,
         {},
         [](C& c) {
             uint32_t a = 7;
             return Outcome{c.ReadAudioLastIn(&a, kAudioSystem2), {a}};
         },
         [](C& c) {
             uint32_t a = 7;
             return Outcome{c.ReadAudioLastIn(a, kAudioSystem2), {a}};
         }},
        {"SetAudioOutputMonitorSource (second)",
         kPlainDevice,
         {},
         [](C& c) {
             // Plain integers stand for the channel pair and the audio system, in that order. They
             // differ, 3 and 1, so exchanging them would change the request.
             return Outcome{c.SetAudioOutputMonitorSource(int32_t(3), int32_t(1)), {}};
         },
         [](C& c) {
             return Outcome{c.SetAudioOutputMonitorSource(HXR5AudioChannelPair(3), kAudioSystem2), {}};
         }},
        {"GetAudioOutputMonitorSource (second)",
         kPlainDevice,
         {},
         [](C& c) {
             // Different starting values for the pair and the system, the same on both sides, help
             // expose out values delivered to the wrong pointer.
             HXR5AudioChannelPair p = HXR5AudioChannelPair(5);
             HXR5AudioSystem s = HXR5AudioSystem(6);
             return Outcome{c.GetAudioOutputMonitorSource(&p, &s), {p, s}};
         },
         [](C& c) {
             HXR5AudioChannelPair p = HXR5AudioChannelPair(5);
             HXR5AudioSystem s = HXR5AudioSystem(6);
             return Outcome{c.GetAudioOutputMonitorSource(p, s), {p, s}};
         }},
        {"SetAudioOutputStopped, stop",
         kPlainDevice,
         {},
         [](C& c) {
             // True must come to a stop and, in the next row, false to a start with false as its
             // second argument.
             return Outcome{c.SetAudioOutputStopped(kAudioSystem2, true), {}};
         },
         [](C& c) {
             return Outcome{c.StopAudioOutput(kAudioSystem2), {}};
         }},
        {"SetAudioOutputStopped, start",
         kPlainDevice,
         {},
         [](C& c) {
             return Outcome{c.SetAudioOutputStopped(kAudioSystem2, false), {}};
         },
         [](C& c) {
             return Outcome{c.StartAudioOutput(kAudioSystem2, false), {}};
         }},
        {"IsAudioOutputStopped",
         kPlainDevice,
         {},
         [](C& c) {
             // The adapter answers the opposite of the running query. The starting values are
             // opposites too, stopped false and running true, so the outcomes still match if
             // neither call writes its out value.
             bool stopped = false;
             return Outcome{c.IsAudioOutputStopped(kAudioSystem2, stopped), {stopped}};
         },
         [](C& c) {
             bool running = true;
             const bool ok = c.IsAudioOutputRunning(kAudioSystem2, running);
             return Outcome{ok, {!running}};
         }},
        {"SetAudioInputStopped, stop",
         kPlainDevice,
         {},
         [](C& c) {
             // The input side follows the same mapping as the output: true stops, false starts.
             return Outcome{c.SetAudioInputStopped(kAudioSystem2, true), {}};
         },
         [](C& c) {
             return Outcome{c.StopAudioInput(kAudioSystem2), {}};
         }},
        {"SetAudioInputStopped, start",
         kPlainDevice,
         {},
         [](C& c) {
             return Outcome{c.SetAudioInputStopped(kAudioSystem2, false), {}};
         },
         [](C& c) {
             return Outcome{c.StartAudioInput(kAudioSystem2, false), {}};
         }},
        {"IsAudioInputStopped",
         kPlainDevice,
         {},
         [](C& c) {
             bool stopped = false;
             return Outcome{c.IsAudioInputStopped(kAudioSystem2, stopped), {stopped}};
         },
         [](C& c) {
             // Inverted like the output query: running true is reported as stopped false.
             bool running = true;
             const bool ok = c.IsAudioInputRunning(kAudioSystem2, running);
             return Outcome{ok, {!running}};
         }},
        {"GetAudioOutputEmbedderState (second)",
         kPlainDevice,
         {},
         [](C& c) {
             bool on = false;
             return Outcome{c.GetAudioOutputEmbedderState(1, &on), {on}};
         },
         [](C& c) {
             bool on = false;
             return Outcome{c.GetAudioOutputEmbedderState(1, on), {on}};
         }},
        {"SetAudioOutputEmbedderState (second)",
         kPlainDevice,
         {},
         [](C& c) {
             // The channel form must reach the same embedder as the plain number 1, since
             // HXR5_CHANNEL2 is the second channel counted from zero.
             return Outcome{c.SetAudioOutputEmbedderState(HXR5_CHANNEL2, false), {}};
         },
         [](C& c) {
             return Outcome{c.SetAudioOutputEmbedderState(1u, false), {}};
         }},
        {"SetRegisterWriteMode (second)",
         kEightChannelDevice,
         {},
         [](C& c) {
             // As plain integers, 2 must mean HXR5_REGWRITE_IMMEDIATE and 5 must mean
             // HXR5_CHANNEL6, because channel numbers start at zero.
             return Outcome{c.SetRegisterWriteMode(int32_t(2), int32_t(5)), {}};
         },
         [](C& c) {
             return Outcome{c.SetRegisterWriteMode(HXR5_REGWRITE_IMMEDIATE, HXR5_CHANNEL6), {}};
         }},
        {"SetRegisterWriteMode (value by pointer)",
         kEightChannelDevice,
         {},
         [](C& c) {
             // The pointer carries the mode to be set, not a place for an answer, so the outcome
             // has no out values.
             const HXR5RegWriteMode mode = HXR5_REGWRITE_SYNCTOFRAME;
             return Outcome{c.SetRegisterWriteMode(&mode, HXR5_CHANNEL3), {}};
         },
         [](C& c) {
             return Outcome{c.SetRegisterWriteMode(HXR5_REGWRITE_SYNCTOFRAME, HXR5_CHANNEL3), {}};
         }},
        {"SetRegisterWriteMode (value by pointer), null",
         kEightChannelDevice,
         {},
         [](C& c) {
             // The cast makes the null a pointer to a mode and so picks this overload; the channel
             // is left to its default.
             return Outcome{c.SetRegisterWriteMode(static_cast<const HXR5RegWriteMode*>(nullptr)), {}};
         },
         Refused,
         false},
        {"SetLTCInputEnable (second)",
         kPlainDevice,
         {},
         [](C& c) {
             // The integer 1 must arrive as true.
             return Outcome{c.SetLTCInputEnable(int32_t(1)), {}};
         },
         [](C& c) {
             return Outcome{c.SetLTCInputEnable(true), {}};
         }},
        {"GetLTCInputEnable (second)",
         kPlainDevice,
         {},
         [](C& c) {
             bool on = true;
             return Outcome{c.GetLTCInputEnable(&on), {on}};
         },
         [](C& c) {
             bool on = true;
             return Outcome{c.GetLTCInputEnable(on), {on}};
         }},
        {"SetAncFieldOffsetsIfSupported",
         kAncOffsetsDevice,
         {},
         [](C& c) {
             // The adapter's requests must include the feature query and come in the same order as
             // the two steps spelled out in the target.
             return Outcome{c.SetAncFieldOffsetsIfSupported(0x4000, 0x2000), {}};
         },
         [](C& c) {
             // The feature is asked first, then the offsets are set.
             return Outcome{c.IsSupported(kFeature86) && c.SetAncFieldOffsets(0x4000, 0x2000), {}};
         }},
        {"SetAncFieldOffsetsIfSupported, without the feature",
         kPlainDevice,
         {},
         [](C& c) {
             // Here the target is the feature query alone, so an offset write after the negative
             // answer would show as an extra request. The row still touches the card, because the
             // query itself must appear in the trace.
             return Outcome{c.SetAncFieldOffsetsIfSupported(0x4000, 0x2000), {}};
         },
         [](C& c) {
             return Outcome{c.IsSupported(kFeature86), {}};
         }},
        {"QueryStreamingApplication",
         kPlainDevice,
         {},
         [](C& c) {
             uint32_t code = 1;
             int32_t pid = 1;
             // The explicit cast is required: a signed value in a braced list of uint64_t would be
             // a narrowing conversion, which does not compile.
             return Outcome{c.QueryStreamingApplication(&code, &pid), {code, uint64_t(pid)}};
         },
         [](C& c) {
             uint32_t code = 1;
             int32_t pid = 1;
             return Outcome{c.GetStreamingApplication(code, pid), {code, uint64_t(pid)}};
         }},
        {"QueryStreamingApplication, null",
         kPlainDevice,
         {},
         [](C& c) {
             uint32_t code = 1;
             // One null pointer is enough for a refusal, and the other out value must keep its
             // starting 1, so nothing may be written before both pointers are checked.
             return Outcome{c.QueryStreamingApplication(&code, nullptr), {code}};
         },
         [](C&) {
             return Outcome{false, {1}};
         },
         false},
    };
    for (const AdapterRow& row : rows) {
        SCOPED_TRACE(std::string(row.what) + " on " + row.device);
        // Separate cards keep the adapter's writes from changing what the target call finds.
        CHXR5SimulatedCard adapted(row.device), direct(row.device);
        for (CHXR5SimulatedCard* card : {&adapted, &direct})
            for (const HXR5RegisterValue& v : row.before)
                card->Set(v.number, v.value);
        // The marks are taken after construction and presetting, so the traces hold just the
        // requests of the two calls under comparison.
        const uint64_t adaptedMark = adapted.Mark(), directMark = direct.Mark();
        // The calls run here, before the traces are read below; the null rows rely on this check
        // for their false result.
        EXPECT_EQ(row.adapter(*adapted.card), row.target(*direct.card));
        const auto effect = Effect(adapted, adaptedMark);
        EXPECT_EQ(effect, Effect(direct, directMark));
        EXPECT_EQ(!effect.empty(), row.touchesTheCard);
    }
    // Not a refusal on both sides: the device with the feature takes the offsets.
    CHXR5SimulatedCard withOffsets(kAncOffsetsDevice);
    EXPECT_TRUE(withOffsets.card->SetAncFieldOffsetsIfSupported(0x4000, 0x2000));
}

}  // namespace
