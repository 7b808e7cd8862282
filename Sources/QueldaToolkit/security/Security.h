#pragma once

// Registers the pages of security, startup and network: the security page and
// the network tools page.
void registerSecurity();
