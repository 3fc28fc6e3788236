// QuillorAppFake: an application that runs nothing itself, for tests that
// drive tunnel managers by hand: it is their TunnelHost (settings, the plan
// of tunnel networks, the tunnel address), as the daemon's server or client
// would be.
#pragma once

#include <string>

#include "quillor_app.h"

class QuillorAppFake : public QuillorApp {
public:
    using QuillorApp::QuillorApp;
    bool init() override { return true; }
    void run() override {}
    bool readWrite() override { return true; }
    void stop() override {}
    bool addChannel(const std::string&, const QuillorSettings&) override { return false; }
};
