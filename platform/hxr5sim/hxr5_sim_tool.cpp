/*
 * Carries out one command line of the simulator's tool on buses and cards that live in shared
 * memory, with results on out, messages on err and the exit code as the return value. Run settles
 * the bus name, finds the command in its table, reads the rest of the line into Arguments and
 * hands both to one function per command. Most of those open a card by bus and slot, act on it and
 * return kDone or kFailed. A line that does not read throws UsageError from wherever that is
 * noticed, and Run alone catches it. The lasting state is in the shared objects, which other
 * processes use too, so work on a card's shared fields that must hold together is done under its
 * Guard.
 */
#include "hxr5_sim_tool.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <iomanip>
#include <map>
#include <sstream>
#include <thread>

#include "hxr5_device_id.h"
#include "hxr5_register_names.h"
#include "hxr5_sim_bridge.h"
#include "hxr5_sim_bus.h"
#include "hxr5_sim_device_port.h"
#include "hxr5_sim_errors.h"
#include "hxr5_sim_far_side.h"
#include "hxr5_sim_socket.h"
#include "zok_log_text.h"

namespace {

// The command functions return kDone or kFailed. kUsage comes from Run alone, for a caught
// UsageError or a line with no command.
constexpr int kDone = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

// A usage error: the text goes to err with the usage hint.
struct UsageError {
    // Run puts "hxr5sim: " before the text and a line break after it, so the text has neither.
    std::string text;
};

// Base 0 lets the prefix choose the notation: 16, 0x10 and 020 all read as sixteen, and 08 is
// refused because 8 is no octal digit. A leading sign is refused up front, since strtoull would
// take -1 and wrap it to the largest value. On failure value is left as it was.
bool ParseU64(const std::string& text, uint64_t& value) {
    if (text.empty() || text[0] == '-' || text[0] == '+')
        return false;
    char* end = nullptr;
    // strtoull sets errno to ERANGE on overflow but does not clear it on success, so an old error
    // left here would make a good number look bad.
    errno = 0;
    const unsigned long long parsed = std::strtoull(text.c_str(), &end, 0);
    // A number followed by anything else, such as 12x, leaves end short of the terminator and is
    // refused whole.
    if (*end != '\0' || errno != 0)
        return false;
    value = parsed;
    return true;
}

// Throws instead of returning a status, so callers use the result directly; `what` names the value
// in the message.
uint64_t U64(const std::string& text, const char* what) {
    uint64_t value = 0;
    if (!ParseU64(text, value))
        throw UsageError{std::string("bad ") + what + " '" + text + "'"};
    return value;
}

// Read at 64 bits and then bounded: 0x100000000 is refused, where a plain cast would have cut it
// to 0.
uint32_t U32(const std::string& text, const char* what) {
    uint64_t value = 0;
    if (!ParseU64(text, value) || value > 0xFFFFFFFFull)
        throw UsageError{std::string("bad ") + what + " '" + text + "'"};
    return static_cast<uint32_t>(value);
}

// Always eight digits, so 0xAB prints as 0x000000AB. The text is made in a stream of its own
// because hex, uppercase and the fill character would otherwise stay set on the caller's stream.
std::string Hex(uint32_t value) {
    std::ostringstream text;
    text << "0x" << std::hex << std::uppercase << std::setw(8) << std::setfill('0') << value;
    return text.str();
}

// The command's words after its name, with its --options taken out, wherever
// they stand. An option in `withValue` takes the next word as its value;
// others are flags; any other --word is refused.
struct Arguments {
    // What is left once the options are out, in order: "push 0 --timeout 5 7" leaves 0 and 7. The
    // command functions address these by index, counted from the first word after the command
    // name.
    std::vector<std::string> words;
    // Keyed by name without the dashes; a flag is stored with an empty value. Ask Has before at():
    // a missing key throws std::out_of_range, which Run does not catch.
    std::map<std::string, std::string> options;

