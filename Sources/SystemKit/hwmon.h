#ifndef SYSTEMKIT_HWMON_H
#define SYSTEMKIT_HWMON_H

/* Small readers over the kernel's hardware-monitor class, shared by the SMC
 * emulation and the temperature sensors. Every path goes through the system root
 * ($QUELDA_SYSTEM_ROOT), so tests can supply a fake tree. */

#include <stddef.h>

/* <system root><logical> into out. */
void sk_system_path(const char* logical, char* out, size_t size);

/* A whole small file as text without the trailing line feed; 0 on success. */
int sk_read_text(const char* path, char* out, size_t size);
/* A file holding one decimal integer; 0 on success. */
int sk_read_long(const char* path, long long* out);

/* Calls visit for each /sys/class/hwmon/hwmonN folder in order of N, with the
 * chip's name ("coretemp", "k10temp", …; empty when unnamed). */
typedef void (*sk_hwmon_visit)(const char* dir, const char* chip, void* context);
void sk_hwmon_each(sk_hwmon_visit visit, void* context);

/* True for chips that measure the processor package or its cores. */
int sk_hwmon_is_cpu_chip(const char* chip);

#endif
