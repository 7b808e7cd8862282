#ifndef SYSTEMKIT_BATTERY_H
#define SYSTEMKIT_BATTERY_H

/* The machine's internal battery in the kernel's power-supply class, and the
 * charge-limit file, read the same way by the application and the charge helper
 * so the two never disagree about what limit is in force. */

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The folder of the first internal battery (the lowest-named "BAT*" entry of type
 * Battery that is not a peripheral's); 0 when found, -1 when there is none. */
int sk_battery_dir(char* out, size_t size);

/* The first internal battery's charge in percent; -1 when there is no battery or
 * its capacity cannot be read. */
int sk_battery_capacity(void);

/* The logical location of the limit file the application writes. */
#define SK_CHARGE_LIMIT_FILE "/Users/Shared/QueldaToolkit/charge-limit"
#define SK_CHARGE_LIMIT_MIN 50
#define SK_CHARGE_LIMIT_MAX 99

/* The limit in force: the leading decimal integer of the limit file (white space
 * before it skipped, an optional sign) when it lies in 50…99, else 0. The file
 * counts only when it is a regular file reached without following a symbolic
 * link, owned by the owner of its folder, neither it nor its folder can be written
 * by group or others, and the folder above belongs to root (or the reader): the
 * charge helper runs as root and must not take orders from another user. */
int sk_charge_limit(void);

/* The same rule over a text (NUL-terminated). */
int sk_charge_limit_parse(const char* text);

#ifdef __cplusplus
}
#endif

#endif
