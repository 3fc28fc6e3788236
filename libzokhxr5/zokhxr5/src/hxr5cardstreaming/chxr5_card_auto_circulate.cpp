// AutoCirculate control and status: each operation turns a channel into the
// crosspoint of its ring and hands the driver one command or message; the
// stop waits one field and takes the abort path unless a status read shows
// the ring idle.
#include <cstring>

#include "chxr5_card_streaming.h"
#include "zok_debug.h"

namespace {

// Ring control here keeps no state of its own: each call builds a command or message, sends it and
// reports the outcome. Start, pause, resume, flush, preroll and set-active-frame share
// SendACCommand, which finds the crosspoint from the channel's present mode. Stop does not rely on
// the mode and addresses both crosspoints of the channel, then uses AutoCirculateGetStatus to
// confirm. GetAC and GetFrameStamp instead take a crosspoint from the caller and have the driver
// work on a raw record.
constexpr uint32_t kMaxChannel = 7;

std::string Ch(uint32_t channel) { return "Ch" + std::to_string(channel + 1); }

}  // namespace

void CHXR5CardStreaming::ReportAC(int32_t severity, const char* method, int32_t line, const std::string& text) {
    if (!ZOKDebug::IsActive(ZOK_DebugUnit_AutoCirculate))
        return;  // the description costs driver calls
    // Only the prefix is put off until the unit is known to be active; the text has already been
    // built by the caller.
    ZOKDebug::Report(ZOK_DebugUnit_AutoCirculate, severity, __FILE__, line, StreamLogPrefix(method) + text);
}

// Resolves a channel by asking for its mode on each call, so the mode must be set before a command
// is sent. Display gives the output crosspoint and every other mode the input one. On failure the
// result stays HXR5CROSSPOINT_INVALID.
bool CHXR5CardStreaming::GetAutoCirculateCrosspoint(uint32_t channel, HXR5Crosspoint& crosspoint) {
    crosspoint = HXR5CROSSPOINT_INVALID;
    HXR5Mode mode = HXR5_MODE_INVALID;
    if (!IsOpen() || channel > kMaxChannel || !GetMode(HXR5Channel(channel), mode))
        return false;
    crosspoint = mode == HXR5_MODE_DISPLAY ? HXR5ChannelToOutputCrosspoint(HXR5Channel(channel))
                                           : HXR5ChannelToInputCrosspoint(HXR5Channel(channel));
    return true;
}

// Fills in the crosspoint that callers leave invalid, sends the command and picks one of the two
// prepared texts. A closed card, a bad channel or an unreadable mode returns false before anything
// is sent or reported.
bool CHXR5CardStreaming::SendACCommand(uint32_t channel, HXR5AutoCirculateCommand& command, const char* method,
                                       const std::string& done, const std::string& failed) {
    HXR5Crosspoint crosspoint = HXR5CROSSPOINT_INVALID;
    if (!GetAutoCirculateCrosspoint(channel, crosspoint))
        return false;
    command.fCrosspoint = crosspoint;
    const bool sent = AutoCirculate(command);
    ReportAC(sent ? ZOK_DebugSeverity_Info : ZOK_DebugSeverity_Error, method, __LINE__, sent ? done : failed);
    return sent;
}

bool CHXR5CardStreaming::AutoCirculateStart(uint32_t channel, int64_t startTime) {
    // Zero means start now and selects the plain command, so a start time of exactly zero cannot
    // be scheduled.
    HXR5AutoCirculateCommand command(startTime == 0 ? HXR5_AC_CMD_START : HXR5_AC_CMD_START_AT, HXR5CROSSPOINT_INVALID);
    if (startTime != 0) {
        // The 64-bit time travels as two words, high half first: 0x0000000123456789 becomes 0x1
        // and 0x23456789. Going through uint64_t keeps the shift free of sign extension.
        command.SetLVal(1, uint32_t(uint64_t(startTime) >> 32));
        command.SetLVal(2, uint32_t(uint64_t(startTime)));
    }
    return SendACCommand(channel, command, "CHXR5Card::AutoCirculateStart", ": Started " + Ch(channel),
                         ": Failed to start " + Ch(channel));
}

