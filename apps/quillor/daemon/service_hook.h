// The one place where start-up hands the application to the service
// machinery when the merged settings ask for service mode.
#pragma once

class QuillorApp;

enum class ServiceAction {
    Install,    // register the service, then return
    Uninstall,  // remove the service, then return
    Start,      // run the initialised application as the service until it stops
};

// Carries out one action for `app`; false, after an error line, when the
// action failed (start-up then exits with 1).
bool runServiceAction(QuillorApp& app, ServiceAction action);