    // Reads from index `from` on and throws at the first option that does not fit. An option's
    // value is the next word whatever it looks like, so "--serial --slot" gives the serial the
    // value "--slot".
    Arguments(const std::vector<std::string>& args, size_t from, const std::vector<std::string>& withValue,
              const std::vector<std::string>& flags) {
        for (size_t i = from; i < args.size(); ++i) {
            const std::string& a = args[i];
            // rfind with position 0 can match only at the start, so this tests for a leading "--".
            // A word with a single dash, such as -1, stays a plain word and is left to the number
            // parsers to refuse.
            if (a.rfind("--", 0) != 0) {
                words.push_back(a);
                continue;
            }
            const std::string name = a.substr(2);
            if (std::find(withValue.begin(), withValue.end(), name) != withValue.end()) {
                if (i + 1 >= args.size())
                    throw UsageError{"option " + a + " needs a value"};
                // Given twice, an option is taken only when both say the same.
                const auto given = options.find(name);
                // The texts are compared, not the numbers: "--slot 1 --slot 1" passes, "--slot 1
                // --slot 0x1" is refused.
                if (given != options.end() && given->second != args[i + 1])
                    throw UsageError{"option " + a + " given twice: '" + given->second + "' and '" + args[i + 1] + "'"};
                // The increment also steps over the value, which would otherwise be read again as
                // a word or an option.
                options[name] = args[++i];
            } else if (std::find(flags.begin(), flags.end(), name) != flags.end()) {
                options[name] = "";
            } else {
                throw UsageError{"unknown option " + a};
            }
        }
    }
    bool Has(const std::string& name) const { return options.count(name) != 0; }
    // The reference points into words and is good as long as this Arguments is.
    const std::string& Word(size_t i, const char* what) const {
        if (i >= words.size())
            throw UsageError{std::string("missing ") + what};
        return words[i];
    }
    // Names the first word too many: with three words and a count of 2 that is words[2].
    void AtMost(size_t count) const {
        if (words.size() > count)
            throw UsageError{"unexpected '" + words[count] + "'"};
    }
};

std::string ErrorText(uint32_t error) { return HXR5SimErrors::Text(error); }

// False, saying so, when the guard did not get the card's lock.
bool Held(const HXR5SimCard::Guard& guard, std::ostream& err) {
    if (!guard.Held())
        err << "hxr5sim: " << ErrorText(guard.Error()) << "\n";
    return guard.Held();
}

// Why a bus did not open; for a bus object that is not safely this user's,
// whose it is.
std::string BusError(const std::string& bus, int error) {
    return "hxr5sim: cannot open bus '" + bus + "': " + HXR5SimErrors::BusText(bus, static_cast<uint32_t>(error)) +
           "\n";
}

// Null means the failure has already been told on err, so callers just return kFailed. List and
// DestroyAll open the bus themselves instead, because a bus that does not exist is no failure for
// them.
std::unique_ptr<HXR5SimBus> OpenBus(const std::string& bus, bool create, std::ostream& err) {
    std::unique_ptr<HXR5SimBus> opened;
    const int error = HXR5SimBus::Open(bus, create, opened);
    if (error == ENOENT)
        err << "hxr5sim: bus '" << bus << "' has no cards\n";
    else if (error != 0)
        err << BusError(bus, error);
    return opened;
}

// The slot is read before the bus is opened, so a malformed slot is a usage error even when the
// bus does not exist. The bus handle closes on return; the card was opened by its own object name
// and is used on without it.
std::shared_ptr<HXR5SimCard> OpenCard(const std::string& bus, const std::string& slotText, std::ostream& err) {
    const uint32_t slot = U32(slotText, "slot");
    std::unique_ptr<HXR5SimBus> opened = OpenBus(bus, false, err);
    if (!opened)
        return nullptr;
    for (const HXR5SimBus::Member& m : opened->Members())
        if (m.slot == slot) {
            // Callers look only at the pointer and never see the error number, so Open has to
            // leave card null when it fails.
            std::shared_ptr<HXR5SimCard> card;
            const int error = HXR5SimCard::Open(m.objectName, card);
            if (error != 0)
                err << "hxr5sim: cannot open the card in slot " << slot << ": " << ErrorText(error) << "\n";
            return card;
        }
    err << "hxr5sim: no card in slot " << slot << " of bus '" << bus << "'\n";
    return nullptr;
}

// Tries the names first, matched exactly, then a number in any notation U32 takes. The result is
// always below kHXR5NumInterruptKinds; the range in the message is written out by hand and has to
// follow that constant.
uint32_t InterruptKind(const std::string& text) {
    for (uint32_t kind = 0; kind < kHXR5NumInterruptKinds; ++kind)
        if (text == HXR5InterruptEnumToName(kind))
            return kind;
    const uint32_t kind = U32(text, "interrupt kind");
    if (kind >= kHXR5NumInterruptKinds)
        throw UsageError{"interrupt kinds are 0 to 40"};
    return kind;
}

// Each option not given keeps the default in HXR5SimProfile::Options. The whole line is read and
// the options are tried before the bus is created, and a bus made for a card that then fails is
// taken away again.
int Create(const std::string& bus, const Arguments& a, std::ostream& out, std::ostream& err) {
    a.AtMost(0);
    HXR5SimProfile::Options options;
    if (a.Has("profile"))
        options.preset = a.options.at("profile");
    if (a.Has("serial"))
        options.serial = a.options.at("serial");
    if (a.Has("serial-delay"))
        options.serialDelayMs = U32(a.options.at("serial-delay"), "serial delay");
    if (a.Has("fifo-depth"))
        options.fifoDepth = U32(a.options.at("fifo-depth"), "FIFO depth");
    if (a.Has("frame-memory"))
        options.frameMemorySize = U64(a.options.at("frame-memory"), "frame memory size");
    if (a.Has("flash-size"))
        options.flashSize = U64(a.options.at("flash-size"), "flash size");
    if (a.Has("mailbox-base"))
        options.mailboxBase = U32(a.options.at("mailbox-base"), "mailbox base");
    if (a.Has("no-route-rom"))
        options.routeROM = false;
    if (a.Has("flash-id"))
        options.flashID = U32(a.options.at("flash-id"), "flash ID");
    if (a.Has("flash-busy-reads"))
        options.flashBusyReads = U32(a.options.at("flash-busy-reads"), "busy reads");
    if (a.Has("design-user-id"))
        options.designUserID = U32(a.options.at("design-user-id"), "design UserID");
    if (a.Has("tick")) {
        char* end = nullptr;
        options.tickHz = std::strtod(a.options.at("tick").c_str(), &end);
        // Written as a negated >= so that NaN, which strtod accepts as a word and which compares
        // false with everything, is refused too.
        if (*end != '\0' || !(options.tickHz >= 0))
            throw UsageError{"bad tick rate '" + a.options.at("tick") + "'"};
    }
    const uint32_t slotNumber = a.Has("slot") ? U32(a.options.at("slot"), "slot") : 0;
    // -1 stands for no slot given. The number is capped before the cast because 4294967295 would
    // turn into -1 as an int and pass for that; capped at kHXR5SimMaxCards, it is still out of
    // range and is refused below.
    const int slot = a.Has("slot") ? static_cast<int>(std::min<uint32_t>(slotNumber, kHXR5SimMaxCards)) : -1;
    // What no bus can take is refused before the bus is touched, so a failed
    // create leaves nothing behind.
    std::string reason;
    // Filled only to learn whether the options can be built, and why not. AddCard is given the
    // options, not this.
    HXR5SimCardSpec spec;
    if (slot >= static_cast<int>(kHXR5SimMaxCards)) {
        err << "hxr5sim: cannot create the card: slots are 0 to " << kHXR5SimMaxCards - 1 << "\n";
        return kFailed;
    }
    if (!HXR5SimProfile::Build(options, spec, reason)) {
        err << "hxr5sim: cannot create the card: " << reason << "\n";
        return kFailed;
    }
    std::unique_ptr<HXR5SimBus> existing;
    // Asked without creating, to remember whether the bus was there before this command. The
    // clean-up after a failed AddCard needs both this and an empty member list, so that a bus
    // which existed already, or which has got a card from another process meanwhile, is kept.
    const bool newBus = HXR5SimBus::Open(bus, false, existing) == ENOENT;
    existing.reset();
    std::unique_ptr<HXR5SimBus> opened = OpenBus(bus, true, err);
    if (!opened)
        return kFailed;
    HXR5SimBus::Member added;
    if (opened->AddCard(options, slot, added, reason) != 0) {
        err << "hxr5sim: cannot create the card: " << reason << "\n";
        // A bus this command made for the card goes again with it.
        if (newBus && opened->Members().empty())
            opened->DestroyAll();
        return kFailed;
    }
    // Prints the slot from `added`, since without --slot the number is known only once the bus has
    // placed the card.
    out << "slot " << added.slot << " " << HXR5SimDevicePort::DevicePath(bus, added.slot) << "\n";
    return kDone;
}

// One line per card, its columns parted by tabs. A card that does not open is reported on err and
// passed over, the others are still listed, and the exit code is then kFailed.
int List(const std::string& bus, const Arguments& a, std::ostream& out, std::ostream& err) {
    a.AtMost(0);
    std::unique_ptr<HXR5SimBus> opened;
    const int error = HXR5SimBus::Open(bus, false, opened);
    if (error == ENOENT)
        return kDone;  // no bus yet: no cards
    if (error != 0) {
        err << BusError(bus, error);
        return kFailed;
    }
    std::vector<HXR5SimBus::Member> members;
    // This form of Members returns an error number, so a bus that cannot be listed is told apart
    // from one with no cards.
    if (const int listed = opened->Members(members)) {
        err << BusError(bus, listed);
        return kFailed;
    }
    int result = kDone;
    for (const HXR5SimBus::Member& m : members) {
        std::shared_ptr<HXR5SimCard> card;
        if (const int opening = HXR5SimCard::Open(m.objectName, card)) {
            err << "hxr5sim: cannot open the card in slot " << m.slot << ": " << ErrorText(opening) << "\n";
            result = kFailed;
            continue;
        }
        // Refers to the card's shared memory, so it must not be used beyond this round, when card
        // lets go of it.
        const HXR5SimProfileRecord& p = card->Shared().profile;
        std::string serial;
        // The serial is packed four characters to a word, lowest byte first, and zero bytes are
        // left out: the word 0x00003231 gives "12".
        for (const uint32_t word : p.serialWords)
            for (int b = 0; b < 4; ++b)
                if (const char c = static_cast<char>(word >> (8 * b)))
                    serial += c;
        // A serial may hold any byte from 1 to 127 but '.': escaped, it keeps
        // its card's line one line of its columns.
        out << m.slot << "\t" << Hex(p.deviceID) << "\t" << HXR5DeviceIDToString(HXR5DeviceID(p.deviceID), false)
            << "\t" << (serial.empty() ? "-" : ZOKLogText::Escape(serial)) << "\t" << p.preset << "\t"
            << HXR5SimDevicePort::DevicePath(bus, m.slot) << "\t" << m.instanceID << "\n";
    }
    return result;
}

// A write first works out which of the masked bits are read-only. If all of them are, nothing is
// written; if some are, the rest are written and the command still fails, so that a script notices
// the part that did not take.
int Register(const std::string& bus, const Arguments& a, std::ostream& out, std::ostream& err) {
    const std::string& verb = a.Word(0, "read or write");
    const bool write = verb == "write";
    if (!write && verb != "read")
        throw UsageError{"reg takes read or write"};
    std::shared_ptr<HXR5SimCard> card = OpenCard(bus, a.Word(1, "slot"), err);
    if (!card)
        return kFailed;
    const uint32_t number = U32(a.Word(2, "register"), "register");
    // Index of the first optional word: the mask is words[4] in "reg write 0 5 7 0xFF" and
    // words[3] in "reg read 0 5 0xFF". The shift comes after it, so it can be given only together
    // with a mask.
    const size_t next = write ? 4 : 3;
    const uint32_t value = write ? U32(a.Word(3, "value"), "value") : 0;
    const uint32_t mask = a.words.size() > next ? U32(a.words[next], "mask") : 0xFFFFFFFF;
    const uint32_t shift = a.words.size() > next + 1 ? U32(a.words[next + 1], "shift") : 0;
    a.AtMost(next + 2);
    uint32_t read = 0;
    uint32_t kept = 0;  // bits under the mask that the register does not let a write change
    uint32_t error = 0;
    if (write) {
        // One lock spans both the look-up of the read-only bits and the write, so the register
        // cannot change between them.
        HXR5SimCard::Guard guard(*card);
        if (!Held(guard, err))
            return kFailed;
        HXR5SimRegisterFile::Cell cell;
        // A shift above 31 skips the look-up and leaves the answer to WriteRegisterLocked. With
        // read-only bits 0x0F, a mask of 0xFF gives kept 0x0F, a partial write; a mask of 0x0F
        // gives kept equal to the mask, and no write at all.
        if (shift <= 31 && card->RegistersLocked().Find(number, false, cell))
            kept = mask & *cell.readOnly;
        // The test for 0 matters for a mask of 0, where kept equals the mask as well: that call
        // still goes to WriteRegisterLocked. The test after the write excludes 0 for the same
        // reason.
        if (kept == 0 || kept != mask)
            error = card->WriteRegisterLocked(number, value, mask, shift);
    } else {
        error = card->ReadRegister(number, read, mask, shift);
    }
    if (error != 0) {
        err << "hxr5sim: register " << number << ": " << ErrorText(error) << "\n";
        return kFailed;
    }
    if (kept != 0 && kept == mask) {
        err << "hxr5sim: register " << number << " is read-only: nothing written\n";
        return kFailed;
    }
    if (kept != 0) {
        err << "hxr5sim: register " << number << ": the read-only bits " << Hex(kept) << " kept their value\n";
        return kFailed;
    }
    if (!write)
        out << Hex(read) << "\n";
    return kDone;
}

// The kind is checked before the card is opened, so a bad kind is a usage error whatever state the
// bus is in.
int Fire(const std::string& bus, const Arguments& a, std::ostream&, std::ostream& err) {
    a.AtMost(2);
    const uint32_t kind = InterruptKind(a.Word(1, "interrupt kind"));
    std::shared_ptr<HXR5SimCard> card = OpenCard(bus, a.Word(0, "slot"), err);
    if (!card)
        return kFailed;
    // Starts as false, so an interrupt that FireInterrupt does not mark as delivered ends in
    // kFailed.
    bool delivered = false;
    card->FireInterrupt(kind, delivered);
    if (!delivered) {
        err << "hxr5sim: interrupt " << HXR5InterruptEnumToName(kind) << " is disabled; not delivered\n";
        return kFailed;
    }
    return kDone;
}

// Turns a rate in Hz into the period in nanoseconds that SetTicker takes.
int Tick(const std::string& bus, const Arguments& a, std::ostream&, std::ostream& err) {
    a.AtMost(3);
    const uint32_t kind = InterruptKind(a.Word(1, "interrupt kind"));
    char* end = nullptr;
    const double hz = std::strtod(a.Word(2, "rate").c_str(), &end);
    // The negated range also catches NaN. The upper bound keeps the period at 10000 ns or more.
    if (*end != '\0' || !(hz >= 0 && hz <= 100000))
        throw UsageError{"the rate must be 0 to 100000 Hz"};
    std::shared_ptr<HXR5SimCard> card = OpenCard(bus, a.Word(0, "slot"), err);
    if (!card)
        return kFailed;
    // 1000 Hz becomes 1000000 ns and 3 Hz rounds to 333333333 ns. A rate of 0 is passed as period
    // 0, which also avoids the division by zero.
    card->SetTicker(kind, hz > 0 ? static_cast<uint64_t>(std::llround(1e9 / hz)) : 0);
    return kDone;
}

// All the words are read before any is pushed, so a bad one late in the line leaves the FIFO
// untouched. There is no AtMost here because the list may be of any length.
int Push(const std::string& bus, const Arguments& a, std::ostream&, std::ostream& err) {
    std::shared_ptr<HXR5SimCard> card = OpenCard(bus, a.Word(0, "slot"), err);
    if (!card)
        return kFailed;
    std::vector<uint32_t> words;
    for (size_t i = 1; i < a.words.size(); ++i)
        words.push_back(U32(a.words[i], "word"));
    const uint32_t timeout = a.Has("timeout") ? U32(a.options.at("timeout"), "time-out") : 1000;
    const uint32_t error = HXR5SimFarSide(card).Push(words.data(), static_cast<uint32_t>(words.size()), timeout);
    if (error != 0) {
        err << "hxr5sim: push: " << ErrorText(error) << "\n";
        return kFailed;
    }
    return kDone;
}

// Prints the words on one line only once the whole pop has succeeded; after an error nothing goes
// to out. A count of 0 that succeeds prints an empty line.
int Pop(const std::string& bus, const Arguments& a, std::ostream& out, std::ostream& err) {
    a.AtMost(2);
    // The words are had before the card is asked: a count no card's FIFO
    // can hold does not read, and is refused before anything is had.
    const uint32_t count = U32(a.Word(1, "count"), "count");
    if (count > HXR5SimProfile::kMaxFifoDepth)
        throw UsageError{"bad count '" + a.Word(1, "count") + "': a FIFO holds at most " +
                         std::to_string(HXR5SimProfile::kMaxFifoDepth) + " words"};
    const uint32_t timeout = a.Has("timeout") ? U32(a.options.at("timeout"), "time-out") : 1000;
    std::shared_ptr<HXR5SimCard> card = OpenCard(bus, a.Word(0, "slot"), err);
    if (!card)
        return kFailed;
    std::vector<uint32_t> words(count);
    const uint32_t error = HXR5SimFarSide(card).Pop(words.data(), count, timeout);
    if (error != 0) {
        err << "hxr5sim: pop: " << ErrorText(error) << "\n";
        return kFailed;
    }
    for (size_t i = 0; i < words.size(); ++i)
        out << (i ? " " : "") << Hex(words[i]);
    out << "\n";
    return kDone;
}

// Has three shapes: "clear" drops the faults, the named switches set a flag in the card's shared
// state, and the other kinds go through AddFault with a key, an error number and a count.
int Fault(const std::string& bus, const Arguments& a, std::ostream&, std::ostream& err) {
    std::shared_ptr<HXR5SimCard> card = OpenCard(bus, a.Word(0, "slot"), err);
    if (!card)
        return kFailed;
    const std::string& what = a.Word(1, "fault kind");
    if (what == "clear") {
        a.AtMost(2);
        card->ClearFaults();
        return kDone;
    }
    if (what == "exclusive" || what == "short-p2p" || what == "ignore-stop" || what == "flash-busy" ||
        what == "spi-busy") {
        a.AtMost(3);
        const std::string& state = a.Word(2, "on or off");
        if (state != "on" && state != "off")
            throw UsageError{what + " takes on or off"};
        // The flags are in shared memory that other processes use, so they are set under the
        // card's lock; "on or off" was checked first, which keeps a usage error from taking the
        // lock at all.
        HXR5SimCard::Guard guard(*card);
        if (!Held(guard, err))
            return kFailed;
        HXR5SimCardShared& s = card->Shared();
        // The last arm takes whatever is left, which is ignore-stop. A new switch has to be added
        // both to the condition above and to this chain, or it would set ignoreStop.
        uint32_t& flag = what == "exclusive"    ? s.exclusiveOpen
                         : what == "short-p2p"  ? s.shortP2PReply
                         : what == "flash-busy" ? s.flash.stuckController
                         : what == "spi-busy"   ? s.flash.stuckSpi
                                                : s.ignoreStop;
        flag = state == "on";
        return kDone;
    }
    static const std::map<std::string, uint32_t> kKinds = {{"register", kHXR5SimFaultRegister},
                                                           {"register-write", kHXR5SimFaultRegisterWrite},
                                                           {"code", kHXR5SimFaultControlCode},
                                                           {"message", kHXR5SimFaultMessage},
                                                           {"open", kHXR5SimFaultOpen}};
    const auto kind = kKinds.find(what);
    if (kind == kKinds.end())
        throw UsageError{
            "faults are register, register-write, code, message, open, exclusive, short-p2p, ignore-stop, "
            "flash-busy, spi-busy or clear"};
    // "open" has no key: it stays 0, and the optional error number is words[2]. For the other
    // kinds the key is words[2] and the error number words[3], which is what `next` keeps track
    // of.
    uint32_t key = 0;
    size_t next = 2;
    if (kind->second == kHXR5SimFaultMessage) {
        const std::string& fourCC = a.Word(2, "message kind");
        if (fourCC.size() != 4)
            throw UsageError{"a message kind has four characters"};
        // The first character ends up in the highest byte: "ABCD" gives 0x41424344. The cast to
        // uint8_t keeps a character above 127 from being sign-extended over the bytes already
        // packed.
        for (const char c : fourCC)
            key = key << 8 | static_cast<uint8_t>(c);
        next = 3;
    } else if (kind->second != kHXR5SimFaultOpen) {
        key = U32(a.Word(2, "key"), "key");
        next = 3;
    }
    // Without an error number the fault answers with EIO.
    const uint32_t error = a.words.size() > next ? U32(a.words[next], "error number") : EIO;
    a.AtMost(next + 1);
    const uint32_t times = a.Has("times") ? U32(a.options.at("times"), "count") : 0;
    if (const uint32_t result = card->AddFault(kind->second, key, error, times)) {
        err << "hxr5sim: fault: " << ErrorText(result) << "\n";
        return kFailed;
    }
    return kDone;
}

// Prints the last entries of the card's trace ring, oldest first. The lock is held until the
// printing is done, so that no entry is overwritten while it is read.
int Trace(const std::string& bus, const Arguments& a, std::ostream& out, std::ostream& err) {
    a.AtMost(2);
    std::shared_ptr<HXR5SimCard> card = OpenCard(bus, a.Word(0, "slot"), err);
    if (!card)
        return kFailed;
    const uint32_t wanted = a.words.size() > 1 ? U32(a.words[1], "count") : 20;
    HXR5SimCard::Guard guard(*card);
    if (!Held(guard, err))
        return kFailed;
    const HXR5SimCardShared& s = card->Shared();
    // The ring is found by its offset from Base, since a shared block may be mapped at a different
    // address in each process.
    const auto* ring = reinterpret_cast<const HXR5SimTraceEntry*>(card->Base() + s.traceOffset);
    // traceNext is the number the next entry will get, and numbering starts at 1, so this is 0 for
    // an empty trace.
    const uint64_t last = s.traceNext - 1;
    // No more than were ever written, than the ring still holds, or than were asked for. With
    // traceNext 11, a capacity of 8 and 20 wanted, last is 10 and kept is 8: entries 3 to 10 are
    // printed, from ring places 2 to 7 and then 0 and 1.
    const uint64_t kept = std::min<uint64_t>({last, s.traceCapacity, wanted});
    for (uint64_t seq = last - kept + 1; seq <= last && kept > 0; ++seq) {
        const HXR5SimTraceEntry& e = ring[(seq - 1) % s.traceCapacity];
        out << e.sequence << "\tpid " << e.pid << "\tcode " << Hex(e.controlCode) << "\tin " << e.inSize << "\tout "
            << e.outSize << "\treturned " << e.bytesReturned << "\tdetail " << Hex(e.detail) << "\t"
            << (e.error ? ErrorText(e.error) : "ok") << "\n";
    }
    return kDone;
}

// Splits at the last colon. Without one the whole text is the port and host comes back empty,
// which Listen takes as every address. An empty port or one above 65535 gives false, and port is
// then left unset.
bool HostPort(const std::string& text, std::string& host, uint16_t& port) {
    const size_t colon = text.rfind(':');
    host = colon == std::string::npos ? "" : text.substr(0, colon);
    uint64_t value = 0;
    if (!ParseU64(colon == std::string::npos ? text : text.substr(colon + 1), value) || value > 65535)
        return false;
    port = static_cast<uint16_t>(value);
    return true;
}

// Claims the card's far side, then carries frames over one connection at a time. With --listen it
// goes on to the next connection when one ends, unless --once was given; with --connect it ends
// with its one connection. A raised stop is an orderly end with kDone, while a card removed or cut
// short is a failure.
int Bridge(const std::string& bus, const Arguments& a, std::ostream& out, std::ostream& err,
           const HXR5SimCancel& stop) {
    a.AtMost(1);
    std::shared_ptr<HXR5SimCard> card = OpenCard(bus, a.Word(0, "slot"), err);
    if (!card)
        return kFailed;
    // The two are equal when both or neither were given.
    if (a.Has("listen") == a.Has("connect"))
        throw UsageError{"bridge takes --listen [HOST:]PORT or --connect HOST:PORT"};
    // One bridge per card: a second one would take frames off the first one's connection.
    uint32_t holder = 0;
    // On EBUSY the holder is the process that has the claim, for the message.
    if (const uint32_t error = card->ClaimFarSide(holder)) {
        if (error == EBUSY)
            err << "hxr5sim: the card in slot " << a.words[0] << " is in use by the bridge of process " << holder
                << "\n";
        else
            err << "hxr5sim: bridge: " << ErrorText(error) << "\n";
        return kFailed;
    }
    // Gives the claim back on every way out, including the UsageError thrown for a bad address
    // just below. Declared after card, it is destroyed before it, so its reference is still good
    // then.
    struct Release {
        HXR5SimCard& card;
        ~Release() { card.ReleaseFarSide(); }
    } release{*card};
    std::string host;
    uint16_t port = 0;
    if (!HostPort(a.options.at(a.Has("listen") ? "listen" : "connect"), host, port))
        throw UsageError{"bad address"};
    const bool once = a.Has("once");
    // A card whose object was cut short under the bridge ends it, as a removal does.
    const std::string damaged =
        "hxr5sim: bridge: the card in slot " + a.words[0] + ": " + ErrorText(HXR5SimCard::kDamaged) + "\n";
    HXR5SimSocket listener;
    if (a.Has("listen")) {
        if (const int error = HXR5SimSocket::Listen(host, port, listener)) {
            err << "hxr5sim: cannot listen: " << ErrorText(error) << "\n";
            return kFailed;
        }
        // Prints the port really bound, which differs from the one asked for when that was 0.
        // std::endl flushes, so a script reading the output learns the port while the bridge is
        // already waiting.
        out << "listening on " << (host.empty() ? "0.0.0.0" : host) << ":" << listener.LocalPort() << std::endl;
    }
    for (;;) {
        HXR5SimSocket connection;
        // The listener is open only with --listen, so from here on this test tells the two modes
        // apart.
        if (listener.IsOpen()) {
            // Waiting for a connection, the bridge looks at its card between
            // waits (a card removed or cut short ends it).
            int error = ETIMEDOUT;
            // Each wait lasts at most 100 ms, which bounds how long a removed or damaged card goes
            // unnoticed. Accept also answers ETIMEDOUT for a raised stop, hence the separate test
            // of it.
            while (error == ETIMEDOUT && !stop.IsRaised() && !card->IsRemoved() && !card->IsDamaged())
                error = listener.Accept(100, connection, &stop);
            // Looked at before the card, so a stop ends with kDone even if the card went away in
            // the same moment. A connection accepted just then is closed as it goes out of scope.
            if (stop.IsRaised())
                return kDone;
            if (card->IsRemoved()) {
                err << "hxr5sim: bridge: the card was removed\n";
                return kFailed;
            }
            if (card->IsDamaged()) {
                err << damaged;
                return kFailed;
            }
            if (error != 0) {
                err << "hxr5sim: accept: " << ErrorText(error) << "\n";
                return kFailed;
            }
        } else if (const int error = HXR5SimSocket::Connect(host, port, 5000, connection)) {
            err << "hxr5sim: cannot connect: " << ErrorText(error) << "\n";
            return kFailed;
        }
        out << "connected" << std::endl;
        // Made anew for each connection, so the frame counts printed at the end are those of that
        // connection alone.
        HXR5SimBridge bridge(card);
        // A stop ends the carry at once; the watcher wakes for nothing else.
        std::thread watcher([&] {
            // Carry blocks this thread, so a second one waits for the stop and passes it on. It
            // waits for the bridge's own end as well, so that it can finish when the connection
            // ends without a stop.
            HXR5SimCancel::WaitForEither(stop, &bridge.Ended());
            bridge.Stop();
        });
        const int result = bridge.Carry(connection);
        // When the peer closes, no stop has been raised, and the watcher must still be let out of
        // its wait or the join would hang. The join has to come before the end of this round,
        // because the watcher uses bridge by reference and destroying an unjoined std::thread ends
        // the process.
        bridge.Stop();
        watcher.join();
        // Out and in are seen from the host. EINTR is not spelled out, as it only means that a
        // stop ended the carry.
        out << "disconnected after " << bridge.FramesFromHost() << " frames out, " << bridge.FramesToHost()
            << " frames in" << (result && result != EINTR ? ": " + ErrorText(result) : "") << std::endl;
        if (result == ENODEV || card->IsRemoved()) {
            err << "hxr5sim: bridge: the card was removed\n";
            return kFailed;
        }
        if (result == HXR5SimCard::kDamaged || card->IsDamaged()) {
            err << damaged;
            return kFailed;
        }
        // Otherwise the loop waits for the next connection, and how this one ended does not count
        // towards the exit code.
        if (stop.IsRaised() || once || !listener.IsOpen())
            return result == 0 || result == EINTR ? kDone : kFailed;
    }
}

// Without a usable bus object it removes by name whatever begins with the bus's prefix. That
// prefix ends in a dot, which a bus name cannot contain, so sweeping bus "ab" leaves the objects
// of "abc" alone.
int DestroyAll(const std::string& bus, const Arguments& a, std::ostream& out, std::ostream& err) {
    a.AtMost(0);
    std::unique_ptr<HXR5SimBus> opened;
    int removed = 0;
    const int error = HXR5SimBus::Open(bus, false, opened);
    if (error == 0) {
        bool forced = false;
        removed = opened->DestroyAll(&forced);
        // Going on without the lock is reported but is no failure: the objects are gone, and the
        // command returns kDone.
        if (forced)
            err << "hxr5sim: the lock of bus '" << bus << "' was not free within "
                << HXR5SimBus::kDestroyLockWaitMs / 1000 << " s; removed its objects without it\n";
    } else {
        // No usable bus object: still sweep what a crash may have left.
        for (const std::string& name : HXR5SimSharedObject::List(std::string(HXR5SimBus::kObjectPrefix) + bus + "."))
            if (HXR5SimSharedObject::Remove(name) == 0)
                ++removed;
        // A bus that does not exist is a success with 0 removed, so the command can be repeated.
        // It fails only when the bus object is there but unusable and the sweep removed nothing.
        if (error != ENOENT && removed == 0) {
            err << BusError(bus, error);
            return kFailed;
        }
    }
    out << "removed " << removed << " shared objects\n";
    return kDone;
}

// Needs no bus or card; it prints the profiles built into HXR5SimProfile.
int Presets(const Arguments& a, std::ostream& out) {
    a.AtMost(0);
    for (const HXR5SimProfile::Preset& p : HXR5SimProfile::Presets())
        out << p.name << "\t" << Hex(p.deviceID) << "\t" << HXR5DeviceIDToString(HXR5DeviceID(p.deviceID), false)
            << "\t" << p.description << "\n";
    return kDone;
}

}  // namespace

