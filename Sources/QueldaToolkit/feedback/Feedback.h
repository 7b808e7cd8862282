#pragma once

// Registers the feedback page.
void registerFeedback();
