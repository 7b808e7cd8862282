#include "Security.h"

#include "NetworkTools.h"
#include "NetworkToolsView.h"
#include "PageRegistry.h"
#include "SpeedTest.h"

void registerSecurity()
{
    PageRegistry::add(Page::network, [] { return new NetworkToolsView(NetworkTools::shared(), SpeedTest::shared()); });
}