// Printed for help and after every usage error. Nothing ties this text to the command table in Run
// or to the words the command functions read, so a change there has to be made here by hand.
std::string HXR5SimTool::Usage() {
    return "usage: hxr5sim [--bus NAME] COMMAND ...  (options may also follow the command)\n"
           "  create [--profile PRESET|DEVICEID] [--serial TEXT] [--serial-delay MS] [--slot N]\n"
           "         [--fifo-depth WORDS] [--frame-memory BYTES] [--flash-size BYTES] [--mailbox-base ADDR]\n"
           "         [--flash-id ID] [--flash-busy-reads N] [--design-user-id USERID]\n"
           "         [--tick HZ] [--no-route-rom]\n"
           "  remove SLOT\n"
           "  list\n"
           "  presets\n"
           "  reg read SLOT REGISTER [MASK [SHIFT]]\n"
           "  reg write SLOT REGISTER VALUE [MASK [SHIFT]]\n"
           "  fire SLOT KIND                  (a number 0-40 or a name such as eOutput1)\n"
           "  tick SLOT KIND HZ               (0 stops the ticker)\n"
           "  push SLOT WORD... [--timeout MS]  (far side to host)\n"
           "  pop SLOT COUNT [--timeout MS]     (host to far side)\n"
           "  fault SLOT register REG|register-write REG|code CODE|message KIND|open [ERRNO] [--times N]\n"
           "  fault SLOT exclusive|short-p2p|ignore-stop|flash-busy|spi-busy on|off\n"
           "  fault SLOT clear\n"
           "  trace SLOT [COUNT]\n"
           "  bridge SLOT --listen [HOST:]PORT|--connect HOST:PORT [--once]\n"
           "  destroy-all\n"
           "The bus defaults to $" +
           std::string(HXR5SimBus::kBusVariable) + ", else '" + HXR5SimBus::kDefaultBus +
           "'.\n"
           "Exit code: 0 when the command did all it was asked (a bridge: until a stop signal, or its one\n"
           "connection with --once); 1 when it did not, or only in part (the bus or card refused it, a\n"
           "register's read-only bits, a bridge whose card was removed or its object cut short); 2 for a\n"
           "command line that does not read (no or an unknown command or option, a word where a number\n"
           "belongs, a word or option too many); such a line does nothing.\n";
}

