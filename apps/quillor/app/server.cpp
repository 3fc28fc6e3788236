#include "server.h"

#include <algorithm>
#include <iterator>

#include "logger.h"
#include "steady_clock.h"

Server::Server(const QuillorSettings& settings, TunnelFactories factories, std::shared_ptr<HXR5DevicePort> port)
    : QuillorApp(settings), factories(std::move(factories)), port(std::move(port)), registry(this->port) {}

Server::~Server() {
    for (auto& m : managers)
        if (m)
            m->close();
    managers.clear();
    cardOf.clear();
    if (cardScanThread) {
        loop.watchAlso(nullptr);
        cardScanThread->stop();
    }
    cardScanThread.reset();
}

bool Server::addChannel(const std::string& name, const QuillorSettings& channelSettings) {
    CardEntryPtr card;
    if (channelSettings.protocol == ChannelProtocol::MAILBOX)
        card = registry.find(channelSettings.cardId);
    return addManager(name, channelSettings, std::move(card));
}

bool Server::addManager(const std::string& name, const QuillorSettings& channelSettings, CardEntryPtr card) {
    Logger::log(LogLevel::Info, "Server::addChannel: Creating %s channel and tunnel...",
                protocolName(channelSettings.protocol).c_str());
    std::unique_ptr<TunnelManager> manager = factories.makeManager(name, channelSettings, this, card);
    if (!manager->init())
        return false;
    if (card)
        cardOf[manager.get()] = std::move(card);
    managers.push_back(std::move(manager));
    Logger::log(LogLevel::Info, "Server::addChannel: Successfully created %s channel and tunnel",
                protocolName(channelSettings.protocol).c_str());
    return true;
}

bool Server::init() {
    switch (settings.protocol) {
    case ChannelProtocol::TCP:
        Logger::log(LogLevel::Info, "Adding %d TCP Server channels", static_cast<int>(settings.connections));
        for (uint32_t i = 0; i < settings.connections; ++i) {
            const QuillorSettings channelSettings =
                settings.channelSettings(settings.tcpBasePort + static_cast<int32_t>(i));
            std::string name = "tcp_" + std::to_string(i) + "_" + std::to_string(channelSettings.channelPort);
            if (!addChannel(name, channelSettings)) {
                Logger::log(LogLevel::Error, "Error adding TCP Server Channel!");
                return false;
            }
            Logger::log(LogLevel::Info, "TCP Server Channel added");
        }
        running = true;
        Logger::log(LogLevel::Info, "Server::init: OK");
        return true;
    case ChannelProtocol::MAILBOX: {
        // The scan thread does all the looking: a first listing here, then its passes.
        cardScanThread = std::make_unique<CardScanThread>(registry, port);
        const std::string portName = cardScanThread->portName();
        Logger::log(LogLevel::Info, "Server::init: Looking for HXR5 cards through device port %s", portName.c_str());
        // The look names each card it cannot read, with why; the cards beside it are listed.
        bool found = false;
        for (const CardScanThread::Listed& device : cardScanThread->listDevices())
            found = found || HXR5DeviceID(device.deviceID) == kMailboxCardID;
        if (!found) {
            // A port whose list cannot be read says why.
            if (const std::string problem = cardScanThread->listProblem(); !problem.empty())
                Logger::log(LogLevel::Warn, "Server::init: Device port %s cannot list its cards: %s", portName.c_str(),
                            problem.c_str());
            Logger::log(LogLevel::Warn, "Server::init: No supported HXR5 cards found! Is the driver is loaded?");
        }
        // Without its scan the server finds no card: a start that fails.
        if (std::string why; !cardScanThread->start(why)) {
            Logger::log(LogLevel::Error, "Server::init: cannot start the card scan thread: %s", why.c_str());
            return false;
        }
        // The managers come with the cards, from refreshCards, which the
        // scan's news of a change wakes at once.
        loop.watchAlso(&cardScanThread->registryChanged());
        running = true;
        Logger::log(LogLevel::Info, "Server::init: OK");
        return true;
    }
    default: Logger::log(LogLevel::Info, "Server::init: OK"); return true;
    }
}

void Server::run() {
    while (running) {
        if (AppIsRunning)
            running = AppIsRunning();
        if (settings.protocol == ChannelProtocol::MAILBOX)
            refreshCards();
        if (!readWrite()) {
            running = false;
            return;
        }
    }
}

bool Server::readWrite() { return loop.pass(managers, refreshDueMs(SteadyClock::nowNs())); }

uint32_t Server::refreshDueMs(int64_t nowNs) const {
    if (settings.protocol != ChannelProtocol::MAILBOX)
        return UINT32_MAX;
    if (!cardRefreshTimer.isRunning())
        return 0;
    const uint32_t elapsed = cardRefreshTimer.elapsedMs(nowNs);
    return elapsed >= cardRefreshTimer.getPeriod() ? 0 : cardRefreshTimer.getPeriod() - elapsed;
}

void Server::stop() { running = false; }

