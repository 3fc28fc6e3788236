// The program: every tunnel's parts are the channel its protocol names and a
// network adapter, made by the factories of the channels and of the adapter.
#include "adapter_factory.h"
#include "channel_factory.h"
#include "quillor_daemon.h"

int main(int argc, char** argv) {
    return QuillorDaemon::main(argc, argv, TunnelFactories{makeChannel, makeAdapter, checkAdapter});
}
