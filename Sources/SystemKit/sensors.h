#ifndef SYSTEMKIT_SENSORS_H
#define SYSTEMKIT_SENSORS_H

/* Sensor reading: one SMC key as a number, the machine's temperature sensors and
 * the processor temperature made of both. Not safe to call from two threads at
 * once; the caller serialises them.
 *
 * Each function lists the sensor folders first. A reader that runs every few
 * seconds learns them once with sk_sensor_files_learn and calls the "_in"
 * variants, which open only what was listed; it lists again now and then, and
 * whenever a call has set `stale` because a listed file could not be read. */

#include "hwmon.h"

#ifdef __cplusplus
extern "C" {
#endif

/* One four-character key as a number; NaN on any failure or unknown type. */
double sk_smc_value(const char* key);
double sk_smc_value_in(sk_sensor_files* files, const char* key);

/* Lists the sensor folders and the SMC key table into files. */
void sk_sensor_files_learn(sk_sensor_files* files);

typedef void (*sk_sensor_callback)(const char* name, void* context, double celsius);

/* Calls back once per readable temperature sensor, synchronously, in the order of
 * the kernel's hardware-monitor list. Names of processor sensors contain "CPU". */
void sk_each_temperature_sensor(sk_sensor_callback callback, void* context);
void sk_each_temperature_sensor_in(sk_sensor_files* files, sk_sensor_callback callback, void* context);

/* The processor temperature in °C, NaN when nothing plausible was found. */
double sk_cpu_temperature(void);
double sk_cpu_temperature_in(sk_sensor_files* files);

#ifdef __cplusplus
}
#endif

#endif
