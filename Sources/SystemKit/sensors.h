#ifndef SYSTEMKIT_SENSORS_H
#define SYSTEMKIT_SENSORS_H

/* Sensor reading: one SMC key as a number, the machine's temperature sensors and
 * the processor temperature made of both. Not safe to call from two threads at
 * once; the caller serialises them. */

#ifdef __cplusplus
extern "C" {
#endif

/* One four-character key as a number; NaN on any failure or unknown type. */
double sk_smc_value(const char* key);

typedef void (*sk_sensor_callback)(const char* name, void* context, double celsius);

/* Calls back once per readable temperature sensor, synchronously, in the order of
 * the kernel's hardware-monitor list. Names of processor sensors contain "CPU". */
void sk_each_temperature_sensor(sk_sensor_callback callback, void* context);

/* The processor temperature in °C, NaN when nothing plausible was found. */
double sk_cpu_temperature(void);

#ifdef __cplusplus
}
#endif

#endif
