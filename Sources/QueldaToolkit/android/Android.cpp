#include "Android.h"

#include "AndroidView.h"
#include "PageRegistry.h"

void registerAndroid()
{
    PageRegistry::add(Page::android, [] { return new AndroidView; });
}
