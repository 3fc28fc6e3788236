// Server: the server endpoint. Over TCP it owns one tunnel manager per
// listening port (tcpBasePort and up, `connections` of them); over the
// mailbox one per supported HXR5 card of its card registry, which its
// card-scan thread keeps up to date: a card that appears gets a tunnel, the
// tunnel of a card that has gone is dropped, and that of a card whose entry
// was replaced (re-plugged) is made anew on the new entry. The cards are reached through
// the device port it is handed, and known only through their entries; each
// tunnel's channel and adapter come from the factories it is handed. A card
// that another daemon holds (its tunnel runs there) is waited for: the
// server says so once and looks again at every scan period, so that it takes
// the card as soon as the holder ends. It steps
// the managers from its single-threaded run loop (its RunLoop's passes,
// whose wait also ends on the card scan's news and when the next refresh of
// the cards is due) until AppIsRunning says stop. Use from one thread (the card-scan thread is its own).
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "card_registry.h"
#include "card_scan_thread.h"
#include "interval_timer.h"
#include "quillor_app.h"
#include "tunnel_factories.h"
#include "tunnel_manager.h"

class HXR5DevicePort;

class Server : public QuillorApp {
public:
    // port: the one the cards are reached through (null: the process default).
    Server(const QuillorSettings& settings, TunnelFactories factories, std::shared_ptr<HXR5DevicePort> port = nullptr);
    ~Server() override;

    bool init() override;
    void run() override;
    bool readWrite() override;
    void stop() override;
    // A mailbox channel is given the registry's entry of the settings' card id.
    bool addChannel(const std::string& name, const QuillorSettings& channelSettings) override;

    const std::vector<std::unique_ptr<TunnelManager>>& getManagers() const { return managers; }
    CardScanThread* getCardScanThread() const { return cardScanThread.get(); }
    CardRegistry& getCardRegistry() { return registry; }

    // Mailbox server, once per pass of the run loop: when the refresh period
    // has passed or the registry has changed, drops the managers of cards
    // marked stale and those whose card entry was replaced, marks those
    // whose card left the registry, and adds one for every supported card
    // without one.
    void refreshCards();
    // Milliseconds until refreshCards has its period over (0: now);
    // UINT32_MAX for a server that has no cards to refresh.
    uint32_t refreshDueMs(int64_t nowNs) const;

    // Registry refresh periods: while no card is registered, once cards are,
    // and after a manager was marked stale (it is dropped at the next one).
    static constexpr uint32_t kRefreshEmptyMs = 2000;
    static constexpr uint32_t kRefreshMs = 30000;
    static constexpr uint32_t kRefreshStaleMs = 500;
    // ... and while a card that another process holds is waited for.
    static constexpr uint32_t kRefreshWaitingMs = CardScanThread::kPassPauseMs;

private:
    // A manager for a channel of the settings; a mailbox channel on `card`.
    bool addManager(const std::string& name, const QuillorSettings& channelSettings, CardEntryPtr card);
    void removeStaleManagers();

    const TunnelFactories factories;
    const std::shared_ptr<HXR5DevicePort> port;
    // Before the scan thread and the managers, which use its entries.
    CardRegistry registry;
    std::unique_ptr<CardScanThread> cardScanThread;
    std::vector<std::unique_ptr<TunnelManager>> managers;
    std::map<const TunnelManager*, CardEntryPtr> cardOf;  // the entry a mailbox tunnel was made on
    IntervalTimer cardRefreshTimer{kRefreshEmptyMs};
    uint64_t registryGeneration = 0;             // of the registry at the last refresh
    std::set<std::string> unsupportedReported;   // ids of cards named as not supported
    std::map<std::string, uint32_t> waitingFor;  // cards held by another process: id, holder named
};
