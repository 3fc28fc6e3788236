// No service manager is supported by this build yet.
#include "service_hook.h"

#include "logger.h"

bool runServiceAction(QuillorApp&, ServiceAction)
{
    Logger::log(LogLevel::Error,
                "Service mode is not available in this build of quillor: start it without --service "
                "(or with --service off) and without \"runAsService\" in its config file");
    return false;
}