bool CHXR5CardStreaming::AutoCirculatePause(uint32_t channel) {
    HXR5AutoCirculateCommand command(HXR5_AC_CMD_PAUSE, HXR5CROSSPOINT_INVALID);
    // Pause and resume share one command code; byte 1 tells them apart, 0 here and 1 in
    // AutoCirculateResume.
    command.SetBVal(1, 0);
    return SendACCommand(channel, command, "CHXR5Card::AutoCirculatePause", ": Paused " + Ch(channel),
                         ": Failed to pause " + Ch(channel));
}

bool CHXR5CardStreaming::AutoCirculateResume(uint32_t channel, bool resumeFlag) {
    HXR5AutoCirculateCommand command(HXR5_AC_CMD_PAUSE, HXR5CROSSPOINT_INVALID);
    command.SetBVal(1, 1);
    command.SetBVal(2, resumeFlag ? 1 : 0);
    return SendACCommand(channel, command, "CHXR5Card::AutoCirculateResume", ": Resumed " + Ch(channel),
                         ": Failed to resume " + Ch(channel));
}

bool CHXR5CardStreaming::AutoCirculateFlush(uint32_t channel, bool clearDropCount) {
    HXR5AutoCirculateCommand command(HXR5_AC_CMD_FLUSH, HXR5CROSSPOINT_INVALID);
    command.SetBVal(1, clearDropCount ? 1 : 0);
    return SendACCommand(channel, command, "CHXR5Card::AutoCirculateFlush",
                         ": Flushed " + Ch(channel) + ", " + (clearDropCount ? "cleared" : "retained") + " drop count",
                         ": Failed to flush " + Ch(channel));
}

bool CHXR5CardStreaming::AutoCirculatePreRoll(uint32_t channel, int32_t frames) {
    HXR5AutoCirculateCommand command(HXR5_AC_CMD_PREROLL, HXR5CROSSPOINT_INVALID);
    // The signed count is passed on as its bit pattern without a range check, so -1 would reach
    // the driver as 0xFFFFFFFF.
    command.SetLVal(1, uint32_t(frames));
    const std::string what = std::to_string(frames) + " frame(s) on " + Ch(channel);
    return SendACCommand(channel, command, "CHXR5Card::AutoCirculatePreRoll", ": Prerolled " + what,
                         ": Failed to preroll " + what);
}

bool CHXR5CardStreaming::AutoCirculateSetActiveFrame(uint32_t channel, uint32_t frame) {
    HXR5AutoCirculateCommand command(HXR5_AC_CMD_SET_ACTIVE_FRAME, HXR5CROSSPOINT_INVALID);
    command.SetLVal(1, frame);
    // The first letter is missing on purpose: the two texts below add "S" or "s" to make "Set" and
    // "Failed to set".
    const std::string what = "et active frame to " + std::to_string(frame) + " on " + Ch(channel);
    return SendACCommand(channel, command, "CHXR5Card::AutoCirculateSetActiveFrame", ": S" + what,
                         ": Failed to s" + what);
}

bool CHXR5CardStreaming::AutoCirculateStop(const HXR5ChannelSet& channels, bool abort) {
    return ForEachChannel(channels, [&](HXR5Channel channel) { return AutoCirculateStop(uint32_t(channel), abort); });
}

