#ifndef SYSTEMKIT_SMCWRITER_H
#define SYSTEMKIT_SMCWRITER_H

/* Writing SMC keys, and reading them back, as the charge helper does. Both calls report failure only as
 * a false (zero) result; a connection that cannot be opened is tried again on the
 * next call. Not safe for concurrent use. */

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* True when the controller knows the four-character key with a non-zero size. */
int sk_smc_has_key(const char* key);

/* Writes exactly the key's size in bytes (1 to 32); true when the controller
 * accepted the write. */
int sk_smc_write(const char* key, const void* bytes, size_t length);

/* Reads exactly the key's size in bytes (1 to 32) into `bytes`; true when the
 * controller answered. For reading back what was written. */
int sk_smc_read(const char* key, void* bytes, size_t length);

#ifdef __cplusplus
}
#endif

#endif