// Reads the line in order: a leading --bus, the command, then that command's own words and
// options. Only when the options fit and the bus name is settled does a command function run.
// Exceptions other than UsageError pass through to the caller.
int HXR5SimTool::Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                     const HXR5SimCancel& stop) {
    // Each command's options; --bus goes with every command, before or after it.
    struct Command {
        const char* name;
        // Names are without dashes, as Arguments looks them up.
        std::vector<std::string> withValue;
        std::vector<std::string> flags;
    };
    static const Command kCommands[] = {
        {"create",
         {"profile", "serial", "serial-delay", "slot", "fifo-depth", "frame-memory", "flash-size", "mailbox-base",
          "tick", "flash-id", "flash-busy-reads", "design-user-id"},
         {"no-route-rom"}},
        {"remove", {}, {}},
        {"list", {}, {}},
        {"presets", {}, {}},
        {"reg", {}, {}},
        {"fire", {}, {}},
        {"tick", {}, {}},
        {"push", {"timeout"}, {}},
        {"pop", {"timeout"}, {}},
        {"fault", {"times"}, {}},
        {"trace", {}, {}},
        {"bridge", {"listen", "connect"}, {"once"}},
        {"destroy-all", {}, {}},
    };
    try {
        std::string bus = HXR5SimBus::DefaultName();
        // Tells a name given on the line from the default one: a later --bus may replace the
        // default, but must agree with a name already given.
        bool leadingBus = false;
        // Index of the first argument not yet read.
        size_t at = 0;
        if (at < args.size() && args[at] == "--bus") {
            if (at + 1 >= args.size())
                throw UsageError{"--bus needs a name"};
            bus = args[at + 1];
            leadingBus = true;
            at += 2;
        }
        // Both cases print the usage to out, but a missing command counts as a usage error while
        // asking for help succeeds. Help is known only in this place: "create --help" is refused
        // as an unknown option.
        if (at >= args.size() || args[at] == "--help" || args[at] == "help") {
            // Checked here too because this branch returns before the check further down.
            if (!HXR5SimBus::IsValidName(bus))
                throw UsageError{"bad bus name '" + bus + "' (letters, digits, '_' and '-')"};
            out << Usage();
            return at >= args.size() ? kUsage : kDone;
        }
        const std::string command = args[at];
        const Command* found = nullptr;
        for (const Command& c : kCommands)
            if (command == c.name)
                found = &c;
        if (!found)
            throw UsageError{"unknown command '" + command + "'"};
        // The whole line is read before anything is done: a line that does
        // not read touches no bus.
        const std::vector<std::string> rest(args.begin() + static_cast<long>(at), args.end());
        // A copy, since the table is static and shared by all calls; adding "bus" to it would grow
        // it each time.
        std::vector<std::string> withValue = found->withValue;
        withValue.push_back("bus");
        // rest still begins with the command name, so reading starts at 1.
        const Arguments a(rest, 1, withValue, found->flags);
        if (a.Has("bus")) {
            if (leadingBus && bus != a.options.at("bus"))
                throw UsageError{"two bus names: '" + bus + "' and '" + a.options.at("bus") + "'"};
            bus = a.options.at("bus");
        }
        // Done after the last place the name can come from, whether default, leading or trailing,
        // because the commands below build shared object names from it.
        if (!HXR5SimBus::IsValidName(bus))
            throw UsageError{"bad bus name '" + bus + "' (letters, digits, '_' and '-')"};
        if (command == "create")
            return Create(bus, a, out, err);
        if (command == "remove") {
            a.AtMost(1);
            const uint32_t slot = U32(a.Word(0, "slot"), "slot");
            std::unique_ptr<HXR5SimBus> opened = OpenBus(bus, false, err);
            if (!opened)
                return kFailed;
            // ENOENT here means an empty slot, so it gets words of its own instead of the general
            // text for that number.
            if (const int error = opened->RemoveCard(slot)) {
                err << "hxr5sim: remove: " << (error == ENOENT ? "no card in that slot" : ErrorText(error)) << "\n";
                return kFailed;
            }
            return kDone;
        }
        if (command == "list")
            return List(bus, a, out, err);
        if (command == "presets")
            return Presets(a, out);
        if (command == "reg")
            return Register(bus, a, out, err);
        if (command == "fire")
            return Fire(bus, a, out, err);
        if (command == "tick")
            return Tick(bus, a, out, err);
        if (command == "push")
            return Push(bus, a, out, err);
        if (command == "pop")
            return Pop(bus, a, out, err);
        if (command == "fault")
            return Fault(bus, a, out, err);
        if (command == "trace")
            return Trace(bus, a, out, err);
        if (command == "bridge")
            return Bridge(bus, a, out, err, stop);
        // The last command in the table has no test of its own. A new table entry therefore needs
        // its branch above this line, or it would end up here and remove the whole bus.
        return DestroyAll(bus, a, out, err);
    } catch (const UsageError& e) {
        err << "hxr5sim: " << e.text << "\n" << Usage();
        return kUsage;
    }
}
