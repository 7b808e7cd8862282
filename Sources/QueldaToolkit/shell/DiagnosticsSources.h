#pragma once

// Connects the diagnostics summary to the permissions model and the system monitor,
// which live in libraries the summary's own cannot link. Idempotent; main thread.
namespace DiagnosticsSources {
void install();
}
