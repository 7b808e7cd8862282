#pragma once

// Registers the pages of security, startup and network: the security page, the
// startup items page and the network tools page.
void registerSecurity();