// Stops a ring whichever direction it runs in. It succeeds at once for an abort that either
// crosspoint accepts; a normal stop also has to be confirmed by a status read, and otherwise turns
// into an abort.
bool CHXR5CardStreaming::AutoCirculateStop(uint32_t channel, bool abort) {
    static const char* const kMethod = "CHXR5Card::AutoCirculateStop";
    // This method does not go through GetAutoCirculateCrosspoint, so it has to check the channel
    // before converting it to crosspoints.
    if (channel > kMaxChannel)
        return false;
    const HXR5AutoCirculateCommandCode code = abort ? HXR5_AC_CMD_ABORT : HXR5_AC_CMD_STOP;
    HXR5AutoCirculateCommand input(code, HXR5ChannelToInputCrosspoint(HXR5Channel(channel)));
    HXR5AutoCirculateCommand output(code, HXR5ChannelToOutputCrosspoint(HXR5Channel(channel)));
    // Both commands are sent before either result is looked at, so a refusal on the input side
    // does not keep the output side running. One acceptance is enough.
    const bool inputStopped = AutoCirculate(input);
    const bool outputStopped = AutoCirculate(output);
    if (!inputStopped && !outputStopped) {
        ReportAC(ZOK_DebugSeverity_Error, kMethod, __LINE__, ": Failed to stop " + Ch(channel));
        return false;
    }
    if (abort) {
        ReportAC(ZOK_DebugSeverity_Info, kMethod, __LINE__, ": Aborted " + Ch(channel));
        return true;
    }
    // The ring leaves its frame at the end of the field.
    HXR5Mode mode = HXR5_MODE_INVALID;
    // The mode only chooses which field to wait for. It starts as invalid, and any value other
    // than capture or display skips the wait and goes straight to the status check.
    GetMode(HXR5Channel(channel), mode);
    if (mode == HXR5_MODE_CAPTURE)
        WaitForInputFieldID(0, HXR5Channel(channel));
    else if (mode == HXR5_MODE_DISPLAY)
        WaitForOutputFieldID(0, HXR5Channel(channel));
    // Only a status that shows the ring idle confirms the stop; a ring still
    // running, or one whose status cannot be read, is aborted.
    HXR5AutoCirculateStatusMessage status;
    if (!AutoCirculateGetStatus(channel, status) || !status.IsIdle()) {
        ReportAC(ZOK_DebugSeverity_Warning, kMethod, __LINE__,
                 ": Failed to stop " + Ch(channel) + " -- retrying with ABORT");
        // The recursion is one level deep, since the abort path returns before the wait and the
        // status check. Its result becomes the result of the stop.
        return AutoCirculateStop(channel, true);
    }
    ReportAC(ZOK_DebugSeverity_Info, kMethod, __LINE__, ": Stopped " + Ch(channel));
    return true;
}

bool CHXR5CardStreaming::AutoCirculateGetStatus(uint32_t channel, HXR5AutoCirculateStatusMessage& status) {
    // Clearing comes before the crosspoint is stored, so a reused message starts afresh; when the
    // crosspoint cannot be found, the caller is left with a cleared status.
    status.Clear();
    HXR5Crosspoint crosspoint = HXR5CROSSPOINT_INVALID;
    if (!GetAutoCirculateCrosspoint(channel, crosspoint))
        return false;
    status.fCrosspoint = crosspoint;
    if (HXR5Message(&status.fHeader))
        return true;
    ReportAC(ZOK_DebugSeverity_Error, "CHXR5Card::AutoCirculateGetStatus", __LINE__,
             ": Failed to get status on " + Ch(channel));
    return false;
}

bool CHXR5CardStreaming::AutoCirculateGetFrameStamp(int32_t channel, uint32_t frame, HXR5FrameStamp& stamp) {
    // The channel is widened with its sign, so -1 fills all 64 bits. Neither the channel nor the
    // open state is checked here, and a failure is returned without a report.
    stamp.fWord32 = uint64_t(int64_t(channel));
    stamp.fWord40 = frame;
    return HXR5Message(&stamp.fHeader);
}

bool CHXR5CardStreaming::GetAC(HXR5Crosspoint crosspoint, ACStatusRecord& record) {
    if (!IsOpen())
        return false;
    // Copying through a uint32_t fixes the size at four bytes whatever the enum's underlying type.
    // The crosspoint goes to the start of the record as well as into the command.
    const uint32_t word = crosspoint;
    std::memcpy(record.data(), &word, sizeof word);
    HXR5AutoCirculateCommand command(HXR5_AC_CMD_GET_STATUS, crosspoint);
    // The command carries a pointer to the caller's record, not a copy, so the record must stay
    // alive until AutoCirculate returns.
    command.SetPvVal(1, record.data());
    return AutoCirculate(command);
}

bool CHXR5CardStreaming::GetFrameStamp(HXR5Crosspoint crosspoint, int32_t frame, ACFrameStampRecord& record) {
    if (!IsOpen())
        return false;
    // The record takes the crosspoint at byte 0 and the frame at byte 16; the frame is also sent
    // as word 1 of the command, so the two must agree.
    const uint32_t words[2] = {crosspoint, uint32_t(frame)};
    std::memcpy(record.data(), &words[0], 4);
    std::memcpy(record.data() + 16, &words[1], 4);
    HXR5AutoCirculateCommand command(HXR5_AC_CMD_GET_FRAME_STAMP, crosspoint);
    command.SetLVal(1, uint32_t(frame));
    command.SetPvVal(1, record.data());
    return AutoCirculate(command);
}
