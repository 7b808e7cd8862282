#pragma once

// Registers the pages of security, startup and network: the network tools page.
void registerSecurity();
