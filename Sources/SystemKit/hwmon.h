#ifndef SYSTEMKIT_HWMON_H
#define SYSTEMKIT_HWMON_H

/* Small readers over the kernel's hardware-monitor class, shared by the SMC
 * emulation and the temperature sensors. Every path goes through the system root
 * ($QUELDA_SYSTEM_ROOT), so tests can supply a fake tree. */

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* <system root><logical> into out. */
void sk_system_path(const char* logical, char* out, size_t size);

/* A whole small file as text without the trailing line feed; 0 on success. */
int sk_read_text(const char* path, char* out, size_t size);
/* A file holding one decimal integer; 0 on success. */
int sk_read_long(const char* path, long long* out);

/* What the sensor folders hold, learned by listing them, so that a reader that
 * runs every few seconds opens only files that exist and lists the folders again
 * only now and then (hardware-monitor chips and thermal zones come and go only
 * with drivers and devices). */
enum { SK_MAX_CHIPS = 64, SK_MAX_TEMPS = 64, SK_MAX_FANS = 16, SK_MAX_ZONES = 64 };

typedef struct {
    int number;          /* N of /sys/class/hwmon/hwmonN */
    char name[128];      /* "coretemp", "k10temp", …; empty when unnamed */
    uint64_t temp_input; /* bit I-1: tempI_input is there, I = 1…64 */
    uint64_t temp_label; /* bit I-1: tempI_label is there */
    uint16_t fan_input;  /* bit I-1: fanI_input is there, I = 1…16 */
    uint16_t fan_min;
    uint16_t fan_max;
} sk_hwmon_chip;

typedef struct sk_sensor_files {
    int chip_count;
    sk_hwmon_chip chips[SK_MAX_CHIPS]; /* in order of N */
    uint64_t zones;                    /* bit I: thermal_zoneI/temp is there */
    int key_table;                     /* the SMC key table is there */
    int stale;                         /* a listed file could not be read: list again */
} sk_sensor_files;

/* Lists the hardware-monitor chips and the thermal zones into files (cleared). */
void sk_hwmon_learn(sk_sensor_files* files);

/* Calls visit for each chip of files, in order of N, with its folder. */
typedef void (*sk_hwmon_visit)(const char* dir, const sk_hwmon_chip* chip, void* context);
void sk_hwmon_each(const sk_sensor_files* files, sk_hwmon_visit visit, void* context);

/* True for chips that measure the processor package or its cores. */
int sk_hwmon_is_cpu_chip(const char* chip);

#ifdef __cplusplus
}
#endif

#endif
