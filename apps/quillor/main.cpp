/*
 * Passes the command line to QuillorDaemon::main and returns its exit code.
 */
#include "quillor_daemon.h"

int main(int argc, char** argv) { return QuillorDaemon::main(argc, argv); }
