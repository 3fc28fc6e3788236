#include "quillor_app.h"

QuillorApp::QuillorApp(const QuillorSettings& settings) : settings(settings), tunnelAddress("100.127.254.0") {}
