/*
 * Resets a row by assigning a fresh one, so nothing old stays.
 */
#include "ip_helper.h"

void IpHelper::initializeUnicastIpAddressEntry(UnicastIpAddressRow& row) { row = UnicastIpAddressRow{}; }
