#include "Feedback.h"

#include "FeedbackView.h"
#include "PageRegistry.h"

void registerFeedback()
{
    PageRegistry::add(Page::feedback, [] { return new FeedbackView(); });
}