void Server::removeStaleManagers() {
    for (auto it = managers.begin(); it != managers.end();) {
        TunnelManager* m = it->get();
        if (!m || m->getState() != TunnelState::STALE_CARD) {
            ++it;
            continue;
        }
        Logger::log(LogLevel::Debug, "Removed stale HXR5 card reference: %s", m->getCardId().c_str());
        // Only the entry this tunnel used: a card that came back under the
        // same id has a new one, which stays.
        const auto used = cardOf.find(m);
        const CardEntryPtr entry = registry.find(m->getCardId());
        if (entry && used != cardOf.end() && used->second == entry)
            registry.remove(m->getCardId());
        if (used != cardOf.end())
            cardOf.erase(used);
        m->close();
        it = managers.erase(it);
    }
}

void Server::refreshCards() {
    const uint64_t generation = registry.generation();
    const int64_t now = SteadyClock::nowNs();
    // The period, or at once when the scan changed the registry.
    if (cardRefreshTimer.isRunning()) {
        if (cardRefreshTimer.elapsedMs(now) < cardRefreshTimer.getPeriod() && generation == registryGeneration)
            return;
    } else {
        cardRefreshTimer.start(now);
    }
    registryGeneration = generation;
    // A tunnel whose card entry was replaced and whose card object no longer
    // answers (its card was removed and put back) leads nowhere: it goes now,
    // and its card gets a new tunnel on the new entry below. One whose entry
    // was replaced only because its card moved to another index keeps
    // running on its card object.
    for (auto& m : managers) {
        const auto found = cardOf.find(m.get());
        if (found == cardOf.end())
            continue;
        const CardEntryPtr entry = registry.find(m->getCardId());
        const CardEntryPtr& used = found->second;
        if (entry && used && used != entry && !used->answers()) {
            Logger::log(LogLevel::Info, "HXR5 card %s was opened again: its tunnel starts anew",
                        m->getCardId().c_str());
            m->setState(TunnelState::STALE_CARD);
        }
    }
    removeStaleManagers();

    const size_t count = registry.count();
    uint32_t period = count == 0 ? kRefreshEmptyMs : kRefreshMs;
    // Managers whose card left the registry go stale, whatever the counts
    // say: with a card of another model registered, the counts can match
    // just after a supported card went.
    size_t live = 0;
    bool marked = false;
    bool waiting = false;
    for (auto& m : managers) {
        if (m && !registry.find(m->getCardId())) {
            m->setState(TunnelState::STALE_CARD);
            marked = true;
        } else if (m) {
            ++live;
        }
    }
    if (count != live && count != 0) {
        uint32_t added = 0;
        for (size_t i = 0; i < count; ++i) {
            const CardEntryPtr entry = registry.getAt(i);
            if (!entry) {
                Logger::log(LogLevel::Error, "CardEntry at index %d is NULL!", static_cast<int>(i));
                continue;
            }
            const std::string id = entry->getId();
            if (!entry->hasCard()) {
                Logger::log(LogLevel::Error, "Card at index %d (id: %s) is NULL!", static_cast<int>(i), id.c_str());
                continue;
            }
            if (!entry->isSupported()) {
                // Named once, so a user who expects a tunnel on it learns why none comes.
                if (unsupportedReported.insert(id).second)
                    Logger::log(LogLevel::Warn, "HXR5 card %s (device ID 0x%08X) is not supported: it gets no tunnel",
                                id.c_str(), static_cast<uint32_t>(entry->getDeviceId()));
                continue;
            }
            bool exists = false;
            for (auto& m : managers)
                exists = exists || (m && m->getName() == id);
            if (exists)
                continue;
            // Another daemon's tunnel runs on the card: it is waited for,
            // and said so once for each holder.
            uint32_t holder = 0;
            if (entry->isHeldElsewhere(holder)) {
                waiting = true;
                const auto [known, fresh] = waitingFor.try_emplace(id, holder);
                if (fresh || known->second != holder) {
                    known->second = holder;
                    const std::string who = holder != 0 ? "process " + std::to_string(holder) : "another process";
                    Logger::log(LogLevel::Warn,
                                "HXR5 card %s is in use by %s, which holds its mailbox lock: its tunnel waits for the "
                                "card and starts when it is free",
                                id.c_str(), who.c_str());
                }
                continue;
            }
            if (addManager(id, settings.channelSettings(0, id), entry)) {
                if (waitingFor.erase(id) > 0)
                    Logger::log(LogLevel::Info, "HXR5 card %s is free now: its tunnel starts", id.c_str());
                Logger::log(LogLevel::Info, "Added HXR5 Card channel: %d %s", static_cast<int>(i), id.c_str());
                ++added;
            }
        }
        Logger::log(LogLevel::Debug, "%u HXR5 card channels added.", added);
    } else if (count != 0) {
        Logger::log(LogLevel::Debug, "%u HXR5 card channels added.", 0u);
    } else {
        Logger::log(LogLevel::Debug, "Enumerating HXR5 cards...");
    }
    // A card that left is no longer waited for.
    for (auto it = waitingFor.begin(); it != waitingFor.end();)
        it = registry.find(it->first) ? std::next(it) : waitingFor.erase(it);
    // A manager marked stale goes at the next refresh, soon; a card held
    // elsewhere is looked at again as often as the scan looks for cards.
    if (marked)
        period = kRefreshStaleMs;
    if (waiting)
        period = std::min(period, kRefreshWaitingMs);
    cardRefreshTimer.restart(period, now);
}
