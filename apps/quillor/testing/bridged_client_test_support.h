// BridgedClient: the other endpoint of a simulated card's mailbox, as the
// daemon tests make it: hxr5sim's bridge carries the far side of the card in
// a slot of the bus to a TCP port on loopback, and a quillor TCP client (fake
// adapters) connects there. Both are stopped in order when it goes. Tests
// only.
#pragma once

#if defined(QUILLOR_EXE) && defined(HXR5SIM_EXE)

#include <csignal>
#include <memory>
#include <string>
#include <vector>

#include "daemon_process_test_support.h"
#include "tcp_test_support.h"
#include "temp_dir_test_support.h"

struct BridgedClient {
    BridgedClient(const std::string& bus, unsigned slot)
        : port(std::to_string(freePort())), bridgeArgs{"--bus",    bus,
                                                       "bridge",   std::to_string(slot),
                                                       "--listen", "127.0.0.1:" + port} {}
    ~BridgedClient() {
        for (TestDaemonProcess* p : {client.get(), bridge.get()}) {
            if (p) {
                p->signal(SIGTERM);
                p->wait(10000);
            }
        }
    }
    BridgedClient(const BridgedClient&) = delete;
    BridgedClient& operator=(const BridgedClient&) = delete;

    // Starts the bridge (again, after stopBridge) and, once it listens, the
    // client the first time; false when the bridge does not listen (its
    // output says why).
    bool start() {
        bridge = std::make_unique<TestDaemonProcess>(HXR5SIM_EXE, bridgeArgs, bridgeDir.path(), bridgeDir.path());
        if (!bridge->waitFor("listening on"))
            return false;
        if (!client)
            client = std::make_unique<TestDaemonProcess>(
                testDaemonWithFakeAdapters(kQuillorExe),
                std::vector<std::string>{"-m", "client", "-t", "tcp", "-a", "127.0.0.1", "-p", port}, clientWork.path(),
                clientTmp.path());
        return true;
    }
    void stopBridge() {
        bridge->signal(SIGTERM);
        bridge->wait(10000);
    }

    const std::string port;
    const std::vector<std::string> bridgeArgs;
    TestTempDir bridgeDir, clientWork, clientTmp;
    std::unique_ptr<TestDaemonProcess> bridge, client;
};

#endif  // QUILLOR_EXE && HXR5SIM_EXE
