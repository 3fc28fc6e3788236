// Service mode: QuillorService on the platform's service manager, which keeps
// its records in the folder the settings name (the system's by default).
#include "service_hook.h"

#include "quillor_app.h"
#include "quillor_service.h"
#include "service_manager_if.h"

bool runServiceAction(QuillorApp& app, ServiceAction action) {
    std::unique_ptr<ServiceManagerIF> manager = createSystemServiceManager(app.settings.serviceUnitFolder);
    QuillorService service(&app, *manager);
    switch (action) {
    case ServiceAction::Install: return service.install();
    case ServiceAction::Uninstall: return service.uninstall();
    case ServiceAction::Start:
        // A start by hand, outside the service manager, returns at once with
        // a warning; like a stopped service it ends the program normally,
        // unless the run loop ended on an error.
        service.start();
        return service.currentStatus().win32ExitCode == 0;
    }
    return false;
}
